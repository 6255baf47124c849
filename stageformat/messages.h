#pragma once
// Texts a stage reader hands back to its caller. The game's texts are addressed by language key
// (section Mensajes) and carry the built-in Spanish default, so the game's language module can
// render them in the player's language; the editor's texts are its own and carry no key.
#include <string>
#include <string_view>
#include <vector>

namespace stage {

struct UserMessage {
  std::string key;                  // "m13"; empty for the editor's own texts
  std::string text;                 // the built-in default text ("|" is a line break)
  std::vector<std::string> values;  // values the caller appends or inserts (a file name, ...)

  bool Empty() const { return key.empty() && text.empty(); }
};

// The game's message with `key` and its default text; an unknown key gives the key as the text.
UserMessage GameMessage(std::string_view key);
UserMessage EditorMessage(std::string_view text);

// The editor's texts about opening and saving a stage.
namespace editor_text {
inline constexpr std::string_view kTooOld =
    "The stage is make with an earlier version of the Mapwright that is not compatible.";
inline constexpr std::string_view kTooNew =
    "The stage is make with an newer version of the Mapwright that is not compatible.";
inline constexpr std::string_view kVersionMismatch = "The version does not match.";
inline constexpr std::string_view kLoadError = "Error loading stage.";
inline constexpr std::string_view kSaveError = "Error saving stage";
inline constexpr std::string_view kSaved = "The stage have been saved.";
}  // namespace editor_text

}  // namespace stage
