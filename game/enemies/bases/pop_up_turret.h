#pragma once
// Kind 3, the pop-up turret (base03.cpp), which kind 4 extends: it opens at random and releases
// darts while open; it can be hurt only while open, and stays as a wreck (frame 2).
#include "game/enemies/bases/base.h"

namespace game {

class TBase3 : public TBase {
public:
  TBase3(EnemyContext& context, const stage::TEvento& event, int kind = 3);

  double OpenMs = 0;

  void Step(double a) override;

protected:
  // On the host, every step the turret stands open (after its dart).
  virtual void WhileOpen() {}
};

}  // namespace game
