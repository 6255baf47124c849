/*
 * Runs the log-in window: name and password edits, a remember checkbox, a register link, and
 * connect and cancel buttons, drawn each frame inside `RunGameModal` until `ending_` is set.
 * `ShowModal` loops over runs. A notice shows a message box over an inactive copy of the window, a
 * register click calls `OnRegister`, and both then reopen the window with focus back on the last
 * edit. Focus is tracked by four fields: `keyboardEdit_` (the edit that last had the keyboard),
 * `focusRequest_` (asks `DrawEdit` to take focus), `focusPending_` (the frame before ImGui reports
 * the edit active) and `caretToEnd_`.
 */
#include "game/frontend/log_in_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "game/frontend/cursor.h"
#include "game/frontend/language.h"
#include "game/frontend/message_windows.h"
#include "platform/automation.h"

namespace game {
namespace {

constexpr const char* kWindowId = "##TF_Conectarse";
constexpr float kLeft = 20, kEditLeft = 130, kEditWidth = 176;
constexpr float kTitleTop = 12, kNameTop = 48, kPasswordTop = 80, kRememberTop = 112, kRegisterTop = 142;
constexpr float kLogInButtonTop = 168, kLogInButtonWidth = 136, kLogInButtonHeight = 28, kSecondButtonLeft = 170;
constexpr float kLabelDrop = 3;   // labels sit a little lower than their edits' frames
const ImVec4 kNavy(0, 0, 0.5f, 1), kBlack(0, 0, 0, 1), kYellow(1, 1, 0, 1), kTitleShadow(0.15f, 0.15f, 0.55f, 1);

// Built afresh by `DrawEdit` for each `InputText` call and handed to the callback as `UserData`;
// `DrawEdit` reads `caretToEnd` and `blankTyped` back after the call.
struct EditContext {
  std::string* text = nullptr;
  bool name = false;
  bool caretToEnd = false;   // the focus comes back: no selection, the caret after the text
  bool blankTyped = false;
};

int EditCallback(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<EditContext*>(data->UserData);
  switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackCharFilter:
      // What follows a blank in the same keystrokes goes to the message about it, not here.
      if (edit->blankTyped) return 1;
      if (data->EventChar == '\t') return 1;   // Tab moves between the edits (ReadKeys)
      if (data->EventChar == ' ') {
        edit->blankTyped = true;
        return 1;  // swallowed
      }
      return 0;
    // Only the name edit asks for this event. The text is cut to `kNameMaxChars` characters rather
    // than bytes, and the cut falls at a character boundary because `FirstChars` decodes whole
    // characters.
    case ImGuiInputTextFlags_CallbackEdit: {
      const int keep = static_cast<int>(
          FirstChars(std::string_view(data->Buf, static_cast<size_t>(data->BufTextLen)), kNameMaxChars).size());
      if (keep < data->BufTextLen) data->DeleteChars(keep, data->BufTextLen - keep);
      return 0;
    }
    case ImGuiInputTextFlags_CallbackAlways:
      // The caret and selection are moved once, then the flag is cleared, which tells `DrawEdit`
      // the move has been applied.
      if (edit->caretToEnd) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        edit->caretToEnd = false;
      }
      return 0;
    case ImGuiInputTextFlags_CallbackResize:
      // When ImGui needs a larger buffer, the string is resized to the new length and its storage
      // is handed back as the buffer.
      edit->text->resize(static_cast<size_t>(data->BufTextLen));
      data->Buf = edit->text->data();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

char32_t UpperCaseChar(char32_t c) {
  // For example, 'é' (0xE9) becomes 'É' (0xC9), 'а' (0x430) becomes 'А' (0x410), and 'ѐ' (0x450)
  // becomes 'Ѐ' (0x400). Any other character is returned unchanged.
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;   // à..þ except ÷
  if (c == 0xFF) return 0x178;                               // ÿ
  if (c >= 0x430 && c <= 0x44F) return c - 32;               // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 80;               // ѐ..џ
  return c;
}

std::string UpperCaseText(std::string_view utf8) {
  std::string out;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    // Each character is decoded, upper-cased and encoded again, so multi-byte characters stay
    // whole.
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    char buf[5];
    out += ImTextCharToUtf8(buf, UpperCaseChar(c));
  }
  return out;
}

std::string FirstChars(std::string_view utf8, std::size_t maxChars) {
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  // Counts characters, not bytes. For example, "ñab" with maxChars 2 keeps the three bytes of
  // "ña".
  for (size_t n = 0; n < maxChars && p < end; ++n) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
  }
  return std::string(utf8.data(), p);
}

TF_Conectarse::TF_Conectarse(WindowHost& host, MessageWindows& messages) : host_(host), messages_(messages) {
  auto caption = [&](const char* key) { return host.language.Text("Conectarse", key); };
  l_titulo1 = caption("l1");
  // The shadow title repeats the title. Captions are copied once here, so a later language change
  // does not reach a window that already exists.
  l_titulo2 = l_titulo1;
  l_nombre = caption("l2");
  l_clave = caption("l3");
  l_recordar = caption("l4");
  l_registrarse = caption("l5");
  sb_Conectar = caption("b1");
  sb_Cancelar = caption("b2");
}

LogInResult TF_Conectarse::ShowModal() {
  host_.cursor.Set({true, CursorShape::Arrow});
  focused_ = caretToEnd_ = Edit::None;
  // Each showing starts with the keyboard on the name edit.
  focusRequest_ = keyboardEdit_ = Edit::Name;
  focusPending_ = false;
  LogInResult result = LogInResult::Cancel;
  for (;;) {
    ending_ = Ending::None;
    const platform::ModalResult run = RunGameModal(host_, [&](const ModalKeys& keys) {
      Draw(true, keys);
      return ending_ != Ending::None;
    });
    // Any result other than Done leaves `result` at Cancel.
    if (run != platform::ModalResult::Done) break;
    if (ending_ == Ending::Notice) {
      // The window is drawn inactive behind the message box, so it stays visible but takes no keys
      // or focus.
      const int button = messages_.ShowMessageBoxOver([&] { Draw(false, {}); }, notice_, "", host_.language.Button(1));
      if (button == 0) break;  // the program is closing
      focusRequest_ = caretToEnd_ = keyboardEdit_;
      continue;
    }
    if (ending_ == Ending::Register) {
      if (OnRegister) OnRegister();
      focusRequest_ = caretToEnd_ = keyboardEdit_;
      continue;
    }
    result = ending_ == Ending::Connect ? LogInResult::Ok : LogInResult::Cancel;
    break;
  }
  host_.cursor.Set({false, CursorShape::Arrow});
  // The trace records the outcome, the typed name and the checkbox state.
  host_.automation.TraceEvent("log_in", {{"result", result == LogInResult::Ok ? "ok" : "cancel"},
                                         {"name", e_nombre},
                                         {"remember", bcb_recordar}});
  return result;
}

void TF_Conectarse::ReadKeys(const ModalKeys& keys) {
  for (SDL_Keycode key : keys) {
    switch (key) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        // Enter on the name edit moves to the password without moving the caret, whereas Tab also
        // puts the caret at the end.
        if (keyboardEdit_ == Edit::Name) focusRequest_ = keyboardEdit_ = Edit::Password;
        else ending_ = Ending::Connect;
        break;
      case SDLK_TAB:
        focusRequest_ = caretToEnd_ = keyboardEdit_ = keyboardEdit_ == Edit::Name ? Edit::Password : Edit::Name;
        break;
      case SDLK_ESCAPE:   // cancels whatever has the focus
        ending_ = Ending::Cancel;
        break;
      default:
        break;
    }
    // Once a key has ended the window, later keys from the same frame are ignored and cannot
    // override that ending.
    if (ending_ != Ending::None) return;
  }
}

void TF_Conectarse::Draw(bool active, const ModalKeys& keys) {
  // Keys are read before drawing, so a focus change they ask for takes effect in this same frame.
  if (active) ReadKeys(keys);
  BeginGameWindow(kWindowId, kLogInWidth, kLogInHeight, host_.translucent, active);
  ImGui::BeginDisabled(!active);

  const float titleHeight = ImGui::GetFontSize();
  // The shadow is drawn first, 2 pixels right and down, so the title drawn next sits on top of it.
  ImGui::PushStyleColor(ImGuiCol_Text, kTitleShadow);
  DrawCentredText(l_titulo2.c_str(), 2, kTitleTop + 2, kLogInWidth, titleHeight);
  ImGui::PopStyleColor();
  DrawCentredText(l_titulo1.c_str(), 0, kTitleTop, kLogInWidth, titleHeight);

  ImGui::SetCursorPos(ImVec2(kLeft, kNameTop + kLabelDrop));
  ImGui::TextUnformatted(l_nombre.c_str());
  DrawEdit(Edit::Name, e_nombre, kEditLeft, kNameTop, active);
  ImGui::SetCursorPos(ImVec2(kLeft, kPasswordTop + kLabelDrop));
  ImGui::TextUnformatted(l_clave.c_str());
  DrawEdit(Edit::Password, e_clave, kEditLeft, kPasswordTop, active);

  ImGui::SetCursorPos(ImVec2(kLeft, kRememberTop));
  ImGui::Checkbox((l_recordar + "##bcb_recordar").c_str(), &bcb_recordar);

  ImGui::SetCursorPos(ImVec2(kLeft, kRegisterTop));
  ImGui::PushStyleColor(ImGuiCol_Text, kYellow);
  ImGui::TextUnformatted(l_registrarse.c_str());
  ImGui::PopStyleColor();
  // The link responds to clicks only while the window is active.
  if (active && ImGui::IsItemClicked()) ending_ = Ending::Register;

  ImGui::SetCursorPos(ImVec2(kLeft, kLogInButtonTop));
  if (ImGui::Button((sb_Conectar + "##sb_Conectar").c_str(), ImVec2(kLogInButtonWidth, kLogInButtonHeight)))
    ending_ = Ending::Connect;
  ImGui::SetCursorPos(ImVec2(kSecondButtonLeft, kLogInButtonTop));
  if (ImGui::Button((sb_Cancelar + "##sb_Cancelar").c_str(), ImVec2(kLogInButtonWidth, kLogInButtonHeight)))
    ending_ = Ending::Cancel;

  // An edit always has the keyboard: after a click elsewhere it goes back to the last one.
  if (active && focused_ == Edit::None && focusRequest_ == Edit::None && !focusPending_)
    focusRequest_ = caretToEnd_ = keyboardEdit_;

  ImGui::EndDisabled();
  ImGui::End();
}

void TF_Conectarse::DrawEdit(Edit which, std::string& text, float x, float y, bool active) {
  const bool name = which == Edit::Name;
  // A focus request is consumed once. `focusPending_` then holds until ImGui reports the edit
  // active, which keeps `Draw` from asking again in between.
  if (active && focusRequest_ == which) {
    ImGui::SetKeyboardFocusHere();
    focusRequest_ = Edit::None;
    focusPending_ = true;
  }
  ImGui::SetCursorPos(ImVec2(x, y));
  ImGui::SetNextItemWidth(kEditWidth);
  // The frame is navy while this edit has the keyboard, otherwise black.
  ImGui::PushStyleColor(ImGuiCol_FrameBg, focused_ == which ? kNavy : kBlack);
  EditContext context{&text, name, active && caretToEnd_ == which};
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                              ImGuiInputTextFlags_CallbackAlways;
  // The name edit gets the length cap; the password edit is masked instead.
  flags |= name ? ImGuiInputTextFlags_CallbackEdit : ImGuiInputTextFlags_Password;
  flags |= ImGuiInputTextFlags_AllowTabInput;   // the edit keeps Tab; ReadKeys moves the focus
  ImGui::InputText(name ? "##e_nombre" : "##e_clave", text.data(), text.capacity() + 1, flags, EditCallback, &context);
  ImGui::PopStyleColor();
  if (!active) return;
  // `caretToEnd_` is cleared only once the callback has actually moved the caret.
  if (caretToEnd_ == which && !context.caretToEnd) caretToEnd_ = Edit::None;
  if (ImGui::IsItemActive()) {
    focused_ = keyboardEdit_ = which;
    focusPending_ = false;
  }
  else if (focused_ == which) focused_ = Edit::None;
  // A typed blank ends the run with notice m69 (name) or m70 (password), unless something else
  // already ended it.
  if (context.blankTyped && ending_ == Ending::None) {
    ending_ = Ending::Notice;
    notice_ = host_.language.Message(name ? "m69" : "m70");
  }
}

}  // namespace game
