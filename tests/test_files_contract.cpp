// The file tables' contract (tests/files_contract) held against the
// desktop's table, and against the table of classic record locks that the
// browser's in-memory file system uses, here on Linux's own file system.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/files.h"
#include "tests/files_contract/contract.h"
#include "tests/temp_folder.h"

namespace {

struct Table {
  const char* name;
  files_contract::Machine machine;
};

files_contract::Machine Posix(const platform::Files& files, bool opensMeetLocks) {
  files_contract::Machine machine;
  machine.files = &files;
  machine.opensMeetLocks = opensMeetLocks;
  machine.makePipe = [](const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; };
  return machine;
}

const Table kTables[] = {
    {"Desktop", Posix(platform::posix::kPosixFiles, true)},
    // The classic record locks belong to the process: its own opens never
    // meet them, as in the browser, where nothing else shares the files.
    {"ClassicLocks", Posix(platform::posix::kPosixClassicLockFiles, false)},
};

void PrintTo(const Table* table, std::ostream* out) { *out << table->name; }

}  // namespace

namespace files_contract {
void PrintTo(const Case* c, std::ostream* out) { *out << c->name; }
}  // namespace files_contract

namespace {

class FilesContract : public ::testing::TestWithParam<std::tuple<const Table*, const files_contract::Case*>> {};

TEST_P(FilesContract, Holds) {
  const auto [table, c] = GetParam();
  quorva_test::TempFolder folder;
  files_contract::Context context(table->machine, folder.path().string());
  c->run(context);
  for (const std::string& failure : context.failures()) ADD_FAILURE() << failure;
}

std::vector<const Table*> Tables() {
  std::vector<const Table*> all;
  for (const Table& t : kTables) all.push_back(&t);
  return all;
}

std::vector<const files_contract::Case*> Cases() {
  std::vector<const files_contract::Case*> all;
  for (const files_contract::Case& c : files_contract::Cases()) all.push_back(&c);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Tables, FilesContract,
                         ::testing::Combine(::testing::ValuesIn(Tables()), ::testing::ValuesIn(Cases())),
                         [](const auto& named) {
                           return std::string(std::get<0>(named.param)->name) + "_" +
                                  std::get<1>(named.param)->name;
                         });

}  // namespace
