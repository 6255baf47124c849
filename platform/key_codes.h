#pragma once
// Windows virtual-key codes, as the settings file stores key bindings, and the SDL scancodes they
// stand for. One table serves both directions; codes without a key map to nothing.
#include <SDL2/SDL_scancode.h>
#include <string>

namespace platform {

// SDL_SCANCODE_UNKNOWN for a code that names no key (any int is safe to pass).
SDL_Scancode ScancodeOfVirtualKey(int virtualKey);
// 0 for a scancode without a virtual-key code. Left and right Shift/Ctrl/Alt both give 16/17/18.
int VirtualKeyOfScancode(SDL_Scancode scancode);
// The name of a key code for help texts: "enter", "esc", "space", "page up", "left", "f1".. "f12",
// ...; any other code from 1 to 255 is the single character with that code (77 -> "M"), read in
// the Windows western code page and returned as UTF-8; codes outside 1..255 give "".
std::string KeyName(int virtualKey);

}  // namespace platform
