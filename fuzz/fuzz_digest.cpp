// Arbitrary pictures for the picture digest, both versions: each agrees with
// a plain digest written from what a recording holds (the picture's 8-byte
// words, each first byte lowest; version 1 mixing them one after another,
// version 2 into eight values side by side, word i into value i mod 8, and
// those into one), reads nothing outside the picture wherever it lies in
// memory, and sees one byte changed anywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "recording/recording.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define QUORVA_POISON(at, n) ASAN_POISON_MEMORY_REGION(at, n)
#endif
#endif
#ifndef QUORVA_POISON
#define QUORVA_POISON(at, n) ((void)(at), (void)(n))
#endif

namespace {

constexpr std::size_t kBytes = std::size_t{platform::kScreenWidth} * platform::kScreenHeight;
constexpr std::size_t kWords = kBytes / 8;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_digest: %s\n", what);
  std::abort();
}

// --- the plain digest ------------------------------------------------------------

constexpr std::uint64_t kStart = 0x6a09e667f3bcc908ull, kTimes = 0x9e3779b97f4a7c15ull;

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * kTimes;
  return h ^ (h >> 31);
}

// Word i of the picture: its eight bytes, the first one lowest.
std::uint64_t Word(const std::uint8_t* picture, std::size_t i) {
  std::uint64_t word = 0;
  for (int k = 7; k >= 0; --k) word = (word << 8) | picture[8 * i + static_cast<std::size_t>(k)];
  return word;
}

// The words first, first + stride, first + 2 * stride, ... mixed into h one
// after another.
std::uint64_t Chain(std::uint64_t h, const std::uint8_t* picture, std::size_t first, std::size_t stride) {
  for (std::size_t i = first; i < kWords; i += stride) h = Mix(h, Word(picture, i));
  return h;
}

std::uint64_t PlainDigest(const std::uint8_t* picture, int version) {
  if (version == 1) return Chain(kStart, picture, 0, 1);
  std::uint64_t h = kStart;
  for (std::size_t lane = 0; lane < 8; ++lane) h = Mix(h, Chain(kStart + lane, picture, lane, 8));
  return h;
}

// --- the input -------------------------------------------------------------------

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  // Three bytes as a place in the picture.
  std::size_t Place() {
    const std::size_t hi = Next(), mid = Next(), lo = Next();
    return ((hi << 16) | (mid << 8) | lo) % kBytes;
  }
  const std::uint8_t* rest() const { return data_ + at_; }
  std::size_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // How the picture lies in memory: its first byte at any of the eight
  // places of a word, its last one the last of its block, the bytes before
  // it closed to reading.
  const std::uint8_t how = in.Next();
  const std::size_t misaligned = how % 8;
  const bool colours = how & 8;      // colour numbers 0-15 only, as the game draws
  const bool repeated = how & 16;    // the input's bytes over and over to the picture's end
  const std::uint8_t background = in.Next();
  const std::size_t at = in.Place();
  const std::size_t changed = in.Place();
  const std::uint8_t flip = static_cast<std::uint8_t>(in.Next() | 1);

  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[misaligned + kBytes]);
  std::uint8_t* picture = block.get() + misaligned;
  for (std::size_t i = 0; i < kBytes; ++i) picture[i] = background;
  const std::uint8_t* content = in.rest();
  const std::size_t length = in.left();
  if (length > 0) {
    const std::size_t end = repeated ? kBytes : std::min(kBytes, at + length);
    for (std::size_t i = at, j = 0; i < end; ++i, j = j + 1 == length ? 0 : j + 1) picture[i] = content[j];
  }
  if (colours)
    for (std::size_t i = 0; i < kBytes; ++i) picture[i] &= 15;
  QUORVA_POISON(block.get(), misaligned);

  std::uint64_t digests[3];
  for (int version : {1, 2}) {
    digests[version] = recording::PictureDigest(picture, version);
    Require(digests[version] == PlainDigest(picture, version), "a digest differs from the plain one");
  }
  // Every step of either version takes a word and its value before in one
  // to one, so one byte changed anywhere changes the digest.
  picture[changed] ^= flip;
  for (int version : {1, 2})
    Require(recording::PictureDigest(picture, version) != digests[version], "a changed byte went unseen");
  return 0;
}
