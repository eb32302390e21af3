// The settings of a run, from the file to the machine and back.
#include "app/play_settings.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace app {

namespace {

SettingsPlace place;
Settings inUse;
bool keepsFile = false;  // not with --classic
bool (*fixedPace)() = nullptr;
bool watching = false;
bool nextBrisk = false;  // the pace the file holds for the next game
void (*speaker)(bool on) = nullptr;

void Say(const std::string& what) {
  std::fprintf(stderr, "quorva: %s: %s\n", place.path.c_str(), what.c_str());
  std::fflush(stderr);
}

// One key of the file changed, the others as the file has them now (another
// program may have written it meanwhile), and the file written whole.
void Keep(const char* key, const std::string& value) {
  if (!keepsFile) return;
  std::vector<std::string> problems;
  SettingsFile file = LoadSettingsFile(*place.files, place.folder, place.path, problems);
  std::string why;
  if (problems.empty() || problems.front().rfind("it cannot be read", 0) != 0) {
    file.Set(key, value);
    if ((!place.makeFolder || place.makeFolder(why)) &&
        SaveSettingsFile(*place.files, place.folder, place.path, file, why))
      return;
  } else {
    why = problems.front();
  }
  Say("the settings cannot be written (" + why + "); the game goes on with them");
}

// MendSettingKeptBeforeShown: each change is written before it shows, so
// once the title or the page's bar shows it the settings file holds it (the
// page's storage writes late: a reload at once found the old value).
void Pressed(platform::SettingKey key) {
  if (key == platform::SettingKey::kSound) {
    inUse.sound = !inUse.sound;
    Keep("sound", inUse.sound ? "on" : "off");
    ApplySettings(inUse);
    return;
  }
  // Speech changes nothing of the game: it goes on and off while a session
  // is recorded or watched too.
  if (key == platform::SettingKey::kSpeech) {
    inUse.speech = !inUse.speech;
    Keep("speech", inUse.speech ? "on" : "off");
    if (speaker) speaker(inUse.speech);
    return;
  }
  // A recording holds one pace from its first line to its end.
  if (watching) {
    std::fprintf(stderr, "quorva: the pace stays %s, the watched session's\n", PaceWord(inUse.brisk));
    return;
  }
  // A recorded game keeps its pace; the key still chooses the file's, which
  // the next game starts with.
  if (fixedPace && fixedPace()) {
    nextBrisk = !nextBrisk;
    std::fprintf(stderr, "quorva: the pace is %s from the next game; this one is recorded at %s\n",
                 PaceWord(nextBrisk), PaceWord(inUse.brisk));
    Keep("pace", PaceWord(nextBrisk));
    return;
  }
  inUse.brisk = !inUse.brisk;
  nextBrisk = inUse.brisk;
  Keep("pace", PaceWord(inUse.brisk));
  ApplySettings(inUse);
}

}  // namespace

void ApplySettings(const Settings& settings) {
  platform::SetTempo(settings.brisk ? kBriskTempo : 1);
  platform::SetSound(settings.sound, settings.volume);
  platform::KeepEachPress(settings.each);
  platform::SetTitle(SettingsTitle(settings));
}

void UseSettings(SettingsPlace where, bool classic, bool (*paceFixed)()) {
  place = std::move(where);
  keepsFile = !classic;
  fixedPace = paceFixed;
  watching = false;
  inUse = Settings{};
  if (!classic) {
    std::vector<std::string> problems;
    const SettingsFile file = LoadSettingsFile(*place.files, place.folder, place.path, problems);
    inUse = TypedSettings(file, problems);
    for (const std::string& problem : problems) Say(problem);
  }
  nextBrisk = inUse.brisk;
  ApplySettings(inUse);
  platform::SetSettingKeys(Pressed);
}

void SpeakWith(void (*speak)(bool on), bool forRun) {
  speaker = speak;
  if (forRun) inUse.speech = true;
  if (speaker && inUse.speech) speaker(true);
}

void UseSessionSettings(bool brisk, bool each) {
  inUse.brisk = brisk;
  inUse.each = each;
  watching = true;
  ApplySettings(inUse);
}

const Settings& SettingsInUse() { return inUse; }

}  // namespace app
