// Arbitrary bytes as a panel file: the reader's header and image checks, then
// the image put at each of the three panel corners as the game puts it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/ternscrn_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace panel = present::panel;
  static const bool opened = [] {
    platform::headless::Reset();
    platform::OpenScreen();
    return true;
  }();
  (void)opened;

  panel::Image image;
  if (panel::ParseFile(data, size, image) != panel::Status::kOk) return 0;

  // An accepted image lies wholly inside the L data bytes, which lie wholly
  // inside the file and the reader's buffer.
  const std::uint16_t length = panel::Word(data + 5);
  if (length > panel::kBufferBytes || panel::kHeaderBytes + length > size) std::abort();
  if (panel::ImageBytes(image.w, image.hgt) > length) std::abort();
  if (image.rows != data + panel::kHeaderBytes + panel::kImageHeadBytes) std::abort();

  const int corners[3] = {1, 249, 494};
  for (int x : corners) {
    const bool fits = x + image.w - 1 <= platform::kScreenWidth - 1 &&
                      image.hgt <= platform::kScreenHeight - 1;
    if (platform::PutImage(x, 1, image.w, image.hgt, image.rows) != fits) std::abort();
  }
  return 0;
}
