// The panel images: the resting picture of the table, read from three files
// and XORed onto the screen side by side at start-up.
#include "present/ternscrn.h"

#include <new>
#include <vector>

#include "platform/platform.h"
#include "present/report_names.h"
#include "present/ternscrn_format.h"

namespace present {

namespace {

constexpr const char* kModule = quorva::kPanelsModule;

using Panel = panel::Panel;
constexpr const Panel (&kPanels)[3] = panel::kPanels;

[[noreturn]] void Fail(const char* error) { platform::Fatal(error, kModule); }

// A panel file being read, and where its reading stands; closed however the
// reading ends.
struct PanelFile {
  platform::File file;
  std::uint64_t at = 0;  // the next byte to read
  ~PanelFile() {
    if (file.IsOpen() && platform::CloseFile(file) != platform::FileError::kNone && file.IsOpen())
      platform::CloseFile(file);
  }
};

// Reads exactly n bytes. A read the system refuses (a device that fails) is
// an access error; running out of file is a bad file.
void ReadExactly(PanelFile& opened, std::uint8_t* into, std::size_t n) {
  if (n == 0) return;
  std::size_t got = 0;
  if (platform::ReadAt(opened.file, opened.at, into, n, got) != platform::FileError::kNone)
    Fail(platform::FileErrorName(platform::FileError::kAccessDenied));
  opened.at += got;
  if (got != n) Fail("Bad file mode");
}

// Reads one panel file into the buffer and puts it at (x, y).
void ShowPanel(const Panel& place, std::vector<std::uint8_t>& buffer) {
  // MendOrdinaryFilesOnly: opened without blocking, and anything but an
  // ordinary file (a named pipe, a device, a folder) is refused, so the game
  // never waits on a file's other end.
  PanelFile opened;
  const platform::FileError error =
      platform::OpenFile(platform::Folder::kData, place.file, platform::FileAccess::kRead, opened.file);
  if (error == platform::FileError::kFileNotFound) Fail("File not found");
  if (error != platform::FileError::kNone) Fail(platform::FileErrorName(platform::FileError::kAccessDenied));

  std::uint8_t head[panel::kHeaderBytes];
  ReadExactly(opened, head, sizeof head);
  panel::Header header;
  if (panel::ParseHeader(head, header) != panel::Status::kOk) Fail("Bad file mode");

  // Exactly L bytes, from the buffer's first byte on; nothing after them.
  ReadExactly(opened, buffer.data(), header.length);
  panel::Image image;
  if (panel::ParseImage(buffer.data(), header.length, image) != panel::Status::kOk)
    Fail("Bad file mode");

  if (!platform::PutImage(place.x, place.y, image.w, image.hgt, image.rows))
    Fail("Illegal function call");
}

}  // namespace

void LoadPanels() {
  std::vector<std::uint8_t> buffers[3];
  try {
    for (auto& buffer : buffers) buffer.resize(panel::kBufferBytes);
  } catch (const std::bad_alloc&) {
    Fail(platform::kOutOfMemory);
  }
  for (int i = 0; i < 3; ++i) ShowPanel(kPanels[i], buffers[i]);
  // The buffers are released on the way out, the third first.
}

}  // namespace present
