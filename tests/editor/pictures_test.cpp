// The enemy pictures of an open stage, worked on through the Temp folder: every shipped picture
// written there, each kind and variant loaded from the stage's replacement or from Temp.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "../stageformat/stage_fixture.h"
#include "editor/view/picture_import.h"
#include "editor/view/pictures.h"
#include "platform/dxg.h"

using stage_test::TempProgram;

namespace {

platform::DxgEntry Entry(const std::string& name, int w, int h, int frameW, uint32_t argb) {
  platform::DxgEntry e;
  e.name = name;
  e.width = w;
  e.height = h;
  e.frameWidth = frameW;
  e.frameHeight = h;
  e.pixels.assign(static_cast<size_t>(w) * h, argb);
  return e;
}

}  // namespace

TEST(EnemyPictures, ShippedPicturesGoThroughTempAndStageReplacementsWin) {
  TempProgram p;
  p.MakeStage("12\r\n\r\n", "");
  p.PutShared("Enemigos/Enemigos.ini", "[Boss_01]\r\n[Enemy01]\r\nFramesH=2\r\n");
  p.Put("Enemigos.ini", "[Boss_01B]\r\nGrafico=jefe.bmp\r\nFramesH=3\r\n[Boss_01C]\r\nGrafico=nada.bmp\r\n");
  ASSERT_TRUE(platform::WriteDxg(p.Root() + "/Enemigos/enemigos.dxg",
                                 {Entry("Enemy01A", 40, 10, 20, 0xFF203040), Entry("Boss_01A", 30, 30, 30, 0xFF505050),
                                  Entry("Laser1", 8, 8, 8, 0xFFFFFFFF), Entry("Bos2_01A", 10, 10, 10, 0xFF101010)}));
  // The stage's own boss picture, 60 x 20, its key colour at (0, 19).
  SDL_Surface* jefe = SDL_CreateRGBSurfaceWithFormat(0, 60, 20, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(jefe);
  SDL_FillRect(jefe, nullptr, 0xFF00FF00);
  const SDL_Rect corner{0, 19, 1, 1};
  SDL_FillRect(jefe, &corner, 0xFFFF00FF);
  ASSERT_TRUE(platform::CreateDirectories(p.StageDir() + "/Enemigos"));
  ASSERT_EQ(SDL_SaveBMP(jefe, (p.StageDir() + "/Enemigos/jefe.bmp").c_str()), 0);
  SDL_FreeSurface(jefe);

  editor::TMapa::OpenResult r = editor::TMapa::Open(p.Root(), "Test1", true, 45000);
  ASSERT_TRUE(r.doc) << r.error.text;
  const std::string temp = p.Root() + "/Temp";
  platform::CreateDirectories(temp + "/old");  // left by an earlier run: emptied first
  platform::ImageList pictures;
  std::string error;
  ASSERT_TRUE(editor::LoadEnemyPictures(*r.doc, temp, pictures, &error)) << error;

  EXPECT_EQ(platform::ListFiles(temp, ".bmp"),
            (std::vector<std::string>{"Bos2_01A.bmp", "Boss_01A.bmp", "Enemy01A.bmp", "Laser1.bmp"}));
  EXPECT_FALSE(platform::DirectoryExists(temp + "/old"));
  for (const char* variant : {"Enemy01A", "Enemy01B", "Enemy01D"}) {
    const platform::Picture* e = pictures.Find(variant);
    ASSERT_TRUE(e) << variant;
    EXPECT_EQ(e->FrameCount(), 2) << variant << ": FramesH of the shared section";
    EXPECT_EQ(e->FrameWidth(), 20) << variant;
  }
  const platform::Picture* boss = pictures.Find("Boss_01B");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->Width(), 60) << "the stage's own picture";
  EXPECT_EQ(boss->FrameWidth(), 20);
  EXPECT_EQ(boss->TransparentColor(), 0xFF00FFu);
  const platform::Picture* missing = pictures.Find("Boss_01C");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->Width(), 30) << "a missing replacement falls back to the shipped variant A";
  EXPECT_EQ(r.doc->Stage().enemigosIni.ReadString("Boss_01C", "Grafico", "?"), "");
  EXPECT_TRUE(pictures.Find("Laser1"));

  editor::EmptyTemp(temp);
  EXPECT_FALSE(platform::DirectoryExists(temp));

  // Without the shipped image list the stage cannot be worked on.
  std::remove((p.Root() + "/Enemigos/enemigos.dxg").c_str());
  EXPECT_FALSE(editor::LoadEnemyPictures(*r.doc, temp, pictures, &error));
  EXPECT_NE(error.find("enemigos.dxg"), std::string::npos) << error;
}

// The import's conversion: see-through pixels become the key, opaque pixels of the key colour
// are nudged off it, the key pixel (bottom-left of the first frame) carries the chosen colour;
// names become plain file names.
TEST(PictureImport, KeyingAndNames) {
  editor::ImportSource source;
  source.picture.width = 4;
  source.picture.height = 4;
  source.picture.rgb = {0x111111, 0xFF00FF, 0x222222, 0x333333,   // row 0: an opaque magenta
                        0x444444, 0x555555, 0x666666, 0x777777,   // row 1: the key row of 2 frames down
                        0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB,
                        0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0x123456};
  EXPECT_EQ(editor::DefaultKeyColour(source, 1), 0xCCCCCCu) << "no alpha: the game's own rule";
  source.clear.assign(16, false);
  source.clear[2] = source.clear[15] = true;
  EXPECT_EQ(editor::DefaultKeyColour(source, 1), editor::kImportKeyColour);
  const stage::PixelPicture keyed = editor::KeyedPicture(source, 2, 0xFF00FF);
  EXPECT_EQ(keyed.At(2, 0), 0xFF00FFu) << "see-through";
  EXPECT_EQ(keyed.At(3, 3), 0xFF00FFu) << "see-through";
  EXPECT_EQ(keyed.At(1, 0), 0xFF00FEu) << "opaque magenta nudged";
  EXPECT_EQ(keyed.At(0, 1), 0xFF00FFu) << "the key pixel of frames 2 high";
  EXPECT_EQ(keyed.At(0, 3), 0xCCCCCCu);
  EXPECT_EQ(stage::KeyColour(keyed, 2), 0xFF00FFu);
  const struct { const char* path; const char* name; } names[] = {
      {"/home/ana/dibujos/nave roja.png", "nave_roja.bmp"},
      {"C:/x/Tile-01.JPEG", "Tile-01.bmp"},
      {"/tmp/ñu.bmp", "__u.bmp"},
      {"/tmp/.png", "_png.bmp"},
  };
  for (const auto& n : names) EXPECT_EQ(editor::ImportName(n.path), n.name) << n.path;
}
