// The backend-facing half of core: the backend in use, the key buffer, the
// mouse, every wait of the game, the tap on its reads and the error report,
// written once over the backend's few calls.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core.h"

namespace platform {

namespace core {

namespace {

const Backend* backend = nullptr;
bool opened = false;  // open() was asked
bool shown = false;   // and said yes
// The key buffer, oldest first. A vector takes no memory until its first
// key: one made before the program starts must not, or a game short of
// memory would end before it can say so (MendLowMemoryIsOutOfMemory).
std::vector<int> keys;
int leftPresses = 0;
int mouseX = 0, mouseY = 0;
// The machine's pace and sound (SetTempo, SetSound, KeepEachPress).
int tempo = 1;
bool soundOn = true;
int volume = 100;
bool eachPress = false;
// With eachPress, the presses not yet taken, oldest first, each where it was
// made; reserved when eachPress is set, so a press takes no memory.
std::vector<std::pair<int, int>> keptPresses;
void (*settingKeys)(SettingKey) = nullptr;
bool closing = false;
bool rushing = false;  // until the next idle read (Rush)
std::atomic<bool> closeRequested{false};
double nextFrame = 0.0;  // the beat of ShowFrame on the backend's clock
std::function<void(Wait, std::string_view)> waitHook;
bool (*keyTaker)(ShellKey) = nullptr;
void (*reportHook)(std::string_view) = nullptr;
std::string (*reportAdvice)(std::string_view, std::string_view) = nullptr;
bool reportAdviceShown = false;
bool reportHookCalled = false;
std::string reportError, reportModule;

static_assert(std::atomic<bool>::is_always_lock_free);

// A close asked for from another thread becomes a close here, on the game's.
void TakeCloseRequest() {
  if (closeRequested.exchange(false)) Close();
}

bool EnsureOpen() {
  if (!opened) {
    opened = true;
    shown = Current().open();
  }
  return shown;
}

// For the waits, which cannot go on without a window.
void RequireOpen() {
  if (!EnsureOpen()) EndProgram(1);
}

void Present() {
  const Rect changed = Changed();
  if (changed.Empty() || !shown) return;
  ClearChanged();
  if (Current().present) Current().present(changed);
}

// One call of the backend's wait, and what came with it.
void WaitOnBackend(Wait kind, double until) {
  Current().wait(kind, until);
  TakeCloseRequest();
}

void Poll(Wait kind) { WaitOnBackend(kind, -kForever); }

// Shows the picture and waits until the clock reaches `until`; returns early
// when the window closes or, with `untilKey`, when a key is in the buffer.
void WaitUntil(Wait kind, double until, bool untilKey) {
  for (;;) {
    Present();
    if (closing || rushing || (untilKey && !keys.empty())) return;
    if (Current().clock() >= until) return;
    WaitOnBackend(kind, until);
  }
}

void CallWaitHook(Wait kind, std::string_view notes = {}) {
  if (waitHook) waitHook(kind, notes);
}

// --- the machine's own reads, behind the tap ------------------------------------

double MachineTimeOfDay() { return Current().timeOfDay(); }

void MachineMouse(int& x, int& y) {
  rushing = false;  // the action is over
  RequireOpen();
  Present();
  Poll(Wait::kIdle);
  // MendIdleWait: nothing to do, so sleep until the player does something.
  if (!closing && leftPresses == 0 && keptPresses.empty() && keys.empty())
    WaitOnBackend(Wait::kIdle, kForever);
  x = mouseX;
  y = mouseY;
  // Each press kept is read where it was made.
  if (!keptPresses.empty()) {
    x = keptPresses.front().first;
    y = keptPresses.front().second;
  }
}

int MachinePresses() {
  if (eachPress) {
    if (keptPresses.empty()) return 0;
    keptPresses.erase(keptPresses.begin());
    return 1;
  }
  const int presses = leftPresses;
  leftPresses = 0;
  return presses;
}

int MachineKey() {
  if (shown) Poll(Wait::kIdle);
  if (keys.empty()) return kNoKey;
  const int key = keys.front();
  keys.erase(keys.begin());
  return key;
}

// Without a tap every read is the machine's.
const ReadTap kNoTap = {
    .step = [](bool) { return false; },
    .clock = [](double (*machine)()) { return machine(); },
    .mouse = [](void (*machine)(int&, int&), int& x, int& y) { machine(x, y); },
    .presses = [](int (*machine)()) { return machine(); },
    .key = [](int (*machine)()) { return machine(); },
    .closed = [] {},
    .end = [](int status) { return status; },
    .released = [] {},
    .closesAtKey = nullptr,
};
const ReadTap* tap = &kNoTap;

// A step of the turn, at which the tap may close the machine.
void Step(bool turn) {
  if (tap->step(turn)) Close();
}

}  // namespace

const Backend& Current() {
  if (!backend) {
    std::fputs("quorva: no backend to run on\n", stderr);
    std::abort();
  }
  return *backend;
}

void KeyDown(int code) {
  if (keys.size() < kKeyBufferSize) {
    keys.push_back(code);
    return;
  }
  if (code != kEscape) return;  // a full buffer loses the key
  // MendEscapeInFullBuffer: Escape always gets in, in the place of the
  // oldest other key, so a player who typed ahead can still leave.
  const auto other = std::find_if(keys.begin(), keys.end(), [](int k) { return k != kEscape; });
  if (other == keys.end()) return;  // nothing but Escape already
  keys.erase(other);
  keys.push_back(kEscape);
}

bool TakeShellKey(ShellKey key) { return keyTaker && keyTaker(key); }

void MoveMouse(int x, int y) {
  mouseX = std::clamp(x, 0, kScreenWidth - 1);
  mouseY = std::clamp(y, 0, kScreenHeight - 1);
}

void PressLeft() {
  if (!eachPress) {
    ++leftPresses;
    return;
  }
  // A press past the last one kept is lost, as a key in a full buffer is.
  if (keptPresses.size() < kMostKeptPresses) keptPresses.emplace_back(mouseX, mouseY);
}

void PressSettingKey(SettingKey key) {
  if (settingKeys) settingKeys(key);
}

double NoteSeconds() { return kNoteSeconds / tempo; }
int Volume() { return volume; }
int Tempo() { return tempo; }
bool SoundOn() { return soundOn; }

void MouseAt(int& x, int& y) {
  x = mouseX;
  y = mouseY;
}

// MendCloseActsAsEscape: closing the window or a signal is Escape typed at
// once, with the running action's remaining pauses and notes cut, so the
// game still ends by saving its jackpot.
void Close() {
  if (closing) return;
  closing = true;
  tap->closed();
  // A shell that takes Escape for itself (a watch) takes this one too.
  if (!TakeShellKey(ShellKey::kEscapeKey)) KeyDown(kEscape);
  if (backend && backend->hush) backend->hush();
}

bool Closing() { return closing; }

// MendWebKeepsThePlayInHand: a page the browser hides, freezes or ends
// settles the play in progress at once, so its save is made while the page
// still runs.
void Rush() {
  rushing = true;
  if (backend && backend->hush) backend->hush();
}

void RequestClose() {
  closeRequested.store(true);
  const Backend* b = backend;
  if (b && b->wake) b->wake();
}

void ResetAll() {
  SetReadTap(nullptr);
  std::memset(framebuffer, 0, sizeof framebuffer);
  MarkAll();
  ResetCursor();
  ResetGenerator();
  opened = shown = false;
  keys.clear();
  leftPresses = 0;
  mouseX = mouseY = 0;
  tempo = 1;
  soundOn = true;
  volume = 100;
  eachPress = false;
  keptPresses.clear();
  settingKeys = nullptr;
  ResetPointer();
  closing = false;
  rushing = false;
  closeRequested.store(false);
  nextFrame = 0.0;
  waitHook = nullptr;
  keyTaker = nullptr;
  reportHook = nullptr;
  reportAdvice = nullptr;
  reportAdviceShown = false;
  reportHookCalled = false;
  reportError.clear();
  reportModule.clear();
}

void OnWait(std::function<void(Wait, std::string_view)> hook) { waitHook = std::move(hook); }

const std::string& ReportError() { return reportError; }
const std::string& ReportModule() { return reportModule; }

}  // namespace core

using core::closing;
using core::Current;
using core::rushing;
using core::keys;

void UseBackend(const Backend& backend) {
  core::backend = &backend;
  core::opened = core::shown = false;
}

void SetReadTap(const ReadTap* tap) {
  const ReadTap* before = core::tap;
  core::tap = tap ? tap : &core::kNoTap;
  if (before != core::tap) before->released();
}

void ShowFrame() {
  core::Step(false);
  core::RequireOpen();
  core::CallWaitHook(Wait::kFrame);
  core::Present();
  core::Poll(Wait::kFrame);
  if (closing) return;
  const double now = Current().clock();
  // Behind by more than a frame (or a clock set back): start the beat again.
  const double frame = core::kFrameSeconds / core::tempo;
  if (core::nextFrame + frame < now || core::nextFrame > now + frame)
    core::nextFrame = now;
  core::nextFrame += core::kFrameSeconds / core::tempo;
  core::WaitUntil(Wait::kFrame, core::nextFrame, false);
}

void PlayNotes(std::string_view notes) {
  core::Step(false);
  core::RequireOpen();
  core::CallWaitHook(Wait::kNotes, notes);
  core::Present();
  core::Poll(Wait::kNotes);
  if (closing || rushing) return;
  std::vector<Note> sounding;
  for (char letter : notes) {
    const int frequency = core::NoteFrequency(letter);
    if (frequency != 0) sounding.push_back({letter, frequency});
  }
  if (sounding.empty()) return;
  // The notes keep their time by the clock, with or without a sound device.
  double until = Current().clock();
  for (std::size_t i = 0; i < sounding.size(); ++i) until += core::NoteSeconds();
  if (core::soundOn && Current().sound) Current().sound(sounding);
  core::Step(false);
  core::WaitUntil(Wait::kNotes, until, false);
}

void Pause(int seconds) {
  core::Step(false);
  core::RequireOpen();
  core::CallWaitHook(Wait::kPause);
  core::Present();
  core::Poll(Wait::kPause);
  // Emulate this. QuirkKeyCutsPauses: a key in the buffer cuts the pause
  // short and stays there, so it cuts every later pause of the action too.
  if (closing || rushing || !keys.empty()) return;
  core::WaitUntil(Wait::kPause, Current().clock() + seconds * core::kPauseSecond / core::tempo, true);
}

void SetTempo(int times) { core::tempo = std::max(1, times); }

void SetSound(bool on, int volume) {
  if (!on && core::soundOn && core::backend && core::backend->hush) core::backend->hush();
  core::soundOn = on;
  core::volume = std::clamp(volume, 0, 100);
}

void KeepEachPress(bool each) {
  if (each == core::eachPress) return;
  core::eachPress = each;
  core::keptPresses.clear();
  if (each) core::keptPresses.reserve(kMostKeptPresses);
}

void SetSettingKeys(void (*pressed)(SettingKey key)) { core::settingKeys = pressed; }

void SetTitle(std::string_view title) {
  if (core::backend && core::backend->title) core::backend->title(std::string(title).c_str());
}

double TimeOfDay() { return core::tap->clock(core::MachineTimeOfDay); }

int ReadKey() {
  if (core::tap->closesAtKey && core::tap->closesAtKey()) core::Close();
  return core::tap->key(core::MachineKey);
}

void ShowCursor() {
  const bool visible = core::CounterShow();
  if (core::backend && core::backend->cursor) core::backend->cursor(true, visible);
}

void HideCursor() {
  const bool visible = core::CounterHide();
  if (core::backend && core::backend->cursor) core::backend->cursor(false, visible);
}

void ReadMouse(int& x, int& y) {
  core::Step(true);
  core::tap->mouse(core::MachineMouse, x, y);
}

int TakeLeftPresses() { return core::tap->presses(core::MachinePresses); }

namespace {
void (*screenshotSaver)(const std::uint8_t*) = nullptr;
}  // namespace

void SetKeyTaker(bool (*take)(ShellKey key)) { core::keyTaker = take; }

void SetScreenshotSaver(void (*save)(const std::uint8_t* pixels)) { screenshotSaver = save; }

void core::SaveScreenshot() {
  if (screenshotSaver) screenshotSaver(framebuffer);
}

void StartBackend() {
  if (Current().start) Current().start();
}

void SetReportHook(void (*hook)(std::string_view module)) { core::reportHook = hook; }

void SetReportAdvice(std::string (*advice)(std::string_view error, std::string_view module), bool onScreen) {
  core::reportAdvice = advice;
  core::reportAdviceShown = onScreen;
}

void EndProgram(int status) {
  status = core::tap->end(status);
  Current().end(status);
  std::abort();  // a backend's end never returns
}

void Fatal(std::string_view error, std::string_view module) {
  if (!core::reportHookCalled) {
    core::reportHookCalled = true;
    if (core::reportHook) core::reportHook(module);
  }
  core::reportError = error;
  core::reportModule = module;
  const std::string advice = core::reportAdvice ? core::reportAdvice(error, module) : std::string();
  core::ShowReport(error, module, core::reportAdviceShown ? advice : std::string());
  if (!advice.empty()) std::fprintf(stderr, "%s\n", advice.c_str());
  std::fflush(stderr);
  // The report in words: its line, the advice (shown or not), the prompt.
  std::string words = core::ReportLine(error, module) + ". ";
  if (!advice.empty()) words += advice + (advice.back() == '.' ? " " : ". ");
  Tell(words.append(core::kReportPrompt));
  if (core::EnsureOpen()) {
    // The report stays until a key goes down or the window is closed.
    core::Present();
    core::Poll(Wait::kReport);
    // MendReportWaitsForANewKey: the report is answered by a key pressed
    // once it is up; the keys typed before it (to hurry the play whose save
    // failed) would take it down before it could be read.
    keys.clear();
    while (!closing && keys.empty()) {
      core::Present();
      core::WaitOnBackend(Wait::kReport, kForever);
    }
    if (!keys.empty()) keys.erase(keys.begin());
  }
  EndProgram(1);
}

}  // namespace platform
