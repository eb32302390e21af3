// The jackpot file across real processes: a save that fails at any step
// leaves the file exactly as it was and names its error; a second game in the
// same folder stops and the first loses nothing; a killed game keeps its
// plays. Failures are injected by a library preloaded into quorva_jackpot.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"

extern char** environ;

namespace {

using namespace quorva_test;
using Bytes = std::vector<std::uint8_t>;

// How a quorva_jackpot runs beside its arguments and faults: in a folder of
// its own (else the current one), with its counted calls traced to a file,
// under a file size limit.
struct Setting {
  fs::path folder;
  fs::path trace;
  bool noFileSize = false;  // a file size limit of 0 bytes
};

// A running quorva_jackpot: its standard input is ours to close, its standard
// output and error are gathered at the end.
class Program {
 public:
  Program(const std::vector<std::string>& args, const std::string& faults = "",
         const Setting& setting = {}) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The sanitizer runtime is built into the program; the library below it
    // is preloaded all the same.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    if (!faults.empty() || !setting.trace.empty()) {
      env.push_back(std::string("LD_PRELOAD=") + QUORVA_FAULTS_LIBRARY);
      env.push_back("QUORVA_FAULTS=" + faults);
      env.push_back("QUORVA_FAULTS_TRACE=" + setting.trace.string());
    }
    // Everything the child needs is made before the fork: the tests start
    // programs from several threads, and a child of a threaded process may
    // only make calls that take no lock (no allocation) until it execs.
    std::vector<char*> argv{const_cast<char*>(QUORVA_JACKPOT_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string folder = setting.folder.string();
    const rlimit none{0, 0};
    start_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      if (setting.noFileSize && setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(126);
      execve(QUORVA_JACKPOT_PROGRAM, argv.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~Program() {
    if (pid_ > 0) Wait();
  }

  // The first line of its standard output.
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  // Waits for the end: the exit status (128 + n for signal n).
  int Wait() {
    CloseInput();
    char buffer[512];
    ssize_t n;
    while ((n = read(err_, buffer, sizeof buffer)) > 0) err_text_.append(buffer, static_cast<std::size_t>(n));
    close(err_);
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // What the program wrote on standard error.
  const std::string& Errors() const { return err_text_; }
  // The report's first line, as the program wrote it on standard error.
  std::string Report() const { return err_text_.substr(0, err_text_.find('\n')); }
  double Seconds() const { return seconds_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string err_text_;
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
};

// Files of each length that matters: the whole eight bytes, a short file, and
// one with bytes after the eighth. No old byte equals the new one at its place.
const struct {
  const char* what;
  Bytes bytes;
} kFiles[] = {
    {"8 bytes", {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}},
    {"4 bytes", {0xF0, 0xFF, 0xFF, 0xFF}},
    {"20 bytes", {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9,
                  0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3}},
};
constexpr std::int64_t kNewUnits = 0x0102030405060708;
const Bytes kNewBytes = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};

// A failure of a run and the report it must end in; the save stands when
// there is no report.
struct FaultCase {
  const char* what;
  const char* faults;
  const char* report;  // nullptr: the save stands
  bool play = false;   // the save after a play instead of a bare save
};

class SaveTest : public ::testing::Test {
 protected:
  // The installed game's save folder SAVE (in a folder of its own) afresh,
  // with the first file's bytes, and the empty folder OTHER; the game of the
  // tests keeps its jackpot in SAVE.
  void FreshSaveFolder(const fs::path& save, const fs::path& other) {
    fs::remove_all(save.parent_path());
    fs::remove_all(other);
    fs::create_directories(save);
    fs::create_directories(other);
    WriteBytes(save / quorva::kJackpotFile, kFiles[0].bytes);
    setenv("QUORVA_JACKPOT_SAVE", save.c_str(), 1);
  }

  // Each case on each kind of file, in a folder of its own: the named report,
  // status 1, and the file as it was, every byte and its length.
  void ExpectOnEveryFile(const std::vector<FaultCase>& cases) {
    for (const auto& file : kFiles) {
      for (const auto& c : cases) {
        const std::string what = std::string(c.what) + ", " + file.what;
        fs::remove_all(folder_.path() / "run");
        fs::create_directory(folder_.path() / "run");
        fs::current_path(folder_.path() / "run");
        WriteBytes(quorva::kJackpotFile, file.bytes);
        int status;
        std::string report;
        {
          std::vector<std::string> args{"save", std::to_string(kNewUnits)};
          if (c.play) {
            CopyDataFiles(fs::current_path());
            args = {"play", "1", "escape"};
          }
          Program run(args, c.faults);
          status = run.Wait();
          report = run.Report();
        }
        const Bytes after = ReadBytes(quorva::kJackpotFile);
        fs::current_path(folder_.path());
        if (!c.report) {
          EXPECT_EQ(status, 0) << what << ": " << report;
          Bytes expected = kNewBytes;
          if (file.bytes.size() > 8)
            expected.insert(expected.end(), file.bytes.begin() + 8, file.bytes.end());
          EXPECT_EQ(after, expected) << what;
          continue;
        }
        EXPECT_EQ(status, 1) << what;
        EXPECT_EQ(report, std::string(c.report) + " in module jackpot") << what;
        EXPECT_EQ(after, file.bytes) << what;
      }
    }
  }

  TempFolder folder_;
};

// Every failure after the first byte may have been written: the write, the
// flush, the close, also in the save after a play.
// The calls on the file are counted from the program's start: the load opens
// it once and locks it three times (the run, the read, the unlock) and keeps
// it open; the save opens it, locks it, writes, flushes and closes it.
TEST_F(SaveTest, MendFailedSaveKeepsTheFileEveryByteAndItsLength) {
  ExpectOnEveryFile({
      {"no failure", "", nullptr},
      // A file system that cannot flush a file keeps it as well as it can:
      // the save stands.
      {"a flush the file system cannot make", "fsync:1+=EINVAL", nullptr},
      {"a short first write, then nothing more written", "pwrite:1=short,pwrite:2=zero", "Disk full"},
      {"a short first write, then a failing write", "pwrite:1=short,pwrite:2=EIO", "Device I/O error"},
      {"a failing flush", "fsync:1=EIO", "Device I/O error"},
      {"a failing close", "close:1=EIO", "Device I/O error"},
      {"the save after a play failing", "fsync:1=EIO", "Device I/O error", true},
  });
}

// Each failure is named by its cause: a device error is no full disk.
TEST_F(SaveTest, MendDeviceErrorNameEachFailureNamesItsCause) {
  ExpectOnEveryFile({
      {"a device error on the write", "pwrite:1=EIO", "Device I/O error"},
      {"a full device", "pwrite:1=ENOSPC", "Disk full"},
      {"a full quota", "pwrite:1=EDQUOT", "Disk full"},
      {"a close that finds the device full", "close:1=ENOSPC", "Disk full"},
      {"the save's open refused", "open:2=EACCES", "Path/File access error"},
      {"no handle left for the save", "open:2=EMFILE", "Too many files"},
      {"the save's lock never given", "fcntl:4+=EAGAIN", "Permission denied"},
      {"the load's open refused", "open:1+=EACCES", "Path/File access error"},
      {"the load's lock failing", "fcntl:2=ENOLCK", "Device I/O error"},
  });
}

// A game runs on in the folder: a second one stops with its report after a
// short wait, and the first still saves its own jackpot. When the first
// quits during that wait, the second goes ahead after it.
TEST_F(SaveTest, MendOneGamePerFolderTheSecondGameStopsAndTheFirstLosesNothing) {
  const struct {
    const char* what;
    double firstQuitsAfter;  // seconds after the second starts; < 0: never
    int secondStatus;
    std::int64_t after;      // the jackpot the file ends with
  } cases[] = {
      {"the first runs on", -1, 1, 111},
      {"the first quits as the second starts", 0.5, 0, 222},
  };
  for (const auto& c : cases) {
    fs::remove(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, kFiles[0].bytes);
    Program first({"hold", "111"});
    ASSERT_EQ(first.ReadLine(), "ready") << c.what;
    Program second({"save", "222"});
    if (c.firstQuitsAfter >= 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(c.firstQuitsAfter));
      EXPECT_EQ(first.Wait(), 0) << c.what;
    }
    EXPECT_EQ(second.Wait(), c.secondStatus) << c.what;
    if (c.firstQuitsAfter < 0) {
      EXPECT_EQ(second.Report(), "Permission denied in module jackpot") << c.what;
      EXPECT_GT(second.Seconds(), 1.5) << c.what;
      EXPECT_LT(second.Seconds(), 5.0) << c.what;
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), kFiles[0].bytes) << c.what;
      EXPECT_EQ(first.Wait(), 0) << c.what;
    } else {
      EXPECT_GT(second.Seconds(), 0.4) << c.what;
    }
    Bytes expected(8);
    for (int i = 0; i < 8; ++i) expected[i] = static_cast<std::uint8_t>(c.after >> (8 * i));
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), expected) << c.what;
  }
}

// The run lock alone keeps a second game out: with the byte past the data
// held as a first game holds it (and no hold of the folder), a second game
// stops with its report after the wait and leaves the file as it was; the
// same byte free, the same game saves.
TEST_F(SaveTest, MendOneGamePerFolderTheRunLockAloneKeepsASecondGameOut) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "the run lock held" : "the run lock free");
    fs::remove(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, kFiles[0].bytes);
    const int fd = open(quorva::kJackpotFile, O_RDWR | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t{1} << 40;
    lock.l_len = 1;
    if (held) {
      ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
    }
    Program second({"save", "222"});
    const int status = second.Wait();
    close(fd);
    if (held) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(second.Report(), "Permission denied in module jackpot");
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), kFiles[0].bytes);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadBytes(quorva::kJackpotFile), (Bytes{222, 0, 0, 0, 0, 0, 0, 0}));
    }
  }
}

// Every accepted play is in the file at once: a game killed after two plays
// keeps both, as one that ends with Escape does.
TEST_F(SaveTest, MendSaveAfterPlayKeepsThePlaysOnKill) {
  CopyDataFiles(folder_.path());
  for (const char* end : {"kill", "escape"}) {
    WriteBytes(quorva::kJackpotFile, {0x80, 0x96, 0x98, 0, 0, 0, 0, 0});  // 1000.00
    Program game({"play", "2", end});
    EXPECT_EQ(game.Wait(), std::string(end) == "kill" ? 128 + SIGKILL : 0);
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), (Bytes{0x48, 0x97, 0x98, 0, 0, 0, 0, 0}))  // 1000.02
        << end;
  }
}

// A file size limit of 0 bytes: the save's write fails, the game goes on to
// its report of a full disk and the file keeps its bytes, instead of dying
// of the limit's signal.
TEST_F(SaveTest, MendFileSizeLimitIsADiskFullAfterAPlay) {
  CopyDataFiles(folder_.path());
  const Bytes old = {0x80, 0x96, 0x98, 0, 0, 0, 0, 0};
  WriteBytes(quorva::kJackpotFile, old);
  Program game({"play", "1", "escape"}, "", {folder_.path(), {}, true});
  EXPECT_EQ(game.Wait(), 1);
  EXPECT_EQ(game.Report(), "Disk full in module jackpot");
  EXPECT_EQ(ReadBytes(quorva::kJackpotFile), old);
}

// One save in a folder of its own: how it ended, what the file holds after
// it, and the calls it made on the file ("CALL:N", "CALL:N=WHAT" where one
// failed).
struct SaveRun {
  int status = -1;
  std::string report;
  Bytes after;
  std::vector<std::string> calls;
};

// Without `traced` the calls are not kept (a call failing over and over
// for seconds makes millions).
SaveRun SaveWith(const fs::path& folder, const Bytes& old, const std::string& faults,
                 bool traced = true) {
  fs::create_directories(folder);
  WriteBytes(folder / quorva::kJackpotFile, old);
  SaveRun r;
  {
    Program run({"save", std::to_string(kNewUnits)}, faults, {folder, traced ? folder / "calls" : fs::path()});
    r.status = run.Wait();
    r.report = run.Report();
  }
  r.after = ReadBytes(folder / quorva::kJackpotFile);
  std::ifstream in(folder / "calls");
  for (std::string line; std::getline(in, line);) r.calls.push_back(line);
  fs::remove_all(folder);
  return r;
}

// Runs job(0) ... job(n - 1) on a few threads.
void OnThreads(std::size_t n, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < n;) job(i);
    });
  for (std::thread& t : threads) t.join();
}

// The ways each call can fail.
std::vector<std::string> FailuresOf(const std::string& call) {
  if (call == "pwrite") return {"EIO", "short", "zero"};
  if (call == "pread") return {"EIO", "short"};
  return {"EIO"};
}

// The old file byte for byte with a plain report, or the new jackpot (the
// old bytes after the eighth kept) with no report or one that says the save
// may have been kept, or neither with a report that says the file is left
// damaged. Anything else is said in words.
std::string Judged(const SaveRun& r, const Bytes& old) {
  Bytes fresh = kNewBytes;
  if (old.size() > 8) fresh.insert(fresh.end(), old.begin() + 8, old.end());
  const std::string module = " in module jackpot";
  const std::string unsure = " (the save may have been kept)" + module;
  const auto endsWith = [&](const std::string& tail) {
    return r.report.size() > tail.size() && r.report.compare(r.report.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (r.after == old && r.status == 1 && endsWith(module) && !endsWith(unsure)) return "";
  if (r.after == fresh && r.status == 0 && r.report.empty()) return "";
  if (r.after == fresh && r.status == 1 && endsWith(unsure)) return "";
  if (r.after != old && r.after != fresh && r.status == 1 && endsWith(" (the jackpot file is left damaged)" + module))
    return "";
  std::string bytes;
  for (std::uint8_t b : r.after) bytes += " " + std::to_string(b);
  return "status " + std::to_string(r.status) + ", report \"" + r.report + "\", file" + bytes;
}

// Every pair of faults in one save: the first at each call the save makes
// (from its open on, the load's calls before it), in each way that call can
// fail; the second at each call that the save then makes after the first
// one failed. On files of 0, 4, 8 and 20 bytes the file is the old one byte
// for byte, or the new one with a report that says so.
TEST_F(SaveTest, MendRestoreNeverMixesEveryPairOfFaultsInASave) {
  const Bytes files[] = {{}, kFiles[1].bytes, kFiles[0].bytes, kFiles[2].bytes};
  // The faults of the first failing call, on each file.
  std::vector<std::pair<const Bytes*, std::string>> firsts;
  for (const Bytes& old : files) {
    const SaveRun clean = SaveWith(folder_.path() / "clean", old, "");
    ASSERT_EQ(Judged(clean, old), "");
    bool inSave = false;
    int opens = 0;
    for (const std::string& call : clean.calls) {
      const std::string name = call.substr(0, call.find(':'));
      if (name == "open" && ++opens == 2) inSave = true;
      if (!inSave) continue;
      for (const std::string& how : FailuresOf(name)) firsts.emplace_back(&old, call + "=" + how);
    }
  }
  ASSERT_GT(firsts.size(), 20u);
  std::vector<SaveRun> firstRuns(firsts.size());
  OnThreads(firsts.size(), [&](std::size_t i) {
    firstRuns[i] = SaveWith(folder_.path() / ("first" + std::to_string(i)), *firsts[i].first, firsts[i].second);
  });
  std::mutex mutex;
  std::vector<std::string> wrong;
  std::vector<std::pair<std::size_t, std::string>> pairs;  // a first fault and the pair
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (const std::string why = Judged(firstRuns[i], *firsts[i].first); !why.empty())
      wrong.push_back(firsts[i].second + ": " + why);
    bool after = false;
    for (const std::string& call : firstRuns[i].calls) {
      if (after) {
        const std::string name = call.substr(0, call.find(':'));
        for (const std::string& how : FailuresOf(name)) pairs.emplace_back(i, firsts[i].second + "," + call + "=" + how);
      }
      after = after || call.find('=') != std::string::npos;
    }
  }
  ASSERT_GT(pairs.size(), firsts.size());
  OnThreads(pairs.size(), [&](std::size_t p) {
    const Bytes& old = *firsts[pairs[p].first].first;
    const SaveRun r = SaveWith(folder_.path() / ("pair" + std::to_string(p)), old, pairs[p].second);
    if (const std::string why = Judged(r, old); !why.empty()) {
      std::lock_guard<std::mutex> hold(mutex);
      wrong.push_back(std::to_string(old.size()) + " bytes, " + pairs[p].second + ": " + why);
    }
  });
  for (const std::string& w : wrong) ADD_FAILURE() << w;
}

// Where the old bytes or length cannot be put back because every later
// write or truncate fails, the new jackpot is in the file whole and the
// report says the save may have been kept; a flush that keeps failing
// leaves the old bytes in the file with a plain report.
TEST_F(SaveTest, MendRestoreNeverMixesTheNewStaysWithItsReportWhereTheOldCannotBePutBack) {
  const struct {
    const char* faults;
    bool newKept4, newKept20;  // on the file of 4 bytes, of 20 bytes
  } cases[] = {
      {"fsync:1=EIO,pwrite:2+=EIO", true, true},
      {"fsync:1+=EIO", false, false},
      {"fsync:1=EIO,ftruncate:1+=EIO", true, false},  // 20 bytes need no truncate
  };
  for (const auto& c : cases) {
    for (const Bytes& old : {kFiles[1].bytes, kFiles[2].bytes}) {
      const SaveRun r = SaveWith(folder_.path() / "run", old, c.faults);
      const std::string what = std::string(c.faults) + ", " + std::to_string(old.size()) + " bytes";
      EXPECT_EQ(Judged(r, old), "") << what;
      EXPECT_EQ(r.after != old, old.size() == 4 ? c.newKept4 : c.newKept20) << what;
    }
  }
}

// A write that gets part of the new bytes in and then every write failing
// (also after a failed flush): the file holds neither value whole and the
// report says it is left damaged, never that the save may have been kept;
// where no byte got in, it is the old file with a plain report.
TEST_F(SaveTest, MendNeitherValueSaysSoAShortWriteThenEveryWriteFailing) {
  const struct {
    const char* faults;
    const char* words;  // what the report ends in before " in module jackpot"
  } cases[] = {
      {"pwrite:1=short,pwrite:2+=EIO", "Device I/O error (the jackpot file is left damaged)"},
      {"pwrite:1=short,pwrite:2+=ENOSPC", "Disk full (the jackpot file is left damaged)"},
      {"pwrite:1=short,pwrite:2+=zero", "Disk full (the jackpot file is left damaged)"},
      {"fsync:1=EIO,pwrite:2=short,pwrite:3+=EIO", "Device I/O error (the jackpot file is left damaged)"},
      {"pwrite:1+=EIO", "Device I/O error"},
  };
  for (const auto& c : cases) {
    for (const auto& file : kFiles) {
      const SaveRun r = SaveWith(folder_.path() / "run", file.bytes, c.faults, false);
      const std::string what = std::string(c.faults) + ", " + file.what + ": " + r.report;
      EXPECT_EQ(Judged(r, file.bytes), "") << what;
      EXPECT_EQ(r.report, std::string(c.words) + " in module jackpot") << what;
    }
  }
}

// A save whose read of the old bytes ends short and then fails at its
// write, flush or close never writes the unread bytes back as zeros: the
// file holds the new jackpot and the report says the save may have been
// kept. The load reads once, or twice where the file is short of eight bytes
// (its end reads as nothing); the save's reads come after.
TEST_F(SaveTest, MendPutBackOnlyWhatWasReadAShortReadThenEachFailure) {
  const char* const failures[] = {"pwrite:1=EIO", "pwrite:1=short,pwrite:2=EIO", "fsync:1=EIO", "close:1=EIO"};
  const auto shortRead = [](const Bytes& old, bool halfFirst) {
    const int first = old.size() < 8 ? 3 : 2;
    const std::string n = std::to_string(first), next = std::to_string(first + 1);
    return halfFirst ? "pread:" + n + "=short,pread:" + next + "=zero" : "pread:" + n + "=zero";
  };
  for (const bool halfFirst : {false, true}) {
    for (const char* failure : failures) {
      for (const Bytes& old : {kFiles[0].bytes, kFiles[1].bytes, kFiles[2].bytes}) {
        if (halfFirst && old.size() < 8) continue;  // half of eight is the whole 4-byte file
        const std::string faults = shortRead(old, halfFirst) + "," + failure;
        const SaveRun r = SaveWith(folder_.path() / "run", old, faults, false);
        Bytes fresh = kNewBytes;
        if (old.size() > 8) fresh.insert(fresh.end(), old.begin() + 8, old.end());
        const std::string what = faults + ", " + std::to_string(old.size()) + " bytes";
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.after, fresh) << what;
        EXPECT_NE(r.report.find("(the save may have been kept) in module jackpot"), std::string::npos)
            << what << ": " << r.report;
      }
    }
  }
  // A short read alone is no failure: the save stands.
  const SaveRun clean = SaveWith(folder_.path() / "run", kFiles[2].bytes, "pread:2=zero", false);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(Judged(clean, kFiles[2].bytes), "");
}

// A replay that leaves its recording after a save puts the 4-byte jackpot
// file back; when a call of that put-back fails (or the replay's read of an
// old byte before the game wrote over it), the replay ends with its own
// status and a message that names the file, why, and the bytes it holds,
// which are the bytes it holds. (A put-back whose last call fails after the
// file is back, such as the close of a second handle, is no failure.)
class ReplayPutBack : public SaveTest {
 protected:
  void SetUp() override {
    run_ = folder_.path() / "replay";
    fs::create_directories(run_);
    CopyDataFiles(run_);
    WriteBytes(run_ / quorva::kJackpotFile, kFiles[1].bytes);
    {
      Program record({"record", "2", "session.txt"}, "", {run_, {}});
      ASSERT_EQ(record.Wait(), 0) << record.Errors();
    }
    // The second play's first ball changed: the replay parts from the
    // recording at that play's check, after the first play's save.
    std::ifstream in(run_ / "session.txt");
    std::string text;
    int checks = 0;
    for (std::string line; std::getline(in, line); text += line + "\n")
      if (line.rfind("check ", 0) == 0 && ++checks == 3) {
        const auto at = line.find(" balls ") + 7;
        line.replace(at, line.find(' ', at) - at, line.compare(at, 2, "1 ") == 0 ? "2" : "1");
      }
    ASSERT_EQ(checks, 3);
    fs::copy_file(run_ / "session.txt", run_ / "whole.txt");
    WriteBytes(run_ / "session.txt", Bytes(text.begin(), text.end()));
  }

  // The replay of the recording `name` in a folder of its own, `at` (made
  // afresh from the fixture's folder), under the faults.
  SaveRun ReplayIn(const fs::path& at, const std::string& name, const std::string& faults) {
    fs::remove_all(at);
    fs::create_directories(at);
    CopyDataFiles(at);
    fs::copy_file(run_ / name, at / name);
    WriteBytes(at / quorva::kJackpotFile, kFiles[1].bytes);
    SaveRun r;
    Program run({"replay", name}, faults, {at, at / "calls"});
    r.status = run.Wait();
    r.report = run.Errors();
    r.after = ReadBytes(at / quorva::kJackpotFile);
    std::ifstream in(at / "calls");
    for (std::string line; std::getline(in, line);) r.calls.push_back(line);
    fs::remove_all(at);
    return r;
  }

  SaveRun Replay(const std::string& faults) {
    WriteBytes(run_ / quorva::kJackpotFile, kFiles[1].bytes);
    fs::remove(run_ / "calls");
    SaveRun r;
    Program run({"replay", "session.txt"}, faults, {run_, run_ / "calls"});
    r.status = run.Wait();
    r.report = run.Errors();
    r.after = ReadBytes(run_ / quorva::kJackpotFile);
    std::ifstream in(run_ / "calls");
    for (std::string line; std::getline(in, line);) r.calls.push_back(line);
    return r;
  }

  fs::path run_;
};

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, " %02x", b);
    text += two;
  }
  return text;
}

TEST_F(ReplayPutBack, MendReplayPutBackSaysWhatTheFileHoldsEachFailure) {
  const SaveRun clean = Replay("");
  ASSERT_EQ(clean.status, 3) << clean.report;
  ASSERT_EQ(clean.after, kFiles[1].bytes) << Hex(clean.after);
  ASSERT_EQ(clean.report.find("could not be put back"), std::string::npos) << clean.report;
  // The put-back's calls begin at the last open of the file; the read just
  // before the game's first write is the replay's read of an old byte.
  std::size_t putBack = 0, firstWrite = 0;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    if (clean.calls[i].rfind("open:", 0) == 0) putBack = i;
    if (firstWrite == 0 && clean.calls[i].rfind("pwrite:", 0) == 0) firstWrite = i;
  }
  ASSERT_GT(firstWrite, 0u);
  ASSERT_EQ(clean.calls[firstWrite - 1].rfind("pread:", 0), 0u);
  std::vector<std::string> faults{clean.calls[firstWrite - 1] + "=EIO"};
  for (std::size_t i = putBack; i < clean.calls.size(); ++i) faults.push_back(clean.calls[i] + "=EIO");
  const std::string says = "jackpot.odf could not be put back as the replay found it: ";
  // Each fault leaves the file back as it was with the plain divergence, or
  // ends with status 4 and the file's bytes named.
  for (const std::string& fault : faults) {
    const SaveRun r = Replay(fault);
    if (r.status == 3 && r.after == kFiles[1].bytes && r.report.find("could not be put back") == std::string::npos)
      continue;
    EXPECT_EQ(r.status, 4) << fault << ": " << r.report;
    EXPECT_NE(r.report.find(says), std::string::npos) << fault << ": " << r.report;
    const std::string holds = "it holds " + std::to_string(r.after.size()) + " bytes:" + Hex(r.after) + "\n";
    EXPECT_NE(r.report.find(holds), std::string::npos) << fault << ": " << r.report << " (" << holds << ")";
  }
  // What the hostile runs found: a failed read of the old bytes, a failed
  // truncate, a failed write.
  const struct {
    const char* call;
    bool old;  // the file holds its old bytes all the same
  } named[] = {{"ftruncate", false}, {"pwrite", false}, {"fsync", true}};
  for (const auto& n : named) {
    const auto it = std::find_if(faults.begin() + 1, faults.end(),
                                 [&](const std::string& f) { return f.rfind(std::string(n.call) + ":", 0) == 0; });
    ASSERT_NE(it, faults.end()) << n.call;
    const SaveRun r = Replay(*it);
    EXPECT_EQ(r.after == kFiles[1].bytes, n.old) << *it << Hex(r.after);
  }
}

// Every call a replay makes on the jackpot file failing once, in each way
// it can (a check of the file also with a full disk or quota, as a write),
// for a replay that parts from its recording after the first play's save
// and one that parts from it at its end, after both plays' saves (the
// recording of quorva_jackpot ends a turn before the game's main loop
// would): each leaves the file as it found it, also a replay stopped by a
// failed save, or says it could not and what the file holds, which is what
// it holds.
TEST_F(ReplayPutBack, MendReplayPutBackTellsTheTruthUnderEveryFault) {
  const auto ways = [](const std::string& call) {
    std::vector<std::string> all = FailuresOf(call);
    if (call == "fstat" || call == "pwrite") all.insert(all.end(), {"ENOSPC", "EDQUOT"});
    return all;
  };
  struct Run {
    std::string recording, faults;
    SaveRun result;
  };
  std::vector<Run> runs;
  for (const std::string recording : {"whole.txt", "session.txt"}) {
    const SaveRun clean = ReplayIn(folder_.path() / "clean", recording, "");
    ASSERT_EQ(clean.status, 3) << clean.report;
    ASSERT_EQ(clean.after, kFiles[1].bytes);
    for (const std::string& call : clean.calls)
      for (const std::string& how : ways(call.substr(0, call.find(':'))))
        runs.push_back({recording, call + "=" + how, {}});
  }
  OnThreads(runs.size(), [&](std::size_t i) {
    runs[i].result = ReplayIn(folder_.path() / ("run" + std::to_string(i)), runs[i].recording, runs[i].faults);
  });
  const std::string cannot = "jackpot.odf could not be put back as the replay found it: ";
  std::set<int> statuses;
  for (const Run& run : runs) {
    const SaveRun& r = run.result;
    const std::string what = run.recording + ", " + run.faults + ": status " + std::to_string(r.status) + ", file" +
                             Hex(r.after) + ", " + r.report;
    statuses.insert(r.status);
    const bool silent = r.report.find("could not be put back") == std::string::npos;
    if (r.status == 1 || r.status == 3) {
      EXPECT_EQ(r.after, kFiles[1].bytes) << what;
      EXPECT_TRUE(silent) << what;
    } else {
      EXPECT_EQ(r.status, 4) << what;
      EXPECT_NE(r.report.find(cannot), std::string::npos) << what;
      const std::string holds = "it holds " + std::to_string(r.after.size()) + " bytes:" + Hex(r.after) + "\n";
      EXPECT_NE(r.report.find(holds), std::string::npos) << what;
    }
  }
  // The table met saves that failed and put-backs that failed.
  EXPECT_TRUE(statuses.contains(1) && statuses.contains(4));
}

// MendEintrRetried: a signal's interruption of any one call of the load or
// the save is made good at once (the save stands, the call made again and
// nothing else: no wait); one that never stops ends that call within about
// the lock's wait, with a report, the file old or new.
TEST_F(SaveTest, MendEintrRetriedInEveryCallWithinTheWait) {
  const Bytes& old = kFiles[0].bytes;
  const SaveRun clean = SaveWith(folder_.path() / "clean", old, "");
  ASSERT_EQ(Judged(clean, old), "");
  std::vector<std::string> once, forever;
  int opens = 0;
  for (const std::string& call : clean.calls) {
    once.push_back(call + "=EINTR");
    const std::string name = call.substr(0, call.find(':'));
    if (name == "open") ++opens;
    if (opens == 2 && name != "close") forever.push_back(call.substr(0, call.find(':')) + ":" +
                                                         call.substr(call.find(':') + 1) + "+=EINTR");
  }
  ASSERT_GE(once.size(), 10u);
  std::vector<SaveRun> runs(once.size() + forever.size());
  std::vector<double> seconds(runs.size());
  OnThreads(runs.size(), [&](std::size_t i) {
    const std::string& faults = i < once.size() ? once[i] : forever[i - once.size()];
    const auto start = std::chrono::steady_clock::now();
    runs[i] = SaveWith(folder_.path() / ("run" + std::to_string(i)), old, faults, i < once.size());
    seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i < once.size()) {
      EXPECT_EQ(runs[i].status, 0) << once[i] << ": " << runs[i].report;
      EXPECT_EQ(runs[i].after, kNewBytes) << once[i];
      // Counted in calls, not seconds: a machine under load stretches the
      // time, while a retry that waited would poll the lock a hundred times.
      EXPECT_LE(runs[i].calls.size(), clean.calls.size() + 1) << once[i];
    } else {
      EXPECT_EQ(runs[i].status, 1) << forever[i - once.size()];
      EXPECT_EQ(Judged(runs[i], old), "") << forever[i - once.size()];
      // Each call gives up after the wait of 2 s; a save and its restores
      // make a few such calls, not for ever.
      EXPECT_LT(seconds[i], 20.0) << forever[i - once.size()];
    }
  }
}

// MendFlockLocksCount: another program's flock on the file keeps the game out
// as a byte-range lock does: an exclusive one at the load, a shared one at
// the save, with the same wait; one let go within it lets the save through.
TEST_F(SaveTest, MendFlockLocksCountAtTheLoadAndTheSave) {
  const struct {
    const char* what;
    int operation;
    double heldFor;  // seconds; < 0: throughout
    bool stands;
  } cases[] = {
      {"an exclusive flock throughout", LOCK_EX, -1, false},
      {"a shared flock throughout", LOCK_SH, -1, false},
      {"an exclusive flock for half a second", LOCK_EX, 0.5, true},
  };
  for (const auto& c : cases) {
    fs::remove(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, kFiles[0].bytes);
    const int fd = open(quorva::kJackpotFile, O_RDONLY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    ASSERT_EQ(flock(fd, c.operation), 0);
    Program game({"save", std::to_string(kNewUnits)});
    if (c.heldFor >= 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(c.heldFor));
      close(fd);
    }
    const int status = game.Wait();
    if (c.heldFor < 0) close(fd);
    EXPECT_EQ(status, c.stands ? 0 : 1) << c.what;
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), c.stands ? kNewBytes : kFiles[0].bytes) << c.what;
    if (!c.stands) {
      EXPECT_EQ(game.Report(), "Permission denied in module jackpot") << c.what;
      EXPECT_GT(game.Seconds(), 1.9) << c.what;
    }
  }
}

// The installed game's save folder (a whole path) renamed away while a game
// runs, and a new folder, or a link to another, put in its place: the first
// game saves into the folder it holds, and the file in the new one stays as
// it is.
TEST_F(SaveTest, MendSaveFolderHeldByWhatItOpenedTheFolderReplacedKeepsTheSaves) {
  const fs::path save = folder_.path() / "share" / "quorva";
  const fs::path moved = folder_.path() / "share" / "moved";
  const fs::path other = folder_.path() / "other";
  const struct {
    const char* what;
    std::function<void()> replace;
    fs::path now;  // the folder the path names now
  } cases[] = {
      {"a new folder in its place", [&] { fs::create_directory(save); }, save},
      {"a link to another folder in its place", [&] { fs::create_directory_symlink(other, save); }, other},
  };
  for (const auto& c : cases) {
    FreshSaveFolder(save, other);
    {
      Program first({"hold", "111"});
      ASSERT_EQ(first.ReadLine(), "ready") << c.what;
      fs::rename(save, moved);
      c.replace();
      WriteBytes(c.now / quorva::kJackpotFile, kFiles[1].bytes);
      EXPECT_EQ(first.Wait(), 0) << c.what << ": " << first.Errors();
    }
    unsetenv("QUORVA_JACKPOT_SAVE");
    EXPECT_EQ(ReadBytes(moved / quorva::kJackpotFile), (Bytes{111, 0, 0, 0, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(ReadBytes(c.now / quorva::kJackpotFile), kFiles[1].bytes) << c.what;
  }
}

// MendReplacedSaveFolderLetsNoSecondGame: the save folder renamed away while
// a game runs, and a new folder, a link to another or nothing put in its
// place: a second game at the path stops after the wait, with the report of
// a second game in the same folder, and writes nothing; the first saves into
// the folder it holds. The name's lock is a file of the player's alone while
// it is held and is gone once the game ends; then a game at the path plays.
// A second game that waits while the first ends goes ahead.
TEST_F(SaveTest, MendReplacedSaveFolderLetsNoSecondGameTheFolderReplacedWithTwoGames) {
  const fs::path share = folder_.path() / "share";
  const fs::path save = share / "quorva";
  const fs::path moved = share / "moved";
  const fs::path other = folder_.path() / "other";
  const fs::path lock = share / "quorva.lock";
  const struct {
    const char* what;
    std::function<void()> replace;
    fs::path now;            // the folder the path names now
    double firstEndsAfter;   // seconds after the second game starts; < 0: never
  } cases[] = {
      {"a new folder in its place", [&] { fs::create_directory(save); }, save, -1},
      {"a link to another folder in its place", [&] { fs::create_directory_symlink(other, save); }, other, -1},
      {"nothing in its place", [] {}, save, -1},
      {"a new folder, the first ending while the second waits", [&] { fs::create_directory(save); }, save, 0.5},
  };
  for (const auto& c : cases) {
    FreshSaveFolder(save, other);
    {
      Program first({"hold", "111"});
      ASSERT_EQ(first.ReadLine(), "ready") << c.what;
      struct stat st {};
      ASSERT_EQ(lstat(lock.c_str(), &st), 0) << c.what << ": the name is not held";
      EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0600)
          << c.what << ": the name's lock is not the player's alone";
      fs::rename(save, moved);
      c.replace();
      Program second({"save", "222"});
      if (c.firstEndsAfter >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(c.firstEndsAfter));
        EXPECT_EQ(first.Wait(), 0) << c.what << ": " << first.Errors();
        EXPECT_EQ(second.Wait(), 0) << c.what << ": " << second.Errors();
        EXPECT_EQ(ReadBytes(c.now / quorva::kJackpotFile), (Bytes{222, 0, 0, 0, 0, 0, 0, 0})) << c.what;
      } else {
        EXPECT_EQ(second.Wait(), 1) << c.what;
        EXPECT_EQ(second.Report(), "Permission denied in module jackpot") << c.what << ": " << second.Errors();
        EXPECT_GT(second.Seconds(), 1.5) << c.what;
        EXPECT_FALSE(fs::exists(c.now / quorva::kJackpotFile)) << c.what << ": the second game made its file";
        EXPECT_EQ(first.Wait(), 0) << c.what << ": " << first.Errors();
      }
    }
    EXPECT_EQ(ReadBytes(moved / quorva::kJackpotFile), (Bytes{111, 0, 0, 0, 0, 0, 0, 0})) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock))) << c.what << ": the name's lock was left behind";
    if (!fs::exists(save)) fs::create_directory(save);
    {
      Program next({"save", "333"});
      EXPECT_EQ(next.Wait(), 0) << c.what << ": " << next.Errors();
    }
    unsetenv("QUORVA_JACKPOT_SAVE");
    EXPECT_EQ(ReadBytes(c.now / quorva::kJackpotFile), (Bytes{77, 1, 0, 0, 0, 0, 0, 0})) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock))) << c.what << ": the name's lock was left behind";
  }
}

// MendReplacedSaveFolderLetsNoSecondGame: whatever else lies where the
// name's lock goes (put there by another user, in a folder others may write
// as well, or by the player) neither keeps the game out nor is written: the
// game plays, held by its folder as before, and the thing stays as it was.
TEST_F(SaveTest, MendReplacedSaveFolderLetsNoSecondGamePlantedNamesNeitherBlockNorAreWritten) {
  const fs::path share = folder_.path() / "share";
  const fs::path save = share / "quorva";
  const fs::path lock = share / "quorva.lock";
  const fs::path victim = folder_.path() / "mine" / "victim";
  const fs::path nowhere = folder_.path() / "mine" / "nowhere";
  const Bytes planted = {1, 2, 3};
  const struct {
    const char* what;
    bool root;  // needs the superuser, to plant another user's file
    std::function<void()> plant;
  } cases[] = {
      {"a link to a file of the player's", false, [&] { fs::create_symlink(victim, lock); }},
      {"a link to nowhere", false, [&] { fs::create_symlink(nowhere, lock); }},
      {"a named pipe", false, [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
      {"a folder", false, [&] { fs::create_directory(lock); }},
      {"a file of the player's that others may open", false,
       [&] {
         WriteBytes(lock, planted);
         fs::permissions(lock, fs::perms(0644));
       }},
      {"a file of another user", true,
       [&] {
         WriteBytes(lock, planted);
         fs::permissions(lock, fs::perms(0600));
         ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    if (c.root && geteuid() != 0) continue;
    fs::remove_all(share);
    fs::remove_all(folder_.path() / "mine");
    fs::create_directories(save);
    fs::create_directories(victim.parent_path());
    fs::permissions(share, fs::perms(01777));
    WriteBytes(victim, kFiles[0].bytes);
    c.plant();
    const fs::file_type kind = fs::symlink_status(lock).type();
    setenv("QUORVA_JACKPOT_SAVE", save.c_str(), 1);
    {
      Program game({"save", "222"});
      EXPECT_EQ(game.Wait(), 0) << c.what << ": " << game.Errors();
      EXPECT_LT(game.Seconds(), 1.5) << c.what << ": the game waited";
    }
    unsetenv("QUORVA_JACKPOT_SAVE");
    EXPECT_EQ(ReadBytes(save / quorva::kJackpotFile), (Bytes{222, 0, 0, 0, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(fs::symlink_status(lock).type(), kind) << c.what << ": what lay there changed";
    EXPECT_EQ(ReadBytes(victim), kFiles[0].bytes) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere))) << c.what << ": a link's target was made";
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(ReadBytes(lock), planted) << c.what;
    }
  }
}

// However the first game's file is removed or renamed while it runs, a
// second game in the folder stops after the wait, and the first one's save
// makes a new file of the name with its own jackpot.
TEST_F(SaveTest, MendOneGamePerFolderWhateverTheNameRemovedOrRenamed) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"the file removed", [] { fs::remove(quorva::kJackpotFile); }},
      {"the file renamed", [] { fs::rename(quorva::kJackpotFile, "old.odf"); }},
  };
  for (const auto& c : cases) {
    fs::remove(quorva::kJackpotFile);
    WriteBytes(quorva::kJackpotFile, kFiles[0].bytes);
    Program first({"hold", "111"});
    ASSERT_EQ(first.ReadLine(), "ready") << c.what;
    c.change();
    Program second({"save", "222"});
    EXPECT_EQ(second.Wait(), 1) << c.what;
    EXPECT_EQ(second.Report(), "Permission denied in module jackpot") << c.what;
    EXPECT_GT(second.Seconds(), 1.5) << c.what;
    EXPECT_EQ(first.Wait(), 0) << c.what;
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), (Bytes{111, 0, 0, 0, 0, 0, 0, 0})) << c.what;
  }
}

// A link put in the place of the jackpot file while the game runs is
// refused by the next save, as the start refuses one, and never followed:
// the file it leads to stays as it was, and a file to nowhere is not made.
// A link the game started with is its jackpot file, and saved through.
TEST_F(SaveTest, MendSaveRefusesALinkThatAppearedDuringTheGame) {
  const struct {
    const char* what;
    bool linkedAtStart;
    const char* leadsTo;
    const char* report;  // empty: the save stands
  } cases[] = {
      {"a link to a file of the player's", false, "other.odf", "Path/File access error in module jackpot"},
      {"a link to nowhere", false, "nowhere.odf", "Path/File access error in module jackpot"},
      {"the link the game started with", true, "other.odf", ""},
  };
  for (const auto& c : cases) {
    fs::remove(quorva::kJackpotFile);
    fs::remove("nowhere.odf");
    WriteBytes("other.odf", kFiles[1].bytes);
    if (c.linkedAtStart)
      fs::create_symlink("other.odf", quorva::kJackpotFile);
    else
      WriteBytes(quorva::kJackpotFile, kFiles[0].bytes);
    Program game({"hold", "111"});
    ASSERT_EQ(game.ReadLine(), "ready") << c.what;
    fs::remove(quorva::kJackpotFile);
    fs::create_symlink(c.leadsTo, quorva::kJackpotFile);
    EXPECT_EQ(game.Wait(), *c.report ? 1 : 0) << c.what;
    EXPECT_EQ(game.Report(), c.report) << c.what;
    const Bytes saved{111, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadBytes("other.odf"), *c.report ? kFiles[1].bytes : saved) << c.what;
    EXPECT_FALSE(fs::exists("nowhere.odf")) << c.what;
  }
}

}  // namespace
