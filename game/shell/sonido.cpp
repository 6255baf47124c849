/*
 * Plays effects and music through SDL_mixer, keeping each loaded sample or track in a name-keyed
 * slot. A fading change of track happens in two steps. First, CrossFadeMusic stores the pending
 * track and fades the old one out. Then the mixer's finished hook sets a shared flag on the audio
 * thread, and Update consumes it on the next frame and starts the pending track. A halt without a
 * fade clears the flag, so a deliberate stop never starts the pending track.
 */
#include "game/shell/sonido.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

// The mixer's end-of-music hook takes no user pointer, so its notice goes through this one flag:
// set on the audio thread (or inside Mix_HaltMusic), read and cleared by TSonido::Update.
std::atomic<bool> musicEnded{false};

// Runs on the audio thread, or synchronously inside Mix_HaltMusic; it only sets the flag, leaving
// every mixer call to the window thread.
void SDLCALL OnMusicFinished() { musicEnded.store(true); }

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <class Slots>
auto* FindSlot(Slots& slots, std::string_view name) {
  // Slot names are stored upper case, so the query is upper-cased once and compared exactly:
  // "shot" and "SHOT" find the same slot.
  std::string key = platform::ToUpperAscii(name);
  for (auto& slot : slots)
    if (slot.name == key) return &slot;
  return static_cast<decltype(&slots[0])>(nullptr);
}

// The slot of `name`, appended when the name is new (a new name's slot is its position).
template <class Slots>
auto& SlotFor(Slots& slots, std::string_view name) {
  if (auto* slot = FindSlot(slots, name)) return *slot;
  // push_back can reallocate the vector, so a slot pointer found earlier is not to be kept across
  // this call.
  slots.push_back({platform::ToUpperAscii(name), nullptr});
  return slots.back();
}

}  // namespace

// Example: 50 percent gives 6350/100 = 63 truncated, (6350 + 50)/100 = 64 rounded; 100 gives 127
// either way.
int MixerVolume(int percent, bool rounded) { return rounded ? (percent * 127 + 50) / 100 : percent * 127 / 100; }

TSonido::TSonido(SoundNotice notice) : notice_(std::move(notice)) {
  musicEnded.store(false);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    Mix_Init(MIX_INIT_MP3);
    audioOpen_ = Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) == 0;
    // A failed open is still closed and both flags below stay off, so no sound or music is loaded
    // afterwards.
    if (!audioOpen_) Mix_CloseAudio();
  }
  MusicOn = SoundOn = audioOpen_;
  if (!audioOpen_ && notice_) notice_("m99", "");
}

TSonido::~TSonido() {
  if (audioOpen_) {
    // The hook is removed before the halt so halting does not set the flag during teardown; all
    // channels stop before their chunks are freed below.
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
  }
  for (auto& s : sounds_) Mix_FreeChunk(s.chunk);
  for (auto& m : music_) Mix_FreeMusic(m.music);
  if (audioOpen_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TSonido::SoundSlot* TSonido::FindSound(std::string_view name) { return FindSlot(sounds_, name); }
const TSonido::SoundSlot* TSonido::FindSound(std::string_view name) const { return FindSlot(sounds_, name); }
TSonido::MusicSlot* TSonido::FindMusic(std::string_view name) { return FindSlot(music_, name); }
const TSonido::MusicSlot* TSonido::FindMusic(std::string_view name) const { return FindSlot(music_, name); }

void TSonido::LoadSound(std::string_view name, const std::string& file) {
  if (name.empty() || !audioOpen_) return;  // without a device the game is silent, not noisy
  SoundSlot& slot = SlotFor(sounds_, name);
  // Reloading a known name frees its old sample first; the slot keeps its position, and stays
  // empty when the new load fails.
  if (slot.chunk) {
    Mix_FreeChunk(slot.chunk);
    slot.chunk = nullptr;
  }
  std::string bytes;
  if (platform::ReadFileBytes(file, bytes) && !bytes.empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw) slot.chunk = Mix_LoadWAV_RW(rw, 1);
  }
  if (!slot.chunk && notice_) notice_("m100", BaseName(file));
}

void TSonido::PlaySound(std::string_view name, int loops) {
  if (name.empty()) return;
  if (SoundSlot* slot = FindSound(name); slot && slot->chunk) Mix_PlayChannel(-1, slot->chunk, loops);
}

void TSonido::SetSoundVolume(std::string_view name, int volume) {
  if (!SoundOn) return;
  if (SoundSlot* slot = FindSound(name); slot && slot->chunk) Mix_VolumeChunk(slot->chunk, volume);
}

void TSonido::LoadMusic(std::string_view name, const std::string& file) {
  if (!MusicOn || name.empty()) return;
  MusicSlot& slot = SlotFor(music_, name);
  if (slot.music) {
    Mix_FreeMusic(slot.music);  // halts it first when it is the playing track
    slot.music = nullptr;
  }
  if (platform::FileExists(file)) slot.music = Mix_LoadMUS(file.c_str());
  // One unloadable track turns MusicOn off, which makes every music call, later loads included, do
  // nothing for the rest of the run.
  if (!slot.music) {
    MusicOn = false;
    if (notice_) notice_("m18", BaseName(file));
  }
}

void TSonido::PlayMusic(std::string_view name, int loops, int fadeMs) {
  if (!MusicOn) return;
  MusicSlot* slot = FindMusic(name);
  if (!slot || !slot->music) return;
  int rc = fadeMs > 0 ? Mix_FadeInMusic(slot->music, loops, fadeMs) : Mix_PlayMusic(slot->music, loops);
  if (rc == 0) current_ = slot->name;
}

void TSonido::SetMusicVolume(int volume) {
  if (MusicOn) Mix_VolumeMusic(volume);
}

void TSonido::PauseMusic() {
  if (MusicOn) Mix_PauseMusic();
}

void TSonido::ResumeMusic() {
  if (MusicOn) Mix_ResumeMusic();
}

void TSonido::StopMusic(int fadeMs) {
  if (!MusicOn) return;
  if (fadeMs > 0) {
    Mix_FadeOutMusic(fadeMs);
  } else {
    Mix_HaltMusic();
    // Mix_HaltMusic invokes the finished hook synchronously; clearing the flag afterwards keeps
    // Update from starting the pending track after a deliberate halt.
    musicEnded.store(false);
  }
}

void TSonido::CrossFadeMusic(std::string_view name, int loops, int fadeMs) {
  pending_ = {std::string(name), loops, fadeMs};
  bool wasPlaying = MusicPlaying();
  StopMusic(fadeMs);
  if (fadeMs > 0) {
    if (audioOpen_ && !hookRegistered_) {
      // Registered once and kept until the destructor, so every later end of music, not only this
      // fade, starts the pending track again.
      Mix_HookMusicFinished(OnMusicFinished);
      hookRegistered_ = true;
    }
    // Nothing was playing, so no end will be reported: the new track starts at the next frame.
    if (!wasPlaying) musicEnded.store(true);
  } else {
    PlayMusic(name, loops, 0);
  }
}

void TSonido::Update() {
  // exchange reads and clears the flag in one step, so one reported end starts the pending track
  // once; before the first fading cross-fade no hook exists and nothing starts.
  if (hookRegistered_ && musicEnded.exchange(false)) PlayMusic(pending_.name, pending_.loops, pending_.fadeMs);
}

bool TSonido::HasSound(std::string_view name) const {
  const SoundSlot* slot = FindSound(name);
  return slot && slot->chunk;
}

bool TSonido::HasMusic(std::string_view name) const {
  const MusicSlot* slot = FindMusic(name);
  return slot && slot->music;
}

int TSonido::SoundVolume(std::string_view name) const {
  const SoundSlot* slot = FindSound(name);
  return slot && slot->chunk ? Mix_VolumeChunk(slot->chunk, -1) : -1;
}

bool TSonido::MusicPlaying() const { return audioOpen_ && Mix_PlayingMusic() != 0; }

}  // namespace game
