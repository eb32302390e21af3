// The voice of the desktop's speech server (speech-dispatcher), started by
// its library when it is not running. The server tells when a sentence is
// over on a thread of its library, which only notes it and wakes the game's
// wait: no call to the library is made from its own thread.
#include <libspeechd.h>

#include <atomic>
#include <cstdlib>

#include "platform/core.h"
#include "platform/sdl/voice.h"

namespace platform::sdl::voice {

namespace {

SPDConnection* connection = nullptr;
std::atomic<bool> speaking{false};

void Over(std::size_t, std::size_t, SPDNotificationType) {
  speaking = false;
  if (const auto wake = core::Current().wake) wake();
}

}  // namespace

bool Open(std::string& why) {
  char* error = nullptr;
  connection = spd_open2("quorva", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  why = error ? error : "the speech server cannot be reached";
  std::free(error);
  if (!connection) return false;
  connection->callback_end = connection->callback_cancel = Over;
  if (spd_set_notification_on(connection, SPD_END) == 0 && spd_set_notification_on(connection, SPD_CANCEL) == 0)
    return true;
  why = "the speech server tells nothing of what it has spoken";
  Close();
  return false;
}

bool Speak(const std::string& text) {
  speaking = true;
  if (spd_say(connection, SPD_MESSAGE, text.c_str()) >= 0) return true;
  speaking = false;
  return false;
}

bool Busy() { return speaking; }

void Cancel() {
  if (connection) spd_cancel(connection);
}

void Close() {
  if (connection) spd_close(connection);
  connection = nullptr;
  speaking = false;
}

}  // namespace platform::sdl::voice
