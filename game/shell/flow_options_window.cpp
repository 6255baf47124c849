/*
 * Asks for the player's profile name in a small modal window that Dear ImGui redraws each frame.
 * The window stays open until a button, Enter or Escape sets the ending. The trimmed name is
 * written back only when the modal finished normally with Save. Each label falls back to built-in
 * English when the language lookup returns an empty text.
 */
#include "game/shell/flow_options_window.h"

#include <imgui.h>

#include "game/frontend/cursor.h"
#include "game/frontend/game_modal.h"
#include "game/frontend/language.h"
#include "game/frontend/window_host.h"
#include "platform/automation.h"
#include "platform/text.h"

namespace game {
namespace {

constexpr float kWidth = 360, kHeight = 150;
constexpr int kNameMax = 15;

}  // namespace

ProfileAnswer AskProfileName(WindowHost& host, std::string& name) {
  // Room for kNameMax characters of up to four UTF-8 bytes each, plus the terminating zero.
  char buffer[kNameMax * 4 + 1] = {};
  bool focus = true;
  enum class Ending { None, Save, Cancel } ending = Ending::None;
  const std::string title = host.language.Text("Opciones", "l1");
  const std::string nameCaption = host.language.Text("Opciones", "l3");
  const std::string save = host.language.Text("Opciones", "b1");
  const std::string cancel = host.language.Text("Opciones", "b2");
  host.cursor.Set({true, CursorShape::Arrow});
  const platform::ModalResult run = RunGameModal(host, [&](const ModalKeys& keys) {
    BeginGameWindow("##profile", kWidth, kHeight, host.translucent, focus);
    ImGui::SetCursorPos({20, 16});
    ImGui::TextUnformatted(title.empty() ? "Skarnid Online" : title.c_str());
    ImGui::SetCursorPos({20, 52});
    ImGui::TextUnformatted(nameCaption.empty() ? "Name" : nameCaption.c_str());
    ImGui::SetCursorPos({120, 50});
    ImGui::SetNextItemWidth(220);
    // The focus request is made on the first frame only; repeating it every frame would keep
    // pulling keyboard focus back to the field.
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##name", buffer, sizeof buffer, ImGuiInputTextFlags_CharsNoBlank);
    focus = false;
    // Checked after InputText, so this frame's typing counts. Save, by button or Enter, is ignored
    // while the name is blank, but Cancel and Escape always work.
    const bool blank = platform::Trim(buffer).empty();
    ImGui::SetCursorPos({60, 100});
    if (ImGui::Button(save.empty() ? "OK" : save.c_str(), {110, 28}) && !blank) ending = Ending::Save;
    ImGui::SetCursorPos({190, 100});
    if (ImGui::Button(cancel.empty() ? "Cancel" : cancel.c_str(), {110, 28})) ending = Ending::Cancel;
    for (SDL_Keycode key : keys) {
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !blank) ending = Ending::Save;
      if (key == SDLK_ESCAPE) ending = Ending::Cancel;
    }
    ImGui::End();
    // Returning true ends the modal loop.
    return ending != Ending::None;
  });
  host.cursor.Set({false, CursorShape::Arrow});
  // Any other modal result counts as cancelled, and `name` then keeps the value it came in with.
  const bool saved = run == platform::ModalResult::Done && ending == Ending::Save;
  if (saved) name = platform::Trim(buffer);
  host.automation.TraceEvent("profile_window", {{"result", saved ? "saved" : "cancelled"}, {"name", name}});
  return saved ? ProfileAnswer::Saved : ProfileAnswer::Cancelled;
}

}  // namespace game
