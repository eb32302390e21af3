// quorva_tones FILE RATE: lists the notes in a recording of the game's sound
// (signed 16-bit mono samples, little-endian, at RATE per second), one line a
// note: the sample it starts at, its length in samples, its pitch in Hz from
// the wave's sign changes, and its peak amplitude. A note is a run of samples
// that are not silent; silence is 0. The pitch is measured between the
// note's first and last sign change, so a note cut short (a window closed
// while it sounded) still reads true to a hertz or so.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorva_tones FILE RATE\n");
    return 2;
  }
  const double rate = std::atof(argv[2]);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in || rate <= 0) {
    std::fprintf(stderr, "quorva_tones: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  std::vector<int> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));

  std::size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    int changes = 0, peak = 0;
    std::size_t first = 0, last = 0;
    for (; i < samples.size() && samples[i] != 0; ++i) {
      if (i > start && (samples[i] < 0) != (samples[i - 1] < 0)) {
        if (changes++ == 0) first = i;
        last = i;
      }
      peak = std::max(peak, std::abs(samples[i]));
    }
    // Two sign changes a period.
    const double pitch =
        changes >= 2 ? (changes - 1) / 2.0 / (static_cast<double>(last - first) / rate) : 0.0;
    std::printf("%zu %zu %.0f %d\n", start, i - start, pitch, peak);
  }
  return 0;
}
