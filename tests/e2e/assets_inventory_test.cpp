// The generated program folder: every picture the game names with usable frames, the
// transparent-colour rule, the sound and music files, the skin, flags, fonts and the sample
// stage, and a byte-for-byte identical second run of the generator.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dxg.h"
#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using platform::DxgEntry;

namespace {

// Root of the generated program folder, fixed at build time; every path the tests below read is
// built from it.
const std::string kDist = SKARNID_DIST_DIR;

// Case is folded so that Find matches picture names whatever their case. Each char goes through
// unsigned char first, so bytes above 127 never reach std::tolower as negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Reads graficos.dxg once for the whole suite into the static entries_. Every TEST_F below then
// shares that list read-only instead of parsing the file again.
class MainImageList : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(platform::ReadDxg(kDist + "/Graficos/graficos.dxg", entries_, &error)) << error;
  }
  // Linear scan comparing lower-cased names. The first entry that matches wins, and nullptr comes
  // back when none does.
  static const DxgEntry* Find(const std::string& name) {
    for (const auto& e : entries_)
      if (Lower(e.name) == Lower(name)) return &e;
    return nullptr;
  }
  // Whole frames across times whole frames down. A 288×32 sheet cut into 32×32 frames gives 9×1 =
  // 9. Integer division drops partial frames, which is why the first test also checks that the
  // frame size divides the sheet. frameWidth and frameHeight must be nonzero before this is
  // called.
  static int Frames(const DxgEntry& e) { return (e.width / e.frameWidth) * (e.height / e.frameHeight); }
  static std::vector<DxgEntry> entries_;
};
std::vector<DxgEntry> MainImageList::entries_;

// One row of the expected inventory: a picture name plus optional frame-size and frame-count
// constraints.
struct Expect {
  std::string name;
  int frameW, frameH;  // 0 = any size
  int frames;          // exact frame count; 0 = any; negative = a multiple of -frames
};

// Builds the expected list of named pictures. It covers eight ships of nine frames, fixed sprites
// and HUD parts, nine weapon-slot panels of four frames, and bitmap fonts whose cell counts match
// their alphabets.
std::vector<Expect> Inventory() {
  std::vector<Expect> list;
  // Nave1 to Nave8; ShipsAreDistinctByColour samples the fifth of these nine frames.
  for (int n = 1; n <= 8; ++n) list.push_back({"Nave" + std::to_string(n), 0, 0, 9});
  // Entries of {name, 0, 0, 0} only require the picture to exist and to split into whole frames.
  // DisparoNormal's −8 accepts 8, 16, 24 and so on.
  const std::vector<Expect> fixed = {
      {"Llama", 0, 0, 0}, {"Option", 0, 0, 0}, {"OptionSuelto", 0, 0, 0}, {"Capsula", 0, 0, 0},
      // Shield start frames are 60 - 6 x strength (strength 1..10) and 50 - 10 x strength (1..5).
      {"Shield1", 0, 0, 60}, {"Shield2", 0, 0, 50}, {"CogerArma", 0, 0, 0}, {"CogerSpeed", 0, 0, 0},
      {"DisparoNormal", 0, 0, -8}, {"DisparoRipple", 0, 0, 0}, {"DisparoSuperRipple", 0, 0, 0},
      {"DisparoLaserDer", 0, 0, 0}, {"DisparoLaser", 0, 0, 0}, {"DisparoLaserIzq", 0, 0, 0}, {"DisparoLaserOrigen", 0, 0, 0},
      {"DisparoMeteoDer", 0, 0, 0}, {"DisparoMeteo", 0, 0, 0}, {"DisparoMeteoIzq", 0, 0, 0}, {"DisparoMeteoOrigen", 0, 0, 0},
      {"DisparoScreewDer", 0, 0, 0}, {"DisparoScreew", 0, 0, 0}, {"DisparoScreewIzq", 0, 0, 0}, {"DisparoScreewOrigen", 0, 0, 0},
      {"DisparoUpLaser", 0, 0, 0}, {"DisparoDiagonal1", 0, 0, 0}, {"DisparoDiagonal2", 0, 0, 0},
      {"DisparoMissile", 0, 0, 0}, {"DisparoLandMissile", 0, 0, 0}, {"DisparoHawkMissile", 0, 0, 0},
      {"DisparoHommingMissile", 0, 0, 0}, {"DisparoEnemigo", 0, 0, 0},
      {"ExplosionMuerte", 0, 0, 0}, {"Explosion1", 0, 0, 0}, {"Explosion2", 0, 0, 0}, {"Explosion3", 0, 0, 0},
      {"Explosion4", 0, 0, 0}, {"ChoqueDisparo", 0, 0, 0},
      {"arma_fondo", 0, 0, 4}, {"arma_recuadro_fondo", 251, 20, 1}, {"arma_recuadro", 251, 20, 1}, {"vida", 0, 0, 1},
      {"BarraVelocidad", 4, 0, 16}, {"marcador", 0, 0, 1}, {"PosNave1", 0, 0, 1}, {"PosNave2", 0, 0, 1},
      {"start", 0, 0, 1}, {"GameOver", 0, 0, 1}, {"TimeOver", 0, 0, 1},
      {"Estrellas", 0, 0, 0}, {"Nuves", 0, 0, 0}, {"PreviewDefecto", 120, 96, 1}, {"PreviewPass", 120, 96, 1},
      {"PreviewDenied", 120, 96, 1}, {"PreviewSinMapa", 120, 96, 1}, {"Medalla", 0, 0, 1}, {"Medalla-Online", 0, 0, 1},
      {"MarcoChat", 0, 0, 1}};
  list.insert(list.end(), fixed.begin(), fixed.end());
  // Weapon-bar panels arma_speed to arma_shield, four frames each.
  for (const char* slot : {"speed", "missile", "normal", "uplaser", "diagonal", "ripple", "laser", "option", "shield"})
    list.push_back({std::string("arma_") + slot, 0, 0, 4});
  // Bitmap fonts: one cell per character of the default alphabets (135 and 92 characters).
  for (const char* f : {"FontsPequesAzul", "FontsPequesVerde", "FontsPequesRojo", "FontsPequesAmarillo"})
    list.push_back({f, 8, 8, 135});
  for (const char* f : {"FontsGrandesAzul", "FontsGrandesAmarillo", "FontsGrandesRojo"}) list.push_back({f, 16, 16, 92});
  return list;
}

// For every expected picture, the test checks that it exists, has positive frame sizes and divides
// evenly into frames. It then applies any fixed frame size and the exact or multiple frame count.
// The ASSERTs inside the loop end the whole test at the first missing picture.
TEST_F(MainImageList, HoldsEveryNamedPictureWithFramesThatDivideIt) {
  for (const auto& x : Inventory()) {
    SCOPED_TRACE(x.name);
    const DxgEntry* e = Find(x.name);
    ASSERT_NE(e, nullptr);
    // These guards come before the modulo and Frames calls, so a zero frame size never reaches a
    // division.
    ASSERT_GT(e->frameWidth, 0);
    ASSERT_GT(e->frameHeight, 0);
    EXPECT_EQ(e->width % e->frameWidth, 0);
    EXPECT_EQ(e->height % e->frameHeight, 0);
    if (x.frameW) {
      EXPECT_EQ(e->frameWidth, x.frameW);
    }
    if (x.frameH) {
      EXPECT_EQ(e->frameHeight, x.frameH);
    }
    if (x.frames > 0) {
      EXPECT_EQ(Frames(*e), x.frames);
    } else if (x.frames < 0) {
      EXPECT_EQ(Frames(*e) % -x.frames, 0);
    }
  }
}

// Averages the opaque RGB of each ship's fifth frame and requires every pair of averages to lie
// more than 20 apart. That is 28 pairs for eight ships.
TEST_F(MainImageList, ShipsAreDistinctByColour) {
  // The average colour of each ship's level frame differs clearly from every other ship's.
  std::vector<std::array<double, 3>> averages;
  for (int n = 1; n <= 8; ++n) {
    const DxgEntry* e = Find("Nave" + std::to_string(n));
    ASSERT_NE(e, nullptr);
    std::array<double, 3> sum{};
    int count = 0;
    for (int y = 0; y < e->frameHeight; ++y) {
      // Columns 4·frameWidth to 5·frameWidth−1 of the first frame row form the fifth frame. The
      // pixels are indexed row-major across the whole sheet width.
      for (int x = 4 * e->frameWidth; x < 5 * e->frameWidth; ++x) {
        const uint32_t p = e->pixels[static_cast<size_t>(y) * e->width + x];
        // Alpha below 128 counts as background, so keyed-out pixels do not pull the average
        // towards the key colour.
        if ((p >> 24) < 128) continue;
        sum[0] += (p >> 16) & 255; sum[1] += (p >> 8) & 255; sum[2] += p & 255;
        ++count;
      }
    }
    // The floor of 100 opaque pixels also keeps the divisions below away from zero.
    ASSERT_GT(count, 100);
    averages.push_back({sum[0] / count, sum[1] / count, sum[2] / count});
  }
  for (size_t i = 0; i < averages.size(); ++i) {
    for (size_t j = i + 1; j < averages.size(); ++j) {
      // Sum of absolute channel differences of the two average colours. Pure red against pure blue
      // would give 510.
      const double d = std::abs(averages[i][0] - averages[j][0]) + std::abs(averages[i][1] - averages[j][1]) +
                       std::abs(averages[i][2] - averages[j][2]);
      EXPECT_GT(d, 20) << "Nave" << i + 1 << " and Nave" << j + 1;
    }
  }
}

// For every keyed picture, the pixel the key is read from must hold the stored transparent colour
// with alpha 0. At least one pixel must stay visible.
TEST_F(MainImageList, KeyedPicturesFollowTheTransparentColourRule) {
  for (const auto& e : entries_) {
    if (!e.transparent) continue;
    SCOPED_TRACE(e.name);
    // Index (frameHeight−1)·width is column 0 of the bottom row of the first frame row.
    const uint32_t key = e.pixels[static_cast<size_t>(e.frameHeight - 1) * e.width];
    EXPECT_EQ(key & 0xffffff, e.transparentColor);
    EXPECT_EQ(key >> 24, 0u) << "the key pixel is drawn over";
    // Something is drawn: not every pixel is the key.
    EXPECT_TRUE(std::any_of(e.pixels.begin(), e.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
  }
}

// Pixel (x, y) of a loaded surface as 0xRRGGBB.
uint32_t PixelOf(SDL_Surface* s, int x, int y) {
  // Converting to RGB888 lets 8-, 24- and 32-bit BMPs all be read as 32-bit words. The conversion
  // happens on every call, and the copy is freed before returning.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
  // pitch is in bytes, so pitch/4 is the row length in 32-bit pixels; the mask drops the unused
  // top byte.
  const uint32_t p = static_cast<uint32_t*>(rgb->pixels)[y * (rgb->pitch / 4) + x] & 0xffffff;
  SDL_FreeSurface(rgb);
  return p;
}

// Checks each .bmp under each stage's Graficos folder. The FramesH/FramesV values from the section
// named after the file must divide its size, and keyed pictures must hold black in their key
// pixel.
TEST(StagePictures, EveryMapPictureHasTheBackgroundColourInItsKeyPixel) {
  const std::string mapas = kDist + "/Mapas";
  const auto stages = platform::ListDirectories(mapas);
  ASSERT_FALSE(stages.empty());
  int checked = 0;
  for (const auto& stage : stages) {
    const std::string dir = mapas + "/" + stage;
    platform::IniFile graficos(platform::ResolvePath(dir, "Graficos.ini"));
    for (const auto& file : platform::ListFiles(platform::ResolvePath(dir, "Graficos"), ".bmp")) {
      SCOPED_TRACE(stage + "/" + file);
      SDL_Surface* s = SDL_LoadBMP(platform::ResolvePath(dir, "Graficos/" + file).c_str());
      ASSERT_NE(s, nullptr) << SDL_GetError();
      // Both counts default to 1 when Graficos.ini has no entry for the file.
      const int fh = graficos.ReadInteger(file, "FramesH", 1), fv = graficos.ReadInteger(file, "FramesV", 1);
      EXPECT_EQ(s->w % fh, 0);
      EXPECT_EQ(s->h % fv, 0);
      // The key colour sits where the game reads it; an opaque backdrop (Transparent=0) has none.
      if (graficos.ReadBool(file, "Transparent", true)) EXPECT_EQ(PixelOf(s, 0, s->h / fv - 1), 0x000000u);
      SDL_FreeSurface(s);
      ++checked;
    }
  }
  // Requires at least ten pictures, so a stage set with few or no pictures cannot pass vacuously.
  EXPECT_GE(checked, 10);
}

// ok is set only once a data chunk that fits the file has been read. samples counts 16-bit words
// (len/2) whatever the channel count.
struct WavInfo {
  bool ok = false;
  int format = 0, channels = 0, rate = 0, bits = 0;
  size_t samples = 0;
  int peak = 0;
};

// Walks the RIFF chunks from byte 12, reading little-endian fields. Format, channels, rate and
// bits come from fixed offsets in the fmt chunk, and the walk returns at the first data chunk.
WavInfo ReadWav(const std::string& path) {
  WavInfo w;
  std::string b;
  // Files shorter than a 44-byte header, or without the RIFF/WAVE tags, return with ok false.
  if (!platform::ReadFileBytes(path, b) || b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")) return w;
  auto u16 = [&](size_t o) { return static_cast<int>(static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8); };
  // A 32-bit little-endian value built from two 16-bit halves.
  auto u32 = [&](size_t o) { return static_cast<size_t>(u16(o)) | static_cast<size_t>(u16(o + 2)) << 16; };
  for (size_t o = 12; o + 8 <= b.size();) {
    const std::string id = b.substr(o, 4);
    const size_t len = u32(o + 4);
    if (id == "fmt ") {
      w.format = u16(o + 8); w.channels = u16(o + 10); w.rate = static_cast<int>(u32(o + 12)); w.bits = u16(o + 22);
    } else if (id == "data") {
      // A data chunk that claims more bytes than the file holds leaves ok false.
      if (o + 8 + len > b.size()) return w;
      w.samples = len / 2;
      // Each sample is read as signed 16-bit and widened to int before std::abs, so −32768 gives
      // 32768.
      for (size_t i = 0; i < w.samples; ++i) w.peak = std::max(w.peak, std::abs(static_cast<int16_t>(u16(o + 8 + 2 * i))));
      w.ok = true;
      return w;
    }
    // RIFF chunks are padded to an even size: a 17-byte chunk advances 8+17+1 = 26 bytes. A file
    // with no data chunk ends the loop with ok false.
    o += 8 + len + (len & 1);
  }
  return w;
}

// Each listed sound must be PCM (format 1), mono, 22050 Hz and 16-bit. Its length must lie between
// 1102 and 66150 samples and its peak must exceed 3000. No two files may share an MD5.
TEST(Sounds, EveryNameOfTheSoundTableIsA22050Hz16BitMonoWav) {
  const char* names[] = {"DisparoNormal", "Muerte", "Laser", "Meteo", "Screw", "Ripple", "UpLaser", "CogerCapsula",
                         "CogerArma", "Explosion1", "Explosion2", "Explosion3", "Explosion4", "DisparoFallado",
                         "Disparo1", "Disparo2", "Disparo3", "Pause", "Error", "Chat", "JugadorEntra", "JugadorSale",
                         "Vida", "Wall", "Regenerative", "Esqueleto", "DisparoEnemigo"};
  std::map<std::string, std::string> digests;
  for (const char* n : names) {
    SCOPED_TRACE(n);
    const std::string path = kDist + "/Sonidos/" + n + ".wav";
    const WavInfo w = ReadWav(path);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GT(w.samples, 22050u / 20);   // at least 50 ms
    EXPECT_LT(w.samples, 22050u * 3);    // at most 3 s
    EXPECT_GT(w.peak, 3000);             // audible, not silence
    const std::string d = platform::Md5HexOfFile(path);
    // The streamed message runs only when the expectation fails, so digests[d] is read only for a
    // duplicate and then names the earlier sound.
    EXPECT_EQ(digests.count(d), 0u) << "same sound as " << digests[d];
    digests[d] = n;
  }
}

// Needs at least 10000 bytes and then either an ID3 tag header or an MPEG frame sync. A sync is
// eleven set bits: 0xFF followed by a byte whose top three bits are set.
bool LooksLikeMp3(const std::string& path) {
  std::string b;
  if (!platform::ReadFileBytes(path, b) || b.size() < 10000) return false;
  if (b.compare(0, 3, "ID3") == 0) return true;
  return static_cast<uint8_t>(b[0]) == 0xFF && (static_cast<uint8_t>(b[1]) & 0xE0) == 0xE0;
}

// Collects game-over and end-level music, the skin's chat and menu tracks, and up to five tracks
// per stage. At least six files must be found, and each must look like an MP3.
TEST(Music, FixedSkinAndStageTracksAreMp3Files) {
  std::vector<std::string> files = {kDist + "/Musica/gameover.mp3", kDist + "/Musica/endlevel.mp3"};
  platform::IniFile skin(kDist + "/Skins/Default.ini");
  files.push_back(kDist + "/Musica/" + skin.ReadString("chat", "music", "chat.mp3"));
  // Menu sections are read from menu_music_0 upwards and stop at the first missing number.
  for (int i = 0; skin.SectionExists("menu_music_" + std::to_string(i)); ++i)
    files.push_back(kDist + "/Musica/" + skin.ReadString("menu_music_" + std::to_string(i), "file", ""));
  for (const auto& stage : platform::ListDirectories(kDist + "/Mapas")) {
    platform::IniFile config(kDist + "/Mapas/" + stage + "/Config.ini");
    for (int i = 1; i <= 5; ++i) {
      const std::string m = config.ReadString("Datos", "Musica" + std::to_string(i), "");
      // Empty MusicaN entries are skipped, so a stage may name fewer than five tracks.
      if (!m.empty()) files.push_back(kDist + "/Mapas/" + stage + "/Musicas/" + m);
    }
  }
  EXPECT_GE(files.size(), 6u);
  for (const auto& f : files) EXPECT_TRUE(LooksLikeMp3(f)) << f;
}

// Gathers every bitmap the default skin names together with the grid it is cut into. Each one must
// load from Graficos and divide evenly by its frame counts.
TEST(Skin, DefaultSkinNamesOnlyPicturesThatExistWithWholeFrames) {
  platform::IniFile skin(kDist + "/Skins/Default.ini");
  ASSERT_TRUE(skin.SectionExists("chat"));
  struct Pic { std::string file; int across, down; };
  std::vector<Pic> pics = {
      {skin.ReadString("chat", "cockpit_bmp", ""), skin.ReadInteger("chat", "cockpit_frames_h", 1), skin.ReadInteger("chat", "cockpit_frames_v", 1)},
      {skin.ReadString("chat", "display_bmp", ""), skin.ReadInteger("chat", "display_frames_h", 3), skin.ReadInteger("chat", "display_frames_v", 6)},
      {skin.ReadString("chat", "lives_bmp", ""), 1, 1}};
  for (const char* b : {"menu_chat_bmp", "menu_play_bmp", "menu_exit_bmp", "menu_stage_bmp"}) pics.push_back({skin.ReadString("chat", b, ""), 1, 1});
  // Each of the eight player LED pictures is cut into three frames across.
  for (int n = 1; n <= 8; ++n) pics.push_back({skin.ReadString("chat", "player" + std::to_string(n) + "_led_bmp", ""), 3, 1});
  int menuPictures = 0;
  for (const char* prefix : {"menu_picture_", "chat_picture_"}) {
    for (int i = 0; i < 100; ++i) {
      // Section names are zero-padded to two digits, from menu_picture_00 up to 99. Reading stops
      // at the first index without a section.
      const std::string sec = prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
      if (!skin.SectionExists(sec)) break;
      pics.push_back({skin.ReadString(sec, "bmp", ""), skin.ReadInteger(sec, "frames_h", 1), skin.ReadInteger(sec, "frames_v", 1)});
      // The first letter tells the two prefixes apart, so only menu pictures count towards the
      // minimum of three.
      if (prefix[0] == 'm') ++menuPictures;
    }
  }
  EXPECT_GE(menuPictures, 3);
  EXPECT_EQ(skin.ReadInteger("chat", "display_frames_h", 0) * skin.ReadInteger("chat", "display_frames_v", 0), 18);
  for (const auto& p : pics) {
    SCOPED_TRACE(p.file);
    // An empty name means the skin key was missing.
    ASSERT_FALSE(p.file.empty());
    SDL_Surface* s = SDL_LoadBMP((kDist + "/Graficos/" + p.file).c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_EQ(s->w % p.across, 0);
    EXPECT_EQ(s->h % p.down, 0);
    SDL_FreeSurface(s);
  }
}

// Uses the top-left pixel as the key and samples every second pixel in both directions. Between a
// fifth and all-but-one of the samples must differ from it.
TEST(Splash, LogoIsCutByItsTopLeftColour) {
  SDL_Surface* s = SDL_LoadBMP((kDist + "/Graficos/Logo.bmp").c_str());
  ASSERT_NE(s, nullptr) << SDL_GetError();
  const uint32_t key = PixelOf(s, 0, 0);
  int drawn = 0;
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) drawn += PixelOf(s, x, y) != key;
  // Count of sampled positions, rounding up: a 101×51 logo gives 51·26 = 1326.
  const int total = ((s->h + 1) / 2) * ((s->w + 1) / 2);
  EXPECT_GT(drawn, total / 5);   // a logo, not an empty picture
  EXPECT_LT(drawn, total);       // and a background to cut away
  SDL_FreeSurface(s);
}

// Requires at least thirteen GIF flags including xx.gif. Each must have a two-letter name and
// decode to 30×20.
TEST(Flags, UnknownAndAtLeastTwelveCountriesLoadAsGif) {
  const auto files = platform::ListFiles(kDist + "/Paises", ".gif");
  EXPECT_GE(files.size(), 13u);
  EXPECT_NE(std::find(files.begin(), files.end(), "xx.gif"), files.end());
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    EXPECT_EQ(f.size(), 6u);  // two lower-case letters and ".gif"
    SDL_Surface* s = IMG_Load((kDist + "/Paises/" + f).c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 30);
    EXPECT_EQ(s->h, 20);
    SDL_FreeSurface(s);
  }
}

// Each listed font must start with the TrueType version tag 00 01 00 00, and a fontconfig file
// must sit beside them.
TEST(Fonts, StandInsForTheSkinFontsAreTrueTypeFiles) {
  for (const char* f : {"Verdana.ttf", "Verdana Bold.ttf", "MS Sans Serif.ttf", "SonicCutThru Hv BT.ttf"}) {
    std::string b;
    ASSERT_TRUE(platform::ReadFileBytes(kDist + "/Fonts/" + f, b)) << f;
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b.substr(0, 4), std::string("\0\1\0\0", 4)) << f;
  }
  EXPECT_TRUE(platform::FileExists(kDist + "/Fonts/fonts.conf"));
}

// For every stage, Info.ini's CRC must equal the MD5 of the five files' hex digests joined in the
// listed order. The stage must also have editor version 12, a 120×96 preview and a valid object
// list.
TEST(SampleStage, DigestIsStoredAndEveryObjectNamesAStagePicture) {
  const auto stages = platform::ListDirectories(kDist + "/Mapas");
  ASSERT_FALSE(stages.empty());
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage);
    const std::string dir = kDist + "/Mapas/" + stage;
    std::string joined;
    for (const char* f : {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini"}) {
      const std::string d = platform::Md5HexOfFile(dir + "/" + f);
      // Each digest must be 32 hex characters before it is joined; the join order is part of the
      // CRC.
      ASSERT_EQ(d.size(), 32u) << f;
      joined += d;
    }
    platform::IniFile info(dir + "/Info.ini");
    EXPECT_EQ(info.ReadString("Configuracion", "CRC", ""), platform::Md5Hex(joined));
    platform::IniFile config(dir + "/Config.ini");
    EXPECT_EQ(config.ReadInteger("Configuracion", "VersionEditor", 0), 12);
    SDL_Surface* preview = SDL_LoadBMP((dir + "/" + info.ReadString("Datos", "Preview", "")).c_str());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->w, 120);
    EXPECT_EQ(preview->h, 96);
    SDL_FreeSurface(preview);
    // Map objects: the picture exists, and all four object types occur.
    std::string map;
    ASSERT_TRUE(platform::ReadFileBytes(dir + "/mapa.pmg", map));
    std::vector<std::string> lines;
    // Splits on '\n' and strips a trailing '\r', so CRLF and LF files read alike. A final newline
    // yields an empty last line, which is skipped later.
    for (size_t a = 0, b; a < map.size(); a = b + 1) {
      b = map.find('\n', a);
      if (b == std::string::npos) b = map.size();
      std::string line = map.substr(a, b - a);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "12");
    bool types[4] = {};
    std::set<int> planes;
    // Objects start on the third line; the first line holds the version checked just above.
    for (size_t i = 2; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      std::vector<std::string> fields;
      // Only comma-terminated fields are collected, so anything after the last comma is ignored.
      // fields[5] is the picture, [6] the type 0–3 and [8] the plane.
      for (size_t a = 0, c; (c = lines[i].find(',', a)) != std::string::npos; a = c + 1) fields.push_back(lines[i].substr(a, c - a));
      ASSERT_EQ(fields.size(), 11u) << lines[i];
      EXPECT_TRUE(platform::FileExists(dir + "/Graficos/" + fields[5])) << fields[5];
      const int tipo = std::stoi(fields[6]);
      ASSERT_TRUE(tipo >= 0 && tipo <= 3);
      types[tipo] = true;
      planes.insert(std::stoi(fields[8]));
    }
    EXPECT_TRUE(types[0] && types[1] && types[2] && types[3]);
    EXPECT_GE(planes.size(), 3u);  // the map plane and parallax planes
  }
}

// Runs the generator into `out`; true when it exits with 0.
bool RunGenerator(const std::string& out) {
  // Runs assetgen with the output folder and the source data folder. The child exits with 127 when
  // execl fails, so the parent sees a failure.
  const std::string cmd[] = {kDist + "/assetgen", out, "--data", std::string(SKARNID_SOURCE_DIR) + "/data"};
  const pid_t pid = fork();
  if (pid == 0) {
    execl(cmd[0].c_str(), cmd[0].c_str(), cmd[1].c_str(), cmd[2].c_str(), cmd[3].c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // A failed fork (pid −1), a child killed by a signal, or a nonzero exit all give false.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Maps each regular file's path, relative to root, to its MD5. Comparing two such maps compares
// both the set of files and their bytes.
std::map<std::string, std::string> Digests(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = platform::Md5HexOfFile(e.path().string());
  return out;
}

TEST(Generator, TwoRunsWriteTheSameBytes) {
  // The process id in the folder name keeps concurrent runs of this test from sharing a folder.
  const fs::path base = fs::temp_directory_path() / ("assetgen-" + std::to_string(getpid()));
  ASSERT_TRUE(RunGenerator((base / "a").string()));
  // The second run goes over what an older build left in a built stage: none of it may stay.
  fs::create_directories(base / "b/Mapas/Superficie");
  // This stray file must end with the same bytes as in the first run's output, or the map
  // comparison fails.
  ASSERT_TRUE(platform::WriteFileBytes((base / "b/Mapas/Superficie/Enemigos.ini").string(), "[Boss_99A]\r\nNHits=1\r\n"));
  ASSERT_TRUE(RunGenerator((base / "b").string()));
  const auto a = Digests(base / "a"), b = Digests(base / "b");
  // More than 80 files are required, so an empty or near-empty output cannot match trivially.
  EXPECT_GT(a.size(), 80u);
  EXPECT_EQ(a, b);
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing; an ASSERT failure above returns
  // before this line and leaves base in place.
  fs::remove_all(base, ec);
}

}  // namespace
