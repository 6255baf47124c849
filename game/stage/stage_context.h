#pragma once
// What the running stage uses of the game window: the sprite engine, the four image lists, the
// frame values, the display settings, the language texts, the sound manager, the message
// windows and the automation (random numbers, trace). The game window builds one once its
// language and sound exist (StageContextOf, game/shell/play_wiring.h); tests build their own.
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Automation;
class ImageList;
class SpriteEngine;
}  // namespace platform

namespace game {

struct FrameState;
struct PantallaSettings;
struct PlayerState;
class Language;
class TSonido;

struct StageContext {
  std::string programFolder;
  platform::SpriteEngine* engine = nullptr;
  platform::ImageList* images = nullptr;       // DXImageList: Estrellas, Nuves, start, PreviewDefecto
  platform::ImageList* enemyImages = nullptr;  // DXImageListEnemigos
  platform::ImageList* mapImages = nullptr;    // DXImageListMapa
  platform::ImageList* previews = nullptr;     // DXImageListPreviews
  FrameState* frame = nullptr;
  const PantallaSettings* pantalla = nullptr;  // Transparencias, CanalAlpha
  const Language* language = nullptr;
  platform::Automation* automation = nullptr;
  TSonido* sonido = nullptr;                   // none: the stage is silent

  // The message window: text and up to three captions (left, middle, right); the button
  // pressed, 1..3, or 0 when the window ended without one. Empty: the text goes to the log.
  std::function<int(std::string_view text, std::string_view left, std::string_view middle, std::string_view right)>
      messageBox;
  std::function<void(std::string_view text)> showWaitBox;
  std::function<void()> closeWaitBox;
  std::function<void(std::string_view name)> playSound;
  // The player chose to download a newer version of an outdated stage: open `url` and end the
  // program.
  std::function<void(const std::string& url)> downloadAndQuit;
  // The local player (none before its ship exists): its ScrollOffset starts at 0 with play.
  std::function<PlayerState*()> localPlayer;
  // Whether an enemy with this Id is in the game's list of enemies (scroll stop events); the
  // enemies install it.
  std::function<bool(int id)> enemyAlive;
};

}  // namespace game
