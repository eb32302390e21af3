// mkpanels: draws the resting picture of the game table with the game's own
// drawing code on the headless screen and cuts it into the three panel files
// "tern.scr" (x 1-248), "ternone.scr" (x 249-493) and "terntwo.scr"
// (x 494-639), all of rows 1-479.
//
//   mkpanels [--png FILE] DATA_DIR OUT_DIR
//
// DATA_DIR holds the game's font file; the tool works inside it, since text
// is drawn with the first *.fon of the current folder. OUT_DIR receives the
// three files (it is made when missing). --png also writes the whole picture.
//
// The picture is laid out around what the game draws later, so that its
// drawing always lands on what it expects:
//   - the spots raised with black numbers, and the card controls as start-up
//     draws them, exactly as the game paints them;
//   - the message band in colour 1 over (1, 207)-(497, 267): a rolling ball
//     reaches x 495 and is removed by a fill bounded only by colour 1;
//   - black under the bank, bet and winnings boxes and the jackpot text, which
//     the game blanks with black or writes over again in black;
//   - the Play button as the game draws it raised;
//   - the start values "$ 100" and "Bet $ .50" as the game writes them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/concoff.h"
#include "game/jackpot.h"
#include "game/layout.h"
#include "game/quorva.h"
#include "game/spots.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "present/fontb.h"
#include "present/pfnts.h"
#include "present/png.h"
#include "present/ternscrn_format.h"

namespace {

namespace fs = std::filesystem;
using platform::FillBox;
using platform::PlotPixel;

using namespace platform::colours;

namespace layout = quorva::layout;
using layout::captionFont;
using layout::jackpotFont;
using layout::messageFont;
using quorva::kFontFile;

// --- measuring text -----------------------------------------------------------

// Where the ink of a text lies relative to the point handed to DrawFontText.
struct Ink {
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Draws the text on a cleared screen and finds its ink, then puts back what
// was on the screen.
Ink Measure(int font, std::string_view text) {
  constexpr int x0 = 4, y0 = 240;
  const std::uint8_t* pixels = platform::Pixels();
  const std::vector<std::uint8_t> saved(pixels, pixels + platform::kScreenWidth * platform::kScreenHeight);
  platform::FillBox(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, 0);
  present::DrawFontText(x0, y0, font, kWhite, text);
  constexpr int kNone = platform::kScreenWidth + platform::kScreenHeight;
  Ink ink{kNone, kNone, -kNone, -kNone};
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (platform::GetPixel(x, y) != 0) {
        ink.left = std::min(ink.left, x - x0);
        ink.right = std::max(ink.right, x - x0);
        ink.top = std::min(ink.top, y - y0);
        ink.bottom = std::max(ink.bottom, y - y0);
      }
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      PlotPixel(x, y, saved[static_cast<std::size_t>(y) * platform::kScreenWidth + x]);
  if (ink.right < ink.left) return Ink{};
  return ink;
}

// The largest of the fonts 1-10 whose ink of the text fits w x h; font 1
// when none does.
int LargestFontWithin(std::string_view text, int w, int h) {
  int best = 1, bestHeight = 0;
  for (int font = 1; font <= 10; ++font) {
    const Ink ink = Measure(font, text);
    if (ink.width() <= w && ink.height() <= h && ink.height() > bestHeight) {
      best = font;
      bestHeight = ink.height();
    }
  }
  return best;
}

// --- pieces of the table ------------------------------------------------------

struct Text {
  int font;
  Ink ink;
  std::string text;
};

Text Prepare(int font, std::string text) {
  const Ink ink = Measure(font, text);
  return Text{font, ink, std::move(text)};
}

// Writes a measured text with its ink centred on column cx and its ink's top
// on row top.
void Centred(const Text& t, int cx, int top, int colour) {
  const int x = cx - (t.ink.left + t.ink.right) / 2;
  present::DrawFontText(x, top - t.ink.top, t.font, colour, t.text);
}
void LeftAt(const Text& t, int left, int top, int colour) {
  present::DrawFontText(left - t.ink.left, top - t.ink.top, t.font, colour, t.text);
}
// With a one-pixel shadow down and to the right.
void Shadowed(const Text& t, int cx, int top, int colour, int shadow) {
  Centred(t, cx + 1, top + 1, shadow);
  Centred(t, cx, top, colour);
}

void Frame(int x1, int y1, int x2, int y2, int colour) {
  FillBox(x1, y1, x2, y1, colour);
  FillBox(x1, y2, x2, y2, colour);
  FillBox(x1, y1, x1, y2, colour);
  FillBox(x2, y1, x2, y2, colour);
}

// The felt of the table: a faint lattice of blue points on black.
void Felt(int x1, int y1, int x2, int y2) {
  FillBox(x1, y1, x2, y2, kBlack);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if ((x + y) % 4 == 0 && (x - y) % 4 == 0) PlotPixel(x, y, kBlue);
}

// A card: a black ticket with a double frame; the spots and the control
// column sit inside it.
struct Ticket {
  int x1, y1, x2, y2;
};
constexpr Ticket kTickets[5] = {
    {}, {8, 13, 243, 202}, {254, 13, 488, 202}, {8, 272, 243, 462}, {254, 272, 488, 462},
};

void DrawTicket(const Ticket& t) {
  FillBox(t.x1, t.y1, t.x2, t.y2, kBlack);
  Frame(t.x1, t.y1, t.x2, t.y2, kCyan);
  Frame(t.x1 + 2, t.y1 + 2, t.x2 - 2, t.y2 - 2, kLightCyan);
}

// The big card number below each control column.
void DrawCardNumbers() {
  struct Place {
    int x1, y1, x2, y2;  // the free room under the control column
  };
  const Place places[5] = {
      {}, {20, 163, 67, 195}, {266, 163, 313, 196}, {20, 425, 67, 453}, {266, 425, 313, 453},
  };
  for (int card = 1; card <= 4; ++card) {
    const Place& p = places[card];
    const std::string digit = std::to_string(card);
    const int font = LargestFontWithin(digit, p.x2 - p.x1 - 4, p.y2 - p.y1 - 4);
    const Text t = Prepare(font, digit);
    const int top = (p.y1 + p.y2 - t.ink.height()) / 2 + 1;
    Shadowed(t, (p.x1 + p.x2) / 2, top, kYellow, kBrown);
  }
}

// The message band and the room round it that a rolling ball's fill may
// reach, both in the band's colour, in a frame that stays outside them
// (QuirkBallFillBoundedByBand).
void DrawBand() {
  const layout::Box& room = layout::ballRoom;
  FillBox(room.x1, room.y1 - 3, room.x2 + 2, room.y2 + 3, kLightBlue);
  FillBox(room.x1, room.y1 - 2, room.x2 + 1, room.y2 + 2, kBlack);
  FillBox(room.x1, room.y1, room.x2, room.y2, kBlue);
}

// A sunken edge around a display: dark above and to the left, light below
// and to the right.
void Sunken(int x1, int y1, int x2, int y2) {
  FillBox(x1, y1, x2, y1, kDarkGrey);
  FillBox(x1, y1, x1, y2, kDarkGrey);
  FillBox(x1 + 1, y2, x2, y2, kLightGrey);
  FillBox(x2, y1 + 1, x2, y2, kLightGrey);
}

void Rule(int y) {
  FillBox(508, y, 633, y, kCyan);
  FillBox(508, y + 1, 633, y + 1, kBlue);
}

// A row of five shining balls, centred on row y.
void DrawOrnamentBalls(int y) {
  const int colours[] = {kRed, kYellow, kGreen, kLightCyan, kLightMagenta};
  int x = 522;
  for (int colour : colours) {
    platform::DrawCircle(x, y, 8, colour);
    platform::FloodFill(x, y, colour, colour);
    FillBox(x - 4, y - 4, x - 3, y - 4, kWhite);
    PlotPixel(x - 4, y - 3, kWhite);
    x += 24;
  }
}

// The right-hand column: the name, the amounts, the jackpot, what a card
// pays, and the Play button. The game writes the amounts and the jackpot into
// it, each on black: the bank, bet and winnings texts in their boxes in the
// caption font, with their cells on the h rows above the text point's y; the
// jackpot text in its font, reaching to the screen edge.
void DrawConsole(int amountHeight, int jackpotHeight) {
  constexpr int left = 500, right = 639, cx = 571;
  const int jackpotTop = layout::jackpotText.y - jackpotHeight;
  FillBox(left, 1, right, 479, kBlack);
  FillBox(left, 1, left, 479, kCyan);
  FillBox(left + 2, 1, left + 2, 479, kLightCyan);

  // The name of the game.
  const Text title = Prepare(jackpotFont, "Quorva");
  Shadowed(title, cx, 3, kYellow, kRed);

  const int small = LargestFontWithin("Winnings", 84, 12);

  // Each amount's box on black in a sunken edge that lies outside the box
  // and outside the rows of the text cells written there, y - h to y - 1;
  // returns the edge's top row.
  auto display = [amountHeight](const layout::Box& box, layout::Point text) {
    const int top = std::min(box.y1 - 3, text.y - amountHeight - 1);
    Sunken(box.x1 - 3, top, box.x2 + 3, text.y + 1);
    FillBox(box.x1, box.y1, box.x2, box.y2, kBlack);
    return top;
  };
  // A display's name above its edge.
  auto name = [](const Text& t, const layout::Box& box, int edgeTop) {
    LeftAt(t, box.x1 - 1, edgeTop - 2 - t.ink.height(), kLightCyan);
  };

  // The bank, and the amount the game starts with (QuirkNoStartTexts: the
  // game writes neither it nor the bet before the first press).
  const Text bank = Prepare(small, "Bank");
  name(bank, layout::bankBox, display(layout::bankBox, layout::bankText));
  present::DrawFontText(layout::bankText.x, layout::bankText.y, captionFont, kGreen,
                        quorva::DollarText(quorva::Money::Cents(10000)));

  // The bet, captioned by its own text as the game writes it.
  display(layout::betBox, layout::betText);
  present::DrawFontText(layout::betText.x, layout::betText.y, captionFont, kRed, "Bet $ .50");

  // The winnings of the last play: nothing yet.
  const Text won = Prepare(small, "Winnings");
  name(won, layout::winningsBox, display(layout::winningsBox, layout::winningsText));

  // Balls, for the look of the thing.
  DrawOrnamentBalls(jackpotTop - 61);

  // The jackpot: its cells take the rows 260 - h to 259.
  Rule(jackpotTop - 44);
  const Text jackpot = Prepare(messageFont, "Jackpot");
  Shadowed(jackpot, cx, jackpotTop - 34, kYellow, kBrown);
  Rule(266);

  // What a card pays.
  const Text matches = Prepare(small, "Matches");
  const Text pays = Prepare(small, "Pays");
  LeftAt(matches, 510, 276, kLightCyan);
  LeftAt(pays, 580, 276, kLightCyan);
  struct Prize {
    const char* matches;
    std::string pays;
  };
  const Prize prizes[] = {
      {"6", "Jackpot"},
      {"5", "$ 75.00"},
      {"4", "$ 8.75"},
      {"3", "$ 1.50"},
      {"2", "$ .50"},
  };
  int y = 296;
  for (const Prize& p : prizes) {
    const Text m = Prepare(small, p.matches);
    const Text amount = Prepare(small, p.pays);
    Centred(m, 533, y, kWhite);
    LeftAt(amount, 580, y, kYellow);
    y += 20;
  }
  Rule(404);

  quorva::DrawPlayButtonRaised();
}

void DrawTable(int amountHeight, int jackpotHeight) {
  Felt(1, 1, 639, 479);
  for (int card = 1; card <= 4; ++card) DrawTicket(kTickets[card]);
  DrawBand();
  DrawConsole(amountHeight, jackpotHeight);

  // The spots raised with their numbers in black, as the game paints them.
  for (int card = 1; card <= 4; ++card)
    for (int n = 1; n <= 25; ++n) {
      quorva::DrawSpot(card, n, quorva::kRaised[0], quorva::kRaised[1], quorva::kRaised[2]);
      quorva::DrawSpotLabel(card, n, kBlack);
    }
  // The control columns as start-up draws them: card 1 on, the others off.
  quorva::DrawCardControls(1, -1);
  for (int card = 2; card <= 4; ++card) quorva::DrawCardControls(card, 0);
  DrawCardNumbers();

  // A line of help under the cards.
  constexpr const char* kHelp = "Pick six spots on every card that is on, then press Play";
  const Text help = Prepare(LargestFontWithin(kHelp, 470, 12), kHelp);
  Centred(help, 248, 466, kLightGrey);

  // Column 0 and row 0 belong to no panel.
  FillBox(0, 0, 639, 0, kBlack);
  FillBox(0, 0, 0, 479, kBlack);
}

// --- the files ----------------------------------------------------------------

// The picture cut where the game shows the panels: each from its place to
// the next one's column, the last to the screen's edge, rows 1 to 479.
struct Cut {
  const char* file;
  int x, w;
};
constexpr Cut CutAt(int i) {
  const auto& panels = present::panel::kPanels;
  const int end = i < 2 ? panels[i + 1].x : platform::kScreenWidth;
  return {panels[i].file, panels[i].x, end - panels[i].x};
}
constexpr Cut kCuts[3] = {CutAt(0), CutAt(1), CutAt(2)};
constexpr int kTop = present::panel::kPanels[0].y, kRows = platform::kScreenHeight - kTop;

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr, "usage: mkpanels [--png FILE] DATA_DIR OUT_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path png;
  std::vector<fs::path> dirs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size())
      png = fs::absolute(args[++i]);
    else if (!args[i].empty() && args[i][0] == '-')
      return Usage();
    else
      dirs.push_back(fs::absolute(args[i]));
  }
  if (dirs.size() != 2) return Usage();
  const fs::path out = dirs[1];

  try {
    fs::create_directories(out);
    fs::current_path(dirs[0]);
    platform::headless::Reset();
    platform::OpenScreen();
    present::fontb::FontList fonts;
    if (fonts.AddFontFile(kFontFile) == 0) {
      std::fprintf(stderr, "mkpanels: no fonts in %s\n", (dirs[0] / kFontFile).c_str());
      return 1;
    }
    DrawTable(fonts.PixelHeight(captionFont), fonts.PixelHeight(jackpotFont));
  } catch (const platform::headless::Ended& e) {
    std::fprintf(stderr, "mkpanels: %s in module %s\n", e.error.c_str(), e.module.c_str());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "mkpanels: %s\n", e.what());
    return 1;
  }

  for (const Cut& cut : kCuts) {
    const auto file = present::panel::Encode(
        cut.w, kRows, [&](int x, int y) { return platform::GetPixel(cut.x + x, kTop + y); });
    if (file.size() - present::panel::kHeaderBytes > present::panel::kBufferBytes) {
      std::fprintf(stderr, "mkpanels: %s is too large\n", cut.file);
      return 1;
    }
    if (!WriteFile(out / cut.file, file)) {
      std::fprintf(stderr, "mkpanels: cannot write %s\n", (out / cut.file).c_str());
      return 1;
    }
  }
  if (!png.empty() && !present::png::WriteScreen(png.string())) {
    std::fprintf(stderr, "mkpanels: cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}
