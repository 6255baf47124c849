// The game's stage list: entries, selection and the preview pictures.
#include "game/stage/game_stage_list.h"

#include <gtest/gtest.h>

#include "tests/game/stage/stage_fixture.h"

namespace game {
namespace {

class StageListTest : public stage_test::StageFixture {};

TEST_F(StageListTest, EveryPlayableStageGetsItsPreviewOrTheDefaultOne) {
  // "Prueba" (level 2) names a missing preview; "Ancha" (level 1) has a 240 x 96 preview; "Propia"
  // (level 2) a 120 x 96 one; "Borrador" has no events file yet and is not listed.
  Seal("Preview=falta.bmp\r\n");
  UseStage("Ancha");
  Replace("Config.ini", "Nivel=2", "Nivel=1");
  stage_test::WriteBmp(Stage("vista.bmp"), 240, 96, 0x00A000, 240);
  Seal("Preview=vista.bmp\r\n");
  UseStage("Propia");
  stage_test::WriteBmp(Stage("vista.bmp"), 120, 96, 0xA00000, 120);
  Seal("Preview=vista.bmp\r\n");
  UseStage("Borrador");
  std::remove(Stage("eventos.pme").c_str());

  StageList list;
  list.Refresh(root, previews, images);
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.Entries()[0].info.Carpeta, "ANCHA");
  EXPECT_EQ(list.Selected(), 0);
  ASSERT_EQ(previews.Count(), 3u);
  struct Case {
    const char* folder;
    uint32_t colour;
    int frames;
  } cases[] = {{"ANCHA", 0x00A000, 2}, {"PROPIA", 0xA00000, 1}, {"PRUEBA", 0x808080, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const int index = list.IndexOf(c.folder);
    ASSERT_GE(index, 0);
    const platform::Picture* preview = StageList::Preview(previews, list.Entries()[index]);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->FrameWidth(), kPreviewWidth);
    EXPECT_EQ(preview->FrameHeight(), kPreviewHeight);
    EXPECT_EQ(preview->FrameCount(), c.frames);
    EXPECT_FALSE(preview->Transparent());
    EXPECT_EQ(preview->PixelAt(60, 40) & 0xFFFFFF, c.colour);
  }

  // A second listing replaces the pictures rather than adding to them.
  list.Refresh(root, previews, images);
  EXPECT_EQ(previews.Count(), 3u);
}

TEST_F(StageListTest, SelectionAndFinishedStagesFollowTheGame) {
  UseStage("Otra");
  StageList list;
  list.Refresh(root, previews, images);
  ASSERT_EQ(list.Entries().size(), 2u);
  list.Select("prueba");
  ASSERT_NE(list.SelectedEntry(), nullptr);
  EXPECT_EQ(list.SelectedEntry()->info.Carpeta, "PRUEBA");
  list.SetCompleted("otra");
  list.SetCompleted("prueba");
  list.ClearCompleted();
  for (const stage::StageListing& e : list.Entries()) EXPECT_FALSE(e.info.Completada) << e.folder;
  list.Select("nadie");
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.SelectedEntry(), nullptr);

  // Without stages nothing is selected.
  std::system(("rm -rf '" + root + "/Mapas'").c_str());
  list.Refresh(root, previews, images);
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(previews.Count(), 0u);
}

}  // namespace
}  // namespace game
