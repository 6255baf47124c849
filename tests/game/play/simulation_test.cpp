// What plays, with no game window: a Simulation built from its parts alone, the play's part of the
// game states (back to the menu, stage start, playing, stage clear, giving up), and a replay of a
// shipped stage played by the simulation alone, in this process, without SDL's video or audio
// ever started.
#include "game/play/simulation.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/play_states.h"
#include "game/player/jugador.h"
#include "game/replay/replay_alone.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_run.h"
#include "game/replay/replay_state.h"
#include "game/shell/settings.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "tests/game/player/ship_fixture.h"

namespace {

using game::TJugador;

class PlayStatesTest : public testing::Test {
protected:
  // Pictures for every sprite name the ship loads are added before the ship loads its images. Ship
  // 1 is the local player.
  void SetUp() override {
    for (const char* name : {"Nave1", "Llama", "Shield1", "Shield2", "Option", "OptionSuelto", "ExplosionMuerte",
                             "Explosion1", "ChoqueDisparo"})
      images.Add(player_test::MakePicture(name, 40, 28, 9));
    me = TJugador::Create(play.Ships(), 1, true, "Ana");
    play.SetLocalPlayer(me);
    me->LoadShipImage(true);
  }

  platform::Automation automation;
  platform::ImageList images, enemyImages;
  platform::Input input;
  game::Settings config;
  // The Simulation is declared after the members it points to, so they are built before it and
  // destroyed after it.
  game::Simulation play{{&automation, &images, &enemyImages, &input, &config}};
  TJugador* me = nullptr;
};

TEST_F(PlayStatesTest, TheStageStartCallsItsStepsInOrderAndBringsTheShipInAtTheStartPosition) {
  for (const double from : {0.0, 300.0}) {
    SCOPED_TRACE(from);
    std::vector<std::string> called;
    game::StageStartSteps steps;
    // GameRunning is already set when the first step runs.
    steps.begun = [&] {
      EXPECT_TRUE(play.Frame.GameRunning);
      called.push_back("begun");
    };
    steps.clearSprites = [&] { called.push_back("clearSprites"); };
    steps.restart = [&] { called.push_back("restart"); };
    steps.drawStart = [&] { called.push_back("drawStart"); };
    steps.startAt = [&](double at) {
      EXPECT_EQ(at, from);
      called.push_back("startAt");
    };
    steps.startMusic = [&] { called.push_back("startMusic"); };
    steps.drawSprites = [&] { called.push_back("drawSprites"); };
    play.Frame.GameState = 5;
    me->TotalScore = 900;
    me->ResultCode = game::kResultNone;
    game::StageStart(play, from, steps);

    std::vector<std::string> expected = {"begun", "clearSprites", "restart", "drawStart"};
    // startAt is called only for a start beyond zero.
    if (from > 0) expected.push_back("startAt");
    expected.insert(expected.end(), {"startMusic", "drawSprites"});
    EXPECT_EQ(called, expected);
    EXPECT_EQ(play.Frame.GameState, 6);
    // The world is shifted left by the start position, and the lead position and the ship's scroll
    // follow it.
    EXPECT_EQ(play.Engine.WorldX, -from);
    EXPECT_EQ(play.Frame.LeadPosition, from);
    EXPECT_EQ(me->ScrollOffset, from);
    EXPECT_EQ(me->TotalScore, 0);
    EXPECT_EQ(me->ResultCode, game::kResultGameOver) << "until the stage's end says otherwise";
    // A negative LifeTimer is the respawn protection still to run.
    EXPECT_EQ(me->LifeTimer, -game::kRespawnProtectionMs);
    EXPECT_LT(me->X + play.Engine.WorldX, 0) << "the ship flies in from the left";
  }
}

// An invulnerable ship loses its lives but is never destroyed; the last one is not told again.
TEST_F(PlayStatesTest, TimeOverTakesEveryLifeAndDestroysTheShipUnlessItIsInvulnerable) {
  struct Case {
    int lives;
    bool invulnerable;
    int livesAfter;
    bool destroyed;
  } cases[] = {{2, false, 0, true}, {0, false, 0, true}, {0, true, 0, false}, {2, true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lives << " lives, invulnerable " << c.invulnerable);
    config.Trucos.Invulnerable = c.invulnerable;
    me->Lives = static_cast<int16_t>(c.lives);
    me->LifeTimer = 0;
    play.Frame.GameState = 6;
    play.Frame.SecondsLeft = 0;
    game::PlayingStep(play);
    EXPECT_EQ(me->Lives, c.livesAfter);
    EXPECT_EQ(me->LifeTimer >= 1, c.destroyed);
    EXPECT_EQ(me->PlayState, game::kPlayStatePlaying);
  }
  me->Lives = 2;
  me->LifeTimer = 0;
  // Time left on the clock takes no life.
  play.Frame.SecondsLeft = 5;
  game::PlayingStep(play);
  EXPECT_EQ(me->Lives, 2) << "time left";
}

TEST_F(PlayStatesTest, TheStageClearCountsTheSecondsLeftThenEndsOnceTheShipHasFlownOut) {
  play.Frame.GameState = 7;
  play.Frame.SecondsLeft = 3;
  // The step is driven by RawElapsed; the frame cap only stops a loop that never ends.
  play.Frame.RawElapsed = 15;
  me->PlayState = game::kPlayStatePlaying;
  me->Score = 1000;
  me->TotalScore = 2000;
  int frames = 0;
  while (!game::StageClearStep(play) && frames < 10000) ++frames;
  EXPECT_LT(frames, 10000);
  EXPECT_EQ(play.Frame.SecondsLeft, 0);
  // Each second left is worth 100 points, so 3 seconds add 300 to both scores, and StageRecord
  // takes the new total.
  EXPECT_EQ(me->Score, 1300);
  EXPECT_EQ(me->TotalScore, 2300);
  EXPECT_EQ(play.StageRecord, 2300);
  EXPECT_EQ(me->PlayState, game::kPlayStateFlyingOut);
  EXPECT_GT(me->ExitSpeed, 35);
  EXPECT_EQ(me->ResultCode, game::kResultCompleted);
}

TEST_F(PlayStatesTest, GivingUpResetsTheShipForANewGameAndLeavesPlay) {
  play.Frame.GameState = 6;
  me->Score = 5000;
  me->BeamLevel = 3;
  game::GiveUp(play);
  // GiveUp takes the game from state 6 back to state 3.
  EXPECT_EQ(play.Frame.GameState, 3);
  EXPECT_EQ(me->ResultCode, game::kResultGaveUp);
  EXPECT_TRUE(me->GameOverDone);
  EXPECT_EQ(me->Score, 0);
  EXPECT_EQ(me->BeamLevel, 1);
  EXPECT_FALSE(me->Visible);
}

TEST_F(PlayStatesTest, LeavingPlayPutsTheWorldAtItsOriginAndTheShipAwayForANewGame) {
  play.Frame.GameRunning = true;
  play.Frame.LeadPosition = 700;
  play.Engine.WorldX = -700;
  config.Trucos.NumVidas = 5;
  me->Lives = 1;
  me->Score = 300;
  me->ShowShip(true);
  game::LeavePlay(play);
  EXPECT_FALSE(play.Frame.GameRunning);
  EXPECT_EQ(play.Frame.LeadPosition, 0);
  EXPECT_EQ(play.Engine.WorldX, 0);
  // Lives come back from the settings' NumVidas, here 5, and not from the ship's own count.
  EXPECT_EQ(me->Lives, 5);
  EXPECT_EQ(me->Score, 0);
  EXPECT_FALSE(me->Visible);
  EXPECT_EQ(me->Alpha, 255);
  EXPECT_EQ(me->Mode, platform::DrawMode::Normal);
}

// A replay of Orbita made up here (fire tapped, a dive, the weapon button once), played alone: the
// same trace twice over, and SDL's video and audio are never started for it.
class ReplayAloneTest : public testing::Test {
protected:
  // The shipped stages are read from the folder given at build time by SKARNID_DIST_DIR.
  static std::string Root() { return SKARNID_DIST_DIR; }

  static game::replay::Replay MadeUp() {
    namespace replay = game::replay;
    replay::Replay r;
    r.stage = "Orbita";
    // The digest of the shipped files is taken here, so PlayAlone accepts the replay.
    r.stageDigest = replay::StageFilesDigest(Root(), r.stage);
    r.random = 1234567;
    r.timeLeftMs = 180000;
    for (int i = 0; i < 1200; ++i) {
      // Fire is held 4 frames in every 8, down is held on frames 101 to 159, and weapon is pressed
      // on frame 400. The first field cycles through 15, 16 and 17.
      uint8_t bits = i % 8 < 4 ? replay::kBitFire : 0;
      if (i > 100 && i < 160) bits |= replay::kBitDown;
      if (i == 400) bits |= replay::kBitWeapon;
      r.frames.push_back({static_cast<uint16_t>(15 + i % 3), bits});
    }
    return r;
  }

  // The trace of one run, without its first field (the frame) on the lines of the start.
  static std::vector<std::string> Play(const game::replay::Replay& r, const std::string& trace, int& exitCode) {
    platform::AutomationOptions options;
    options.root = Root();
    options.fixedStepMs = 15;
    options.seed = 5;
    options.trace = trace;
    platform::Automation automation;
    std::string error;
    EXPECT_TRUE(automation.Configure(options, error)) << error;
    // The settings path points at a file that does not exist.
    exitCode = game::replay::PlayAlone(automation, testing::TempDir() + "/no-such-settings.ini", r);
    // The trace is closed before it is read back, so all its lines are on disk. The split keeps
    // only lines that end in '\n'.
    automation.GetTrace().Close();
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(trace, bytes));
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(bytes.substr(at, end - at));
    return lines;
  }
};

TEST_F(ReplayAloneTest, AShippedStagePlaysTheSameTwiceWithoutVideoOrAudio) {
  // The check compares against what was already up before the runs, not against nothing.
  const Uint32 before = SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  const game::replay::Replay r = MadeUp();
  ASSERT_FALSE(r.stageDigest.empty());
  int first = -1, second = -1;
  const std::vector<std::string> one = Play(r, testing::TempDir() + "/alone1.trace", first);
  const std::vector<std::string> two = Play(r, testing::TempDir() + "/alone2.trace", second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  // Identical traces from two runs show that the simulation depends only on the replay and the
  // options.
  EXPECT_EQ(one, two);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO), before) << "the simulation alone opens no window or sound";

  auto has = [&](const std::string& part) {
    for (const std::string& line : one)
      if (line.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("\"event\":\"stage_start\",\"stage\":\"Orbita\",\"ok\":true"));
  EXPECT_TRUE(has("\"event\":\"state\",\"from\":5,\"to\":6"));
  EXPECT_TRUE(has("\"event\":\"replay_end\",\"stage\":\"Orbita\""));

  game::replay::Replay other = r;
  // A digest the shipped files cannot match makes PlayAlone refuse the replay with its own exit
  // code.
  other.stageDigest = std::string(32, '0');
  int refused = -1;
  Play(other, testing::TempDir() + "/alone3.trace", refused);
  EXPECT_EQ(refused, game::kReplayRefusedExit) << "the stage's files are not the replay's";
}

}  // namespace
