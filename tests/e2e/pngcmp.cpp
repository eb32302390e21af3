// quorva_pngcmp: compares and counts the pixels of 640 x 480 pictures in
// the game's 16 colours (headless pictures and cropped screenshots).
//
//   quorva_pngcmp A.png B.png [X1 Y1 X2 Y2] [--except X1 Y1 X2 Y2...]
//       prints how many pixels of the box (the whole screen by default),
//       leaving out the boxes after --except, differ; exit status 0 when
//       none do, 1 when some do
//   quorva_pngcmp --count COLOUR A.png [X1 Y1 X2 Y2]
//       prints how many pixels of the box have the colour
//   quorva_pngcmp --labels CARD COLOUR A.png
//       prints, for each of the card's 25 spots that holds pixels of the
//       colour inside its bounds, "number:count", separated by blanks
//   quorva_pngcmp --palette OUT.ppm
//       writes the game's 16 colours as a picture of 16 x 1 pixels (binary
//       PPM), to take screenshots of a screen of fewer colours back to them
//
// Boxes include both corners. Exit status 2 when a picture cannot be read
// (missing, not 640 x 480, or a colour outside the palette).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/spots.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/png.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

struct Box {
  int x1 = 0, y1 = 0, x2 = kScreenWidth - 1, y2 = kScreenHeight - 1;
};

int Usage() {
  std::fprintf(stderr,
               "usage: quorva_pngcmp A.png B.png [X1 Y1 X2 Y2] [--except X1 Y1 X2 Y2...]\n"
               "       quorva_pngcmp --count COLOUR A.png [X1 Y1 X2 Y2]\n"
               "       quorva_pngcmp --labels CARD COLOUR A.png\n"
               "       quorva_pngcmp --palette OUT.ppm\n");
  return 2;
}

bool Int(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

// Reads the box at argv[at...].
bool ReadBox(char** argv, int at, Box& box) {
  if (!Int(argv[at], box.x1) || !Int(argv[at + 1], box.y1) || !Int(argv[at + 2], box.x2) ||
      !Int(argv[at + 3], box.y2))
    return false;
  if (box.x1 > box.x2) std::swap(box.x1, box.x2);
  if (box.y1 > box.y2) std::swap(box.y1, box.y2);
  box.x1 = std::max(box.x1, 0);
  box.y1 = std::max(box.y1, 0);
  box.x2 = std::min(box.x2, kScreenWidth - 1);
  box.y2 = std::min(box.y2, kScreenHeight - 1);
  return true;
}

// Reads an optional box from argv[at...], the rest of the arguments.
bool ReadOptionalBox(int argc, char** argv, int at, Box& box) {
  if (at == argc) return true;
  return argc - at == 4 && ReadBox(argv, at, box);
}

bool Inside(const Box& box, int x, int y) {
  return box.x1 <= x && x <= box.x2 && box.y1 <= y && y <= box.y2;
}

bool Load(const char* path, std::vector<std::uint8_t>& colours) {
  if (present::png::ReadFile(path, colours)) return true;
  std::fprintf(stderr, "quorva_pngcmp: cannot read %s as a 640x480 picture in the palette\n", path);
  return false;
}

long Count(const std::vector<std::uint8_t>& colours, const Box& box, int colour) {
  long n = 0;
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x)
      if (colours[y * kScreenWidth + x] == colour) ++n;
  return n;
}

int Compare(int argc, char** argv) {
  Box box;
  std::vector<Box> leftOut;
  int at = 3;
  if (at < argc && std::string_view(argv[at]) != "--except") {
    if (argc - at < 4 || !ReadBox(argv, at, box)) return Usage();
    at += 4;
  }
  if (at < argc) {
    if (std::string_view(argv[at]) != "--except") return Usage();
    for (++at; at < argc; at += 4) {
      Box out;
      if (argc - at < 4 || !ReadBox(argv, at, out)) return Usage();
      leftOut.push_back(out);
    }
    if (leftOut.empty()) return Usage();
  }
  std::vector<std::uint8_t> a, b;
  if (!Load(argv[1], a) || !Load(argv[2], b)) return 2;
  long differing = 0;
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x) {
      if (a[y * kScreenWidth + x] == b[y * kScreenWidth + x]) continue;
      if (std::none_of(leftOut.begin(), leftOut.end(),
                       [&](const Box& out) { return Inside(out, x, y); }))
        ++differing;
    }
  std::printf("%ld\n", differing);
  return differing == 0 ? 0 : 1;
}

int CountColour(int argc, char** argv) {
  int colour = 0;
  Box box;
  if (argc < 4 || !Int(argv[2], colour) || !ReadOptionalBox(argc, argv, 4, box)) return Usage();
  std::vector<std::uint8_t> a;
  if (!Load(argv[3], a)) return 2;
  std::printf("%ld\n", Count(a, box, colour));
  return 0;
}

int Labels(int argc, char** argv) {
  int card = 0, colour = 0;
  if (argc != 5 || !Int(argv[2], card) || card < 1 || card > 4 || !Int(argv[3], colour))
    return Usage();
  std::vector<std::uint8_t> a;
  if (!Load(argv[4], a)) return 2;
  // The game's own geometry: painting the board on the headless screen fills
  // the spot bound tables.
  platform::headless::Reset();
  platform::OpenScreen();
  for (int number = 1; number <= 25; ++number) quorva::DrawSpot(card, number, 0, 0, 0);
  std::string line;
  for (int number = 1; number <= 25; ++number) {
    const int k = 25 * (card - 1) + number;
    // Inside the spot's border, where its label lies.
    const Box inside{quorva::spotX[2 * k - 1] + 5, quorva::spotY[2 * k - 1] + 2,
                     quorva::spotX[2 * k] - 2, quorva::spotY[2 * k] - 2};
    const long n = Count(a, inside, colour);
    if (n == 0) continue;
    if (!line.empty()) line += ' ';
    line += std::to_string(number) + ":" + std::to_string(n);
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

int Palette(int argc, char** argv) {
  if (argc != 3) return Usage();
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 2;
  std::fprintf(out, "P6\n16 1\n255\n");
  for (const std::uint32_t rgb : platform::kPalette) {
    const unsigned char c[3] = {static_cast<unsigned char>(rgb >> 16),
                                static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb)};
    std::fwrite(c, 1, 3, out);
  }
  return std::fclose(out) == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view first = argv[1];
  if (first == "--count") return CountColour(argc, argv);
  if (first == "--labels") return Labels(argc, argv);
  if (first == "--palette") return Palette(argc, argv);
  return Compare(argc, argv);
}
