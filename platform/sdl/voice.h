// The machine's own speech under the window's (speech.h): one sentence at a
// time. speech_speechd.cpp (Linux), speech_sapi.cpp (Windows), speech_none.cpp.
#pragma once

#include <string>

namespace platform::sdl::voice {

// Opens the speech service; false, with why, when there is none.
bool Open(std::string& why);
// Starts saying the sentence (UTF-8) and returns at once; false when it cannot.
bool Speak(const std::string& text);
// Whether the sentence last started is still being said.
bool Busy();
// Stops what is being said.
void Cancel();
void Close();

}  // namespace platform::sdl::voice
