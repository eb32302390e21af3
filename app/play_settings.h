// The settings of a run: read from the player's settings file at start,
// handed to the machine as values, changed by its keys (the sound, the
// pace, the speech) and written back at once.
#pragma once

#include <functional>
#include <string>

#include "app/settings.h"
#include "platform/platform.h"

namespace app {

struct SettingsPlace {
  const platform::Files* files = nullptr;
  platform::Folder folder = platform::Folder::kSave;
  std::string path;  // the settings file
  // Makes the file's folder before a write; false, with why, when it cannot.
  std::function<bool(std::string& why)> makeFolder;
};

// Reads the settings of this run from the file (every problem said once on
// standard error) or, when `classic`, takes the defaults and leaves the file
// alone for the run; hands them to the machine and listens to its keys.
// While `paceFixed` says so (a session being recorded), the pace key
// changes nothing and says why; null: never.
void UseSettings(SettingsPlace place, bool classic, bool (*paceFixed)());
// The window's speech, once it can speak: on now when the file says so or
// `forRun` (--speak, for this run and not written); the speech key turns it
// on and off through `speak` from then on (without one, the key only writes
// the file).
void SpeakWith(void (*speak)(bool on), bool forRun);
// The pace and presses of a watched session, for this run: in use at once,
// never written to the file, and the pace key changes nothing.
void UseSessionSettings(bool brisk, bool each);
// The settings in use.
const Settings& SettingsInUse();
// Hands settings to the machine: its tempo, sound and presses, and the title.
void ApplySettings(const Settings& settings);

}  // namespace app
