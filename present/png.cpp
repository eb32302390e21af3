// PNG pictures of the screen and the numbered screenshots.
#include "present/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/platform.h"

namespace present::png {

using platform::kPalette;
using platform::kScreenHeight;
using platform::kScreenWidth;

bool Write(std::FILE* f, const std::uint8_t* pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in any call below ends in
  // this branch, which frees both structs and returns false. The destroy call accepts the null
  // left by a failed create.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // A palette entry is 0xRRGGBB and the cast keeps the low byte: 0x123456 gives 0x12, 0x34 and
    // 0x56.
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + y * kScreenWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here makes a full disk count as a failure; the stream stays open for the caller to
  // close.
  return std::fflush(f) == 0 && !std::ferror(f);
}

bool WriteFile(const std::string& path, const std::uint8_t* pixels) {
  std::FILE* f = std::fopen(path.c_str(), kWriteMode);
  if (!f) return false;
  const bool written = Write(f, pixels);
  // fclose stands first so that the file is closed even when the writing failed.
  return std::fclose(f) == 0 && written;
}

bool WriteScreen(const std::string& path) { return WriteFile(path, platform::Pixels()); }

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& colours) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Checked before the buffer is sized from the picture; leaving before png_image_finish_read
  // means freeing the image here.
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  colours.assign(kScreenWidth * kScreenHeight, 0);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t c = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) |
                            rgb[3 * i + 2];
    const auto* hit = std::find(std::begin(kPalette), std::end(kPalette), c);
    // Matches must be exact, and one foreign colour fails the whole picture, with `colours`
    // already partly overwritten.
    if (hit == std::end(kPalette)) return false;
    colours[i] = static_cast<std::uint8_t>(hit - std::begin(kPalette));
  }
  return true;
}

namespace {
int lastScreenshot = 0;
}  // namespace

void ResetScreenshots() { lastScreenshot = 0; }

std::string SaveScreenshot(const std::uint8_t* pixels, const std::string& folder) {
  constexpr int kMost = 99'999'999;
  for (int n = lastScreenshot + 1; n <= kMost; ++n) {
    char file[32];
    // Four digits are a minimum: 7 gives quorva-0007.png, 12345 gives quorva-12345.png.
    std::snprintf(file, sizeof file, "quorva-%04d.png", n);
    std::string path = folder.empty() ? std::string(file) : folder + (folder.back() == '/' ? "" : "/") + file;
    const char* name = path.c_str();
    // Created only if it is not there yet: an old screenshot is never hit.
    const int fd = open(name, kCreateNew, 0666);
    if (fd == -1) {
      // Only a taken name moves on to the next number; another error, such as a missing folder,
      // would likely repeat for each one.
      if (errno == EEXIST) continue;
      return {};
    }
    // Counted once the file exists, so a number whose writing fails below is not tried again until
    // a reset.
    lastScreenshot = n;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
      // Kept because close and unlink may change errno, which the caller reads.
      const int error = errno;
      close(fd);
      unlink(name);
      errno = error;
      return {};
    }
    const bool written = Write(f, pixels);
    const int error = errno;
    // Closed on both outcomes, then a partial picture is removed.
    if (std::fclose(f) != 0 || !written) {
      unlink(name);
      errno = error != 0 ? error : EIO;
      return {};
    }
    return path;
  }
  errno = EEXIST;
  return {};
}

}  // namespace present::png
