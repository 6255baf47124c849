/*
 * Shows modal message and input boxes centred above the status line and records each answer
 * through the automation trace. Message and Input each hand platform::RunModal a frame lambda that
 * draws the box and returns true once ButtonRow reports a press. Any result other than Done zeroes
 * the answer, and Quit also sets closing_. Status only traces and stores the status line text.
 */
#include "editor/view/dialogs.h"

#include <imgui.h>

namespace editor {
namespace {

constexpr float kBoxWidth = 420;

void CentreNextWindow() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // The pivot (0.5, 0.5) puts the window's centre on this point; for a 800x600 display that is
  // (400, 289).
  ImGui::SetNextWindowPos(ImVec2(size.x / 2, (size.y - kStatusLineHeight) / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(kBoxWidth, 0));
}

// Repeat is off, so a held key counts only on the frame it goes down.
bool KeyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// A row of buttons; the one pressed (from 1), Enter the first, Escape the last, else 0.
int ButtonRow(const std::vector<std::string>& buttons) {
  int pressed = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    if (ImGui::Button(buttons[i].c_str(), ImVec2(90, 0))) pressed = static_cast<int>(i) + 1;
  }
  if (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter)) pressed = 1;
  // Escape is checked after Enter, so it wins when both arrive in one frame; with {"Yes","No"} it
  // gives 2, and with a single button both keys give 1.
  if (KeyPressed(ImGuiKey_Escape)) pressed = static_cast<int>(buttons.size());
  return pressed;
}

}  // namespace

int Dialogs::Message(std::string_view text, std::vector<std::string> buttons) {
  // An empty list would leave Enter and Escape unable to answer.
  if (buttons.empty()) buttons = {"OK"};
  ++shown_;
  // Copied because a string_view need not end in a null, and ImGui needs c_str().
  const std::string shown(text);
  int pressed = 0;
  const platform::ModalResult result = platform::RunModal(
      ui_, automation_,
      [&] {
        CentreNextWindow();
        ImGui::Begin("Mapwright##message", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::PushTextWrapPos(kBoxWidth - 20);
        ImGui::TextUnformatted(shown.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        pressed = ButtonRow(buttons);
        ImGui::End();
        return pressed != 0;
      },
      drawUnderneath_);
  if (result != platform::ModalResult::Done) {
    closing_ = result == platform::ModalResult::Quit;
    pressed = 0;
  }
  automation_.TraceEvent("message_box", {{"text", shown}, {"button", pressed}});
  return pressed;
}

bool Dialogs::Input(std::string_view title, std::string_view prompt, std::string* value) {
  // The value starts empty and is limited to 127 characters.
  char buffer[128] = "";
  int pressed = 0;
  ++shown_;
  bool first = true;
  const std::string caption = std::string(title) + "##input";
  const std::string label(prompt);
  const platform::ModalResult result = platform::RunModal(
      ui_, automation_,
      [&] {
        CentreNextWindow();
        ImGui::Begin(caption.c_str(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
        ImGui::TextUnformatted(label.c_str());
        // Focus is set only on the first frame, so typing goes straight into the field.
        if (first) ImGui::SetKeyboardFocusHere();
        first = false;
        ImGui::SetNextItemWidth(kBoxWidth - 30);
        ImGui::InputText("##value", buffer, sizeof buffer);
        pressed = ButtonRow({"OK", "Cancel"});
        ImGui::End();
        return pressed != 0;
      },
      drawUnderneath_);
  if (result != platform::ModalResult::Done) {
    closing_ = result == platform::ModalResult::Quit;
    pressed = 0;
  }
  // Only OK or Enter accepts; Cancel, Escape or an ended modal leave *value unchanged.
  const bool ok = pressed == 1;
  if (ok) *value = buffer;
  // The buffer is traced even when the box is cancelled.
  automation_.TraceEvent("input_box", {{"title", title}, {"value", std::string(buffer)}, {"ok", ok}});
  return ok;
}

void Dialogs::Status(std::string text) {
  // Traced before the move, which empties `text`.
  automation_.TraceEvent("status", {{"text", text}});
  status_ = std::move(text);
}

}  // namespace editor
