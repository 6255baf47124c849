#pragma once
// The common part of the game's windows: the look (black, borderless, centred over the game
// when it appears, translucent on request, dragged by its background) and the modal loop that
// suspends the game's frame loop while a window waits for the user.
#include <SDL2/SDL_keycode.h>

#include <functional>
#include <vector>

#include "platform/ui.h"

namespace game {

struct WindowHost;

// The keys pressed inside a modal window during one of its frames, in order (key repeats of a
// held key are left out, so a key held when the window opened does not answer it).
using ModalKeys = std::vector<SDL_Keycode>;

// Runs a modal window over the last game frame through platform::RunModal. While it runs, the
// frame loop is marked suspended and the input component still follows the keyboard, so a key
// released inside the window is not left held in the game. When it ends, the input is read
// once, so the keys tapped inside the window do not act in the game, and the loop's flag is
// put back. `body` draws the window inside a user-interface frame and returns true when the
// window is finished.
platform::ModalResult RunGameModal(WindowHost& host, const std::function<bool(const ModalKeys&)>& body);

// Begins a game-styled window of the given size (inside a user-interface frame); always pair
// with ImGui::End(). `focus` brings it to the front and gives it the keyboard.
void BeginGameWindow(const char* id, float width, float height, bool translucent, bool focus);

// Draws the lines of `text` ("\n" breaks) inside the box at (x, y, w, h) of the current window,
// each line centred; what does not fit is cut.
void DrawCentredText(const char* text, float x, float y, float w, float h);

}  // namespace game
