#pragma once
// Test play (`SkarnidOnline --play-stage NAME [--from X]`, Mapwright's "Play" and F5): the stage
// NAME played offline at once, without the menu and the room, by the player's own ship under the
// keyboard or joystick, its scroll starting at X (GameFlow::StartChosenStage). The end of the
// stage ends the program: cleared (exit code 0), given up with Escape, lost (game over, time
// over) or closed (exit code 1). No profile is asked for, and nothing is kept: no record in the
// stage's Info.ini, no upload, the settings file as it was. Trace: "test_play_start" (`stage`,
// `from`, `origin_x`, `ship_x`, `ship_y`), "test_play_refused" (`stage`), "test_play_end"
// (`stage`, `cleared`, `frames`).
#include <string>

namespace game {

class TF_Principal;

class TestPlay {
 public:
  TestPlay(TF_Principal& window, std::string stage, double from) : w_(window), stage_(std::move(stage)), from_(from) {}
  // Takes over the game flow states 0 (the display only), 2 (the stage starts instead of the
  // menu) and 3 (the end instead of the room), and keeps the settings file unwritten.
  void Install();
  // The program's exit code.
  int ExitCode() const { return cleared_ ? 0 : 1; }

 private:
  void Start();
  void End();

  TF_Principal& w_;
  std::string stage_;
  double from_ = 0;
  int frames_ = 0;
  bool started_ = false;
  bool cleared_ = false;
};

}  // namespace game
