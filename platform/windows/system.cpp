// The window backend's operating-system side on Windows: the console's close
// and break events and the end of the session ask the game to close, the
// monotonic clock from the performance counter, the local time of day.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <system_error>
#include <thread>

#include "platform/core.h"
#include "platform/sdl/system.h"

namespace platform {

namespace {

// How long Windows is kept from ending the session or the console's process
// while the game finishes the play in hand and saves its jackpot; the game
// ends the process itself long before.
constexpr DWORD kFinishMilliseconds = 5000;

// MendSessionEndClosesTheGame: logging off or shutting down closes the game
// as its close button does. The session's messages go to every top-level
// window, so a hidden one on a thread of its own takes them: at
// WM_QUERYENDSESSION the game is asked to close; at WM_ENDSESSION the thread
// holds the session until the game has ended (the end of the process ends
// the wait).
LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      core::RequestClose();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) {
        core::RequestClose();
        Sleep(kFinishMilliseconds);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void WatchSession() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = SessionProc;
  type.hInstance = instance;
  type.lpszClassName = L"QuorvaSession";
  if (!RegisterClassW(&type)) return;
  // Not a message-only window: those are not told of the session's end.
  if (!CreateWindowExW(0, type.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                       instance, nullptr))
    return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

// Called on a thread of the system's own.
// Closing the console ends the
// process when this returns, so a close waits for the game to finish.
BOOL WINAPI ConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      core::RequestClose();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      core::RequestClose();
      Sleep(kFinishMilliseconds);
      return TRUE;
    default:
      return FALSE;
  }
}

double CounterPeriod() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

// MendLowMemoryIsOutOfMemory: a thread that cannot start is reported.
bool WatchSignals() {
  SetConsoleCtrlHandler(ConsoleEvent, TRUE);
  try {
    std::thread(WatchSession).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

double MonotonicSeconds() {
  static const double period = CounterPeriod();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * period;
}

double LocalSeconds() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const long seconds = now.wHour * 3600L + now.wMinute * 60L + now.wSecond;
  return static_cast<double>(seconds * 100 + now.wMilliseconds / 10) / 100.0;
}

}  // namespace platform
