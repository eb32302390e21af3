// The window's speech through the desktop's speech server (speech-dispatcher),
// started by its library when it is not running. The server tells when a
// sentence is over on a thread of its library, which only notes it and
// wakes the game's wait; the next sentence is handed over from the game's
// thread, so no call to the library is ever made from its own thread.
#include <libspeechd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/core.h"
#include "platform/sdl/speech.h"

namespace platform::sdl::speech {

namespace {

struct Sentence {
  std::string text;
  bool place;
};

bool enabled = false;
bool failed = false;  // no server: said once, tried again when turned on anew
bool toldFailure = false;
SPDConnection* connection = nullptr;
std::deque<Sentence> waiting;
// The sentence handed to the server is not over yet.
std::atomic<bool> speaking{false};

void Over(std::size_t, std::size_t, SPDNotificationType) {
  speaking = false;
  if (const auto wake = core::Current().wake) wake();
}

bool Connect() {
  if (connection) return true;
  if (failed) return false;
  char* error = nullptr;
  connection = spd_open2("quorva", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  if (connection) {
    connection->callback_end = connection->callback_cancel = Over;
    if (spd_set_notification_on(connection, SPD_END) != 0 ||
        spd_set_notification_on(connection, SPD_CANCEL) != 0) {
      spd_close(connection);
      connection = nullptr;
      if (!error) error = strdup("the speech server tells nothing of what it has spoken");
    }
  }
  if (!connection) {
    failed = true;
    if (!toldFailure) {
      std::fprintf(stderr, "quorva: no speech, the game plays on without it: %s\n",
                   error ? error : "the speech server cannot be reached");
      toldFailure = true;
    }
  }
  std::free(error);
  return connection != nullptr;
}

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
    failed = false;
    enabled = Connect();
    if (enabled) Queue("Speech on", false);
  } else {
    if (connection) spd_cancel(connection);
    Queue("Speech off", false);
    enabled = false;
  }
}

bool Enabled() { return enabled; }

void Toggle() { Enable(!enabled); }

void Say(std::string_view text, Telling kind) {
  if (enabled && kind != Telling::kLog) Queue(text, kind == Telling::kPlace);
}

void Pump() {
  if (!connection || speaking || waiting.empty()) return;
  const Sentence next = std::move(waiting.front());
  waiting.pop_front();
  speaking = true;
  if (spd_say(connection, SPD_MESSAGE, next.text.c_str()) < 0) speaking = false;
}

void Close() {
  waiting.clear();
  if (connection) spd_close(connection);
  connection = nullptr;
}

}  // namespace platform::sdl::speech
