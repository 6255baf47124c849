// The shipped enemy data in the program folder: Enemigos/enemigos.dxg and Enemigos/Enemigos.ini
// must hold every picture the game and the editor name, cut into the frames the kinds count
// on, keyed by the game's transparent-colour rule, and agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/dxg.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace {

using platform::DxgEntry;

const std::string kDir = std::string(SKARNID_DIST_DIR) + "/Enemigos";

std::string Num2(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

int Across(const DxgEntry& e) { return e.width / e.frameWidth; }
int FrameCount(const DxgEntry& e) { return Across(e) * (e.height / e.frameHeight); }
uint32_t At(const DxgEntry& e, int x, int y) { return e.pixels[size_t(y) * e.width + x]; }

// Alpha mask of frame `f`, optionally upside down.
std::vector<bool> Mask(const DxgEntry& e, int f, bool flipped) {
  const int ox = (f % Across(e)) * e.frameWidth, oy = (f / Across(e)) * e.frameHeight;
  std::vector<bool> m;
  for (int y = 0; y < e.frameHeight; ++y)
    for (int x = 0; x < e.frameWidth; ++x)
      m.push_back((At(e, ox + x, oy + (flipped ? e.frameHeight - 1 - y : y)) >> 24) >= 128);
  return m;
}

class EnemyData : public testing::Test {
protected:
  static void SetUpTestSuite() {
    std::vector<DxgEntry> list;
    std::string error;
    loaded_ = platform::ReadDxg(kDir + "/enemigos.dxg", list, &error);
    loadError_ = error;
    for (DxgEntry& e : list) entries_[e.name] = std::move(e);
    ini_ = platform::IniFile(kDir + "/Enemigos.ini");
  }
  void SetUp() override { ASSERT_TRUE(loaded_) << loadError_; }

  static const DxgEntry* Find(const std::string& name) {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }
  static std::vector<std::string> Sections() {
    std::vector<std::string> s;
    for (int k = 1; k <= 30; ++k) s.push_back("Enemy" + Num2(k));
    for (int k = 1; k <= 15; ++k) s.push_back("Base_" + Num2(k));
    for (int k = 1; k <= 11; ++k) s.push_back("Boss_" + Num2(k));
    return s;
  }

  static inline bool loaded_ = false;
  static inline std::string loadError_;
  static inline std::map<std::string, DxgEntry> entries_;
  static inline platform::IniFile ini_;
};

TEST_F(EnemyData, EveryNamedPictureExists) {
  std::vector<std::string> names = {"Laser1", "Laser2", "Laser3",
      "Bas2_06A", "Bas2_08A", "Bas3_08A", "Bas4_08A", "Bas2_09A", "Bas3_09A", "Bas2_10A", "Bas2_14A",
      "Bos2_03A", "Bos2_04A", "Bos2_07A", "Bos3_07A", "Bos2_08A", "Bos3_08A", "Bos4_08A", "Bos2_09A",
      "Bos3_09A", "Bos2_11A", "Bos3_11A", "Bos4_11A", "Bos5_11A", "Bos6_11A"};
  for (int k = 1; k <= 30; ++k)
    for (char v : {'A', 'B', 'C', 'D'}) names.push_back("Enemy" + Num2(k) + v);
  for (int k = 1; k <= 15; ++k) names.push_back("Base_" + Num2(k) + "A");
  for (int k = 1; k <= 11; ++k) names.push_back("Boss_" + Num2(k) + "A");
  for (const std::string& n : names) EXPECT_NE(Find(n), nullptr) << n;
}

TEST_F(EnemyData, EveryKindHasItsSectionAndNoMore) {
  for (const std::string& s : Sections()) {
    EXPECT_TRUE(ini_.SectionExists(s)) << s;
    EXPECT_FALSE(ini_.ReadString(s, "Help", "").empty()) << s;
  }
  // The editor lists kinds for as long as the numbers run on.
  for (const char* s : {"Enemy31", "Base_16", "Boss_12"}) EXPECT_FALSE(ini_.SectionExists(s)) << s;
}

TEST_F(EnemyData, IniIsWindowsText) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(kDir + "/Enemigos.ini", bytes));
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
    }
}

TEST_F(EnemyData, FramesDivideEveryPictureAndNoFrameIsBlank) {
  for (const auto& [name, e] : entries_) {
    ASSERT_GT(e.frameWidth, 0) << name;
    ASSERT_GT(e.frameHeight, 0) << name;
    EXPECT_EQ(e.width % e.frameWidth, 0) << name;
    EXPECT_EQ(e.height % e.frameHeight, 0) << name;
    for (int f = 0; f < FrameCount(e); ++f) {
      const std::vector<bool> m = Mask(e, f, false);
      EXPECT_GT(std::count(m.begin(), m.end(), true), 0) << name << " frame " << f;
    }
  }
}

TEST_F(EnemyData, TransparentColourIsTheLastRowOfTheFirstFrame) {
  for (const auto& [name, e] : entries_) {
    EXPECT_TRUE(e.transparent) << name;
    const uint32_t corner = At(e, 0, e.frameHeight - 1);
    EXPECT_EQ(corner >> 24, 0u) << name << ": the corner pixel is drawn on";
    EXPECT_EQ(corner & 0xffffff, e.transparentColor) << name;
  }
}

// Kinds whose code counts on their frame layout.
TEST_F(EnemyData, FrameLayoutsTheKindsCountOn) {
  const struct { const char* name; int frames; } cases[] = {
      {"Enemy05A", 11},  // the eye's frame is 5 - clamp(..., -5, 5)
      {"Enemy06A", 15},  // walk right 0-3, stopped +4, walk left +7, stopped left +11
      {"Enemy16A", 5},  {"Base_03A", 3}, {"Base_04A", 3},  // closed, open, wreck
      {"Base_06A", 6},   // buried, rising to frame 4, open at 5
      {"Base_07A", 2},  {"Boss_04A", 10},  // idle 0-5, fan 6-9
      {"Boss_05A", 6},   // walking, bomb bay at 4, jump 4-5
  };
  for (const auto& c : cases) {
    const DxgEntry* e = Find(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(FrameCount(*e), c.frames) << c.name;
  }
  // Two halves: walk and fire, right and left, emerge and fly, pulse and split, bud and grown,
  // the two claws.
  for (const char* name : {"Enemy08A", "Enemy12A", "Enemy24A", "Enemy26A", "Enemy28A", "Bos5_11A"}) {
    const DxgEntry* e = Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_TRUE(FrameCount(*e) >= 2 && FrameCount(*e) % 2 == 0) << name;
  }
}

TEST_F(EnemyData, IniFramesAgreeWithThePictures) {
  for (const std::string& s : Sections()) {
    const DxgEntry* e = Find(s + "A");
    ASSERT_NE(e, nullptr) << s;
    EXPECT_EQ(ini_.ReadInteger(s, "FramesH", 1), Across(*e)) << s;
    EXPECT_EQ(ini_.ReadInteger(s, "FramesV", 1), e->height / e->frameHeight) << s;
    const bool boss = s.rfind("Boss_", 0) == 0, base = s.rfind("Base_", 0) == 0;
    if (!boss && !base) continue;
    const std::string nn = s.substr(5), prefix = boss ? "Bos" : "Bas";
    for (int i = 2; i <= 6; ++i) {
      const std::string key = prefix + std::to_string(i);
      const DxgEntry* part = Find(key + "_" + nn + "A");
      EXPECT_EQ(ini_.ReadBool(s, key + "Enabled", false), part != nullptr) << s << " " << key;
      if (part) {
        EXPECT_EQ(ini_.ReadInteger(s, key + "FramesH", 1), Across(*part)) << s << " " << key;
      }
    }
  }
}

TEST_F(EnemyData, BaseBoxesAndMuzzlesLieInsideTheFrame) {
  for (int k = 1; k <= 15; ++k) {
    const std::string s = "Base_" + Num2(k);
    const DxgEntry* e = Find(s + "A");
    ASSERT_NE(e, nullptr) << s;
    const int x1 = ini_.ReadInteger(s, "ColisionX1", -1), x2 = ini_.ReadInteger(s, "ColisionX2", -1);
    const int y1 = ini_.ReadInteger(s, "ColisionY1", -1), y2 = ini_.ReadInteger(s, "ColisionY2", -1);
    EXPECT_TRUE(0 <= x1 && x1 < x2 && x2 <= e->frameWidth) << s << " box x " << x1 << ".." << x2;
    EXPECT_TRUE(0 <= y1 && y1 < y2 && y2 <= e->frameHeight) << s << " box y " << y1 << ".." << y2;
    const int mx = ini_.ReadInteger(s, "XDisparo", -1), my = ini_.ReadInteger(s, "YDisparo", -1);
    EXPECT_TRUE(0 <= mx && mx <= e->frameWidth && 0 <= my && my <= e->frameHeight) << s << " muzzle";
  }
}

TEST_F(EnemyData, BossCoresLasersAndShotsLieOnTheBoss) {
  for (int k = 1; k <= 11; ++k) {
    const std::string s = "Boss_" + Num2(k), nn = Num2(k);
    const DxgEntry* e = Find(s + "A");
    ASSERT_NE(e, nullptr) << s;
    const int w = e->frameWidth, h = e->frameHeight;
    auto inside = [&](int x, int y) { return 0 <= x && x <= w && 0 <= y && y <= h; };
    const int x1 = ini_.ReadInteger(s, "ColisionX1", -1), x2 = ini_.ReadInteger(s, "ColisionX2", -1);
    const int y1 = ini_.ReadInteger(s, "ColisionY1", -1), y2 = ini_.ReadInteger(s, "ColisionY2", -1);
    EXPECT_TRUE(0 <= x1 && x1 < x2 && x2 <= w && 0 <= y1 && y1 < y2 && y2 <= h) << s << " box";
    if (ini_.ReadBool(s, "NormalShoot", false)) {
      EXPECT_TRUE(inside(ini_.ReadInteger(s, "NormalShootX", -1), ini_.ReadInteger(s, "NormalShootY", -1))) << s;
    }

    // Cores: the heart always, the others in order (the editor ticks core n only after n - 1).
    EXPECT_TRUE(ini_.ReadBool(s, "Core1", false)) << s;
    bool previous = true;
    for (int j = 1; j <= 5; ++j) {
      const std::string n = std::to_string(j);
      const bool on = ini_.ReadBool(s, "Core" + n, false);
      EXPECT_TRUE(previous || !on) << s << " core " << j << " without core " << j - 1;
      previous = on;
      if (!on) continue;
      const DxgEntry* core = Find("BosCo" + nn + "A" + n);
      ASSERT_NE(core, nullptr) << s << " core " << j;
      EXPECT_EQ(ini_.ReadInteger(s, "FramesH" + n, 1), Across(*core)) << s << " core " << j;
      EXPECT_EQ(ini_.ReadInteger(s, "FramesV" + n, 1), core->height / core->frameHeight) << s << " core " << j;
      if (j == 1) {
        EXPECT_GE(FrameCount(*core), 5) << s << ": the heart opens over frames 0-3, then shows damage";
      } else {  // a secondary core exists in play only when it names a picture
        EXPECT_FALSE(ini_.ReadString(s, "GfxCore" + n, "").empty()) << s << " core " << j;
      }
      const int cx = ini_.ReadInteger(s, "XCore" + n, -1), cy = ini_.ReadInteger(s, "YCore" + n, -1);
      EXPECT_TRUE(inside(cx, cy) && inside(cx + core->frameWidth, cy + core->frameHeight)) << s << " core " << j;
    }
    // Laser emitters, in order from 01, with a known type, on the boss.
    previous = true;
    int emitters = 0;
    for (int i = 1; i <= 10; ++i) {
      const std::string n = Num2(i);
      const bool on = ini_.ReadBool(s, "Laser" + n, false);
      EXPECT_TRUE(previous || !on) << s << " laser " << i;
      previous = on;
      if (!on) continue;
      ++emitters;
      const int type = ini_.ReadInteger(s, "LaserType" + n, 0);
      EXPECT_TRUE(type >= 1 && type <= 3) << s << " laser " << i;
      EXPECT_TRUE(inside(ini_.ReadInteger(s, "XLaser" + n, -1), ini_.ReadInteger(s, "YLaser" + n, -1))) << s << " laser " << i;
    }
    EXPECT_GT(emitters, 0) << s;
  }
  // Kind 1 fires emitters 1-6 in one pose and 7-10 in the other; kind 6 releases from 1-6 and
  // fires 7-10.
  for (const char* s : {"Boss_01", "Boss_06"}) EXPECT_TRUE(ini_.ReadBool(s, "Laser10", false)) << s;
}

// A core counts only a shot whose first touch on the boss's picture lies in the core's box, so
// every core of every boss, in every frame, is reached from the front along at least 3 rows by
// every main weapon a ship can hold: the beam (points 17 px apart, 3 rows apart; it reports its
// front) and the three laser levels, each four points a third of its head apart (it reports the
// second): the laser (24 px, rows 3-5), the meteo (20 px, rows 12-18) and the screw (16 px, rows
// 13-43, wider than a core).
TEST_F(EnemyData, EveryBossCoreIsReachedFromTheFront) {
  struct Point { double dx, dy; };
  struct Shot { const char* name; std::vector<Point> points; Point reported; };
  auto laser = [](double w, double y0, double y1, double y2, double y3) {
    return std::vector<Point>{{0, y0}, {w / 3, y1}, {2 * w / 3, y2}, {w - 1, y3}};
  };
  const Shot shots[] = {{"beam", {{17, 0}, {0, 3}}, {17, 0}},
                        {"laser", laser(24, 4, 3, 5, 4), {8, 3}},
                        {"meteo", laser(20, 12, 14, 16, 18), {20 / 3.0, 14}},
                        {"screw", laser(16, 13, 23, 33, 43), {16 / 3.0, 23}}};
  for (int k = 1; k <= 11; ++k) {
    const std::string s = "Boss_" + Num2(k);
    const DxgEntry* e = Find(s + "A");
    ASSERT_NE(e, nullptr) << s;
    for (int f = 0; f < FrameCount(*e); ++f) {
      const std::vector<bool> mask = Mask(*e, f, false);
      // The first solid column of a row from the left; none: past the right edge.
      auto firstSolid = [&](int y) {
        if (y < 0 || y >= e->frameHeight) return 1e9;
        for (int x = 0; x < e->frameWidth; ++x)
          if (mask[size_t(y) * e->frameWidth + x]) return double(x);
        return 1e9;
      };
      for (int j = 1; j <= 5; ++j) {
        const std::string n = std::to_string(j);
        if (!ini_.ReadBool(s, "Core" + n, false)) continue;
        const DxgEntry* core = Find("BosCo" + Num2(k) + "A" + n);
        ASSERT_NE(core, nullptr);
        const int cx = ini_.ReadInteger(s, "XCore" + n, 0), cy = ini_.ReadInteger(s, "YCore" + n, 0);
        for (const Shot& shot : shots) {
          int rows = 0;
          for (int y = -50; y < e->frameHeight; ++y) {
            double x = 1e9;   // the shot's X at its first touch
            for (const Point& p : shot.points) x = std::min(x, firstSolid(y + int(p.dy)) - p.dx);
            if (x > 1e8) continue;
            const long hx = std::lround(x + shot.reported.dx), hy = std::lround(y + shot.reported.dy);
            if (hx >= cx && hx <= cx + core->frameWidth && hy >= cy - 5 && hy <= cy + core->frameHeight + 5) ++rows;
          }
          EXPECT_GE(rows, 3) << s << " frame " << f << " core " << j << ": rows a " << shot.name
                                     << " reaches it along";
        }
      }
    }
  }
}

// Variants B-D are variant A in other colours; ceiling walkers hang upside down in C and D.
TEST_F(EnemyData, AirVariantsRecolourVariantA) {
  for (int k = 1; k <= 30; ++k) {
    const std::string nn = Num2(k);
    const DxgEntry* a = Find("Enemy" + nn + "A");
    ASSERT_NE(a, nullptr) << nn;
    const bool ceiling = k == 6 || k == 8 || k == 24 || k == 25;
    for (char v : {'B', 'C', 'D'}) {
      const DxgEntry* b = Find("Enemy" + nn + v);
      ASSERT_NE(b, nullptr) << nn << v;
      ASSERT_EQ(b->width, a->width) << nn << v;
      ASSERT_EQ(b->height, a->height) << nn << v;
      ASSERT_EQ(b->frameWidth, a->frameWidth) << nn << v;
      EXPECT_NE(b->pixels, a->pixels) << nn << v << " is not recoloured";
      const bool flipped = ceiling && v != 'B';
      for (int f = 0; f < FrameCount(*a); ++f)
        EXPECT_EQ(Mask(*b, f, flipped), Mask(*a, f, false)) << nn << v << " frame " << f;
    }
  }
}

}  // namespace
