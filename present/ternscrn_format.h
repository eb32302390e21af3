// The panel file: a 7-byte header and a 16-colour planar image.
//
//   offset 0  1 byte   0xFD
//   offset 1  2 bytes  segment of the saved memory (ignored)
//   offset 3  2 bytes  offset of the saved memory (ignored)
//   offset 5  2 bytes  L, the number of data bytes that follow
//   offset 7  L bytes  the image: w (2 bytes), hgt (2 bytes), then hgt rows,
//                      each four planes (values 1, 2, 4, 8) of ceil(w / 8)
//                      bytes, most significant bit leftmost
//
// All numbers are unsigned 16-bit little-endian. L is at most 60000, the size
// of the buffer that receives the data; bytes after the L data bytes are not
// part of the panel. Shared by the reader, the tool that makes the panels and
// the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "present/file_names.h"

namespace present::panel {

inline constexpr std::size_t kHeaderBytes = 7;
inline constexpr std::size_t kBufferBytes = 60000;
inline constexpr std::uint8_t kSignature = 0xFD;
inline constexpr std::size_t kImageHeadBytes = 4;  // w and hgt

// The three panels and where the game shows them, side by side from the
// left; each reaches to the next one's column, the last to the screen's edge.
struct Panel {
  const char* file;
  int x, y;
};
inline constexpr Panel kPanels[3] = {
    {quorva::kPanelFiles[0], 1, 1},
    {quorva::kPanelFiles[1], 249, 1},
    {quorva::kPanelFiles[2], 494, 1},
};

enum class Status { kOk, kBadFileMode };

struct Header {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;  // L
};

struct Image {
  int w = 0;
  int hgt = 0;
  const std::uint8_t* rows = nullptr;  // hgt * 4 * PlaneBytes(w) bytes
};

inline std::uint16_t Word(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::size_t PlaneBytes(int w) { return (static_cast<std::size_t>(w) + 7) / 8; }

// The bytes of an image of w x hgt pixels, its width and height included.
inline std::size_t ImageBytes(int w, int hgt) {
  return kImageHeadBytes + static_cast<std::size_t>(hgt) * 4 * PlaneBytes(w);
}

// The 7 header bytes. A wrong signature, or more data than the buffer holds,
// is a bad file.
inline Status ParseHeader(const std::uint8_t* bytes, Header& header) {
  if (bytes[0] != kSignature) return Status::kBadFileMode;
  header.segment = Word(bytes + 1);
  header.offset = Word(bytes + 3);
  header.length = Word(bytes + 5);
  // MendPanelLength: a length over the buffer is refused, not read past.
  if (header.length > kBufferBytes) return Status::kBadFileMode;
  return Status::kOk;
}

// The L data bytes. MendPanelLength: an image whose rows need more than L
// bytes is a bad file; nothing past the data is ever looked at.
inline Status ParseImage(const std::uint8_t* data, std::size_t length, Image& image) {
  if (length < kImageHeadBytes) return Status::kBadFileMode;
  const int w = Word(data);
  const int hgt = Word(data + 2);
  if (ImageBytes(w, hgt) > length) return Status::kBadFileMode;
  image.w = w;
  image.hgt = hgt;
  image.rows = data + kImageHeadBytes;
  return Status::kOk;
}

// A whole panel file held in memory, as the reader sees it once read: the
// header, then L data bytes, anything after them ignored. A file shorter than
// 7 + L bytes is a bad file.
inline Status ParseFile(const std::uint8_t* file, std::size_t size, Image& image) {
  Header header;
  if (size < kHeaderBytes) return Status::kBadFileMode;
  if (ParseHeader(file, header) != Status::kOk) return Status::kBadFileMode;
  if (size - kHeaderBytes < header.length) return Status::kBadFileMode;
  return ParseImage(file + kHeaderBytes, header.length, image);
}

// A panel file for the w x hgt pixels that pixel(x, y) gives (colours 0-15,
// x and y from 0), with segment and offset 0. The caller keeps the image
// within the buffer's 60000 bytes.
template <typename PixelAt>
std::vector<std::uint8_t> Encode(int w, int hgt, PixelAt pixel) {
  const std::size_t planeBytes = PlaneBytes(w);
  const std::size_t length = ImageBytes(w, hgt);
  std::vector<std::uint8_t> file(kHeaderBytes + length, 0);
  file[0] = kSignature;
  file[5] = static_cast<std::uint8_t>(length & 0xFF);
  file[6] = static_cast<std::uint8_t>(length >> 8);
  std::uint8_t* image = file.data() + kHeaderBytes;
  image[0] = static_cast<std::uint8_t>(w & 0xFF);
  image[1] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
  image[2] = static_cast<std::uint8_t>(hgt & 0xFF);
  image[3] = static_cast<std::uint8_t>((hgt >> 8) & 0xFF);
  std::uint8_t* rows = image + kImageHeadBytes;
  for (int y = 0; y < hgt; ++y) {
    std::uint8_t* line = rows + static_cast<std::size_t>(y) * 4 * planeBytes;
    for (int x = 0; x < w; ++x) {
      const int colour = pixel(x, y) & 15;
      const std::size_t byte = static_cast<std::size_t>(x) >> 3;
      const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
      for (int plane = 0; plane < 4; ++plane)
        if (colour & (1 << plane)) line[plane * planeBytes + byte] |= mask;
    }
  }
  return file;
}

}  // namespace present::panel
