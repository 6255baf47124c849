/*
 * Runs the message window as a modal loop and the wait window as an overlay that does not block,
 * both drawn with ImGui at the sizes LayoutMessage and LayoutWait give. ShowMessageBoxOver builds
 * a Message, closes any wait window, then lets RunGameModal call DrawMessage each frame until it
 * reports a button. wait_ holds the open wait window's text and the pointer look to restore, and
 * ShowWaitBox, CloseWaitBox and DrawWaitBox share it.
 */
#include "game/frontend/message_windows.h"

#include <imgui.h>

#include <cmath>

#include "game/frontend/language.h"
#include "platform/automation.h"
#include "platform/input.h"
#include "platform/log.h"

namespace game {
namespace {

constexpr const char* kMessageId = "##TF_Mensaje";
constexpr const char* kWaitId = "##TF_Espera";

int Ceil(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

int MessageWindows::ShowMessageBox(std::string_view text, std::string_view caption1, std::string_view caption2,
                                   std::string_view caption3) {
  return ShowMessageBoxOver(nullptr, text, caption1, caption2, caption3);
}

int MessageWindows::ShowMessageBoxOver(const std::function<void()>& behind, std::string_view text,
                                       std::string_view caption1, std::string_view caption2,
                                       std::string_view caption3) {
  Message message;
  message.text = text;
  const std::string_view captions[3] = {caption1, caption2, caption3};
  for (int i = 0; i < 3; ++i) {
    message.captions[i] = captions[i];
    // An empty caption hides its button.
    message.shown[i] = !captions[i].empty();
  }
  if (!message.shown[0] && !message.shown[1] && !message.shown[2]) {
    message.captions[1] = host_.language.Button(1);
    message.shown[1] = true;
  }

  int pressed = 0;
  // Closing the wait window first restores the pointer it saved, so `before` below is the look
  // from before the wait window opened.
  CloseWaitBox();
  if (!host_.ui.Ready()) {
    platform::LogWarning(message.text);
  } else {
    const CursorLook before = host_.cursor.Current();
    host_.cursor.Set({true, CursorShape::Arrow});
    const platform::ModalResult result = RunGameModal(host_, [&](const ModalKeys& keys) {
      if (behind) behind();
      return DrawMessage(message, keys, pressed);
    });
    if (result != platform::ModalResult::Done) pressed = 0;
    // The key that answered may still be down: it must not count as a new press of fire.
    host_.input.MarkHeld(platform::ButtonState(1));
    host_.cursor.Set(before);
  }
  // Traced even when there is no user interface, then with button 0.
  host_.automation.TraceEvent("message_box", {{"button", pressed}, {"text", message.text}});
  return pressed;
}

bool MessageWindows::DrawMessage(const Message& message, const ModalKeys& keys, int& pressed) {
  // Keys are read before drawing, and the first one that maps to a shown button ends the frame. A
  // key whose button is not shown gives 0, so later keys are still checked. With only the middle
  // button shown, Escape finds shown[2] false and shown[1] true and presses 2.
  for (SDL_Keycode key : keys) {
    if (const std::optional<MessageKey> k = MessageKeyOf(key)) pressed = ButtonForKey(*k, message.shown);
    if (pressed) return true;
  }
  const ImVec2 size = ImGui::CalcTextSize(message.text.c_str());
  const MessageLayout layout = LayoutMessage(Ceil(size.x), Ceil(size.y), message.shown);
  BeginGameWindow(kMessageId, static_cast<float>(layout.width), static_cast<float>(layout.height),
                  host_.translucent, true);
  DrawCentredText(message.text.c_str(), static_cast<float>(layout.text.x), static_cast<float>(layout.text.y),
                  static_cast<float>(layout.text.w), static_cast<float>(layout.text.h));
  for (int i = 0; i < 3; ++i) {
    if (!layout.buttons[i]) continue;
    const Box& b = *layout.buttons[i];
    ImGui::SetCursorPos(ImVec2(static_cast<float>(b.x), static_cast<float>(b.y)));
    // Pushing the index keeps ImGui's IDs distinct when two captions are equal.
    ImGui::PushID(i);
    if (ImGui::Button(message.captions[i].c_str(), ImVec2(static_cast<float>(b.w), static_cast<float>(b.h))))
      pressed = i + 1;
    ImGui::PopID();
  }
  ImGui::End();
  return pressed != 0;
}

void MessageWindows::ShowWaitBox(std::string_view text) {
  CloseWaitBox();
  // The current pointer is saved before the busy one is set, so CloseWaitBox can restore it.
  wait_ = Wait{std::string(text), host_.cursor.Current()};
  waitFocused_ = false;
  host_.cursor.Set({true, CursorShape::Busy});
  host_.automation.TraceEvent("wait_box", {{"open", true}, {"text", wait_->text}});
  PresentWaitBox();
}

void MessageWindows::CloseWaitBox() {
  if (!wait_) return;
  host_.cursor.Set(wait_->before);
  host_.automation.TraceEvent("wait_box", {{"open", false}, {"text", wait_->text}});
  wait_.reset();
}

void MessageWindows::DrawWaitBox() {
  if (!wait_) return;
  const ImVec2 size = ImGui::CalcTextSize(wait_->text.c_str());
  const WaitLayout layout = LayoutWait(Ceil(size.x), Ceil(size.y));
  BeginGameWindow(kWaitId, static_cast<float>(layout.width), static_cast<float>(layout.height), host_.translucent,
                  !waitFocused_);
  DrawCentredText(wait_->text.c_str(), static_cast<float>(layout.text.x), static_cast<float>(layout.text.y),
                  static_cast<float>(layout.text.w), static_cast<float>(layout.text.h));
  // Kept for the next frame, whose BeginGameWindow gets true only when this window lost the focus.
  waitFocused_ = ImGui::IsWindowFocused();
  ImGui::End();
}

void MessageWindows::PresentWaitBox() {
  platform::Ui& ui = host_.ui;
  // When the game frame cannot be redrawn, or a frame is in progress, nothing is presented now.
  // The window then shows only through DrawWaitBox in later frames.
  if (!ui.Ready() || ui.InFrame() || !host_.drawUnderneath) return;
  SDL_Renderer* renderer = ui.Renderer();
  // A frame being drawn (into a render target or the display's own surface) is finished first:
  // the window waits for the frame's end.
  if (SDL_GetRenderTarget(renderer) || (host_.drawingFrame && host_.drawingFrame())) return;
  // Clears to black, redraws the last game frame, draws a user-interface frame that holds only the
  // wait window, and presents it.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  host_.drawUnderneath();
  ui.NewFrame(0);
  DrawWaitBox();
  ui.Render();
  SDL_RenderPresent(renderer);
}

}  // namespace game
