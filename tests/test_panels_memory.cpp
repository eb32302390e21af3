// LoadPanels when the memory for its three 60000-byte buffers runs out.
// This program replaces the global allocation functions, so a chosen buffer
// can be refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/ternscrn.h"

namespace {

// How many more 60000-byte blocks may be handed out; -1 for no limit.
int buffersLeft = -1;

void* Allocate(std::size_t n) {
  if (n == 60000 && buffersLeft >= 0) {
    if (buffersLeft == 0) throw std::bad_alloc();
    --buffersLeft;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The buffers are reserved before any file is opened, so an empty folder
// shows which comes first: the memory error, not a missing file.
TEST(PanelsMemory, NoRoomForABufferIsOutOfMemory) {
  const quorva_test::TempFolder folder;

  for (int granted = 0; granted < 3; ++granted) {
    SCOPED_TRACE(granted);
    platform::headless::Reset();
    platform::OpenScreen();
    std::string error, module;
    buffersLeft = granted;
    try {
      present::LoadPanels();
    } catch (const platform::headless::Ended& e) {
      error = e.error;
      module = e.module;
    }
    buffersLeft = -1;
    EXPECT_EQ(error, "Out of memory");
    EXPECT_EQ(module, "ternscrn");
  }

  // With memory enough the same folder gives the missing file.
  platform::headless::Reset();
  platform::OpenScreen();
  std::string error;
  try {
    present::LoadPanels();
  } catch (const platform::headless::Ended& e) {
    error = e.error;
  }
  EXPECT_EQ(error, "File not found");
}

}  // namespace
