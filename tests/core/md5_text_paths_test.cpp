#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>

#include "platform/md5.h"
#include "platform/paths.h"
#include "platform/text.h"

TEST(Md5, Rfc1321Suite) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Md5Hex(c.in), c.out) << c.in;
}

TEST(Text, CodePagesRoundTrip) {
  // "Привет" in Windows-1251.
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";
  std::string utf8 = platform::ToUtf8(cp1251, platform::CodePageOfCharSet("RUSSIAN_CHARSET"));
  EXPECT_EQ(utf8, "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82");
  EXPECT_EQ(platform::FromUtf8(utf8, "CP1251"), cp1251);
  EXPECT_EQ(platform::CodePageOfCharSet("NOT_A_CHARSET"), "CP1252");
  // A character the code page cannot hold becomes '?'; invalid UTF-8 is not fatal.
  EXPECT_EQ(platform::FromUtf8("a\xd0\x9f" "b", "CP1252"), "a?b");
  EXPECT_EQ(platform::FromUtf8("a\xff" "b", "CP1252"), "a?b");
  EXPECT_EQ(platform::ToLowerUtf8("ESPA\xc3\x91OL"), "espa\xc3\xb1ol");
  // Names in other alphabets compare without case too: Greek (with its accented capitals),
  // Cyrillic (Ukrainian's Ґ and Ї too), Central European letters.
  const std::pair<const char*, const char*> lowered[] = {
      {"ΑΘΉΝΑ", "αθήνα"}, {"ΆΈΊΌΎΏΪΫ", "άέίόύώϊϋ"}, {"ΣΟΦΊΑ", "σοφία"},
      {"МОСКВА Ёж", "москва ёж"}, {"ҐАЛИЦЬКИЙ ЇЖАК", "ґалицький їжак"},
      {"ŁÓDŹ ŻÓŁW ČEŠTINA Ÿ", "łódź żółw čeština ÿ"}, {"İ", "İ"}, {"x1 ñ", "x1 ñ"}};
  for (const auto& [upper, lower] : lowered) EXPECT_EQ(platform::ToLowerUtf8(upper), lower) << upper;
  EXPECT_EQ(platform::ReplaceAll("a,b,,c", ",", ";;"), "a;;b;;;;c");
}

TEST(Paths, ResolvesEveryComponentWithoutCase) {
  std::string root = testing::TempDir() + "/paths_root";
  ASSERT_TRUE(platform::CreateDirectories(root + "/Graficos/sub"));
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Graficos/sub/Logo.BMP", "x"));
  EXPECT_EQ(platform::ResolvePath(root, "graficos\\SUB\\logo.bmp"), root + "/Graficos/sub/Logo.BMP");
  // Missing components are kept as written so the path can name a new file.
  EXPECT_EQ(platform::ResolvePath(root, "GRAFICOS\\new\\a.txt"), root + "/Graficos/new/a.txt");
  EXPECT_EQ(platform::ToNativeSeparators("a\\b\\c"), "a/b/c");
  auto files = platform::ListFiles(root + "/Graficos/sub", ".bmp");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "Logo.BMP");
}
