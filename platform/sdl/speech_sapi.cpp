// The voice of Windows' speech (SAPI): each sentence spoken asynchronously
// by the system's voice; its end comes as a message to this thread's
// windows, which SDL's wait dispatches, and wakes the game's wait.
#include <windows.h>
#include <initguid.h>
#include <sapi.h>

#include <string>

#include "platform/core.h"
#include "platform/sdl/voice.h"

namespace platform::sdl::voice {

namespace {

ISpVoice* voice = nullptr;
bool comStarted = false;

// The event's bit, with the two that every interest must hold.
constexpr ULONGLONG Interest(SPEVENTENUM e) {
  return (1ull << e) | (1ull << SPEI_RESERVED1) | (1ull << SPEI_RESERVED2);
}

void __stdcall Over(WPARAM, LPARAM) {
  if (const auto wake = core::Current().wake) wake();
}

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

bool Open(std::string& why) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  comStarted = SUCCEEDED(com);
  const HRESULT made = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                        reinterpret_cast<void**>(&voice));
  if (FAILED(made) || !voice) {
    why = "the system's speech cannot be used (error " + std::to_string(static_cast<unsigned long>(made)) + ")";
    voice = nullptr;
    Close();
    return false;
  }
  const ULONGLONG end = Interest(SPEI_END_INPUT_STREAM);
  voice->SetInterest(end, end);
  voice->SetNotifyCallbackFunction(Over, 0, 0);
  return true;
}

bool Speak(const std::string& text) {
  return voice && SUCCEEDED(voice->Speak(Wide(text).c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr));
}

bool Busy() { return voice && voice->WaitUntilDone(0) == S_FALSE; }

void Cancel() {
  if (voice) voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}

void Close() {
  if (voice) voice->Release();
  voice = nullptr;
  if (comStarted) CoUninitialize();
  comStarted = false;
}

}  // namespace platform::sdl::voice
