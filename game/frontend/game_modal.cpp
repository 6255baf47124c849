#include "game/frontend/game_modal.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/frontend/window_host.h"
#include "platform/input.h"

namespace game {
namespace {

constexpr float kTranslucentAlpha = 0.85f;   // translucent windows let 15 % of the game through
constexpr ImU32 kShapeOutline = IM_COL32(96, 96, 160, 255);

// The game decides the mouse pointer (cursor.h); the user interface must not change it.
void KeepPointerOurs() {
  if (ImGui::GetCurrentContext()) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
}

// Sees every event as it enters SDL's queue while a modal window runs: the modal loop takes
// them all, so the input component is told about the keys here, and the key presses are
// collected for the window.
struct EventWatch {
  explicit EventWatch(platform::Input& in) : input(in) { SDL_AddEventWatch(&EventWatch::Seen, this); }
  ~EventWatch() { SDL_DelEventWatch(&EventWatch::Seen, this); }
  EventWatch(const EventWatch&) = delete;
  EventWatch& operator=(const EventWatch&) = delete;

  static int Seen(void* data, SDL_Event* event) {
    auto* self = static_cast<EventWatch*>(data);
    switch (event->type) {
      case SDL_KEYDOWN:
        if (!event->key.repeat) self->keys.push_back(event->key.keysym.sym);
        self->input.HandleEvent(*event);
        break;
      case SDL_KEYUP:
      case SDL_WINDOWEVENT:
        self->input.HandleEvent(*event);
        break;
      default:
        break;
    }
    return 0;
  }

  platform::Input& input;
  ModalKeys keys;
};

}  // namespace

platform::ModalResult RunGameModal(WindowHost& host, const std::function<bool(const ModalKeys&)>& body) {
  const bool wasSuspended = host.loopSuspended;
  host.loopSuspended = true;
  KeepPointerOurs();
  platform::ModalResult result;
  {
    EventWatch watch(host.input);
    result = platform::RunModal(
        host.ui, host.automation,
        [&] {
          KeepPointerOurs();
          if (host.background) host.background();
          ModalKeys keys;
          keys.swap(watch.keys);
          return body(keys);
        },
        host.drawUnderneath);
  }
  if (result != platform::ModalResult::Refused) host.input.Update();
  host.loopSuspended = wasSuspended;
  if (result != platform::ModalResult::Refused && host.afterWindow) host.afterWindow();
  return result;
}

void BeginGameWindow(const char* id, float width, float height, bool translucent, bool focus) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(translucent ? kTranslucentAlpha : 1.0f);
  if (focus) ImGui::SetNextWindowFocus();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  const ImVec2 pos = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddRect(pos, ImVec2(pos.x + width, pos.y + height), kShapeOutline);
}

void DrawCentredText(const char* text, float x, float y, float w, float h) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetWindowPos();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const float lineHeight = ImGui::GetFontSize();
  draw->PushClipRect(ImVec2(origin.x + x, origin.y + y), ImVec2(origin.x + x + w, origin.y + y + h), true);
  float top = y;
  for (const char* line = text;;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const float lineWidth = ImGui::CalcTextSize(line, end).x;
    // A line wider than the box keeps its start and loses its end.
    const float left = x + std::max(0.0f, std::floor((w - lineWidth) / 2));
    draw->AddText(ImVec2(origin.x + left, origin.y + top), colour, line, end);
    if (!*end) break;
    line = end + 1;
    top += lineHeight;
  }
  draw->PopClipRect();
}

}  // namespace game
