#pragma once
// TSonido: the game's sound effects and music on SDL_mixer. Sounds and music tracks are kept
// under names (compared without regard to case); a name keeps its slot for the whole run and
// the tables grow as names arrive. Every call comes from the window thread; the mixer's
// end-of-music notice arrives on the audio thread and is acted on by Update() at the next frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace game {

// How TSonido tells the player about a failure: the language key of the message
// ("m99" no audio device, "m100" a sound file, "m18" a music file) and the file's name.
using SoundNotice = std::function<void(std::string_view messageKey, std::string_view fileName)>;

// A volume in percent (0..100) on the mixer's 0..127 scale: times 1.27, truncated (the volumes of
// the settings at start-up) or rounded (the sound volume the options window saves).
int MixerVolume(int percent, bool rounded = false);

class TSonido {
public:
  // Opens the audio device: 22050 Hz, signed 16-bit little-endian, stereo, 4096-byte buffers.
  // Without a device both flags are off and the game runs silent.
  explicit TSonido(SoundNotice notice);
  ~TSonido();  // frees every sample and track and closes the device
  TSonido(const TSonido&) = delete;
  TSonido& operator=(const TSonido&) = delete;

  bool MusicOn = false;  // also switched off for the run by a music file that fails to load
  bool SoundOn = false;

  void LoadSound(std::string_view name, const std::string& file);
  void PlaySound(std::string_view name, int loops);        // loops = extra repetitions
  void SetSoundVolume(std::string_view name, int volume);  // 0..127

  void LoadMusic(std::string_view name, const std::string& file);
  // Loops as the mixer counts them: -1 forever, 0 and 1 once, n n times. Fade in milliseconds.
  void PlayMusic(std::string_view name, int loops, int fadeMs);
  void SetMusicVolume(int volume);  // 0..127
  void PauseMusic();
  void ResumeMusic();
  // Fades the music out over `fadeMs`, or halts it at once with 0 (a halt is a deliberate stop:
  // the pending track of CrossFadeMusic is not started by it).
  void StopMusic(int fadeMs);
  // Remembers the track as pending and stops the current one with the fade; with a fade the
  // pending track fades in once the old one has ended (and again whenever music ends later in
  // the run), without one it starts at once.
  void CrossFadeMusic(std::string_view name, int loops, int fadeMs);
  // Called once per frame on the window thread: starts the pending track when the mixer has
  // reported the end of a music track since the last call.
  void Update();

  bool AudioOpen() const { return audioOpen_; }
  bool HasSound(std::string_view name) const;   // loaded with a sample
  bool HasMusic(std::string_view name) const;
  int SoundVolume(std::string_view name) const;  // -1 for an unknown or empty name
  bool MusicPlaying() const;
  const std::string& CurrentMusic() const { return current_; }  // last track started, upper case
  const std::string& PendingMusic() const { return pending_.name; }

private:
  struct SoundSlot { std::string name; Mix_Chunk* chunk = nullptr; };
  struct MusicSlot { std::string name; _Mix_Music* music = nullptr; };
  struct Pending { std::string name; int loops = 0; int fadeMs = 0; };

  SoundSlot* FindSound(std::string_view name);
  const SoundSlot* FindSound(std::string_view name) const;
  MusicSlot* FindMusic(std::string_view name);
  const MusicSlot* FindMusic(std::string_view name) const;

  SoundNotice notice_;
  bool audioOpen_ = false;
  bool hookRegistered_ = false;
  std::vector<SoundSlot> sounds_;
  std::vector<MusicSlot> music_;
  Pending pending_;
  std::string current_;
};

}  // namespace game
