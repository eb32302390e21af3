// mkicon: draws the game's icon, two balls of the draw on the blue of the
// message band inside a card's frame, in the game's own palette, and writes
//
//   quorva-16.png ... quorva-512.png   the icon at 16, 24, 32, 48, 64, 128,
//                                      192, 256 and 512 pixels, with transparent
//                                      corners
//   quorva-maskable-512.png            full-bleed and opaque, the balls inside
//                                      the central 80% that any mask keeps
//   quorva.svg                         the same drawing as scalable text
//   quorva.ico                         the Windows program's icon: the 16, 24,
//                                      32, 48, 64, 128 and 256 pixel images
//
//   mkicon OUT_DIR
//
// The window shows the ICO's 64-pixel image, the pixels of quorva-64.png, as
// its icon (built into the program).
//
// In the ICO the images up to 128 pixels are 32-bit bitmaps (colour and
// alpha, with the 1-bit mask beside them): every part of Windows draws those,
// and they are small at these sizes. The 256-pixel image is the PNG file
// itself, the form Windows takes for that size, a fraction of a bitmap's
// 256 kB.
//
// The drawing is a list of flat shapes in a unit square; each pixel is the
// average of 16 x 16 samples, so the small sizes stay smooth. Nothing depends
// on time or place: the files are the same on every run.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Colours of the game's palette.
constexpr std::uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kBrown = 0xAA5500, kLightRed = 0xFF5555,
                        kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kLightCyan = 0x55FFFF, kBlack = 0x000000;

struct Shape {
  enum Kind { kCircle, kRoundRect, kRoundFrame } kind;
  double x1, y1, x2, y2;  // circle: centre x1, y1 and radius x2
  double radius;          // corner radius
  double width;           // frame width
  std::uint32_t colour;
};

bool InsideRoundRect(double x, double y, double x1, double y1, double x2, double y2, double r) {
  if (x < x1 || x > x2 || y < y1 || y > y2) return false;
  const double cx = x < x1 + r ? x1 + r : (x > x2 - r ? x2 - r : x);
  const double cy = y < y1 + r ? y1 + r : (y > y2 - r ? y2 - r : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool Covers(const Shape& s, double x, double y) {
  switch (s.kind) {
    case Shape::kCircle:
      return (x - s.x1) * (x - s.x1) + (y - s.y1) * (y - s.y1) <= s.x2 * s.x2;
    case Shape::kRoundRect:
      return InsideRoundRect(x, y, s.x1, s.y1, s.x2, s.y2, s.radius);
    case Shape::kRoundFrame: {
      const double w = s.width;
      return InsideRoundRect(x, y, s.x1, s.y1, s.x2, s.y2, s.radius) &&
             !InsideRoundRect(x, y, s.x1 + w, s.y1 + w, s.x2 - w, s.y2 - w, s.radius - w);
    }
  }
  return false;
}

Shape Circle(double cx, double cy, double r, std::uint32_t colour) {
  return Shape{Shape::kCircle, cx, cy, r, 0, 0, 0, colour};
}

// A ball: a dark rim, the lit face set towards the upper left, and a shine
// unless another ball stands in front of where it would be.
void AddBall(std::vector<Shape>& shapes, double cx, double cy, double r, std::uint32_t shade,
             std::uint32_t face, bool shine) {
  shapes.push_back(Circle(cx, cy, r, kBlack));
  shapes.push_back(Circle(cx, cy, r * 0.92, shade));
  shapes.push_back(Circle(cx - r * 0.1, cy - r * 0.1, r * 0.76, face));
  if (shine) shapes.push_back(Circle(cx - r * 0.36, cy - r * 0.36, r * 0.2, kWhite));
}

// The balls, scaled by `scale` about the centre of the square.
void AddBalls(std::vector<Shape>& shapes, double scale) {
  auto at = [scale](double v) { return 0.5 + (v - 0.5) * scale; };
  AddBall(shapes, at(0.68), at(0.68), 0.21 * scale, kRed, kLightRed, false);
  AddBall(shapes, at(0.42), at(0.42), 0.295 * scale, kBrown, kYellow, true);
}

std::vector<Shape> IconShapes() {
  std::vector<Shape> shapes;
  shapes.push_back(Shape{Shape::kRoundRect, 0.02, 0.02, 0.98, 0.98, 0.16, 0, kBlue});
  shapes.push_back(Shape{Shape::kRoundFrame, 0.02, 0.02, 0.98, 0.98, 0.16, 0.05, kLightCyan});
  AddBalls(shapes, 1.0);
  return shapes;
}

// Full-bleed and opaque; the balls reach no further than 0.4 from the centre.
std::vector<Shape> MaskableShapes() {
  std::vector<Shape> shapes;
  shapes.push_back(Shape{Shape::kRoundRect, 0, 0, 1, 1, 0, 0, kBlue});
  AddBalls(shapes, 0.8);
  return shapes;
}

// RGBA, straight alpha: every pixel the average of its samples' colours,
// its alpha the share of samples that any shape covers.
std::vector<std::uint8_t> Render(const std::vector<Shape>& shapes, int size) {
  constexpr int kSamples = 16;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      long red = 0, green = 0, blue = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size;
          const double y = (py + (sy + 0.5) / kSamples) / size;
          const Shape* top = nullptr;
          for (const Shape& s : shapes)
            if (Covers(s, x, y)) top = &s;
          if (top == nullptr) continue;
          red += (top->colour >> 16) & 0xFF;
          green += (top->colour >> 8) & 0xFF;
          blue += top->colour & 0xFF;
          ++covered;
        }
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      if (covered > 0) {
        p[0] = static_cast<std::uint8_t>((red + covered / 2) / covered);
        p[1] = static_cast<std::uint8_t>((green + covered / 2) / covered);
        p[2] = static_cast<std::uint8_t>((blue + covered / 2) / covered);
      }
      constexpr long kAll = kSamples * kSamples;
      p[3] = static_cast<std::uint8_t>((covered * 255 + kAll / 2) / kAll);
    }
  return rgba;
}

// A PNG file in memory.
bool EncodePng(const std::vector<std::uint8_t>& rgba, int size, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
          auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
          out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
      png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

bool WritePng(const fs::path& path, const std::vector<std::uint8_t>& rgba, int size) {
  std::vector<std::uint8_t> bytes;
  return EncodePng(rgba, size, bytes) && WriteFile(path, bytes);
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An icon's bitmap: the header with twice the height (colour above mask),
// the BGRA rows bottom up, then the mask's rows bottom up, each padded to
// 4 bytes, a set bit where the pixel is fully transparent.
std::vector<std::uint8_t> IconBitmap(const std::vector<std::uint8_t>& rgba, int size) {
  const std::size_t maskRow = static_cast<std::size_t>((size + 31) / 32) * 4;
  const std::size_t colourBytes = static_cast<std::size_t>(size) * size * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size) * 2);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // uncompressed
  Put32(out, static_cast<std::uint32_t>(colourBytes + maskRow * size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, palette
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow, 0);
    for (int x = 0; x < size; ++x)
      if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0)
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The ICO file: its header, one entry per image, then the images in the
// entries' order.
std::vector<std::uint8_t> Ico(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& [size, data] : images) {
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(data.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(data.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
  return out;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v * 512);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Colour(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c));
  return text;
}

// The same shapes in a 512 x 512 view; a frame is a stroke along its middle.
std::string Svg(const std::vector<Shape>& shapes) {
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n";
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Shape::kCircle:
        out += "  <circle cx=\"" + Number(s.x1) + "\" cy=\"" + Number(s.y1) + "\" r=\"" + Number(s.x2) +
               "\" fill=\"" + Colour(s.colour) + "\"/>\n";
        break;
      case Shape::kRoundRect:
        out += "  <rect x=\"" + Number(s.x1) + "\" y=\"" + Number(s.y1) + "\" width=\"" + Number(s.x2 - s.x1) +
               "\" height=\"" + Number(s.y2 - s.y1) + "\" rx=\"" + Number(s.radius) + "\" fill=\"" +
               Colour(s.colour) + "\"/>\n";
        break;
      case Shape::kRoundFrame: {
        const double h = s.width / 2;
        out += "  <rect x=\"" + Number(s.x1 + h) + "\" y=\"" + Number(s.y1 + h) + "\" width=\"" +
               Number(s.x2 - s.x1 - s.width) + "\" height=\"" + Number(s.y2 - s.y1 - s.width) + "\" rx=\"" +
               Number(s.radius - h) + "\" fill=\"none\" stroke=\"" + Colour(s.colour) + "\" stroke-width=\"" +
               Number(s.width) + "\"/>\n";
        break;
      }
    }
  }
  return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkicon OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code error;
  fs::create_directories(out, error);
  const std::vector<Shape> icon = IconShapes();
  for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
    const fs::path path = out / ("quorva-" + std::to_string(size) + ".png");
    if (!WritePng(path, Render(icon, size), size)) {
      std::fprintf(stderr, "mkicon: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  std::vector<std::pair<int, std::vector<std::uint8_t>>> icoImages;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::vector<std::uint8_t> rgba = Render(icon, size);
    std::vector<std::uint8_t> image;
    if (size < 256)
      image = IconBitmap(rgba, size);
    else if (!EncodePng(rgba, size, image))
      image.clear();
    icoImages.emplace_back(size, std::move(image));
  }
  const fs::path ico = out / "quorva.ico";
  if (icoImages.back().second.empty() || !WriteFile(ico, Ico(icoImages))) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", ico.string().c_str());
    return 1;
  }
  const fs::path maskable = out / "quorva-maskable-512.png";
  if (!WritePng(maskable, Render(MaskableShapes(), 512), 512)) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", maskable.string().c_str());
    return 1;
  }
  std::ofstream svg(out / "quorva.svg", std::ios::binary);
  svg << Svg(icon);
  if (!svg.flush()) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", (out / "quorva.svg").string().c_str());
    return 1;
  }
  return 0;
}
