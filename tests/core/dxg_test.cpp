#include <gtest/gtest.h>

#include <string>

#include "platform/dxg.h"
#include "platform/paths.h"

using platform::DxgEntry;

namespace {

std::vector<DxgEntry> Sample() {
  DxgEntry a;
  a.name = "Nave1";
  a.width = 8;
  a.height = 4;
  a.frameWidth = 4;
  a.frameHeight = 4;
  a.transparentColor = 0x000000;
  for (int i = 0; i < 32; ++i) a.pixels.push_back(0xff000000u | (i * 0x010203u));
  DxgEntry b = a;
  b.name = "Otra";
  b.frameWidth = 0;
  b.transparent = false;
  return {a, b};
}

std::string Bytes(const std::vector<DxgEntry>& e) {
  std::string path = testing::TempDir() + "/sample.dxg";
  EXPECT_TRUE(platform::WriteDxg(path, e));
  std::string bytes;
  EXPECT_TRUE(platform::ReadFileBytes(path, bytes));
  return bytes;
}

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
    EXPECT_TRUE(got.empty()) << c.what;
    EXPECT_NE(error.find("broken.dxg"), std::string::npos) << c.what << ": " << error;
  }
  std::vector<DxgEntry> got;
  std::string error;
  EXPECT_FALSE(platform::ReadDxg("/nonexistent/x.dxg", got, &error));
  EXPECT_NE(error.find("x.dxg"), std::string::npos);
}
