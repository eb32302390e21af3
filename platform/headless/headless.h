// The headless backend's controls, for tests and tools: a virtual clock,
// scripted presses and keys, a log of notes, of the cursor and of what was
// told for assistive technology. The game
// itself never includes this.
//
// The clock only moves when the game waits: Pause and PlayNotes advance it by
// their exact durations, ShowFrame by one display frame, and the main loop's
// idle poll jumps to the next scripted event. When the script has nothing
// left and nothing is pending, the idle poll types Escape, so a scripted run
// always ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

enum class Button { kLeft, kRight };
enum class Arrow { kLeft, kRight, kUp, kDown };

struct SoundedNote {
  char letter;
  int frequency;
  double start;  // virtual seconds since midnight
};

struct CursorEvent {
  bool show;     // ShowCursor (true) or HideCursor (false)
  bool visible;  // the cursor's state afterwards
  double time;
};

// Thrown by EndProgram and, after its report, by Fatal.
struct Ended {
  int status;
  std::string error;   // empty for an ordinary end
  std::string module;
};

// Everything back to a fresh start on this headless backend from now on:
// screen closed and black, buffers empty, cursor hidden, generator at its
// start state, no script, empty logs, no hooks, clock at `timeOfDay`.
void Reset(double timeOfDay = 0.0);
// The headless backend itself, for a program that chooses it (Reset does).
const platform::Backend& TheBackend();

void SetTime(double secondsSinceMidnight);
double Now();

// A press of the button at (x, y) at the virtual time; the cursor moves
// there at that moment.
void ScriptPress(int x, int y, double time, Button button = Button::kLeft);
// A key going down at the virtual time.
void ScriptKey(int code, double time);
// An arrow key at the virtual time, as the window's keyboard hands it over:
// the pointer to the next stop that way, or with Shift a few pixels.
void ScriptArrow(Arrow arrow, double time, bool shift = false);
// Enter (or Space, or a pad's A) at the virtual time: a left press where the
// pointer is.
void ScriptEnter(double time);
// A pad's stick held at (x, y) from the virtual time on, until the next
// ScriptStick; (0, 0) lets go. While it leans the clock moves frame by frame.
void ScriptStick(double x, double y, double time);
// Where the pointer is now.
void PointerAt(int& x, int& y);
// The window closing at the virtual time, as its close button does.
void ScriptClose(double time);
// Whether scripted events are still to come.
bool ScriptPending();

// Whether the logs of notes, of the cursor and of what was told are kept (as they are after
// Reset). A long run that reads neither turns them off, so its memory stays
// the same at any length.
void KeepLogs(bool keep);
// Called with every note as it starts, whether the log is kept or not.
// Reset clears it.
void OnNote(std::function<void(const SoundedNote&)> sink);
const std::vector<SoundedNote>& Notes();
std::string NoteLetters();  // the letters of the note log, in order
void ClearNotes();
const std::vector<CursorEvent>& CursorLog();
void ClearCursorLog();
int FramesShown();
// The sentences told for assistive technology (platform::Tell), in order.
struct Told {
  std::string text;
  platform::Telling kind;
  bool operator==(const Told&) const = default;
};
const std::vector<Told>& ToldLog();
void ClearToldLog();
// Called whenever the game waits, before the clock moves: at every Pause,
// every PlayNotes (with its notes) and every ShowFrame, with the picture as
// it stands. Reset clears it.
using Wait = platform::Wait;
void OnWait(std::function<void(Wait, std::string_view notes)> hook);

}  // namespace platform::headless
