#pragma once
// Small ImGui helpers shared by the controls panel and its dialogs: placing an item at a
// position of the current window, a hint (tooltip) on the item just drawn, a button that may be
// disabled, and the lists of the object and draw types.
#include <imgui.h>

#include <string>
#include <vector>

namespace editor::widgets {

inline void At(float x, float y) { ImGui::SetCursorPos(ImVec2(x, y)); }

// The hint shows once the pointer has rested on the item for a moment, so that passing over the
// panel does not cover the neighbouring controls.
inline void Hint(const char* hint) {
  constexpr double kDelaySeconds = 0.6;
  static std::string hovered;
  static double since = 0;
  static int lastFrame = -10;
  if (!hint || !*hint || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  const int frame = ImGui::GetFrameCount();
  if (hovered != hint || frame > lastFrame + 1) {
    hovered = hint;
    since = ImGui::GetTime();
  }
  lastFrame = frame;
  if (ImGui::GetTime() - since >= kDelaySeconds) ImGui::SetTooltip("%s", hint);
}

inline bool Button(float x, float y, const char* label, float width, const char* hint = nullptr, bool enabled = true) {
  At(x, y);
  if (!enabled) ImGui::BeginDisabled();
  const bool pressed = ImGui::Button(label, ImVec2(width, 0));
  if (!enabled) ImGui::EndDisabled();
  Hint(hint);
  return pressed && enabled;
}

inline const std::vector<std::string> kObjectTypes = {"Collision", "Background", "Wall", "Regenerate"};
inline const std::vector<std::string> kDrawTypes = {"Draw", "AddDraw", "SubDraw"};

}  // namespace editor::widgets
