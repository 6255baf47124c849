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
// "undo" and "redo" (edit), "stage_created" (stage), "changed_on_disk" (stage, files),
// "stage_saved_as" (stage, as, ok), "autosaved" (stage, ok, path, objects, enemies),
// "recovery_offered" (stage, answer), "recovered" (stage, objects, enemies), "test_copy_removed".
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
#include "platform/child_process.h"
#include "platform/image_list.h"
#include "platform/sprite_engine.h"

namespace editor {

inline constexpr int kViewWidth = 720;    // the map view's client size in the smallest window
inline constexpr int kViewHeight = 480;
inline constexpr int kMaxObjects = 9999;  // adding stops above this many objects
inline constexpr const char* kTestPlaySuffix = "~test";  // the test play's copy: Mapas\<stage>~test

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
  // Saves; asks first when another window or program changed the files (Save as, Reload,
  // Overwrite, Cancel). A save is told on the status line; a failure in a message.
  bool SaveStage();
  // Asks for a new identifier and saves the document as that stage (Save As).
  bool SaveStageAs();
  // Unsaved work kept in Mapas\<stage>~<pid>.recovery once `periodMs` passed after an edit not
  // yet kept (0: never); removed when saved or given up. Called every frame with the clock.
  void SetAutosavePeriod(uint32_t periodMs) { autosaveMs_ = periodMs; }
  void Autosave(uint32_t nowMs);
  // At start: offers back, one by one, the work kept by editors that were killed or crashed;
  // true when a stage was opened with it.
  bool OfferRecovery();
  void Undo();
  void Redo();
  // Enters the adding modes with the controls' picture or enemy kind.
  void StartAddingObject();
  void StartAddingEnemy();
  // The view's client size in window pixels (the window was resized). The zoom follows: the view
  // keeps showing a whole 720-pixel game screen and the map's 480-pixel height, magnified until
  // one of them fills it (a wide window shows more of the stage's length).
  void SetViewSize(int width, int height);
  int ViewWidth() const { return viewW_; }
  int ViewHeight() const { return viewH_; }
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
  // Whether the editor may close now (asks when the stage is not saved: "Yes", "Save and exit",
  // "No").
  bool ConfirmClose();
  // Test play (F5, "Play"): the document as it is now saved into the stage folder
  // Mapas\<stage>~test (a copy; the stage's own files are not touched), then the game started
  // on it from the view's scroll position (SkarnidOnline --play-stage <stage>~test --from X).
  // The copy is removed when the editor closes. Trace "test_play" (stage, from, ok).
  void TestPlay();

  // ---- input and drawing ----
  // The pointer at window position (x, y) with the buttons held now; Ctrl held or not.
  // On the objects and enemies tabs a drag from an empty place (or from anywhere with Shift held)
  // selects every object and enemy its rectangle touches.
  void Mouse(int x, int y, bool left, bool right, bool ctrl);
  // Keys on the view: Ctrl+Z/Y/S undo, redo, save; Ctrl+C/X/V copy, cut, paste (at the pointer)
  // the selection; Delete; arrows move the selection by a pixel (with Shift by the grid), or
  // without one scroll; Page Up/Down scroll a view's width, Home and End to the stage's ends;
  // Escape leaves the modes and the selection.
  void KeyDown(SDL_Keycode key, bool ctrl, bool shift = false);
  // The wheel over the view at (x, y): zooms in (steps > 0) or out, the map point under the
  // pointer staying where it is.
  void Wheel(int x, int y, int steps);
  // Moves the view with the map by (dx, dy) window pixels (a middle-button or Space drag).
  void PanBy(int dx, int dy);
  // One tick of the view's timer: moves the sprites by `ms`.
  void Step(double ms);
  // Draws the view into `area` of the renderer's target.
  void Draw(SDL_Renderer* renderer, const SDL_Rect& area);

  // While an object or enemy is being moved: its index and where the cursor would put it
  // (x, y, columns, rows), for the panel's fields to follow.
  struct Moving {
    int index;
    bool enemy;
    int x, y, columns, rows;
  };
  std::optional<Moving> MovingNow() const;

  TMapa* Doc() { return doc_.get(); }
  const TMapa* Doc() const { return doc_.get(); }
  const platform::ImageList& MapPictures() const { return mapPictures_; }
  double Zoom() const { return zoom_; }
  const std::string& ProgramDir() const { return programDir_; }
  double OriginX() const { return engine_.WorldX; }
  double OriginY() const { return engine_.WorldY; }
  // Asks, then reads the stage's Graficos\ folder again for new pictures.
  void ScanGraphics();
  // Reads the new pictures of Graficos\ without asking (after an import).
  void AddPictures();
  // Shared enemy pictures a boss or base dialog chose: each is copied into the stage's
  // Enemigos\ folder by the save (and the test play's copy) while Enemigos.ini names it.
  void NoteSharedPictures(const std::vector<std::string>& names);

  // For the minimap: every object and enemy as a box in map pixels, and the stage's length.
  struct MapBox {
    float x, y, w, h;
    bool enemy, selected;
  };
  std::vector<MapBox> Boxes() const;
  int StageLength() const;
  // The selection of several objects and enemies (indices into the document's lists).
  const std::vector<size_t>& SelectedObjects() const { return selObjects_; }
  const std::vector<size_t>& SelectedEnemies() const { return selEnemies_; }
  void Copy();
  void Cut();
  void Paste();

private:
  void CloseStage();
  void DropRecovery();  // removes this editor's recovery file
  // A new zoom factor with the map point under window point (x, y) kept in place.
  void SetZoom(double zoom, int x, int y);
  void SetZoom(double zoom) { SetZoom(zoom, viewW_ / 2, viewH_ / 2); }
  // The map point under window point (x, y): the map coordinates shown, and the cursor sprite
  // there when no drag holds it (after a wheel zoom the pointer points at another map point).
  void PointAt(int x, int y);
  // Keeps the origin within the map: x from (view width x zoom - 31125) to 0, y from
  // (view height x zoom - 480) to 0 (0 when the view shows the whole height).
  void ClampOrigin();
  void ClearSelection();
  // What copy and cut take: the selection of several, else the one selected on the tab shown.
  void Targets(std::vector<size_t>* objects, std::vector<size_t>* enemies) const;
  // The display surface at the view's size x `zoom`; false when the renderer refuses it.
  bool MakeSurface(SDL_Renderer* renderer, double zoom);
  void Rebuild();
  // The stage's replacement pictures of enemies and lasers (Grafico keys), to notice a change.
  std::string PictureSignature() const;
  bool LoadEnemyPicturesNow();
  void BuildLayers();
  void UpdateLayers();
  void SetCursor(platform::Picture* picture, int columns, int rows);
  void HideCursor();
  // Cuts the pictures by the frames that Graficos.ini and Enemigos.ini give them now.
  void RecutPictures();
  int ObjectAt(double x, double y) const;
  void FinishBand();
  int EnemyAt(double x, double y) const;
  void Release();
  void PlaceObject();
  void PlaceEnemy();
  void Tell(std::string_view text) { dialogs_.Message(text); }

  platform::Automation& automation_;
  Dialogs& dialogs_;
  platform::ChildProcess game_;  // the game of the last test play
  std::string playCopy_;         // its stage folder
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
  std::vector<std::string> sharedPictures_;  // NoteSharedPictures
  std::string pictureSignature_;  // the replacement pictures the enemy pictures were loaded with
  double zoom_ = 1.0;
  int viewW_ = kViewWidth, viewH_ = kViewHeight;
  EditMode mode_ = EditMode::Idle;
  int moving_ = -1;                  // the object or enemy being moved
  std::optional<SDL_Point> anchor_;  // where the held drag began (snapped map point)
  std::optional<SDL_Point> band_;    // where a selecting drag began (map point)
  SDL_Point bandEnd_{0, 0};
  std::vector<size_t> selObjects_, selEnemies_;
  // What Ctrl+C or Ctrl+X took: objects, enemies, and the bosses' stop events.
  std::vector<stage::MapObject> clipObjects_;
  std::vector<stage::TEvento> clipEnemies_, clipStops_;
  uint32_t autosaveMs_ = 60000;
  std::string recoveryPath_;          // this editor's recovery file, when written
  uint64_t autosavedRevision_ = 0;    // the document's revision it holds
  std::optional<uint32_t> dirtySince_;  // when an edit not yet kept was first seen
  SDL_Texture* surface_ = nullptr;   // the display surface: view size x zoom
  SDL_Renderer* surfaceRenderer_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
};

}  // namespace editor
