/*
 * Maps between Windows-style virtual-key codes and SDL scancodes through one ordered table, kKeys,
 * which both directions search linearly. Each lookup returns the first matching row, so row order
 * settles duplicates. A code listed twice yields its first scancode, and a scancode listed under
 * two codes yields the earlier code. KeyName first consults a short name list, then handles the
 * function keys F1 to F12. Otherwise it falls back to the character whose value is the code.
 */
#include "platform/key_codes.h"

#include "platform/text.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// One row of the mapping; several rows may share a vk or a scancode.
struct KeyEntry {
  int vk;
  SDL_Scancode scancode;
};

// The one table between virtual-key codes and scancodes. Where several rows share a code, the
// first row wins in that direction (left and right Shift both read as 16, VK 16 means left).
constexpr KeyEntry kKeys[] = {
    {8, SDL_SCANCODE_BACKSPACE}, {9, SDL_SCANCODE_TAB}, {12, SDL_SCANCODE_CLEAR},
    {13, SDL_SCANCODE_RETURN}, {13, SDL_SCANCODE_KP_ENTER},
    {16, SDL_SCANCODE_LSHIFT}, {16, SDL_SCANCODE_RSHIFT},
    {17, SDL_SCANCODE_LCTRL}, {17, SDL_SCANCODE_RCTRL},
    {18, SDL_SCANCODE_LALT}, {18, SDL_SCANCODE_RALT},
    {19, SDL_SCANCODE_PAUSE}, {20, SDL_SCANCODE_CAPSLOCK}, {27, SDL_SCANCODE_ESCAPE},
    {32, SDL_SCANCODE_SPACE}, {33, SDL_SCANCODE_PAGEUP}, {34, SDL_SCANCODE_PAGEDOWN},
    {35, SDL_SCANCODE_END}, {36, SDL_SCANCODE_HOME}, {37, SDL_SCANCODE_LEFT}, {38, SDL_SCANCODE_UP},
    {39, SDL_SCANCODE_RIGHT}, {40, SDL_SCANCODE_DOWN}, {44, SDL_SCANCODE_PRINTSCREEN},
    {45, SDL_SCANCODE_INSERT}, {46, SDL_SCANCODE_DELETE},
    {48, SDL_SCANCODE_0}, {49, SDL_SCANCODE_1}, {50, SDL_SCANCODE_2}, {51, SDL_SCANCODE_3},
    {52, SDL_SCANCODE_4}, {53, SDL_SCANCODE_5}, {54, SDL_SCANCODE_6}, {55, SDL_SCANCODE_7},
    {56, SDL_SCANCODE_8}, {57, SDL_SCANCODE_9},
    {65, SDL_SCANCODE_A}, {66, SDL_SCANCODE_B}, {67, SDL_SCANCODE_C}, {68, SDL_SCANCODE_D},
    {69, SDL_SCANCODE_E}, {70, SDL_SCANCODE_F}, {71, SDL_SCANCODE_G}, {72, SDL_SCANCODE_H},
    {73, SDL_SCANCODE_I}, {74, SDL_SCANCODE_J}, {75, SDL_SCANCODE_K}, {76, SDL_SCANCODE_L},
    {77, SDL_SCANCODE_M}, {78, SDL_SCANCODE_N}, {79, SDL_SCANCODE_O}, {80, SDL_SCANCODE_P},
    {81, SDL_SCANCODE_Q}, {82, SDL_SCANCODE_R}, {83, SDL_SCANCODE_S}, {84, SDL_SCANCODE_T},
    {85, SDL_SCANCODE_U}, {86, SDL_SCANCODE_V}, {87, SDL_SCANCODE_W}, {88, SDL_SCANCODE_X},
    {89, SDL_SCANCODE_Y}, {90, SDL_SCANCODE_Z},
    {91, SDL_SCANCODE_LGUI}, {92, SDL_SCANCODE_RGUI}, {93, SDL_SCANCODE_APPLICATION},
    {96, SDL_SCANCODE_KP_0}, {97, SDL_SCANCODE_KP_1}, {98, SDL_SCANCODE_KP_2}, {99, SDL_SCANCODE_KP_3},
    {100, SDL_SCANCODE_KP_4}, {101, SDL_SCANCODE_KP_5}, {102, SDL_SCANCODE_KP_6},
    {103, SDL_SCANCODE_KP_7}, {104, SDL_SCANCODE_KP_8}, {105, SDL_SCANCODE_KP_9},
    {106, SDL_SCANCODE_KP_MULTIPLY}, {107, SDL_SCANCODE_KP_PLUS}, {108, SDL_SCANCODE_KP_COMMA},
    {109, SDL_SCANCODE_KP_MINUS}, {110, SDL_SCANCODE_KP_PERIOD}, {111, SDL_SCANCODE_KP_DIVIDE},
    {112, SDL_SCANCODE_F1}, {113, SDL_SCANCODE_F2}, {114, SDL_SCANCODE_F3}, {115, SDL_SCANCODE_F4},
    {116, SDL_SCANCODE_F5}, {117, SDL_SCANCODE_F6}, {118, SDL_SCANCODE_F7}, {119, SDL_SCANCODE_F8},
    {120, SDL_SCANCODE_F9}, {121, SDL_SCANCODE_F10}, {122, SDL_SCANCODE_F11}, {123, SDL_SCANCODE_F12},
    {124, SDL_SCANCODE_F13}, {125, SDL_SCANCODE_F14}, {126, SDL_SCANCODE_F15}, {127, SDL_SCANCODE_F16},
    {128, SDL_SCANCODE_F17}, {129, SDL_SCANCODE_F18}, {130, SDL_SCANCODE_F19}, {131, SDL_SCANCODE_F20},
    {132, SDL_SCANCODE_F21}, {133, SDL_SCANCODE_F22}, {134, SDL_SCANCODE_F23}, {135, SDL_SCANCODE_F24},
    {144, SDL_SCANCODE_NUMLOCKCLEAR}, {145, SDL_SCANCODE_SCROLLLOCK},
    {160, SDL_SCANCODE_LSHIFT}, {161, SDL_SCANCODE_RSHIFT}, {162, SDL_SCANCODE_LCTRL},
    {163, SDL_SCANCODE_RCTRL}, {164, SDL_SCANCODE_LALT}, {165, SDL_SCANCODE_RALT},
    {186, SDL_SCANCODE_SEMICOLON}, {187, SDL_SCANCODE_EQUALS}, {188, SDL_SCANCODE_COMMA},
    {189, SDL_SCANCODE_MINUS}, {190, SDL_SCANCODE_PERIOD}, {191, SDL_SCANCODE_SLASH},
    {192, SDL_SCANCODE_GRAVE}, {219, SDL_SCANCODE_LEFTBRACKET}, {220, SDL_SCANCODE_BACKSLASH},
    {221, SDL_SCANCODE_RIGHTBRACKET}, {222, SDL_SCANCODE_APOSTROPHE},
    {226, SDL_SCANCODE_NONUSBACKSLASH},
};

// Names that take precedence over the character rule in KeyName; without them these codes would be
// printed as the character with the same value.
constexpr std::pair<int, const char*> kKeyNames[] = {
    {8, "back space"}, {9, "tab"}, {12, "clear"}, {13, "enter"}, {16, "shift"}, {17, "control"},
    {18, "alt"}, {20, "caps lock"}, {27, "esc"}, {32, "space"}, {33, "page up"}, {34, "page down"},
    {35, "end"}, {36, "home"}, {37, "left"}, {38, "up"}, {39, "right"}, {40, "down"},
    {45, "insert"}, {46, "delete"},
};

}  // namespace

// Linear scan where the first match wins: 13 gives SDL_SCANCODE_RETURN, never KP_ENTER, and 16
// gives LSHIFT. Codes absent from the table, 0 included, give SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOfVirtualKey(int virtualKey) {
  for (const KeyEntry& e : kKeys)
    if (e.vk == virtualKey) return e.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

int VirtualKeyOfScancode(SDL_Scancode scancode) {
  // UNKNOWN appears in no row, so this early return gives the same result the loop would.
  if (scancode == SDL_SCANCODE_UNKNOWN) return 0;
  // First match by scancode: SDL_SCANCODE_LSHIFT returns 16 because that row precedes the 160 row,
  // and RSHIFT also returns 16.
  for (const KeyEntry& e : kKeys)
    if (e.scancode == scancode) return e.vk;
  return 0;
}

std::string KeyName(int virtualKey) {
  for (const auto& [vk, name] : kKeyNames)
    if (vk == virtualKey) return name;
  // Function keys are named by arithmetic: 112 gives "f1" and 123 gives "f12".
  if (virtualKey >= 112 && virtualKey <= 123) return std::string("f").append(std::to_string(virtualKey - 111));
  // Zero, negative codes and codes above one byte get no name.
  if (virtualKey < 1 || virtualKey > 255) return "";
  const char c = static_cast<char>(virtualKey);
  // Below 128 the byte stands for itself, so 65 gives "A"; codes from 128 to 255 are passed to
  // ToUtf8 as a one-byte CP1252 string.
  return virtualKey < 128 ? std::string(1, c) : ToUtf8(std::string_view(&c, 1), "CP1252");
}

}  // namespace platform
