// The window's speech: the sentences queued and handed to the voice one at a
// time, from the game's thread alone; the voice tells when one is over by
// waking the game's wait.
#include "platform/sdl/speech.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/sdl/voice.h"

namespace platform::sdl::speech {

namespace {

struct Sentence {
  std::string text;
  bool place;
};

bool enabled = false;
bool open = false;
bool toldFailure = false;
std::deque<Sentence> waiting;

void Queue(std::string_view text, bool place) {
  if (place) std::erase_if(waiting, [](const Sentence& s) { return s.place; });
  waiting.push_back({std::string(text), place});
  Pump();
}

}  // namespace

void Enable(bool on) {
  if (on == enabled) return;
  waiting.clear();
  if (on) {
    std::string why;
    open = open || voice::Open(why);
    if (!open && !toldFailure) {
      std::fprintf(stderr, "quorva: no speech, the game plays on without it: %s\n", why.c_str());
      toldFailure = true;
    }
    enabled = open;
    if (enabled) Queue("Speech on", false);
  } else {
    voice::Cancel();
    Queue("Speech off", false);
    enabled = false;
  }
}

void Say(std::string_view text, Telling kind) {
  if (enabled && kind != Telling::kLog) Queue(text, kind == Telling::kPlace);
}

void Pump() {
  while (open && !waiting.empty() && !voice::Busy()) {
    const Sentence next = std::move(waiting.front());
    waiting.pop_front();
    if (voice::Speak(next.text)) break;
    if (!toldFailure) {
      std::fprintf(stderr, "quorva: no speech, the game plays on without it: the speech service refused to speak\n");
      toldFailure = true;
    }
  }
}

void Close() {
  waiting.clear();
  if (open) voice::Close();
  open = false;
}

}  // namespace platform::sdl::speech
