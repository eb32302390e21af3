// The contract of a file table (platform::Files), written once as plain
// cases and held against every table: the desktop's on Linux (a GoogleTest
// program), Windows' under Wine and the browser's in Chromium (each the small
// runner of run.cpp). A case needs nothing but the table, the C++ library and
// what its runner says the machine has.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace files_contract {

// What a runner gives the cases.
struct Machine {
  const platform::Files* files = nullptr;
  // Whether a lock or a held folder keeps a second open file of this program
  // out, as another program's would; false on a machine where nothing else
  // shares the files (the browser's), whose locks are granted at once.
  bool opensMeetLocks = true;
  // Makes a named pipe at the path; empty where the system has none.
  std::function<bool(const std::string& path)> makePipe;
  // Whether the machine makes symbolic links (a dangling one is a case).
  bool links = true;
};

// One case in the folder it is given, empty and its own; its checks go to
// the context.
class Context {
 public:
  Context(const Machine& machine, std::string folder) : machine_(machine), folder_(std::move(folder)) {}
  const platform::Files& files() const { return *machine_.files; }
  const Machine& machine() const { return machine_; }
  // The path of a name in the case's folder.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& folder() const { return folder_; }

  // Each check names its case's line (the compilers' builtin, since not
  // every C++ library of ours has std::source_location).
  void Check(bool ok, const std::string& what, int line = __builtin_LINE());
  // That a call gave the failure wanted (kNone: that it succeeded).
  void Gives(platform::FileError got, platform::FileError want, const std::string& what,
             int line = __builtin_LINE());
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  const Machine& machine_;
  std::string folder_;
  std::vector<std::string> failures_;
};

struct Case {
  const char* name;  // letters and digits only: a test's name
  void (*run)(Context& c);
};

// Every case of the contract.
std::span<const Case> Cases();

}  // namespace files_contract
