#pragma once
// TF_Mapa, the map view: the open stage's map objects, enemies and background layers drawn as
// sprites at pixel scale (zoomable), the guide lines of a 640- and a 720-pixel-wide game screen,
// the cursor sprite that previews what the mouse places, edge scrolling, and the mouse editing
// modes (select, add objects and enemies, move with Ctrl). It owns the document and turns the
// author's input into the document's edit operations; it redraws from the document whenever the
// document changes. The controls panel reaches it through the operations below and the shared
// ViewControls.
//
// Trace events: "stage_opened" (stage, objects, enemies, events), "stage_saved" (stage, ok,
// digest), "object_added" (index, picture, x, y, columns, rows), "enemy_added" (picture, id, x,
// y, count), "selected" (what, index: when a click picks another one), "moved" (what, index, x, y),
// "undo" and "redo" (edit), "stage_created" (stage).
#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/document/stage_document.h"
#include "editor/view/dialogs.h"
#include "editor/view/view_controls.h"
#include "editor/view/view_sprites.h"
#include "game/stage/layers.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/sprite_engine.h"

namespace editor {

inline constexpr int kViewWidth = 720;    // the map view's client size
inline constexpr int kViewHeight = 480;
inline constexpr int kMaxObjects = 9999;  // adding stops above this many objects

enum class EditMode { Idle, AddObject, MoveObject, AddEnemy, MoveEnemy };

class TF_Mapa {
public:
  TF_Mapa(platform::Automation& automation, Dialogs& dialogs, ViewControls& controls, std::string programDir);
  ~TF_Mapa();
  TF_Mapa(const TF_Mapa&) = delete;
  TF_Mapa& operator=(const TF_Mapa&) = delete;

  // ---- operations of the controls ----
  // Opens a stage folder (asks first when the open one is not saved); false when not opened.
  bool OpenStage(const std::string& folder, bool readMapAndEvents = true);
  // Asks for the identifier, creates the stage and opens it.
  bool NewStage();
  bool SaveStage();
  void Undo();
  void Redo();
  // Enters the adding modes with the controls' picture or enemy kind.
  void StartAddingObject();
  void StartAddingEnemy();
  void ZoomIn();   // "Increase zoom"
  void ZoomOut();  // "Reduce zoom"
  void ScrollTo(int position);  // origin x = -position
  // The grid fields were edited: they become the stage's.
  void GridChanged();
  // Ends adding or moving and hides the cursor sprite.
  void EndModes();
  // "Move": picks up the selected object (objects tab) or enemy (enemies tab).
  void StartMovingSelected();
  // The picture of an enemy kind and variant ("Enemy07B"), else variant A's; nullptr without frames.
  platform::Picture* EnemyPicture(const std::string& name) const;
  // Whether the editor may close now (asks when the stage is not saved).
  bool ConfirmClose();

  // ---- input and drawing ----
  // The pointer at window position (x, y) with the buttons held now; Ctrl held or not.
  void Mouse(int x, int y, bool left, bool right, bool ctrl);
  void KeyDown(SDL_Keycode key, bool ctrl);
  // One tick of the view's timer: moves the sprites by `ms`.
  void Step(double ms);
  // Draws the view into `area` of the renderer's target.
  void Draw(SDL_Renderer* renderer, const SDL_Rect& area);

  TMapa* Doc() { return doc_.get(); }
  const TMapa* Doc() const { return doc_.get(); }
  const platform::ImageList& MapPictures() const { return mapPictures_; }
  double Zoom() const { return zoom_; }
  const std::string& ProgramDir() const { return programDir_; }
  double OriginX() const { return engine_.WorldX; }
  // Asks, then reads the stage's Graficos\ folder again for new pictures.
  void ScanGraphics();

private:
  void CloseStage();
  void SetZoom(double zoom);
  // The display surface at the view's size x `zoom`; false when the renderer refuses it.
  bool MakeSurface(SDL_Renderer* renderer, double zoom);
  void Rebuild();
  void BuildLayers();
  void UpdateLayers();
  void SetCursor(platform::Picture* picture, int columns, int rows);
  void HideCursor();
  // Cuts the pictures by the frames that Graficos.ini and Enemigos.ini give them now.
  void RecutPictures();
  int ObjectAt(double x, double y) const;
  int EnemyAt(double x, double y) const;
  void Release();
  void PlaceObject();
  void PlaceEnemy();
  void Tell(std::string_view text) { dialogs_.Message(text); }

  platform::Automation& automation_;
  Dialogs& dialogs_;
  ViewControls& c_;
  std::string programDir_;
  std::unique_ptr<TMapa> doc_;
  platform::SpriteEngine engine_;
  platform::ImageList mapPictures_, enemyPictures_;
  std::vector<ObjetoSprite*> objects_;
  std::vector<platform::ImageSprite*> enemies_;
  std::array<game::TFondo*, 4> layers_{};
  platform::BackgroundSprite* cursor_ = nullptr;
  uint64_t builtRevision_ = 0;
  double zoom_ = 1.0;
  EditMode mode_ = EditMode::Idle;
  int moving_ = -1;                  // the object or enemy being moved
  std::optional<SDL_Point> anchor_;  // where the held drag began (snapped map point)
  SDL_Texture* surface_ = nullptr;   // the display surface: view size x zoom
  SDL_Renderer* surfaceRenderer_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
};

}  // namespace editor
