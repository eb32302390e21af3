// The window's icon, taken from the ICO file's bitmap built into the
// program, is quorva-64.png pixel for pixel: the rows the right way up, the
// colours in their places, the alpha of the transparent corners kept.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/sdl/window_icon.h"

namespace {

TEST(WindowIcon, IsThe64PixelPngPixelForPixel) {
  const std::string file = std::string(QUORVA_SOURCE_DIR) + "/data/icons/quorva-64.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> want(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, want.data(), 0, nullptr));

  std::vector<std::uint8_t> got;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::sdl::WindowIconPixels(got, width, height));
  EXPECT_EQ(width, static_cast<int>(image.width));
  EXPECT_EQ(height, static_cast<int>(image.height));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); i += 4) {
    const std::size_t pixel = i / 4;
    ASSERT_TRUE(got[i] == want[i] && got[i + 1] == want[i + 1] && got[i + 2] == want[i + 2] &&
                got[i + 3] == want[i + 3])
        << "pixel " << pixel % 64 << ", " << pixel / 64;
  }
}

}  // namespace
