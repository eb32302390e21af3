// The services the game takes from its machine: a 640 x 480 screen of 16
// colours, notes, the clock, random numbers, the keyboard, the mouse, files
// and text for assistive technology.
//
// Words: the machine is what the game runs on (a desktop with a window, a
// browser's page, no screen at all for the tests); a backend is the table of
// calls that serves the game on one machine (platform/sdl, platform/web,
// platform/headless); core is what every backend shares.
//
// This is the only header of the platform that the game includes. Everything
// that is the same on every machine is written once, in platform/core: the
// framebuffer and its raster operations, the key buffer, the press counter
// and the mouse position, the cursor counter, the generator, the error
// report, every wait of the game (PlayNotes, Pause, ShowFrame, the idle
// wait inside ReadMouse, the report's key wait), and the file calls over the
// backend's Files table with the two folders. A backend supplies only
// what the machine must, as the table of calls in `Backend` below, and hands
// its input to core (platform/core.h: KeyDown, PressLeft, MoveMouse, Close,
// RequestClose; StepPointer, NudgePointer and StickPointer for the keys and
// pads that move the pointer). A machine with a window and sound finds the
// rest in core too: FitWindow and MoveMouseInWindow place the picture in its
// window, PaintScaled converts and scales the changed rectangle into 32-bit
// pixels, NoteSamples makes the notes' samples.
//
// The program's shell (app/) chooses the backend (UseBackend with
// PlatformBackend, or the headless one for a replay), may set the folders
// (SetFolders), saves F12's pictures (SetScreenshotSaver) and may set a tap
// on the game's reads (SetReadTap), through which the recording (recording/)
// writes them down or answers them; a new machine is one more folder of this
// kind with its tables, and nothing more.
//
// Porting table: what each backend call must do.
//
//   call              what it must do
//   ----------------  -------------------------------------------------------
//   start()           At program start, before the game runs (may be null):
//                     whatever the machine needs first, e.g. put the saved
//                     files back into the file system, watch for signals.
//   open()            Opens the window (or canvas) and the machine's input;
//                     true when it can be seen. Core calls it once, at the
//                     first wait (so the window shows with the first note) or
//                     at an error report; false ends the program, status 1.
//   present(changed)  Shows the rectangle of core::framebuffer that changed
//                     since the last present (never empty). The backend
//                     repaints its whole window itself after an expose, a
//                     resize or a fullscreen switch, from core::framebuffer.
//   clock()           Seconds on a monotonic clock (virtual for headless).
//                     Every wait of the game is measured on it.
//   timeOfDay()       Seconds since local midnight, in hundredths.
//   wait(kind, until) Hands the input that has come to core (through core's
//                     input calls) and, when none has and clock() < until,
//                     sleeps until input comes or clock() reaches until.
//                     until may be kForever (no timeout); until <= clock()
//                     only polls. May return early: core checks its clock
//                     and buffers and waits again as it needs.
//   wake()            Thread-safe: makes a running or the next wait return
//                     soon (used when a signal asks to close). May be null
//                     when nothing runs beside the game.
//   sound(notes)      Starts the notes at once, one after another, each
//                     core::NoteSeconds() long and sounding for the first
//                     core::kSoundingFraction of it, at core::Volume();
//                     returns at once. Never called with the sound off. Core
//                     keeps the notes' time by clock(), so a machine without
//                     sound may ignore them.
//   hush()            Stops every note at once (the window is closing).
//   cursor(shown, v)  The game called ShowCursor (shown) or HideCursor; v is
//                     whether the pointer is visible now.
//   warp(x, y)        The keyboard or a pad moved the pointer to the game's
//                     pixel (x, y): shows the machine's pointer there (may be
//                     null where the machine has no pointer to show). A
//                     pointer moved so must not come back as a move elsewhere.
//   title(text)       Shows the game's title (the window's title bar); may
//                     be null. The page shows its pace and sound beside it
//                     (core::Tempo, core::SoundOn).
//   say(text, kind)   Hands a short sentence about the screen to the machine's
//                     assistive technology (its screen reader, its speech),
//                     after those handed before, in order; returns at once.
//                     kind kPlace: a newer place replaces one not yet said;
//                     kLog: kept for the player to read back, not said. May
//                     be null on a machine without speech or a reader.
//   end(status)       Closes the window and ends the program; never returns
//                     (headless throws headless::Ended).
//   files             The file calls below; the desktop's and the browser's
//                     are platform/posix (kPosixFiles,
//                     kPosixClassicLockFiles), Windows' platform/windows.
//                     The desktop's locks belong to the open file (Linux's
//                     F_OFD_SETLK); a system without them (macOS, the BSDs)
//                     takes flock and an in-process registry of the ranges
//                     each open file holds, as the Windows table keeps.
//                     Every table is held to one contract of cases
//                     (tests/files_contract).
//
// The file calls (Files). Each returns FileError::kNone or the failure; a
// call interrupted by a signal is retried inside it, for up to the lock's
// wait of about 2 s in all, and only then fails.
//
//   open(folder, path, access, file)
//                     Opens an ordinary file without blocking: kRead, or
//                     kReadWrite, or kReadWriteCreate (created empty when
//                     missing, in the folder itself: a link that leads
//                     nowhere is kAccessDenied, never followed to make its
//                     target; kPathNotFound when the folder is). Anything
//                     but an ordinary file (a folder, a named pipe, a
//                     device) is refused with kNotOrdinary, at once.
//                     folder is the path's folder, for a backend that keeps
//                     kSave files elsewhere too.
//   read(file, offset, into, n, got)
//                     Reads up to n bytes at the 64-bit offset; got is how
//                     many came, fewer only at the end of the file.
//   write(file, offset, bytes, n, put)
//                     Writes n bytes at the offset, going on after a short
//                     write; put is how many were written, also on a failure.
//                     A write that gets nothing written is kDiskFull.
//   flush(file)       The file's bytes on the device (or in lasting storage)
//                     before it returns. A file system that cannot flush a
//                     file succeeds.
//   size(file, size)  The file's length in bytes.
//   truncate(file, size)  Cuts or extends the file to size bytes.
//   lock(file, mode, start, length)
//                     Takes a shared or exclusive lock on the bytes [start,
//                     start + length), or lets them go (kUnlock). The lock
//                     belongs to this open file: another open file of the
//                     same process meets it as another program would, and
//                     closing one never drops the other's. A lock held by
//                     another waits up to about 2 s, then kLocked. Offsets
//                     are 64-bit (the game's run lock lies at byte 2^40).
//   close(file)       Closes the file. When it fails the file stays open,
//                     with its locks, so the caller can still write it; a
//                     second close ends it whatever comes.
//   holdFolder(folder, held)
//                     Holds the folder (its path, "." for the current one)
//                     for this open of it until held is closed, whatever
//                     happens to the files in it: a second hold, by another
//                     program or another open of this one, waits as a lock
//                     does, then kLocked. While it is held, the files of the
//                     folder are opened in the folder the hold opened, not
//                     found again by its path, so a folder renamed or
//                     replaced meanwhile keeps this program's files. A
//                     folder held by its whole path is held by that path
//                     too, before it is opened: renamed or replaced
//                     meanwhile, a second hold of the path waits and is
//                     refused all the same (the desktop locks a file of the
//                     player's alone beside the folder and removes it at
//                     the end; Windows lets no one rename the folder). A
//                     system where no other program shares the folder may
//                     hold nothing (held stays closed) and succeed.
//   remove(path)      Removes a file.
//   rename(from, to)  Gives the file `from` the name `to` in one step, in
//                     place of any file of that name: a reader finds the
//                     old file or the new one, never a part of either.
//   firstMatch(folder, pattern, name)
//                     The first ordinary file of the folder, in the folder's
//                     own order, whose name matches the pattern (see
//                     MatchesPattern); kFileNotFound when none does,
//                     kPathNotFound when the folder is missing.
//   identify(path, identity)
//                     What tells the ordinary file or the folder that the
//                     path names now (a link followed to its target) from
//                     its later states: its volume and its number there,
//                     its length and the time of its last write (a folder's
//                     is the last change of its names). kNotOrdinary for a
//                     pipe or a device. A reader that finds the identities
//                     as they were may keep what it read (the fonts do).
//
// Only the platform's own sources and the program's shell name a backend;
// the game and present/ call the free functions of this header alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kEscape = 27;
inline constexpr int kNoKey = -1;

// The standard 16-colour palette as 0xRRGGBB, indexed by colour number.
extern const std::uint32_t kPalette[16];
// The palette's colours by name, for the game, the tools and the tests.
namespace colours {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}  // namespace colours

// --- screen -----------------------------------------------------------------

// 640 x 480, every pixel colour 0.
void OpenScreen();
// Every pixel with x1 <= x <= x2 and y1 <= y <= y2 (corners given in either
// order), clipped to the screen.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// The outline of a circle with square pixels, clipped.
void DrawCircle(int x, int y, double radius, int colour);
// Every pixel reached from (x, y) by left, right, up and down steps without
// entering the border colour takes the fill colour.
void FloodFill(int x, int y, int fill, int border);
// XORs a planar image onto the screen with its top left pixel at (x, y).
// rows: h rows, each four planes (values 1, 2, 4, 8) of (w + 7) / 8 bytes,
// most significant bit leftmost. Returns false, and draws nothing, when the
// image does not lie wholly on the screen.
bool PutImage(int x, int y, int w, int h, const std::uint8_t* rows);
// One pixel, for text; off-screen pixels are skipped.
void PlotPixel(int x, int y, int colour);
// A glyph: `rows` rows of `count` bits each, the first at bits[0] and each
// next one `pitch` bytes on, the most significant bit of a byte leftmost.
// Each set bit is the pixel at (x + its column, y + its row), as PlotPixel
// would plot them one by one.
void PlotBits(int x, int y, const std::uint8_t* bits, int count, int rows, int pitch, int colour);
int GetPixel(int x, int y);  // -1 off the screen
// The framebuffer, kScreenWidth * kScreenHeight colour numbers, row by row.
const std::uint8_t* Pixels();
// Lets what has been drawn so far stay on the screen for one display frame.
void ShowFrame();

// --- notes, clock, random numbers -------------------------------------------

// Each letter a to g (either case) is a note of 0.5 s, sounding for the first
// 7/8; returns when the last note is over.
void PlayNotes(std::string_view notes);
// Waits the given whole seconds (18 ticks of the 18.2 Hz clock a second), or
// returns as soon as a key is in the keyboard buffer; the key stays there.
void Pause(int seconds);
// Seconds since local midnight, in hundredths.
double TimeOfDay();
// Seeds the generator from the time of day.
void Reseed();
// 0 <= r < 1.
float NextRandom();

// --- keyboard and mouse -----------------------------------------------------

// The next key from the buffer, removed, or kNoKey. Escape reads as kEscape.
// The buffer holds 32 keys; a key typed into a full buffer is lost, except
// Escape, which takes the place of the oldest other key.
int ReadKey();
// The cursor's show/hide counter: hidden at start, hides nest, surplus shows
// do nothing.
void ShowCursor();
void HideCursor();
// The cursor position now, x 0-639, y 0-479. This is the main loop's poll:
// when no press and no key is waiting, it sleeps until the next input.
void ReadMouse(int& x, int& y);
// Left-button presses since the previous call, which resets the count.
int TakeLeftPresses();

// --- the machine's pace and sound --------------------------------------------

// Every note, pause and display frame from now on lasts 1/times of its
// length (1, as at start: their own lengths).
void SetTempo(int times);
// Whether notes sound, and how loud, 0 to 100 (100, as at start: the
// machine's own level). Off, the machine opens no sound device and the
// notes keep their time in silence.
void SetSound(bool on, int volume);
// Presses kept one by one (each) or counted (not, as at start). Kept, each
// press waits with the place it was made at, at most kMostKeptPresses of
// them (more are lost), and every ReadMouse with TakeLeftPresses after it
// takes the oldest: its place, and a count of 1.
void KeepEachPress(bool each);
inline constexpr std::size_t kMostKeptPresses = 16;
// The machine's keys that change its pace, its sound and its speech (the
// window's F6, F5 and F2; the page's buttons, for the first two). They go to
// no key buffer and cut no pause; `pressed` is called with each (nothing
// happens while it is unset).
enum class SettingKey { kSound, kPace, kSpeech };
void SetSettingKeys(void (*pressed)(SettingKey key));
// What the machine shows as the game's title (the window's title bar, the
// page's bar and title).
void SetTitle(std::string_view title);

// --- the pointer without a mouse ----------------------------------------------

// The places that the arrow keys and a pad's D-pad move the pointer between,
// each a rectangle of the screen, in the order that settles a tie; until the
// next call. The pointer goes to a place's middle pixel. Nothing else moves
// with them: the game still reads the cursor position and the presses alone.
struct Rect;
void SetPointerStops(std::span<const Rect> stops);

// --- files ------------------------------------------------------------------

// Every file of the game lies in one of two folders: kData holds what comes
// with the game (the font file, the panels), kSave what the game writes (the
// jackpot file). Both are the current folder unless the program's shell sets
// them.
enum class Folder { kData, kSave };
// The folders from now on; an empty path is the current folder.
void SetFolders(std::string_view data, std::string_view save);
// The path of a file of a folder: the name alone in the current folder.
std::string FilePath(Folder folder, std::string_view name);

// How a file call failed. Several failures share one report name.
enum class FileError {
  kNone,
  kFileNotFound,  // "File not found": no such file
  kPathNotFound,  // "Path not found": a folder of the path is missing or wrong
  kAccessDenied,  // "Path/File access error": the system refuses this access
  kNotOrdinary,   // "Path/File access error": a folder, a pipe, a device...
  kLocked,        // "Permission denied": another program holds the lock
  kTooManyFiles,  // "Too many files"
  kDiskFull,      // "Disk full": the device or quota is full, nothing written
  kDeviceError,   // "Device I/O error": any other failure
};
// The error report's name of a failure ("" for kNone).
const char* FileErrorName(FileError error);
// The report's error when memory runs out.
inline constexpr const char* kOutOfMemory = "Out of memory";

enum class FileAccess { kRead, kReadWrite, kReadWriteCreate };
enum class LockMode { kShared, kExclusive, kUnlock };
// An open file, as its backend knows it.
struct File {
  std::intptr_t handle = -1;
  bool IsOpen() const { return handle != -1; }
};
// What tells a file or a folder from its later states, in the backend's own
// units: the volume it lies on and its number there, its length, its last
// write's time.
struct FileIdentity {
  std::uint64_t volume = 0, number = 0, size = 0, written = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file calls of the game; see the porting table for what each does. They
// go to the backend's Files table, with the file's path in its folder.
FileError OpenFile(Folder folder, std::string_view name, FileAccess access, File& file);
FileError ReadAt(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got);
FileError WriteAt(File file, std::uint64_t offset, const void* bytes, std::size_t n,
                  std::size_t& put);
FileError FlushFile(File file);
FileError FileSize(File file, std::uint64_t& size);
FileError TruncateFile(File file, std::uint64_t size);
FileError LockBytes(File file, LockMode mode, std::uint64_t start, std::uint64_t length);
FileError CloseFile(File& file);
// Holds the folder for this program until the file `held` is closed; another
// program's hold is waited for as a lock is.
FileError HoldFolder(Folder folder, File& held);
FileError FirstMatch(Folder folder, std::string_view pattern, std::string& name);
FileError IdentifyFile(Folder folder, std::string_view name, FileIdentity& identity);
FileError IdentifyFolder(Folder folder, FileIdentity& identity);
// A whole ordinary file, read through the calls above.
FileError ReadWholeFile(Folder folder, std::string_view name, std::vector<std::uint8_t>& bytes);
// Whether a name matches a pattern of the font search: '*' any run of
// characters, '?' any one, letters in either case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// --- a tap on the game's reads ---------------------------------------------------

// What the game reads of the machine passes through a tap, which may watch
// each read or answer it in the machine's place: the time of day, the cursor
// position, the presses and the keys, each call handed the machine's own
// read to make or not; and the steps at which the machine may close. The
// program's shell sets one to record a session or to replay one
// (recording/); without one every read goes to the machine. Every call must
// be set.
struct ReadTap {
  // A step of a turn of the main loop: the turn beginning (`turn`), at the
  // poll of ReadMouse before it reads or waits; then one at the start of
  // every wait of the game (ShowFrame, PlayNotes, Pause) and one more when a
  // wait's notes have begun to sound. True: the machine closes here, as when
  // its window is closed.
  bool (*step)(bool turn);
  double (*clock)(double (*machine)());                             // TimeOfDay
  void (*mouse)(void (*machine)(int& x, int& y), int& x, int& y);  // ReadMouse
  int (*presses)(int (*machine)());                                 // TakeLeftPresses
  int (*key)(int (*machine)());                                     // ReadKey
  // The machine is closing (its window, a signal), after the steps so far.
  void (*closed)();
  // The program ends with `status` (EndProgram); returns the status to end
  // with.
  int (*end)(int status);
  // The tap is taken away (another is set, or the machine is reset): it lets
  // go of what it holds.
  void (*released)();
  // Before ReadKey looks at the machine, where a close that came between
  // two steps (during a save, which waits for nothing) is found: true: the
  // machine closes here. Null: never.
  bool (*closesAtKey)();
};
// From now on the game's reads pass through `tap` (null: none). The tap set
// before, when another, is released.
void SetReadTap(const ReadTap* tap);

// --- text for assistive technology -------------------------------------------------

// What a sentence is to a machine that says it or shows it in words.
enum class Telling {
  kNews,   // said once, in order
  kPlace,  // where the pointer is: a newer one replaces one not yet said
  kLog,    // a line kept for the player to read back, not said
};
// Hands a sentence to the machine's assistive technology (see say in the
// porting table); nothing where the backend has none.
void Tell(std::string_view text, Telling kind = Telling::kNews);

// --- the shell's own keys -------------------------------------------------------

// The keys a shell may take for itself before the game sees them: Space, the
// right arrow and Escape, and kOther for any other key (the machine's own,
// F12 and Alt+Enter, stay the machine's).
enum class ShellKey { kSpace, kRight, kEscapeKey, kOther };
// From now on every key going down at the machine is first handed to `take`
// (null: none); a key it takes (true) reaches neither the key buffer nor the
// pointer.
void SetKeyTaker(bool (*take)(ShellKey key));

// --- the program --------------------------------------------------------------

// Lets the backend in use start (its start call, when it has one).
void StartBackend();
// What F12 does where the machine has the key: the program's shell saves
// the picture (framebuffer colour numbers, row by row). Nothing while unset.
void SetScreenshotSaver(void (*save)(const std::uint8_t* pixels));
// Closes the screen and ends the program with the given status.
[[noreturn]] void EndProgram(int status);
// The error report: the error text and the module in which it arose, then
// "Hit any key to return to system" on the screen and on standard error;
// after a key the program ends with status 1.
[[noreturn]] void Fatal(std::string_view error, std::string_view module);
// Called once, by the first Fatal of a run, before its report is shown, with
// the report's module (null: none). A Fatal inside the hook shows its own
// report and ends the program without calling the hook again.
void SetReportHook(void (*hook)(std::string_view module));
// Below the report on standard error, and on the screen too when onScreen:
// the line that says what a player can do about it, from the program's
// shell (empty: nothing to add).
void SetReportAdvice(std::string (*advice)(std::string_view error, std::string_view module),
                     bool onScreen = false);

// --- the backend ----------------------------------------------------------------

// What the game is waiting for, as told to the backend.
enum class Wait {
  kIdle,    // the main loop's poll: any input
  kFrame,   // one display frame of an animation
  kNotes,   // notes sounding
  kPause,   // a pause that a key cuts short
  kReport,  // the error report's key
};
inline constexpr double kForever = std::numeric_limits<double>::infinity();

// A rectangle of the screen: x, y its top left pixel, w and h its size.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const Rect&) const = default;
};

// One note to sound: its letter and its pitch in Hz.
struct Note {
  char letter;
  int frequency;
};

// A backend's file calls; see the porting table at the top of this file.
// Paths are the folder's path joined with the file's name.
struct Files {
  FileError (*open)(Folder folder, const char* path, FileAccess access, File& file);
  FileError (*read)(File file, std::uint64_t offset, void* into, std::size_t n, std::size_t& got);
  FileError (*write)(File file, std::uint64_t offset, const void* bytes, std::size_t n,
                     std::size_t& put);
  FileError (*flush)(File file);
  FileError (*size)(File file, std::uint64_t& size);
  FileError (*truncate)(File file, std::uint64_t size);
  FileError (*lock)(File file, LockMode mode, std::uint64_t start, std::uint64_t length);
  FileError (*close)(File& file);
  FileError (*holdFolder)(const char* folder, File& held);
  FileError (*remove)(const char* path);
  FileError (*firstMatch)(const char* folder, std::string_view pattern, std::string& name);
  FileError (*identify)(const char* path, FileIdentity& identity);
  FileError (*rename)(const char* from, const char* to);
};

// A backend's calls; see the porting table at the top of this file.
struct Backend {
  const char* name;
  void (*start)();
  bool (*open)();
  void (*present)(Rect changed);
  double (*clock)();
  double (*timeOfDay)();
  void (*wait)(Wait kind, double until);
  void (*wake)();
  void (*sound)(std::span<const Note> notes);
  void (*hush)();
  void (*cursor)(bool shown, bool visible);
  void (*end)(int status);  // must not return
  const Files* files;
  void (*warp)(int x, int y);
  void (*title)(const char* title);  // may be null
  void (*say)(std::string_view text, Telling kind);
};

// Makes `backend` the one in use from now on. Core keeps its state (picture,
// buffers, counters) across the change.
void UseBackend(const Backend& backend);
// The backend of the platform the program is built for (the window on the
// desktop, the page in the browser), defined by that backend's source.
const Backend& PlatformBackend();

}  // namespace platform
