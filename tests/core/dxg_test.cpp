/*
 * Tests for writing and reading DXG picture lists. A two-entry sample is written with WriteDxg and
 * read back. Single-field corruptions at fixed byte offsets must each make ReadDxgFromMemory fail,
 * leave the list empty and name the file in the error. Files built by hand with real deflated
 * pixels must be refused when their sizes could exhaust memory. The offsets follow the layout
 * ZeroPictures writes: an 8-byte magic, a u32 at 8, the count at 12, then per entry a name length,
 * the name, seven u32 fields and the packed pixels.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/dxg.h"
#include "platform/paths.h"

using platform::DxgEntry;

namespace {

// Entry a is 8 x 4 in 4 x 4 frames. Entry b copies it but with frameWidth 0 and transparent off,
// so the round trip checks those fields too.
std::vector<DxgEntry> Sample() {
  DxgEntry a;
  a.name = "Nave1";
  a.width = 8;
  a.height = 4;
  a.frameWidth = 4;
  a.frameHeight = 4;
  a.transparentColor = 0x000000;
  // 32 = 8 x 4 pixels. i * 0x010203 stays below 0x1000000 (at most 0x1F3E5D), so each pixel
  // differs and keeps the top byte 0xff.
  for (int i = 0; i < 32; ++i) a.pixels.push_back(0xff000000u | (i * 0x010203u));
  DxgEntry b = a;
  b.name = "Otra";
  b.frameWidth = 0;
  b.transparent = false;
  return {a, b};
}

// The writer takes only a path, so the bytes come back through a temporary file; a failed write or
// read is reported, not fatal.
std::string Bytes(const std::vector<DxgEntry>& e) {
  std::string path = testing::TempDir() + "/sample.dxg";
  EXPECT_TRUE(platform::WriteDxg(path, e));
  std::string bytes;
  EXPECT_TRUE(platform::ReadFileBytes(path, bytes));
  return bytes;
}

// Overwrites four bytes little-endian; at + 4 must lie within s.
void PutU32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

TEST(Dxg, RoundTrip) {
  std::string bytes = Bytes(Sample());
  std::vector<DxgEntry> got;
  std::string error;
  ASSERT_TRUE(platform::ReadDxgFromMemory(bytes, "sample.dxg", got, &error)) << error;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "Nave1");
  EXPECT_EQ(got[0].frameWidth, 4);
  EXPECT_EQ(got[0].pixels, Sample()[0].pixels);
  EXPECT_FALSE(got[1].transparent);
}

TEST(Dxg, RefusesDamagedFilesNamingThem) {
  const std::string good = Bytes(Sample());
  // Count 3 claims an entry that is absent; count 1 leaves a second entry's bytes unread; both are
  // refused.
  struct Case { const char* what; std::string bytes; } cases[] = {
      {"empty", ""},
      {"bad magic", "XXXXXXXX" + good.substr(8)},
      {"truncated header", good.substr(0, 14)},
      {"truncated pixels", good.substr(0, good.size() - 5)},
      {"count too high", [&] { std::string s = good; PutU32At(s, 12, 3); return s; }()},
      {"count too low", [&] { std::string s = good; PutU32At(s, 12, 1); return s; }()},
      {"huge count", [&] { std::string s = good; PutU32At(s, 12, 0xffffffff); return s; }()},
      // First entry: name length at 16, name 5 bytes, then width at 25.
      {"wrong width", [&] { std::string s = good; PutU32At(s, 25, 9); return s; }()},
      {"frame larger than picture", [&] { std::string s = good; PutU32At(s, 33, 100); return s; }()},
      {"garbage pixels", [&] { std::string s = good; for (size_t i = 60; i < 70; ++i) s[i] ^= 0x5a; return s; }()},
  };
  for (const auto& c : cases) {
    std::vector<DxgEntry> got;
    std::string error;
    EXPECT_FALSE(platform::ReadDxgFromMemory(c.bytes, "broken.dxg", got, &error)) << c.what;
    // A failed read must never leave a partly filled list behind.
    EXPECT_TRUE(got.empty()) << c.what;
    EXPECT_NE(error.find("broken.dxg"), std::string::npos) << c.what << ": " << error;
  }
  std::vector<DxgEntry> got;
  std::string error;
  EXPECT_FALSE(platform::ReadDxg("/nonexistent/x.dxg", got, &error));
  EXPECT_NE(error.find("x.dxg"), std::string::npos);
}

namespace {

// A file with `count` pictures of w x h whose pixels are all zero, deflated for real (streamed,
// so the test never holds the pictures themselves).
std::string ZeroPictures(uint32_t count, uint32_t w, uint32_t h) {
  // Level-1 deflate of w * h * 4 zero bytes, fed in 64 KiB chunks. The inner loop drains output
  // until deflate leaves room, and the last chunk carries Z_FINISH. One packed stream is reused
  // for every entry.
  z_stream z{};
  deflateInit(&z, 1);
  std::string packed;
  const std::string zeros(1 << 16, '\0');
  // 64-bit, since w * h * 4 can pass 32 bits for large sizes.
  uint64_t left = static_cast<uint64_t>(w) * h * 4;
  char out[1 << 16];
  int flush = Z_NO_FLUSH;
  do {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, flush);
      packed.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  std::string s = "SKDXG\x1a\r\n";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  u32(1);
  u32(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = "big" + std::to_string(i);
    u32(static_cast<uint32_t>(name.size()));
    s += name;
    // After width and height come four zero fields, then the packed length.
    for (uint32_t v : {w, h, 0u, 0u, 0u, 0u, static_cast<uint32_t>(packed.size())}) u32(v);
    s += packed;
  }
  return s;
}

}  // namespace

// A replaced file must not exhaust memory: pictures too large together, or pixels that claim
// more than their packed data can hold, are refused before anything is unpacked.
TEST(Dxg, RefusesListsTooLargeForMemory) {
  // Four 4096 x 4096 pictures unpack to 4 x 64 MiB = 256 MiB while their packed data stays small.
  // In the second case 1024 packed zero bytes claim 4096 x 4096 x 4 = 64 MiB.
  struct Case { const char* what; std::string bytes; const char* why; } cases[] = {
      {"four 4096 x 4096 pictures", ZeroPictures(4, 4096, 4096), "too large together"},
      {"tiny packed data", [] {
         // Name length at 16, the four-byte name at 20, so the width lands at 24 and the height at
         // 28.
         std::string s = ZeroPictures(1, 16, 16);   // name "big0" at 20, then the width and the height
         PutU32At(s, 24, 4096);
         PutU32At(s, 28, 4096);
         return s;
       }(),
       "cannot be that large"},
  };
  for (const Case& c : cases) {
    std::vector<DxgEntry> got;
    std::string error;
    EXPECT_FALSE(platform::ReadDxgFromMemory(c.bytes, "huge.dxg", got, &error)) << c.what;
    // The error must give the reason, so each case shows which check refused it.
    EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
  }
}
