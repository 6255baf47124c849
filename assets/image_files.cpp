/*
 * Turns 0xRRGGBB pixel vectors into complete BMP and GIF files built in memory, then hands each
 * byte string to Save. Save passes it to platform::WriteFileBytes and turns a failed write into a
 * message in `error` when one is given. Put16 and Put32 write every multi-byte header field in
 * little-endian order. WriteGif builds a palette of at most 256 colours ranked by frequency and
 * maps each distinct colour to its nearest entry. It then compresses the index stream with
 * LzwEncode into the length-prefixed sub-blocks that GIF image data uses.
 */
#include "assets/image_files.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/paths.h"

namespace art {

namespace {

// Writes the low byte first and drops bits above 16, so 0x1234 becomes 0x34 then 0x12.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 255));
  s.push_back(static_cast<char>((v >> 8) & 255));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

bool Save(const std::string& path, const std::string& bytes, std::string* error) {
  if (platform::WriteFileBytes(path, bytes)) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

// Variable-width LZW of GIF, codes packed least significant bit first into 255-byte blocks.
std::string LzwEncode(const std::vector<uint8_t>& indices, int minCodeSize) {
  // Codes below `clear` stand for single palette indices. With minCodeSize 8, clear is 256, end is
  // 257 and the first free code is 258, and every code is written 9 bits wide at first.
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::string blocks, block;
  uint32_t bitBuffer = 0;
  int bitCount = 0, codeSize = minCodeSize + 1, next = end + 1;
  // Each sub-block is written after its byte count, so it never holds more than 255 bytes. The
  // empty check keeps out a zero-length block, which a reader would take as the terminator.
  auto flushBlock = [&] {
    if (block.empty()) return;
    blocks.push_back(static_cast<char>(block.size()));
    blocks += block;
    block.clear();
  };
  auto emit = [&](int code) {
    // New code bits are placed above the pending ones, so the earliest code fills the lowest bits
    // of each output byte.
    bitBuffer |= static_cast<uint32_t>(code) << bitCount;
    bitCount += codeSize;
    while (bitCount >= 8) {
      block.push_back(static_cast<char>(bitBuffer & 255));
      bitBuffer >>= 8;
      bitCount -= 8;
      if (block.size() == 255) flushBlock();
    }
  };
  std::unordered_map<uint32_t, int> table;  // (prefix code << 8 | byte) -> code
  emit(clear);
  int prefix = -1;
  for (uint8_t b : indices) {
    // The first index only starts the current string. A code is emitted only when the string plus
    // the next index is not yet in the table.
    if (prefix < 0) { prefix = b; continue; }
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | b;
    const auto it = table.find(key);
    if (it != table.end()) { prefix = it->second; continue; }
    emit(prefix);
    // The width grows only once `next` passes the current code range: at codeSize 9 it becomes 10
    // when `next` reaches 513. The width is capped at 12 bits.
    if (next < 4096) {
      table[key] = next++;
      if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
    } else {
      // When all 4096 codes are taken, a clear code resets both the table and the width, so a
      // decoder rebuilds its table in step.
      emit(clear);
      table.clear();
      codeSize = minCodeSize + 1;
      next = end + 1;
    }
    prefix = b;
  }
  // Emits the string still pending. An empty input produces only the clear and end codes.
  if (prefix >= 0) emit(prefix);
  emit(end);
  // Any leftover bits go out in a final byte padded with zeros, and the zero byte after the last
  // block ends the image data.
  if (bitCount > 0) block.push_back(static_cast<char>(bitBuffer & 255));
  flushBlock();
  blocks.push_back('\0');
  return blocks;
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
                std::string* error) {
  // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, which is padded to
  // 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  std::string s;
  s += "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, which is also where the pixel data
  // starts.
  Put32(s, 54 + rowBytes * height);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, width);
  Put32(s, height);
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, rowBytes * height);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  // A positive height means rows are stored bottom-up, so the last row of `rgb` is written first,
  // with each pixel as blue, green, red.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
      s.push_back(static_cast<char>(p & 255));
      s.push_back(static_cast<char>((p >> 8) & 255));
      s.push_back(static_cast<char>((p >> 16) & 255));
    }
    s.append(rowBytes - width * 3, '\0');
  }
  return Save(path, s, error);
}

bool WriteGif(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
              std::string* error) {
  // Palette: exact colours when they fit, else the most frequent 256 and nearest matches.
  std::map<uint32_t, int> counts;
  // The top byte is masked off, so pixels that differ only there count as one colour.
  for (uint32_t p : rgb) ++counts[p & 0xffffff];
  std::vector<std::pair<int, uint32_t>> byCount;
  // Negating the count makes the ascending sort put the most frequent colours first. Ties fall
  // back to the colour value, so the palette comes out the same on every run.
  for (const auto& [c, n] : counts) byCount.push_back({-n, c});
  std::sort(byCount.begin(), byCount.end());
  std::vector<uint32_t> palette;
  for (size_t i = 0; i < byCount.size() && i < 256; ++i) palette.push_back(byCount[i].second);
  std::map<uint32_t, uint8_t> index;
  // The nearest entry is found by squared RGB distance. A colour that is in the palette stops at
  // distance 0, and ties keep the lower, more frequent, index.
  for (const auto& [c, n] : counts) {
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
      const long dr = static_cast<long>((c >> 16) & 255) - ((palette[i] >> 16) & 255);
      const long dg = static_cast<long>((c >> 8) & 255) - ((palette[i] >> 8) & 255);
      const long db = static_cast<long>(c & 255) - (palette[i] & 255);
      const long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) { bestD = d; best = static_cast<int>(i); }
      if (d == 0) break;
    }
    index[c] = static_cast<uint8_t>(best);
  }
  // `bits` is the smallest width whose range holds the palette, and at least 1: 5 colours give 3
  // bits, and the palette is padded with black to 8 entries.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
  palette.resize(static_cast<size_t>(1) << bits, 0);

  std::string s = "GIF87a";
  Put16(s, width);
  Put16(s, height);
  // 0x80 announces a global colour table. Both the colour resolution and the table size are stored
  // as bits - 1. The next two bytes give background index 0 and no aspect ratio.
  s.push_back(static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  s.push_back('\0');
  s.push_back('\0');
  for (uint32_t c : palette) {
    s.push_back(static_cast<char>((c >> 16) & 255));
    s.push_back(static_cast<char>((c >> 8) & 255));
    s.push_back(static_cast<char>(c & 255));
  }
  // The image descriptor covers the whole picture at 0,0 and has no local colour table.
  s.push_back(',');
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, width);
  Put16(s, height);
  s.push_back('\0');
  // GIF needs an LZW minimum code size of at least 2, even for a 2-colour palette.
  const int minCode = std::max(2, bits);
  s.push_back(static_cast<char>(minCode));
  std::vector<uint8_t> indices;
  indices.reserve(rgb.size());
  for (uint32_t p : rgb) indices.push_back(index[p & 0xffffff]);
  s += LzwEncode(indices, minCode);
  s.push_back(';');
  return Save(path, s, error);
}

}  // namespace art
