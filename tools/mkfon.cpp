// mkfon: makes the game's font file and the error report's built-in face from
// the X11 bitmap fonts of the system.
//
//   mkfon [--x11 DIR] [--fon FILE] [--report-font FILE]
//
// DIR is the X11 font folder (default /usr/share/fonts/X11). --fon writes the
// font file with the ten raster fonts of the game (data/quorva.fon),
// --report-font the C++ source of the report's face (platform/report_font.cpp).
// The output depends on the source fonts alone: the same fonts give the same
// bytes.
//
// The ten fonts are Adobe's Helvetica Bold bitmaps of the 75 and 100 dpi sets.
// Three of them carry the game's text, and the screen coordinates of the game
// were laid out for them:
//   font 4   17 px (12 pt at 100 dpi): captions, spot numbers, amounts. Digits
//            9 px, "Quick" inside a button face, digits clear of the boxes the
//            amounts are blanked with.
//   font 6   24 px (24 pt at 75 dpi): messages and ball numbers. Digits 13 px,
//            the longest message ends well inside the message band.
//   font 10  25 px (18 pt at 100 dpi): the jackpot, with room for two more
//            digits before the right edge of the screen.
// Font 6 must be larger than font 10 can be, so the file cannot hold its fonts
// in one ascending series: fonts 1 to 6 ascend through the 75 dpi sizes (with
// the 100 dpi 12 pt as font 4), fonts 7 to 10 ascend through the 100 dpi sizes.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fon_source.h"
#include "tools/fon_writer.h"

namespace {

// The source of each font under the X11 font folder, font 1 first.
const char* const kFonts[10] = {
    "75dpi/helvB08.pcf.gz",  "75dpi/helvB10.pcf.gz",  "75dpi/helvB12.pcf.gz",
    "100dpi/helvB12.pcf.gz", "75dpi/helvB18.pcf.gz",  "75dpi/helvB24.pcf.gz",
    "100dpi/helvB08.pcf.gz", "100dpi/helvB10.pcf.gz", "100dpi/helvB14.pcf.gz",
    "100dpi/helvB18.pcf.gz",
};
const char kFaceName[] = "Quorva Sans";
const char kCopyright[] = "Copyright 1984, 1987 Adobe Systems; 1988, 1991 DEC";
const char kModuleName[] = "QUORVA";
const char kDescription[] = "FONTRES 100,96,96 : Quorva Sans 8 to 24 pt";

constexpr int kBallBlank = 9;

const char kReportSource[] = "misc/8x13-ISO8859-1.pcf.gz";
const char kReportOrigin[] = "the X11 misc fixed 8x13 font (public domain)";

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr, "usage: mkfon [--x11 DIR] [--fon FILE] [--report-font FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string x11 = "/usr/share/fonts/X11";
  std::string fonPath;
  std::string reportPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--x11")
      x11 = argv[++i];
    else if (arg == "--fon")
      fonPath = argv[++i];
    else if (arg == "--report-font")
      reportPath = argv[++i];
    else
      return Usage();
  }
  if (fonPath.empty() && reportPath.empty()) return Usage();

  try {
    if (!fonPath.empty()) {
      std::vector<std::vector<std::uint8_t>> resources;
      for (int n = 1; n <= 10; ++n) {
        fon::RasterFont font = fon::ReadRasterFont({x11 + "/" + kFonts[n - 1], kFaceName, kCopyright});
        // Ball numbers are written with a leading blank; a wider blank in
        // font 6 brings one- and two-digit numbers to the middle of the ball.
        if (n == 6) font.glyphs[' ' - font.firstChar] = fon::BlankGlyph(kBallBlank, font.pixelHeight);
        resources.push_back(fon::EncodeFnt(font));
      }
      const std::vector<std::uint8_t> file =
          fon::WriteFontFile(resources, kModuleName, kDescription);
      if (!WriteFile(fonPath, file.data(), file.size())) {
        std::fprintf(stderr, "mkfon: cannot write %s\n", fonPath.c_str());
        return 1;
      }
    }
    if (!reportPath.empty()) {
      const std::string source =
          fon::ReportFontSource(fon::ReadReportFace(x11 + "/" + kReportSource), kReportOrigin);
      if (!WriteFile(reportPath, source.data(), source.size())) {
        std::fprintf(stderr, "mkfon: cannot write %s\n", reportPath.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkfon: %s\n", e.what());
    return 1;
  }
  return 0;
}
