#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "stage_fixture.h"
#include "stageformat/digest.h"

namespace {

// Output of a shell command (the test's own fixed commands on its temporary files).
std::string Run(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  std::array<char, 256> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), f)) out.append(buf.data(), n);
  pclose(f);
  return out;
}

// The digest computed with md5sum: each file's digest (an empty input's for a missing file),
// joined, and the digest of that text.
std::string DigestByMd5sum(const std::string& dir) {
  std::string joined;
  for (const char* name : {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini"}) {
    std::string path = dir + "/" + name;
    std::string line = Run("test -f '" + path + "' && md5sum < '" + path + "' || md5sum < /dev/null");
    joined += line.substr(0, 32);
  }
  return Run("printf '%s' '" + joined + "' | md5sum").substr(0, 32);
}

}  // namespace

TEST(StageDigest, EqualsWhatMd5sumGives) {
  stage_test::TempProgram p;
  p.MakeStage("12\r\n\r\n1,2,3,4,5,roca.bmp,0,\r\n", "3000,0,3800,200,7,0,50,0,0,5,0,\r\n");
  p.Put("Graficos.ini", "[roca.bmp]\r\nFramesH=2\r\n");
  const std::string dir = p.StageDir();
  std::string full = stage::StageDigest(dir);
  EXPECT_EQ(full.size(), 32u);
  EXPECT_EQ(full.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(full, DigestByMd5sum(dir));  // Enemigos.ini is missing: the empty digest

  // Info.ini is not part of it; every one of the five files is.
  p.Put("Info.ini", "[Configuracion]\r\nCRC=" + full + "\r\n");
  EXPECT_EQ(stage::StageDigest(dir), full);
  p.Put("Enemigos.ini", "[Enemy07B]\r\nNHits=3\r\n");
  std::string withEnemies = stage::StageDigest(dir);
  EXPECT_NE(withEnemies, full);
  EXPECT_EQ(withEnemies, DigestByMd5sum(dir));
  p.Put("eventos.pme", "");
  EXPECT_NE(stage::StageDigest(dir), withEnemies);
  EXPECT_EQ(stage::StageDigest(dir), DigestByMd5sum(dir));

  // A file name in another case is the same file.
  std::string before = stage::StageDigest(dir);
  ASSERT_EQ(std::rename((dir + "/Config.ini").c_str(), (dir + "/CONFIG.INI").c_str()), 0);
  EXPECT_EQ(stage::StageDigest(dir), before);
}
