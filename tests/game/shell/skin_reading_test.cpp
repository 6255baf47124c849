// Reading a skin file and the menu timeline it drives.
#include <gtest/gtest.h>

#include "game/shell/skin.h"
#include "game/shell/skin_timeline.h"
#include "platform/ini.h"

namespace {

// Builds a skin from INI text without a file; an empty string reads as a missing skin file.
game::TSkin SkinOf(const char* text) {
  platform::IniFile ini;
  ini.LoadFromString(text);
  return game::ReadSkin(ini);
}

// SkinColour accepts exactly six hex digits in RRGGBB order, in either case, after trimming
// spaces, and gives white otherwise. For example, "FFF" has three digits and "1234567" has seven,
// so both give 0xFFFFFF.
TEST(SkinReading, ColoursAreRedGreenBlueAndAnythingElseIsWhite) {
  struct Case { const char* text; uint32_t rgb; } cases[] = {
      {"FF0000", 0xFF0000}, {"00ff80", 0x00FF80}, {" 252512 ", 0x252512},
      {"GG0000", 0xFFFFFF}, {"FFF", 0xFFFFFF},    {"", 0xFFFFFF}, {"1234567", 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(game::SkinColour(c.text), c.rgb) << c.text;
}

TEST(SkinReading, AMissingFileGivesEveryDefault) {
  const game::TSkin skin = SkinOf("");
  EXPECT_EQ(skin.timeLoop, 0);
  EXPECT_TRUE(skin.menuPictures.empty());
  EXPECT_TRUE(skin.menuMusic.empty());
  EXPECT_EQ(skin.menuFont.name, "verdana");
  EXPECT_EQ(skin.menuFont.colour2, 0x0000FFu);
  EXPECT_EQ(skin.menuFont.colour3, 0xFF00FFu);
  EXPECT_EQ(skin.items[5][1], 390);
  // Only the product of the display's frame grid is checked, so either factor may change if the
  // total stays 18.
  EXPECT_EQ(skin.room.display.framesH * skin.room.display.framesV, 18);
  EXPECT_EQ(skin.room.cockpit.x, -40);
  EXPECT_EQ(skin.room.players[7].ledX, 570);
  EXPECT_EQ(skin.room.players[4].ledBmp, "ledsright.bmp");
  EXPECT_EQ(skin.room.menuFont.colour3, 0x800000u);
  EXPECT_EQ(skin.room.lcdFont.colour1, 0x252512u);
  EXPECT_EQ(skin.room.maxLives, 4);
}

// Picture sections are read from 00 until the first missing number, so 02 is lost after the gap at
// 01; music stops at the gap at 2 in the same way. Waypoints are read while their x key exists: x0
// and x1 give two, and x3 after the missing x2 is dropped.
TEST(SkinReading, PictureSectionsStopAtTheFirstGapAndWaypointsAtTheFirstMissingX) {
  const game::TSkin skin = SkinOf(
      "[menu_picture_00]\nx0=5\nx1=50\ny1=7\nspeed1=3\nx3=99\nbmp=a.bmp\nframes_h=0\nanim_spd=8192\n"
      "[menu_picture_02]\nbmp=b.bmp\n"
      "[menu_music_0]\nfile=m.mp3\n[menu_music_1]\nfile=n.mp3\n[menu_music_3]\nfile=x.mp3\n");
  ASSERT_EQ(skin.menuPictures.size(), 1u);
  const game::TSkinGrafico& g = skin.menuPictures[0];
  ASSERT_EQ(g.waypoints.size(), 2u);
  EXPECT_EQ(g.waypoints[1].x, 50);
  EXPECT_EQ(g.waypoints[1].speed, 3);
  // frames_h=0 is raised to one frame.
  EXPECT_EQ(g.framesH, 1) << "at least one frame across";
  // anim_spd is scaled so that 8192 reads as 1.0.
  EXPECT_DOUBLE_EQ(g.animSpeed, 1.0);
  ASSERT_EQ(skin.menuMusic.size(), 2u);
  // A music entry gets the name "Menu" followed by its index, and loops defaults to 1.
  EXPECT_EQ(skin.menuMusic[1].name, "Menu1");
  EXPECT_EQ(skin.menuMusic[1].loops, 1);
}

// The rate is alpha per millisecond: 200 over 1 s gives 200/1000 = 0.2, and 100 over 4 s gives
// 100/4000 = 0.025. Below one second the rate is the whole alpha, so the fade ends in one step.
TEST(SkinReading, FadeRatesSpreadTheAlphaOverTheSecondsOrJumpBelowOneSecond) {
  struct Case { int alpha; double seconds; double rate; } cases[] = {
      {255, 0, 255}, {255, 0.5, 255}, {200, 1, 0.2}, {100, 4, 0.025}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(game::FadeRate(c.alpha, c.seconds), c.rate);
}

// A picture that counts as loaded without a display: the timeline only tests the pointer.
platform::Picture* const kSomePicture = reinterpret_cast<platform::Picture*>(0x1);

// Without time_loop the loop is 0, so MenuTime stays 0 whatever Advance adds and the menu phase
// holds. A picture whose time_out defaults to 0 never steps visible.
TEST(MenuTimeline, WithLoopZeroTheItemsAlwaysShowAndAPictureEndingAtZeroNeverShows) {
  game::TSkin skin = SkinOf("[menu_picture_00]\nbmp=a.bmp\nfade_in=0\n");
  skin.menuPictures[0].picture = kSomePicture;
  game::MenuTimeline t(skin);
  for (int frame = 0; frame < 5; ++frame) {
    t.Advance(40);
    EXPECT_EQ(t.MenuTime, 0);
    EXPECT_TRUE(t.InMenuPhase());
    EXPECT_FALSE(t.StepPicture(skin.menuPictures[0], 40));
  }
}

// At anim_spd 8192, each 1 ms step moves one frame of four: 1, 2, 3, then a wrap to 0 ends loop
// one. Then 1, 2, 3 ends loop two, after which the picture holds frame 3.
TEST(MenuTimeline, APictureWithTwoLoopsRunsTwiceThenHoldsItsLastFrame) {
  game::TSkin skin = SkinOf("[config]\ntime_loop=100\n[menu_picture_00]\nbmp=a.bmp\nframes_h=4\nanim_spd=8192\n"
                            "loops=2\ntime_out=90\n");
  game::TSkinGrafico& g = skin.menuPictures[0];
  g.picture = kSomePicture;
  game::MenuTimeline t(skin);
  std::vector<int> frames;
  for (int i = 0; i < 12; ++i) {
    t.Advance(1);
    ASSERT_TRUE(t.StepPicture(g, 1));
    frames.push_back(game::MenuTimeline::FrameOf(g));
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(g.loopsDone, 2);
}

// Speed 512 moves 1 px per ms on each axis until that axis reaches the target, so y stops at 10
// while x goes on to 100. wait1=1 is one second: the first 500 ms keep waypoint 1, and the next
// 500 ms end the wait.
TEST(MenuTimeline, APictureTravelsToItsWaypointWaitsThenGoesOn) {
  game::TSkin skin = SkinOf("[config]\ntime_loop=100\n[menu_picture_00]\nbmp=a.bmp\ntime_out=90\n"
                            "x0=0\ny0=0\nwait0=0\nx1=100\ny1=10\nspeed1=512\nwait1=1\nx2=0\ny2=10\nspeed2=512\n");
  game::TSkinGrafico& g = skin.menuPictures[0];
  g.picture = kSomePicture;
  game::MenuTimeline t(skin);
  t.StepPicture(g, 10);   // arrived at waypoint 0 at once: on to waypoint 1
  EXPECT_EQ(g.current, 1);
  t.StepPicture(g, 10);   // 10 px on each axis per 10 ms
  EXPECT_EQ(g.posX, 10);
  EXPECT_EQ(g.posY, 10);
  for (int i = 0; i < 9; ++i) t.StepPicture(g, 10);
  EXPECT_EQ(g.posX, 100);
  t.StepPicture(g, 500);  // arrived: waits its second
  EXPECT_EQ(g.current, 1);
  t.StepPicture(g, 500);
  EXPECT_EQ(g.current, 2);
}

// time_in and time_out are seconds on the menu clock, and StepMusic returns only changes. It gives
// nothing before 2 s, one start at 2 s, nothing after that, and one stop at 4 s. The fade times
// become 1000 and 2000 ms.
TEST(MenuTimeline, MusicEntriesStartOnceInTheirTimeAndStopAfter) {
  game::TSkin skin = SkinOf("[config]\ntime_loop=100\n[menu_music_0]\nfile=m.mp3\ntime_in=2\ntime_out=4\n"
                            "fade_in=1\nfade_out=2\nloops=0\n");
  game::MenuTimeline t(skin);
  EXPECT_TRUE(t.StepMusic().empty());
  t.Advance(2000);
  auto started = t.StepMusic();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].play);
  EXPECT_EQ(started[0].loops, -1) << "loops 0 plays for ever";
  EXPECT_EQ(started[0].fadeMs, 1000);
  t.Advance(1000);
  EXPECT_TRUE(t.StepMusic().empty()) << "started once";
  t.Advance(1000);
  auto stopped = t.StepMusic();
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_FALSE(stopped[0].play);
  EXPECT_EQ(stopped[0].fadeMs, 2000);
}

// At 1000 ms the menu phase, which begins at time_in 5, has not started. Wake moves MenuTime to 5,
// stops the music that was playing and rewinds the picture's animation.
TEST(MenuTimeline, AKeyOutsideTheMenuPhaseJumpsToItAndResetsPicturesAndMusic) {
  game::TSkin skin = SkinOf("[config]\ntime_loop=60\n[menu]\ntime_in=5\ntime_out=40\n"
                            "[menu_picture_00]\nbmp=a.bmp\nframes_h=2\nanim_spd=4096\ntime_out=60\n"
                            "[menu_music_0]\nfile=m.mp3\ntime_out=60\n");
  game::TSkinGrafico& g = skin.menuPictures[0];
  g.picture = kSomePicture;
  game::MenuTimeline t(skin);
  t.Advance(1000);
  t.StepMusic();
  // A 1001 ms step moves the animation past its first frame, so the rewind by Wake can be seen.
  t.StepPicture(g, 1001);
  ASSERT_TRUE(skin.menuMusic[0].playing);
  ASSERT_GT(g.animPos, 0);
  EXPECT_TRUE(t.Wake()) << "outside the phase: the key only wakes the menu";
  EXPECT_EQ(t.MenuTime, 5);
  EXPECT_FALSE(skin.menuMusic[0].playing);
  EXPECT_EQ(g.animPos, 0);
  EXPECT_FALSE(t.Wake()) << "inside the phase the key acts";
}

}  // namespace
