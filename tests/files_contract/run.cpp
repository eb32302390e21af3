// quorva_files_check [FOLDER]: the file tables' contract (contract.cpp) held
// against the table of the machine it is built for, each case in a folder of
// its own under FOLDER: Windows' table, run under Wine; the browser's, in a
// page of Chromium (its in-memory file system; no FOLDER). Prints a line for
// every failed check, then one line of the outcome; status 1 when any case
// failed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/files_contract/contract.h"

#ifdef _WIN32
#include "platform/windows/files.h"
#endif

namespace {

files_contract::Machine ThisMachine() {
  files_contract::Machine machine;
#ifdef _WIN32
  machine.files = &platform::windows::kWindowsFiles;
  machine.links = false;  // a symbolic link needs a privilege that a player lacks
#else
  // The browser's own table: no other program shares its files, so its
  // locks and holds are granted at once.
  machine.files = platform::PlatformBackend().files;
  machine.opensMeetLocks = false;
#endif
  return machine;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string root = argc > 1 ? argv[1] : "/contract";
  const files_contract::Machine machine = ThisMachine();
  int failed = 0, held = 0;
  for (const files_contract::Case& c : files_contract::Cases()) {
    const std::string folder = root + "/" + c.name;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      std::printf("FAIL %s: its folder %s cannot be made\n", c.name, folder.c_str());
      ++failed;
      continue;
    }
    files_contract::Context context(machine, folder);
    c.run(context);
    for (const std::string& f : context.failures()) std::printf("FAIL %s: %s\n", c.name, f.c_str());
    ++(context.failures().empty() ? held : failed);
  }
  std::printf("The file table's contract: %d cases held, %d failed\n", held, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
