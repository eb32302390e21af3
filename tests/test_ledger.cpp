// The jackpot file across real processes: a save that fails at any step
// leaves the file exactly as it was and names its error; a second game in the
// same folder stops and the first loses nothing; a killed game keeps its
// plays. Failures are injected by a library preloaded into quorva_ledger.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"

extern char** environ;

namespace {

using namespace quorva_test;
using Bytes = std::vector<std::uint8_t>;

// A running quorva_ledger: its standard input is ours to close, its standard
// output and error are gathered at the end.
class Ledger {
 public:
  Ledger(const std::vector<std::string>& args, const std::string& faults = "") {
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
    if (!faults.empty()) {
      env.push_back(std::string("LD_PRELOAD=") + QUORVA_FAULTS_LIBRARY);
      env.push_back("QUORVA_FAULTS=" + faults);
    }
    start_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      std::vector<char*> argv{const_cast<char*>(QUORVA_LEDGER)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(QUORVA_LEDGER, argv.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~Ledger() {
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

class LedgerTest : public ::testing::Test {
 protected:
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
          Ledger run(args, c.faults);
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
TEST_F(LedgerTest, MendFailedSaveKeepsTheFileEveryByteAndItsLength) {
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
TEST_F(LedgerTest, MendDeviceErrorNameEachFailureNamesItsCause) {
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
TEST_F(LedgerTest, MendOneGamePerFolderTheSecondGameStopsAndTheFirstLosesNothing) {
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
    Ledger first({"hold", "111"});
    ASSERT_EQ(first.ReadLine(), "ready") << c.what;
    Ledger second({"save", "222"});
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

// Every accepted play is in the file at once: a game killed after two plays
// keeps both, as one that ends with Escape does.
TEST_F(LedgerTest, MendSaveAfterPlayKeepsThePlaysOnKill) {
  CopyDataFiles(folder_.path());
  for (const char* end : {"kill", "escape"}) {
    WriteBytes(quorva::kJackpotFile, {0x80, 0x96, 0x98, 0, 0, 0, 0, 0});  // 1000.00
    Ledger game({"play", "2", end});
    EXPECT_EQ(game.Wait(), std::string(end) == "kill" ? 128 + SIGKILL : 0);
    EXPECT_EQ(ReadBytes(quorva::kJackpotFile), (Bytes{0x48, 0x97, 0x98, 0, 0, 0, 0, 0}))  // 1000.02
        << end;
  }
}

}  // namespace
