// The map view's mouse editing on a real (hidden) SDL window: grid, drags over tiles, selection
// and Ctrl-moving, the right button, edge scrolling and its limits, the zoom, and enemy rows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "../stageformat/stage_fixture.h"
#include "editor/view/tf_mapa.h"
#include "platform/dxg.h"

using stage_test::TempProgram;

namespace {

platform::DxgEntry Entry(const std::string& name, int w, int h) {
  platform::DxgEntry e;
  e.name = name;
  e.width = w;
  e.height = h;
  e.pixels.assign(static_cast<size_t>(w) * h, 0xFF808080);
  return e;
}

class MapView : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, 1000, 480, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(ui.Init(window, renderer));

    // A stage with one 32 x 16 picture and one object of it at (300, 200), 2 x 1 tiles.
    p.MakeStage("12\r\n\r\n300,200,2,1,0,roca.bmp,0,0,0,255,0,\r\n", "");
    SDL_Surface* rock = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(rock, nullptr, 0xFF996633);
    ASSERT_EQ(SDL_SaveBMP(rock, (p.StageDir() + "/Graficos/roca.bmp").c_str()), 0);
    SDL_FreeSurface(rock);
    std::string kinds = "[Boss_01]\r\n";
    for (int n = 1; n <= 7; ++n) kinds += "[Enemy0" + std::to_string(n) + "]\r\n";
    p.PutShared("Enemigos/Enemigos.ini", kinds);
    ASSERT_TRUE(platform::WriteDxg(p.Root() + "/Enemigos/enemigos.dxg",
                                   {Entry("Enemy07A", 20, 10), Entry("Boss_01A", 40, 40), Entry("Laser1", 4, 4)}));
    view = std::make_unique<editor::TF_Mapa>(automation, dialogs, controls, p.Root());
    ASSERT_TRUE(view->OpenStage("Test1"));
    controls.objectPicture = "roca.bmp";
    controls.gridX = controls.gridY = 1;
  }
  void TearDown() override {
    view.reset();
    ui.Shutdown();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // A click of the left button at window (x, y), with Ctrl held or not.
  void Click(int x, int y, bool ctrl = false) {
    view->Mouse(x, y, true, false, ctrl);
    view->Mouse(x, y, false, false, ctrl);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    view->Mouse(x0, y0, true, false, false);
    view->Mouse(x1, y1, true, false, false);
    view->Mouse(x1, y1, false, false, false);
  }
  const std::vector<stage::MapObject>& Objects() { return view->Doc()->Stage().objects; }

  TempProgram p;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  platform::Ui ui;
  platform::Automation automation;
  editor::Dialogs dialogs{ui, automation, nullptr};
  editor::ViewControls controls;
  std::unique_ptr<editor::TF_Mapa> view;
};

}  // namespace

TEST_F(MapView, AddingObjectsOnTheGrid) {
  // The tile's top-left corner is the grid point at or before the pointer (at y 96).
  struct Case { int grid, offset, x, y, columns, rows; int dragToX; } cases[] = {
      {20, 0, 40, 80, 1, 1, 59},     // a click at 59 on a grid of 20 places at 40
      {20, 5, 45, 85, 1, 1, 59},     // with the offset 5, at 45
      {1, 0, 136, 96, 3, 1, 120},    // from 200 to the left by 2.5 tiles: 2 tiles left, 3 columns
      {1, 0, 200, 96, 4, 1, 300},    // to the right by 3 tiles and a bit: 4 columns from the anchor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    controls.gridX = controls.gridY = c.grid;
    controls.gridXDesp = controls.gridYDesp = c.offset;
    view->StartAddingObject();
    const size_t before = Objects().size();
    if (c.dragToX == 59) Click(59, 96);
    else Drag(200, 96, c.dragToX, 96);
    ASSERT_EQ(Objects().size(), before + 1);
    const stage::MapObject& o = Objects().back();
    EXPECT_EQ(o.X, c.x);
    EXPECT_EQ(o.Y, c.y);
    EXPECT_EQ(o.Columnas, c.columns);
    EXPECT_EQ(o.Filas, c.rows);
    EXPECT_EQ(o.Grafico, "roca.bmp");
    EXPECT_EQ(o.Z, 1);
  }
  // The adding mode stays on until the right button; then a click places nothing.
  view->Mouse(10, 10, false, true, false);
  const size_t placed = Objects().size();
  Click(500, 300);
  EXPECT_EQ(Objects().size(), placed);
  // A plane above 0 previews the object at a quarter of the scroll per plane.
  controls.plano = 2;
  view->ScrollTo(400);
  view->StartAddingObject();
  Click(100, 96);
  EXPECT_EQ(Objects().back().X, 100 + 400 - 2 / 4.0 * 400) << "world x = sprite x + Plano / 4 x origin x";
  EXPECT_EQ(Objects().back().Z, -1);
}

TEST_F(MapView, PlainClickSelectsCtrlClickMoves) {
  const uint64_t revision = view->Doc()->Revision();
  controls.selectedObject = -1;
  Click(310, 205);  // inside the object (300, 200, 64 x 16)
  EXPECT_EQ(controls.selectedObject, 0);
  EXPECT_EQ(view->Doc()->Revision(), revision) << "a plain click only selects";
  Click(310, 205, true);  // Ctrl: picked up
  EXPECT_EQ(view->Doc()->Revision(), revision);
  Click(500, 100);        // put down here, its size kept
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(Objects()[0].X, 500);
  EXPECT_EQ(Objects()[0].Y, 100) << "put down where the pointer is";
  EXPECT_EQ(Objects()[0].Columnas, 2);
  EXPECT_TRUE(view->Doc()->Undo());
  EXPECT_EQ(Objects()[0].X, 300);
  // Objects deeper than -1000 are never picked.
  stage::MapObject deep = Objects()[0];
  deep.Z = -1001;
  view->Doc()->MoveObject(0, deep);
  view->Step(30);
  controls.selectedObject = -1;
  Click(310, 205);
  EXPECT_EQ(controls.selectedObject, -1);
}

TEST_F(MapView, EdgeScrollingStopsAtTheMapsEnds) {
  controls.scrollWithMouse = true;
  for (int i = 0; i < 3000; ++i) view->Mouse(715, 240, false, false, false);
  EXPECT_EQ(view->OriginX(), 720 - editor::kMaxMapWidth);
  for (int i = 0; i < 3000; ++i) view->Mouse(5, 240, false, false, false);
  EXPECT_EQ(view->OriginX(), 0);
  controls.scrollWithMouse = false;
  view->Mouse(715, 240, false, false, false);
  EXPECT_EQ(view->OriginX(), 0);
}

TEST_F(MapView, ZoomChangesTheMapCoordinates) {
  view->ZoomOut();
  view->ZoomOut();  // factor 1.2: the map is shown smaller
  EXPECT_DOUBLE_EQ(view->Zoom(), 1.2);
  view->ScrollTo(100);
  view->Mouse(100, 50, false, false, false);
  EXPECT_EQ(controls.mapX, 120 + 100);
  EXPECT_EQ(controls.mapY, 60);
  for (int i = 0; i < 20; ++i) view->ZoomIn();
  EXPECT_NEAR(view->Zoom(), 0.3, 1e-9) << "not below 0.3";
  for (int i = 0; i < 20; ++i) view->ZoomOut();
  EXPECT_NEAR(view->Zoom(), 1.6, 1e-9) << "not above 1.6";
}

// The wheel keeps the map point under the pointer in place; back at 100 % the view's top is the
// map's top again (the origin stays within the map), and the zoom buttons keep the centre.
TEST_F(MapView, WheelZoomsTowardThePointer) {
  view->Mouse(600, 400, false, false, false);
  const int mapX = controls.mapX, mapY = controls.mapY;
  view->Wheel(600, 400, 2);  // in: factor 0.8
  EXPECT_NEAR(view->Zoom(), 0.8, 1e-9);
  view->Mouse(600, 400, false, false, false);
  EXPECT_EQ(controls.mapX, mapX);
  EXPECT_EQ(controls.mapY, mapY);
  EXPECT_LT(view->OriginY(), 0) << "magnified, the view shows the lower part";
  view->Wheel(600, 400, -2);
  EXPECT_NEAR(view->Zoom(), 1.0, 1e-9);
  EXPECT_EQ(view->OriginY(), 0) << "back at 100 %: no vertical offset";
  EXPECT_EQ(view->OriginX(), 0);
  view->ScrollTo(1000);
  view->ZoomIn();
  view->Mouse(360, 240, false, false, false);
  EXPECT_EQ(controls.mapX, 1000 + 360) << "the buttons zoom about the view's centre";
  view->PanBy(-100, 0);
  EXPECT_EQ(view->OriginX(), -1000 - 36 - 90);  // 360 x 0.9 - 1360, then 100 window pixels at 0.9
}

// A drag from an empty place selects what its rectangle touches; a nudge, a paste and a delete
// of the selection are one edit each; while an object is moved the panel can follow it.
TEST_F(MapView, SeveralAtOnce) {
  view->Doc()->AddObject(Objects()[0]);  // a second rock at the same place
  view->Step(30);
  controls.tab = editor::PanelTab::Objects;
  Drag(250, 150, 400, 260);
  ASSERT_EQ(view->SelectedObjects().size(), 2u);
  view->KeyDown(SDLK_RIGHT, false, true);  // Shift: by the grid (1 here)
  view->KeyDown(SDLK_RIGHT, false, false);
  EXPECT_EQ(Objects()[0].X, 302);
  EXPECT_EQ(Objects()[1].X, 302);
  ASSERT_TRUE(view->Doc()->Undo());
  EXPECT_EQ(Objects()[1].X, 301) << "each nudge is one edit for both";
  view->KeyDown(SDLK_c, true);
  view->Mouse(500, 300, false, false, false);
  view->KeyDown(SDLK_v, true);
  ASSERT_EQ(Objects().size(), 4u);
  EXPECT_EQ(Objects()[2].X, controls.mapX);
  ASSERT_TRUE(view->Doc()->Undo());
  EXPECT_EQ(Objects().size(), 2u) << "the paste is one edit";
  view->Step(30);
  Drag(250, 150, 400, 260);
  view->KeyDown(SDLK_DELETE, false);
  EXPECT_TRUE(Objects().empty());
  ASSERT_TRUE(view->Doc()->Undo());
  EXPECT_EQ(Objects().size(), 2u) << "the delete is one edit";
  view->Step(30);
  // A click on an empty place clears the selection; Ctrl-moving reports where it would go.
  Click(600, 50);
  EXPECT_TRUE(view->SelectedObjects().empty());
  Click(310, 205, true);
  view->Mouse(520, 120, false, false, false);
  const auto moving = view->MovingNow();
  ASSERT_TRUE(moving);
  EXPECT_FALSE(moving->enemy);
  EXPECT_EQ(moving->x, 520);
}

TEST_F(MapView, PlacingARowOfEnemiesAndABoss) {
  controls.tab = editor::PanelTab::Enemies;
  controls.enemyKind = "Enemy07";
  controls.variant = 'A';
  controls.instances = 5;
  view->StartAddingEnemy();
  Click(1000 - 900, 300);
  const auto& enemies = view->Doc()->Stage().enemyEvents;
  ASSERT_EQ(enemies.size(), 5u);
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(enemies[j].Orden, j);
    EXPECT_EQ(enemies[j].X, 100 + j * 28);
    EXPECT_EQ(enemies[j].Grupo, 1);
  }
  controls.enemyKind = "Boss_01";
  view->StartAddingEnemy();
  Click(600, 300);
  ASSERT_EQ(enemies.size(), 6u);
  ASSERT_EQ(view->Doc()->Stage().stageEvents.size(), 1u);
  EXPECT_EQ(view->Doc()->Stage().stageEvents[0].Tipo, 9);
  EXPECT_EQ(view->Doc()->Stage().stageEvents[0].Valor, enemies[5].Valor);
  // Ctrl+click on the boss picks it up; the next click puts it down with its creation moved too.
  view->Mouse(10, 10, false, true, false);
  view->Step(30);
  Click(602, 302, true);
  Click(700, 300);
  EXPECT_EQ(enemies[5].X, 700);
  EXPECT_EQ(enemies[5].PosInicial, 1);
  // A variant without a picture of its own shows variant A's.
  controls.enemyKind = "Enemy07";
  controls.variant = 'C';
  view->StartAddingEnemy();
  Click(300, 100);
  EXPECT_EQ(enemies.size(), 11u);
}

// A wheel zoom that cannot keep the map point under the pointer (the view at the stage's start)
// shows the pointer's new map point at once; a larger view keeps showing the map's height.
TEST_F(MapView, WheelZoomUpdatesThePointerAndTheViewGrows) {
  view->StartAddingObject();
  view->Mouse(300, 200, false, false, false);
  EXPECT_EQ(controls.mapX, 300);
  view->Wheel(300, 200, -3);  // zoom out to 1.3: the origin stays at the map's start
  EXPECT_NEAR(view->Zoom(), 1.3, 1e-9);
  EXPECT_EQ(controls.mapX, 390) << "the coordinates follow the zoom without a mouse move";
  EXPECT_EQ(controls.mapY, 260);
  view->SetViewSize(1440, 960);
  EXPECT_EQ(view->ViewWidth(), 1440);
  EXPECT_NEAR(view->Zoom(), 0.65, 1e-9) << "twice the height: the same 624 map pixels high";
  view->SetViewSize(720, 480);
  EXPECT_NEAR(view->Zoom(), 1.3, 1e-9);
}

// The object selected by a plain click is outlined on its tab, as a selection of several is.
TEST_F(MapView, AClickSelectedObjectIsOutlined) {
  const auto cyan = [&] {
    view->Draw(renderer, SDL_Rect{0, 0, 720, 480});
    std::vector<uint32_t> pixels(720 * 480);
    const SDL_Rect area{0, 0, 720, 480};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 720 * 4), 0);
    int n = 0;
    for (int y = 195; y < 222; ++y)
      for (int x = 295; x < 370; ++x) n += (pixels[static_cast<size_t>(y) * 720 + x] & 0xFFFFFF) == 0x40E0FF;
    return n;
  };
  controls.tab = editor::PanelTab::Objects;
  controls.selectedObject = -1;
  EXPECT_EQ(cyan(), 0);
  Click(310, 205);  // the object (300, 200, 64 x 16)
  ASSERT_EQ(controls.selectedObject, 0);
  EXPECT_GE(cyan(), 2 * (64 + 16) - 4) << "its outline";
  controls.tab = editor::PanelTab::Enemies;
  EXPECT_EQ(cyan(), 0) << "outlined on its own tab only";
}
