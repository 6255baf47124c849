/*
 * Builds UserMessages. A game message carries its key and the built-in Spanish default looked up
 * in a fixed table of eight keys; an editor message carries only its text.
 */
#include "stageformat/messages.h"

#include <array>
#include <utility>

namespace stage {
namespace {

// The built-in texts of the messages the stage readers give.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kGameTexts{{
    {"m10", "error al cargar los eventos de la fase."},
    {"m13", "esta fase está hecha con una versión anterior no compatible.|descarga la nueva versión de esta fase."},
    {"m14", "esta fase está hecha con una versión más nueva.|descarga la nueva versión del juego."},
    {"m15", "esta fase está manipulada."},
    {"m16", "error al leer el fichero de configuración de la fase."},
    {"m19", "error al cargar los gráficos de la fase."},
    {"m21", "error al abrir el fichero de la fase."},
    {"m22", "error al cargar el decorado de la fase."},
}};

}  // namespace

UserMessage GameMessage(std::string_view key) {
  for (const auto& [k, text] : kGameTexts)
    if (k == key) return UserMessage{std::string(k), std::string(text), {}};
  // For an unknown key the key also serves as the text, so "m99" gives key "m99" and text "m99"
  // and the caller still shows something. An empty key gives a message that Empty() reports as
  // empty.
  return UserMessage{std::string(key), std::string(key), {}};
}

// The key stays empty, so an empty text gives a message that Empty() reports as empty.
UserMessage EditorMessage(std::string_view text) { return UserMessage{{}, std::string(text), {}}; }

}  // namespace stage
