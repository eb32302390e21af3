// The panel images: the resting picture of the table, read from three files
// and XORed onto the screen side by side at start-up.
#include "present/ternscrn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "present/ternscrn_format.h"

namespace present {

namespace {

constexpr const char* kModule = "ternscrn";

using Panel = panel::Place;
constexpr const Panel (&kPanels)[3] = panel::kPlaces;

[[noreturn]] void Fail(const char* error) { platform::Fatal(error, kModule); }

// Closes the file however the reading ends.
struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// Reads exactly n bytes. A read the system refuses (a directory, a device
// that fails) is an access error; running out of file is a bad file.
void ReadExactly(std::FILE* f, std::uint8_t* into, std::size_t n) {
  if (n == 0) return;
  const std::size_t got = std::fread(into, 1, n, f);
  if (got == n) return;
  if (std::ferror(f)) Fail("Path/File access error");
  Fail("Bad file mode");
}

// Reads one panel file into the buffer and puts it at (x, y).
void ShowPanel(const Panel& panel, std::vector<std::uint8_t>& buffer) {
  // MendOrdinaryFilesOnly: opened without blocking, and anything but an
  // ordinary file (a named pipe, a device, a folder) is refused, so the game
  // never waits on a file's other end.
  const int fd = open(panel.file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd == -1) {
    if (errno == ENOENT) Fail("File not found");
    Fail("Path/File access error");
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail("Path/File access error");
  }
  File file{fdopen(fd, "rb")};
  if (!file.f) {
    close(fd);
    Fail("Out of memory");
  }

  std::uint8_t head[panel::kHeaderBytes];
  ReadExactly(file.f, head, sizeof head);
  panel::Header header;
  if (panel::ParseHeader(head, header) != panel::Status::kOk) Fail("Bad file mode");

  // Exactly L bytes, from the buffer's first byte on; nothing after them.
  ReadExactly(file.f, buffer.data(), header.length);
  panel::Image image;
  if (panel::ParseImage(buffer.data(), header.length, image) != panel::Status::kOk)
    Fail("Bad file mode");

  if (!platform::PutImage(panel.x, panel.y, image.w, image.hgt, image.rows))
    Fail("Illegal function call");
}

}  // namespace

void LoadPanels() {
  std::vector<std::uint8_t> buffers[3];
  try {
    for (auto& buffer : buffers) buffer.resize(panel::kBufferBytes);
  } catch (const std::bad_alloc&) {
    Fail("Out of memory");
  }
  for (int i = 0; i < 3; ++i) ShowPanel(kPanels[i], buffers[i]);
  // The buffers are released on the way out, the third first.
}

}  // namespace present
