#include "game/shell/sonido.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"

namespace game {
namespace {

// A mono 16-bit PCM WAV of a tone, `ms` long.
std::string ToneWav(int ms) {
  const int rate = 22050, samples = rate * ms / 1000;
  std::string out;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i)); };
  out += "RIFF";
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out += "data";
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
  return out;
}

class SoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char tmpl[] = "/tmp/skarnid_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(platform::WriteFileBytes(File("short.wav"), ToneWav(150)));
    ASSERT_TRUE(platform::WriteFileBytes(File("long.wav"), ToneWav(3000)));
    ASSERT_TRUE(platform::WriteFileBytes(File("broken.wav"), "RIFF????WAVEjunk"));
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  SoundNotice Recorder() {
    return [this](std::string_view key, std::string_view file) { notices_.emplace_back(key, file); };
  }
  // Runs frames (Update, when `frames`) until `done` or a generous deadline; the mixer plays
  // in real time.
  template <class F>
  static bool Within(TSonido& s, F done, bool frames = true) {
    for (uint32_t end = SDL_GetTicks() + 5000; SDL_GetTicks() < end; SDL_Delay(10)) {
      if (frames) s.Update();
      if (done()) return true;
    }
    return false;
  }

  std::string dir_;
  std::vector<std::pair<std::string, std::string>> notices_;
};

// Percent to the mixer's 0..127: truncated for the settings at start-up, rounded for the sound
// volume saved by the options window.
TEST(MixerVolume, TimesOnePointTwoSevenTruncatedOrRounded) {
  struct Case { int percent; int truncated, rounded; } cases[] = {
      {0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {25, 31, 32}, {50, 63, 64}, {99, 125, 126}, {100, 127, 127}};
  for (const Case& c : cases) {
    EXPECT_EQ(MixerVolume(c.percent), c.truncated) << c.percent;
    EXPECT_EQ(MixerVolume(c.percent, true), c.rounded) << c.percent;
  }
}

TEST_F(SoundTest, NamesKeepTheirSlotsAndTheTableGrows) {
  TSonido s(Recorder());
  ASSERT_TRUE(s.AudioOpen());
  // More names than the 51 slots of the old table.
  for (int i = 0; i < 60; ++i) s.LoadSound("Sound" + std::to_string(i), File("short.wav"));
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(s.HasSound("SOUND" + std::to_string(i))) << i;
  // Loading a known name (any case) replaces its sample; an empty name is ignored.
  s.LoadSound("sound7", File("long.wav"));
  EXPECT_TRUE(s.HasSound("Sound7"));
  s.LoadSound("", File("short.wav"));
  EXPECT_TRUE(notices_.empty());
  // Names never loaded, or empty, play nothing.
  s.PlaySound("NeverLoaded", 0);
  s.PlaySound("", 0);
  EXPECT_EQ(s.SoundVolume("NeverLoaded"), -1);
}

TEST_F(SoundTest, MissingOrBrokenSoundFilesAreReportedOnceEachAndStaySilent) {
  TSonido s(Recorder());
  s.LoadSound("Muerte", File("Sonidos/Muerte.wav"));
  s.LoadSound("Laser", File("broken.wav"));
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[0], std::make_pair(std::string("m100"), std::string("Muerte.wav")));
  EXPECT_EQ(notices_[1], std::make_pair(std::string("m100"), std::string("broken.wav")));
  EXPECT_FALSE(s.HasSound("Muerte"));
  s.PlaySound("Muerte", 0);
  s.SetSoundVolume("Muerte", 10);
  EXPECT_TRUE(s.SoundOn);
}

TEST_F(SoundTest, VolumesFollowThePercentageAndTheSoundFlag) {
  TSonido s(Recorder());
  s.LoadSound("Chat", File("short.wav"));
  s.SetSoundVolume("chat", 25 * 127 / 100);
  EXPECT_EQ(s.SoundVolume("CHAT"), 31);
  s.SoundOn = false;
  s.SetSoundVolume("Chat", 100);
  EXPECT_EQ(s.SoundVolume("Chat"), 31);
}

TEST_F(SoundTest, AMissingMusicFileSwitchesMusicOffForTheRun) {
  TSonido s(Recorder());
  s.LoadMusic("GameOver", File("Musica/gameover.mp3"));
  EXPECT_FALSE(s.MusicOn);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], std::make_pair(std::string("m18"), std::string("gameover.mp3")));
  // Nothing more is loaded or played, and no further message appears.
  s.LoadMusic("FinNivel", File("long.wav"));
  EXPECT_FALSE(s.HasMusic("FinNivel"));
  s.PlayMusic("FinNivel", 1, 0);
  s.CrossFadeMusic("FinNivel", 1, 0);
  EXPECT_FALSE(s.MusicPlaying());
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(SoundTest, CrossFadeStartsThePendingTrackAfterTheOldOneFadedOut) {
  TSonido s(Recorder());
  s.LoadMusic("Mapa1", File("long.wav"));
  s.LoadMusic("Chat", File("long.wav"));
  s.PlayMusic("Mapa1", -1, 0);
  ASSERT_EQ(s.CurrentMusic(), "MAPA1");
  s.CrossFadeMusic("Chat", -1, 200);
  EXPECT_EQ(s.PendingMusic(), "Chat");
  EXPECT_EQ(s.CurrentMusic(), "MAPA1");  // still fading out
  EXPECT_TRUE(Within(s, [&] { return s.CurrentMusic() == "CHAT"; }));
  EXPECT_TRUE(s.MusicPlaying());
}

TEST_F(SoundTest, AfterACrossFadeEveryEndOfMusicStartsThePendingTrackAgain) {
  TSonido s(Recorder());
  s.LoadMusic("FinNivel", File("short.wav"));
  s.LoadMusic("Chat", File("short.wav"));
  // Nothing plays: the pending track starts at the next frame, fading in.
  s.CrossFadeMusic("FinNivel", 1, 50);
  EXPECT_FALSE(s.MusicPlaying());
  s.Update();
  EXPECT_EQ(s.CurrentMusic(), "FINNIVEL");
  // When it ends by itself, the next frame starts it again.
  ASSERT_TRUE(Within(s, [&] { return !s.MusicPlaying(); }, /*frames=*/false));
  s.Update();
  EXPECT_TRUE(s.MusicPlaying());
  // A track started directly (as the room's music) is followed by the pending one too.
  s.PlayMusic("Chat", 1, 0);
  ASSERT_EQ(s.CurrentMusic(), "CHAT");
  ASSERT_TRUE(Within(s, [&] { return !s.MusicPlaying(); }, /*frames=*/false));
  s.Update();
  EXPECT_EQ(s.CurrentMusic(), "FINNIVEL");
  EXPECT_TRUE(s.MusicPlaying());
}

TEST_F(SoundTest, StoppingAtOnceIsADeliberateStop) {
  TSonido s(Recorder());
  s.LoadMusic("Menu0", File("long.wav"));
  s.CrossFadeMusic("Menu0", -1, 50);
  s.Update();
  ASSERT_TRUE(s.MusicPlaying());
  s.StopMusic(0);
  EXPECT_FALSE(s.MusicPlaying());
  for (int i = 0; i < 5; ++i) s.Update();
  EXPECT_FALSE(s.MusicPlaying());
}

TEST_F(SoundTest, CrossFadeWithoutFadeTimeSwitchesAtOnce) {
  TSonido s(Recorder());
  s.LoadMusic("Mapa1", File("long.wav"));
  s.LoadMusic("GameOver", File("long.wav"));
  s.PlayMusic("Mapa1", -1, 0);
  s.CrossFadeMusic("GameOver", 1, 0);
  EXPECT_EQ(s.CurrentMusic(), "GAMEOVER");
  EXPECT_TRUE(s.MusicPlaying());
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGameRunsSilent) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    TSonido s(Recorder());
    EXPECT_FALSE(s.AudioOpen());
    EXPECT_FALSE(s.MusicOn);
    EXPECT_FALSE(s.SoundOn);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].first, "m99");
    s.LoadSound("Chat", File("short.wav"));
    s.PlaySound("Chat", 0);
    EXPECT_EQ(notices_.size(), 1u);  // one message only, then silence
    s.LoadMusic("Chat", File("long.wav"));
    s.PlayMusic("Chat", -1, 0);
    s.CrossFadeMusic("Chat", -1, 500);
    s.Update();
    EXPECT_FALSE(s.MusicPlaying());
  }
  setenv("SDL_AUDIODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
}

}  // namespace
}  // namespace game
