#pragma once
// The ship fixture with the pictures of every shot, flash and pick-up, and a made-up stage map
// the shots see through the window's map hook: solid blocks and destructible blocks placed by
// the test. Sprites move as the frame loop moves them (the engine's move and dead passes).
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/enemigo.h"
#include "game/player/shots/shot_kinds.h"
#include "game/stage/map_objects.h"
#include "tests/game/player/ship_fixture.h"

namespace player_test {

class FakeMap : public game::MapTargets {
public:
  const game::MapObjectList& Destructibles() const override { return destructibles; }
  const game::MapObjectList& Solids() const override { return solids; }
  bool HitDestructible(game::TObjetoMapa& object) override {
    ++hits;
    object.AsSprite().Dead();
    return true;
  }
  game::MapObjectList destructibles, solids;
  int hits = 0;
};

class WeaponsTest : public ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    struct P { const char* name; int w, h, frames; } pictures[] = {
        {"DisparoNormal", 18, 8, 16},        {"DisparoRipple", 24, 48, 8},        {"DisparoSuperRipple", 32, 64, 8},
        {"DisparoLaserDer", 24, 8, 4},       {"DisparoLaser", 24, 8, 4},          {"DisparoLaserIzq", 24, 8, 4},
        {"DisparoLaserOrigen", 24, 24, 4},   {"DisparoMeteoDer", 20, 30, 4},      {"DisparoMeteo", 20, 30, 4},
        {"DisparoMeteoIzq", 20, 30, 4},      {"DisparoMeteoOrigen", 32, 32, 4},   {"DisparoScreewDer", 16, 56, 4},
        {"DisparoScreew", 16, 56, 4},        {"DisparoScreewIzq", 16, 56, 4},     {"DisparoScreewOrigen", 48, 48, 4},
        {"DisparoUpLaser", 32, 10, 4},       {"DisparoDiagonal1", 16, 16, 4},     {"DisparoDiagonal2", 16, 16, 4},
        {"DisparoMissile", 16, 16, 4},       {"DisparoLandMissile", 16, 16, 4},   {"DisparoHawkMissile", 16, 16, 4},
        {"DisparoHommingMissile", 16, 16, 4}, {"CogerArma", 64, 48, 8},           {"CogerSpeed", 48, 24, 6},
        {"OptionSuelto", 20, 16, 6},         {"Block", 32, 32, 1}};
    for (const P& p : pictures) window.DXImageList.Add(MakePicture(p.name, p.w, p.h, p.frames));
    for (const char* name : {"ChoqueDisparo", "ExplosionMuerte", "Explosion1", "DisparoEnemigo"})
      window.DXImageList.Add(MakePicture(name, 10, 10, 4));
    window.DXImageListEnemigos.Add(MakePicture("Enemy04A", 32, 24, 4));
    window.Ships().mapTargets = [this]() -> game::MapTargets* { return &map; };
    Place(100, 200);
  }

  // A fresh ship of this machine, playing.
  void NewShip() {
    window.DXSpriteEngine.Clear();
    ship = game::TJugador::Create(window.Ships(), 1, true, "Ana");
    window.SetLocalPlayer(ship);
    ship->LoadShipImage(true);
    ship->PlayState = game::kPlayStatePlaying;
  }
  // The ship alive and shown at (x, y), its fire point sampled at its front.
  void Place(double x, double y) {
    ship->LifeTimer = 0;
    ship->X = x;
    ship->Y = y;
    ship->ShowShip(true);
    ship->UpdateOptionTrail(30, false);
  }

  // A block of 32 x 32 at world (x, y) in the solid or the destructible list.
  game::TObjetoMapaAnimado* Block(double x, double y, bool destructible = false) {
    auto* block = window.DXSpriteEngine.Make<game::TObjetoMapaAnimado>(window.DXImageList.Find("Block"), "Block", nullptr);
    block->WorldX = block->X = x;
    block->WorldY = block->Y = y;
    block->Tipo = destructible ? game::kTipoWall : game::kTipoCollision;
    block->Enlist(destructible ? &map.destructibles : &map.solids);
    return block;
  }
  // The map objects leave the map's lists as the engine frees them: before the map goes.
  void TearDown() override { window.DXSpriteEngine.Clear(); }

  // An enemy of class `clase` ('N' air, 'B' ground base, listed in Bases) with `hitPoints` (-1:
  // indestructible) at world (x, y), its core box its whole picture.
  game::TEnemigo* Enemy(char clase, int hitPoints, double x, double y) {
    auto* e = window.DXSpriteEngine.Make<game::TEnemigo>(window.Enemigos(), 9, "A", 4, clase);
    e->SetPicture(window.DXImageListEnemigos.Find("Enemy04A"));
    e->X = x;
    e->Y = y;
    e->HitPoints = static_cast<int16_t>(hitPoints);
    e->Destructible = hitPoints != -1;
    e->CoreRight = e->Width;
    e->CoreBottom = e->Height;
    if (clase == 'B') window.Bases.push_back(e);
    return e;
  }

  // Centres a shot on the fire point, as the volley does.
  template <class T>
  T* Centred(T* shot) {
    shot->X = ship->Options[0]->CentreX() - shot->Width / 2.0;
    shot->Y = ship->Options[0]->CentreY() - shot->Height / 2.0;
    return shot;
  }

  // One frame of the loop's sprite work: input, move pass, dead pass.
  void Tick(int ms = 15) {
    window.DXInput.Update();
    window.DXSpriteEngine.Move(ms);
    window.DXSpriteEngine.Dead();
  }
  void Ticks(int total, int ms = 15) {
    for (int t = 0; t < total; t += ms) Tick(ms);
  }

  // Whether the sprite is still in the engine and not marked dead (without touching a freed one).
  bool Alive(const platform::Sprite* sprite) const {
    for (const auto& s : window.DXSpriteEngine.Sprites())
      if (s.get() == sprite) return !s->IsDead();
    return false;
  }

  template <class T>
  std::vector<T*> Live() {
    std::vector<T*> found;
    for (const auto& s : window.DXSpriteEngine.Sprites())
      if (auto* t = dynamic_cast<T*>(s.get()); t && !t->IsDead()) found.push_back(t);
    return found;
  }

  static constexpr int kFire = 32, kWeapon = 77, kDown = 40;
  FakeMap map;
};

}  // namespace player_test
