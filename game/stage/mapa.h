#pragma once
// TMapa: the stage being played. Constructing it loads a stage folder the way the game does
// (settings, version and digest checks, enemy records, music, map pictures, background layers,
// map objects) and tells the player about every step that fails; Loaded() says whether all of
// them succeeded, and a TMapa that is not loaded must be destroyed at once. It owns the stage's
// two event lists and its layers; its three map-object lists refer to sprites of the engine,
// sorted by world x for the collision scan. Destroying it unloads the stage from the engine and
// the image lists.
//
//   TMapa mapa(context, "Orbita");      // loaded: objects read, events not yet
//   if (mapa.Loaded() && mapa.StartPlay()) ...   // events and objects read again, layers reset
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/stage/layers.h"
#include "game/stage/map_objects.h"
#include "game/stage/stage_context.h"
#include "stageformat/events_file.h"
#include "stageformat/messages.h"
#include "stageformat/stage_load.h"

namespace game {

using stage::TEvento;

inline constexpr int kSoundThrottleMs = 200;        // least time between two wall sounds
inline constexpr long long kMaxFixedTiles = 1000000; // tiles of all fixed objects together

class TMapa final : public MapTargets {
 public:
  TMapa(const StageContext& context, std::string_view folder);
  ~TMapa();
  TMapa(const TMapa&) = delete;
  TMapa& operator=(const TMapa&) = delete;

  bool Loaded() const { return loaded_; }
  const std::string& Carpeta() const { return carpeta_; }

  // What the stage's files hold (only while loaded).
  const stage::LoadedStage& Data() const { return *stage_; }
  const stage::StageConfig& Config() const { return stage_->config; }
  const stage::StageInfo& Info() const { return stage_->info; }
  const std::string& Digest() const { return stage_->digest; }
  stage::EnemyTables& InfoEnemigos() { return *stage_->enemies; }
  // Whether Musica<n> (1...5) is registered as "Mapa<n>".
  bool HasMusic(int n) const { return n >= 1 && n <= 5 && music_[n - 1]; }

  MapObjectList CollisionList;     // Tipo 0
  MapObjectList DestructibleList;  // Tipo 2 and 3
  MapObjectList BackgroundList;    // Tipo 1 (and any unknown type)
  std::vector<TEvento> EnemyEvents;   // Tipo 0, by PosInicial then Orden
  std::vector<TEvento> StageEvents;   // Tipo 1...20
  std::array<TFondo*, 4> Fondos{};    // background layers 1...4
  TEstrellas* Nuves = nullptr;        // the cloud layer, when Nuves is set
  std::array<TEstrellas*, 3> Estrellas{};  // the star layers, when Estrellas is set
  int StageLength = 1;
  int StopTimer = 0;                  // ms of the running "stop scroll for time" event
  int16_t CurrentMusic = 0;           // 1...5, the stage music started last

  // The star and cloud layers the settings ask for (once, when the stage has been loaded).
  void CreateStarsAndClouds();
  // mapa.pmg again: the objects of the previous read are removed first. False after telling
  // the player (m13 with the download question, m21, m22).
  bool ReadMap();
  // eventos.pme into the two lists, the stage length, the pictures of the enemy kinds used; an
  // unreadable file is told (m10) and leaves the lists empty.
  void ReadEvents();
  // The start of play: events and objects read again, origin and scroll reset, music 1 started,
  // background layers hidden, stars and clouds shown, placed from the play's random state (read
  // from a copy: the sequence is not moved). False when the map could not be read.
  bool StartPlay();
  // A shot hit `object` of the destructible list: whether the hit counts. A Regenerate tile
  // vanishes for 4000 ms and stays in the list; any other object is marked dead and leaves the
  // list when it is freed.
  bool HitDestructible(TObjetoMapa& object) override;
  const MapObjectList& Destructibles() const override { return DestructibleList; }
  const MapObjectList& Solids() const override { return CollisionList; }

 private:
  void Load(std::string_view folder);
  bool RunStep(const char* failureKey, bool (TMapa::*step)());
  bool LoadEnemyRecords();
  bool RegisterMusic();
  bool LoadPictures();
  bool CreateLayers();
  void PlaceSky();
  bool CreateObjects(const std::vector<stage::MapObject>& objects);
  void RemoveObjects();
  void Tell(const stage::UserMessage& message) const;
  void Refuse(const stage::UserMessage& message, const std::string& downloadUrl) const;
  void ThrottledSound(const char* name) const;

  StageContext ctx_;
  std::string carpeta_;
  std::unique_ptr<stage::LoadedStage> stage_;
  std::array<bool, 5> music_{};
  bool loaded_ = false;
};

}  // namespace game
