#pragma once
// The mouse pointer over the game window. The game hides it while it runs; its own windows show
// the arrow (message and log-in windows) or the busy pointer (wait window) and put back what
// was there when they close. The windows reach the pointer through CursorControl, so the game
// window owns the real one and tests can watch the rules.
#include <SDL2/SDL_mouse.h>

namespace game {

enum class CursorShape { Arrow, Busy };

struct CursorLook {
  bool visible = false;
  CursorShape shape = CursorShape::Arrow;
  bool operator==(const CursorLook&) const = default;
};

class CursorControl {
public:
  virtual ~CursorControl() = default;
  virtual CursorLook Current() const = 0;
  virtual void Set(const CursorLook& look) = 0;
};

// The SDL pointer. The busy pointer is made once and never freed here: SDL frees every pointer
// when its video system ends, so destroying this object after that is safe. It is meant to
// live within one run of the video system (the game window's).
class SdlCursor final : public CursorControl {
public:
  CursorLook Current() const override;
  void Set(const CursorLook& look) override;

private:
  SDL_Cursor* busy_ = nullptr;
  CursorShape shape_ = CursorShape::Arrow;
};

}  // namespace game
