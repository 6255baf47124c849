/*
 * Implements the options dialog with Dear ImGui. It edits the online profile, password change,
 * port, interface language, sound and display switches, joystick and the seven ship keys.
 * ShowModal runs Draw frames until a click or key sets ending_, then acts on that ending outside
 * the frame loop: a notice box, registration, password change, language switch or Save. It then
 * either resumes drawing or returns. Editable values live as text in text_ and are normalised by
 * Leave when an edit loses focus or on Save. Save writes them into result_, a copy of the settings
 * passed in. Flag textures are cached per country code and freed by the destructor.
 */
#include "game/shell/options_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "game/frontend/cursor.h"
#include "game/frontend/language.h"
#include "game/frontend/log_in_window.h"
#include "game/frontend/message_windows.h"
#include "game/frontend/window_host.h"
#include "platform/automation.h"
#include "platform/key_codes.h"
#include "platform/md5.h"
#include "platform/text.h"

namespace game {
namespace {

// The "##" prefix makes ImGui treat the whole string as an ID with no visible title.
constexpr const char* kWindowId = "##TF_Opciones";
// Only the first nine languages get a flag button (three rows of three).
constexpr int kMaxLanguages = 9;
// Layout in window pixels: row step, left label column, edit column, start of the right-hand
// column, and flag size.
constexpr float kRow = 23, kLeft = 12, kEditLeft = 120, kRight = 300, kFlagW = 24, kFlagH = 16;
const ImVec4 kNavy(0, 0, 0.5f, 1), kBlack(0, 0, 0, 1), kYellow(1, 1, 0, 1), kHeading(0.45f, 0.8f, 1, 1),
             kRule(0.2f, 0.35f, 0.6f, 1), kGrey(0.7f, 0.7f, 0.75f, 1);

// Per edit: the longest text it takes and what typing a blank says.
struct EditRule {
  // Counted in characters by FirstChars when an edit changes.
  int maxChars;
  bool password;
  // For a field with a message, a typed blank is refused and the message is shown as a notice.
  const char* blankMessage;   // nullptr: blanks are simply not typed
};
// Indexed by Field value, so the entries must follow the order of the Field enumeration.
constexpr EditRule kRules[TF_Opciones::kFieldCount] = {
    {15, false, "m69"}, {64, true, "m70"}, {2, false, nullptr}, {64, true, "m70"}, {64, true, "m70"},
    {5, false, nullptr}, {3, false, nullptr}, {3, false, nullptr}, {2, false, nullptr},
    {0, false, nullptr}, {0, false, nullptr}, {0, false, nullptr}, {0, false, nullptr},
    {0, false, nullptr}, {0, false, nullptr}, {0, false, nullptr}};

bool IsKeyField(int field) { return field >= TF_Opciones::e_Arriba && field <= TF_Opciones::e_Velocidad; }

// Passed to ImGui as user data for one InputText call. blankTyped reports back to DrawEdit that
// the notice is due.
struct EditContext {
  std::string* text;
  const EditRule* rule;
  bool blankTyped = false;
};

int EditCallback(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<EditContext*>(data->UserData);
  switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackCharFilter:
      // Returning 1 discards the character. After a reported blank, the rest of that frame's input
      // is discarded too.
      if (edit->blankTyped) return 1;
      if (data->EventChar == ' ') {
        edit->blankTyped = edit->rule->blankMessage != nullptr;
        return 1;
      }
      return 0;
    case ImGuiInputTextFlags_CallbackEdit: {
      // Input that would exceed maxChars, including a paste, is cut back to what FirstChars keeps.
      const int keep = static_cast<int>(
          FirstChars(std::string_view(data->Buf, static_cast<size_t>(data->BufTextLen)),
                     static_cast<size_t>(edit->rule->maxChars))
              .size());
      if (keep < data->BufTextLen) data->DeleteChars(keep, data->BufTextLen - keep);
      return 0;
    }
    case ImGuiInputTextFlags_CallbackResize:
      // ImGui asks for a larger buffer. The std::string grows to the new length and ImGui writes
      // into its data from then on.
      edit->text->resize(static_cast<size_t>(data->BufTextLen));
      data->Buf = edit->text->data();
      return 0;
    default:
      return 0;
  }
}

bool ReadNumber(const std::string& text, long& value) {
  const std::string t = platform::Trim(text);
  // At most nine characters, sign included, so stol never overflows even a 32-bit long. Only an
  // optional sign followed by digits is accepted: "+12" reads as 12, while "-", "1e3" and "" are
  // rejected.
  if (t.empty() || t.size() > 9) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  value = std::stol(t);
  return true;
}

int NumberOr(const std::string& text, int otherwise) {
  long value = 0;
  return ReadNumber(text, value) ? static_cast<int>(value) : otherwise;
}

// Zero-padded to `digits` places: Digits(7, 3) is "007".
std::string Digits(int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  return buf;
}

}  // namespace

// Parses, clamps into lo..hi and pads. With 0..100 and 3 digits, "250" becomes "100", "7" becomes
// "007", and "abc" becomes `otherwise`.
std::string CheckNumberField(const std::string& text, int lo, int hi, int digits, const std::string& otherwise) {
  long value = 0;
  if (!ReadNumber(text, value)) return otherwise;
  return Digits(static_cast<int>(std::clamp<long>(value, lo, hi)), digits);
}

// The code is kept only if it is in the list of available flags, after trimming and lower-casing.
// Anything else becomes "xx".
std::string CheckCountry(const std::string& text, const std::vector<std::string>& flags) {
  const std::string code = platform::ToLowerUtf8(platform::Trim(text));
  return std::find(flags.begin(), flags.end(), code) != flags.end() ? code : "xx";
}

std::string JoystickName(const std::vector<platform::JoystickInfo>& joysticks, int number) {
  // "-" stands for a number with no device plugged in. Game controllers are marked " (pad)".
  if (number < 0 || number >= static_cast<int>(joysticks.size())) return "-";
  return joysticks[number].name + (joysticks[number].gameController ? " (pad)" : "");
}

int NextJoystick(const std::vector<platform::JoystickInfo>& joysticks, int current) {
  if (joysticks.empty()) return current;
  // Cycles through the plugged-in devices. With three devices, 0→1→2→0, and a number outside the
  // list, such as 7, restarts at 0. With none the number is unchanged.
  return current < 0 || current + 1 >= static_cast<int>(joysticks.size()) ? 0 : current + 1;
}

TF_Opciones::TF_Opciones(WindowHost& host, MessageWindows& messages, Language& language, OptionsServices services,
                         const Settings& current)
    : host_(host), messages_(messages), language_(language), services_(std::move(services)), result_(current) {
  // result_ starts as a copy of the current settings, so Save overwrites only the values this
  // window edits.
  Captions();
  const PerfilSettings& p = current.Perfil;
  storedDigest_ = PasswordDigestOf(p.Contrasenya);
  text_[e_Nombre] = FirstChars(p.Nombre, 15);
  // The password edit shows the stored digest itself. Save and ChangePassword recognise an
  // unchanged field by comparing it with storedDigest_, so that a digest is never hashed again.
  text_[e_Contrasenya] = storedDigest_;
  recordar_ = !storedDigest_.empty();
  subir_ = p.SubirOffline;
  text_[e_Pais] = CheckCountry(p.Pais, services_.flags);
  const ShipKeys& k = current.Teclas;
  keys_ = {k.TeclaArriba, k.TeclaAbajo, k.TeclaIzquierda, k.TeclaDerecha, k.TeclaDisparo, k.TeclaArma,
           k.TeclaVelocidad};
  joystick_ = p.Joystick;
  invertir_ = p.InvertirDireccion;
  text_[e_Joystick] = CheckNumberField(std::to_string(p.IDJoystick), 0, 15, 2, "00");
  text_[e_Volumen] = Digits(current.Volumen.Sonido, 3);
  text_[e_Musica] = Digits(current.Volumen.Musica, 3);
  musica_ = current.Volumen.MusicaOn;
  sonidos_ = current.Volumen.SonidosOn;
  prioridad_ = current.Configuracion.Prioridad;
  // Wide screen stays off where it is not available, whatever was saved.
  panoramico_ = current.Pantalla.Panoramico && services_.wideAvailable;
  do3D_ = current.Pantalla.do3D;
  alpha_ = current.Pantalla.CanalAlpha == 1;
  transparencias_ = current.Pantalla.Transparencias;
  vTransparentes_ = current.Pantalla.VTransparentes;
  text_[e_Puerto] = std::to_string(current.Conexiones.Puerto);
}

TF_Opciones::~TF_Opciones() {
  // Textures that failed to be created are cached as null and are skipped here.
  for (auto& [code, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
}

// Rebuilt after each language change. Every "Opciones" key from the default texts gets the current
// language's text.
void TF_Opciones::Captions() {
  caption_.clear();
  for (const LanguageText& t : DefaultLanguageTexts())
    if (t.section == "Opciones") caption_[std::string(t.key)] = language_.Text("Opciones", t.key);
}

SDL_Texture* TF_Opciones::Flag(const std::string& code) {
  if (auto found = textures_.find(code); found != textures_.end()) return found->second;
  SDL_Surface* surface = services_.flagFile ? IMG_Load(services_.flagFile(code).c_str()) : nullptr;
  // A failed load is not cached, so that code is tried again on its next use. missingFlag_ names
  // the file for the fatal message.
  if (!surface) {
    missingFlag_ = code;
    return nullptr;
  }
  SDL_Renderer* renderer = host_.ui.Renderer();
  SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
  SDL_FreeSurface(surface);
  // The result is cached even when creating the texture fails, so a null entry means "loaded but
  // not drawable".
  textures_[code] = texture;
  return texture;
}

bool TF_Opciones::BuildFlags() {
  languageFlags_.clear();
  const std::vector<std::string>& names = language_.Languages();
  for (size_t i = 0; i < names.size() && i < kMaxLanguages; ++i) {
    std::string code = platform::ToLowerUtf8(language_.FlagOf(names[i]));
    // A language whose flag code is not among the available flags is shown with the "xx" flag.
    if (std::find(services_.flags.begin(), services_.flags.end(), code) == services_.flags.end()) code = "xx";
    languageFlags_.push_back({code, platform::ToLowerUtf8(names[i])});
  }
  // missingFlag_ is cleared first so that only loads made here decide the result. Cached codes
  // never set it.
  missingFlag_.clear();
  for (const LanguageFlag& flag : languageFlags_) Flag(flag.code);
  Flag(text_[e_Pais]);
  // False when any language flag, or the current country's flag, has no file. ShowModal treats
  // this as fatal.
  return missingFlag_.empty();
}

OptionsResult TF_Opciones::ShowModal() {
  OptionsResult result = OptionsResult::Cancel;
  host_.cursor.Set({true, CursorShape::Arrow});
  focusRequest_ = e_Nombre;
  if (!BuildFlags()) ending_ = Ending::Fatal;
  for (;;) {
    // After a fatal flag error the modal run is skipped and the message is shown at once.
    if (ending_ != Ending::Fatal) {
      ending_ = Ending::None;
      const platform::ModalResult run = RunGameModal(host_, [&](const ModalKeys& keys) {
        Draw(true, keys);
        return ending_ != Ending::None;
      });
      // A run that ends other than Done ends the dialog with Cancel.
      if (run != platform::ModalResult::Done) break;
    }
    if (ending_ == Ending::Fatal) {
      messages_.ShowMessageBox(language_.Message("m1") + " ..\\Paises\\" + missingFlag_ + ".gif", "",
                               language_.Button(1));
      result = OptionsResult::Fatal;
      break;
    }
    if (ending_ == Ending::Notice) {
      // The box is drawn over an inactive copy of the window. A 0 result from it ends the dialog
      // as Cancel; otherwise the field that caused the notice gets the focus back.
      if (messages_.ShowMessageBoxOver([&] { Draw(false, {}); }, notice_, "", language_.Button(1)) == 0) break;
      focusRequest_ = noticeFocus_;
      continue;
    }
    if (ending_ == Ending::Register) {
      if (services_.openRegistration) services_.openRegistration();
      continue;
    }
    if (ending_ == Ending::ChangePassword) {
      ChangePassword();
      continue;
    }
    if (ending_ == Ending::Language) {
      // The language switch is done between modal runs, inside a wait box. The captions are then
      // reloaded, so the next frame is drawn in the new language.
      messages_.ShowWaitBox(language_.Message("m7"));   // "cargando lenguaje..."
      language_.ChangeLanguage(languageRequest_);
      messages_.CloseWaitBox();
      languageRequest_ = -1;
      Captions();
      continue;
    }
    // A refused Save, such as one with a blank name, resumes the dialog instead of closing it.
    if (ending_ == Ending::Save && !Save()) continue;
    result = ending_ == Ending::Save ? OptionsResult::Ok : OptionsResult::Cancel;
    break;
  }
  host_.cursor.Set({false, CursorShape::Arrow});
  host_.automation.TraceEvent("options", {{"result", result == OptionsResult::Ok       ? "ok"
                                                     : result == OptionsResult::Fatal ? "fatal"
                                                                                      : "cancel"}});
  return result;
}

// Only records the notice. The modal run stops because ending_ is set, and ShowModal then shows
// the text and restores the focus.
void TF_Opciones::Notice(const std::string& text, Field focus) {
  ending_ = Ending::Notice;
  notice_ = text;
  noticeFocus_ = focus;
}

bool TF_Opciones::Save() {
  // Every field is normalised first, as if each had lost focus, so the numbers read below are
  // already in range.
  for (int f = 0; f < kFieldCount; ++f) Leave(static_cast<Field>(f));
  if (platform::Trim(text_[e_Nombre]).empty()) {
    Notice(language_.Message("m6"), e_Nombre);
    // The message is shown here directly. ending_ is reset so that ShowModal does not show the
    // notice a second time when Save returns false.
    ending_ = Ending::None;
    if (messages_.ShowMessageBoxOver([&] { Draw(false, {}); }, notice_, "", language_.Button(1)) != 0)
      focusRequest_ = e_Nombre;
    return false;
  }
  PerfilSettings& p = result_.Perfil;
  p.Nombre = platform::ToLowerUtf8(text_[e_Nombre]);
  const std::string& typed = text_[e_Contrasenya];
  // An unchanged field keeps the stored digest and an empty one stores nothing. Any other text is
  // hashed. The digest is kept only if "remember" is checked.
  const std::string digest = typed == storedDigest_ ? storedDigest_ : typed.empty() ? "" : platform::Md5Hex(typed);
  p.Contrasenya = recordar_ ? digest : "";
  p.SubirOffline = subir_;
  p.Pais = text_[e_Pais];
  ShipKeys& k = result_.Teclas;
  k.TeclaArriba = keys_[0];
  k.TeclaAbajo = keys_[1];
  k.TeclaIzquierda = keys_[2];
  k.TeclaDerecha = keys_[3];
  k.TeclaDisparo = keys_[4];
  k.TeclaArma = keys_[5];
  k.TeclaVelocidad = keys_[6];
  p.Joystick = joystick_;
  p.InvertirDireccion = invertir_;
  p.IDJoystick = NumberOr(text_[e_Joystick], 0);
  result_.Configuracion.Prioridad = prioridad_;
  result_.Volumen.MusicaOn = musica_;
  result_.Volumen.SonidosOn = sonidos_;
  result_.Pantalla.Panoramico = panoramico_ && services_.wideAvailable;
  // The fallbacks 25, 100 and 6500 apply only to text that cannot be read as a number.
  result_.Volumen.Sonido = std::clamp(NumberOr(text_[e_Volumen], 25), 0, 100);
  result_.Volumen.Musica = std::clamp(NumberOr(text_[e_Musica], 100), 0, 100);
  result_.Pantalla.do3D = do3D_;
  result_.Pantalla.Transparencias = transparencias_;
  result_.Pantalla.VTransparentes = vTransparentes_;
  result_.Pantalla.CanalAlpha = alpha_ ? 1 : 0;
  result_.Conexiones.Puerto = NumberOr(text_[e_Puerto], 6500);
  result_.Configuracion.Idioma = language_.CurrentName();
  return true;
}

void TF_Opciones::ChangePassword() {
  const auto fail = [&](const char* key, Field field) {
    if (messages_.ShowMessageBoxOver([&] { Draw(false, {}); }, language_.Message(key), "", language_.Button(1)) != 0)
      focusRequest_ = field;
  };
  // The checks run in this order and stop at the first failure. That failure's field regains focus
  // when the box returns nonzero.
  if (platform::Trim(text_[e_Nombre]).empty()) return fail("m2", e_Nombre);
  if (text_[e_Contrasenya].empty()) return fail("m3", e_Contrasenya);
  if (text_[e_Nueva].empty()) return fail("m4", e_Nueva);
  if (text_[e_Confirmar] != text_[e_Nueva]) return fail("m5", e_Confirmar);
  const std::string& old = text_[e_Contrasenya];
  // A field still showing the stored digest sends that digest. Anything typed is hashed first.
  const std::string oldDigest = old == storedDigest_ ? storedDigest_ : platform::Md5Hex(old);
  const std::string newDigest = platform::Md5Hex(text_[e_Nueva]);
  const std::string message = services_.changePassword
                                  ? services_.changePassword(platform::ToLowerUtf8(text_[e_Nombre]), oldDigest, newDigest)
                                  : language_.Message("m76");
  // Success is recognised only by the returned text equalling the language's m78 message. With no
  // service, the m76 message is shown instead.
  if (message == language_.Message("m78")) {
    // The old-password field takes the new password, kept as its digest from here on.
    storedDigest_ = newDigest;
    // Because the field now equals storedDigest_, a later Save keeps the new digest as it is
    // instead of hashing it.
    text_[e_Contrasenya] = newDigest;
    text_[e_Nueva].clear();
    text_[e_Confirmar].clear();
  }
  messages_.ShowMessageBoxOver([&] { Draw(false, {}); }, message, "", language_.Button(1));
}

void TF_Opciones::Leave(Field field) {
  std::string& t = text_[field];
  switch (field) {
    case e_Pais:
      t = CheckCountry(t, services_.flags);
      break;
    case e_Joystick:
      t = CheckNumberField(t, 0, 15, 2, "00");
      break;
    case e_Musica:
    case e_Volumen:
      t = CheckNumberField(t, 0, 100, 3, "000");
      break;
    case e_Puerto:
      // Ports end at 65535: a larger number is the highest port.
      t = CheckNumberField(t, 0, 65535, 1, "6500");
      break;
    default:
      break;
  }
}

// Keys are read only for the active window, in the order they came. Escape, and Enter on the name
// when EnterSavesName is set, end reading for this frame.
void TF_Opciones::ReadKeys(const ModalKeys& keys) {
  for (SDL_Keycode key : keys) {
    if (key == SDLK_ESCAPE) {
      ending_ = Ending::Cancel;
      return;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
      if (EnterSavesName && focused_ == e_Nombre) {
        ending_ = Ending::Save;
        return;
      }
      // Enter moves the focus to the next field, wrapping from the last field to the first.
      if (focused_ != kNone) focusRequest_ = static_cast<Field>((focused_ + 1) % kFieldCount);
      continue;
    }
    // Outside the key fields, keys are left to the ImGui edits. Tab is never bound, so it can
    // still move the focus.
    if (!IsKeyField(focused_) || key == SDLK_TAB) continue;
    const int code = platform::VirtualKeyOfScancode(SDL_GetScancodeFromKey(key));
    if (code == 0) continue;
    // The pressed key becomes the binding of the focused key field, and the focus moves on. After
    // the last key field the focus wraps to the name. Keys with no virtual-key code are ignored.
    keys_[focused_ - e_Arriba] = code;
    focusRequest_ = focused_ == e_Velocidad ? e_Nombre : static_cast<Field>(focused_ + 1);
    // focused_ still names the field just set, because the focus request takes effect only on the
    // next draw.
    host_.automation.TraceEvent("options_key", {{"field", focused_ - e_Arriba}, {"code", code}});
  }
}

void TF_Opciones::DrawEdit(Field field, float x, float y, float width, bool active) {
  // A focus request is used once, by the active window only, and then cleared.
  if (active && focusRequest_ == field) {
    ImGui::SetKeyboardFocusHere();
    focusRequest_ = kNone;
  }
  ImGui::SetCursorPos(ImVec2(x, y));
  ImGui::SetNextItemWidth(width);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, focused_ == field ? kNavy : kBlack);
  std::string& text = text_[field];
  EditContext context{&text, &kRules[field]};
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                              ImGuiInputTextFlags_CallbackEdit;
  if (context.rule->password) flags |= ImGuiInputTextFlags_Password;
  const std::string id = "##f" + std::to_string(field);
  // The buffer size is capacity()+1 because std::string always keeps room for a terminator after
  // its capacity. Growing it is left to the resize callback.
  ImGui::InputText(id.c_str(), text.data(), text.capacity() + 1, flags, EditCallback, &context);
  ImGui::PopStyleColor();
  // The inactive copy drawn under a message box only shows the field and changes no state.
  if (!active) return;
  if (ImGui::IsItemActive()) focused_ = field;
  else if (focused_ == field) focused_ = kNone;
  // Losing focus normalises the field. A country whose flag file is missing ends the dialog as
  // fatal.
  if (ImGui::IsItemDeactivated()) {
    Leave(field);
    if (field == e_Pais && !Flag(text_[e_Pais]) && !missingFlag_.empty()) ending_ = Ending::Fatal;
  }
  // A notice already pending takes priority over the blank-typed message.
  if (context.blankTyped && ending_ == Ending::None) Notice(language_.Message(context.rule->blankMessage), field);
}

void TF_Opciones::DrawKeyField(Field field, int captionKey, float x, float y, bool active) {
  ImGui::SetCursorPos(ImVec2(x, y + 3));
  ImGui::TextUnformatted(caption_["l" + std::to_string(captionKey)].c_str());
  if (active && focusRequest_ == field) {
    ImGui::SetKeyboardFocusHere();
    focusRequest_ = kNone;
  }
  ImGui::SetCursorPos(ImVec2(x + 74, y));
  ImGui::SetNextItemWidth(60);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, focused_ == field ? kNavy : kBlack);
  std::string name = platform::KeyName(keys_[field - e_Arriba]);
  const std::string id = "##f" + std::to_string(field);
  // Read-only and built from a fresh key name every frame, so it can be focused but never typed
  // into. Bindings change only through ReadKeys.
  ImGui::InputText(id.c_str(), name.data(), name.size() + 1, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopStyleColor();
  if (!active) return;
  if (ImGui::IsItemActive()) focused_ = field;
  else if (focused_ == field) focused_ = kNone;
}

void TF_Opciones::Draw(bool active, const ModalKeys& keys) {
  if (active) ReadKeys(keys);
  BeginGameWindow(kWindowId, kOptionsWidth, kOptionsHeight, host_.translucent, active);
  // Behind a message box, the whole window is drawn greyed and cannot be clicked.
  ImGui::BeginDisabled(!active);
  // A heading: its text once, in the heading colour, over a thin rule across its column.
  const auto title = [&](const std::string& text, float x, float width, float y) {
    ImGui::PushStyleColor(ImGuiCol_Text, kHeading);
    DrawCentredText(text.c_str(), x, y, width, ImGui::GetFontSize());
    ImGui::PopStyleColor();
    const ImVec2 origin = ImGui::GetWindowPos();
    const float ruleY = origin.y + y + ImGui::GetFontSize() + 2;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(origin.x + x + kLeft, ruleY), ImVec2(origin.x + x + width - kLeft, ruleY),
                                        ImGui::GetColorU32(kRule));
  };
  const auto label = [&](const char* key, float x, float y) {
    ImGui::SetCursorPos(ImVec2(x, y + 3));
    ImGui::TextUnformatted(caption_[key].c_str());
  };
  // The "##" suffix gives each box its own ImGui ID, even if two captions are the same text. The
  // return value is true on the frame the box is toggled.
  const auto box = [&](const char* key, const char* id, bool& value, float x, float y) {
    ImGui::SetCursorPos(ImVec2(x, y));
    return ImGui::Checkbox((caption_[key] + id).c_str(), &value);
  };

  // Online profile, password change and port.
  title(caption_["l1"], 0, kRight, 8);
  ImGui::SetCursorPos(ImVec2(kLeft, 30));
  ImGui::PushStyleColor(ImGuiCol_Text, kYellow);
  ImGui::TextUnformatted(caption_["b4"].c_str());
  ImGui::PopStyleColor();
  // The registration caption acts as a link: a click ends the run so that ShowModal can open
  // registration.
  if (active && ImGui::IsItemClicked()) ending_ = Ending::Register;
  label("l3", kLeft, 52);
  DrawEdit(e_Nombre, kEditLeft, 52, 160, active);
  label("l4", kLeft, 52 + kRow);
  DrawEdit(e_Contrasenya, kEditLeft, 52 + kRow, 160, active);
  label("l10", kLeft, 52 + 2 * kRow);
  DrawEdit(e_Pais, kEditLeft, 52 + 2 * kRow, 34, active);
  // The flag is drawn only once a texture for the typed code has been loaded.
  if (auto found = textures_.find(text_[e_Pais]); found != textures_.end() && found->second) {
    ImGui::SetCursorPos(ImVec2(kEditLeft + 44, 54 + 2 * kRow));
    ImGui::Image(reinterpret_cast<ImTextureID>(found->second), ImVec2(kFlagW, kFlagH));
  }
  box("l5", "##bcb_Recordar", recordar_, kLeft, 52 + 3 * kRow);
  label("l6", kLeft, 60 + 4 * kRow);
  DrawEdit(e_Nueva, kEditLeft, 60 + 4 * kRow, 160, active);
  label("l7", kLeft, 60 + 5 * kRow);
  DrawEdit(e_Confirmar, kEditLeft, 60 + 5 * kRow, 160, active);
  ImGui::SetCursorPos(ImVec2(kEditLeft, 62 + 6 * kRow));
  if (ImGui::Button((caption_["b3"] + "##sb_Cambiar").c_str(), ImVec2(160, 22))) ending_ = Ending::ChangePassword;
  label("l24", kLeft, 70 + 7 * kRow);
  DrawEdit(e_Puerto, kEditLeft, 70 + 7 * kRow, 60, active);

  // Language flags, three to a row.
  title(caption_["l11"], 0, kRight, 262);
  for (size_t i = 0; i < languageFlags_.size(); ++i) {
    // Three flags to a row, 94 px apart and 24 px down per row. For example, flag 4 sits at x 12 +
    // 94 = 106, y 284 + 24 = 308.
    const float x = kLeft + static_cast<float>(i % 3) * 94, y = 284 + static_cast<float>(i / 3) * 24;
    const LanguageFlag& flag = languageFlags_[i];
    const bool chosen = static_cast<int>(i) == language_.LanguageIndex();
    ImGui::SetCursorPos(ImVec2(x, y));
    if (SDL_Texture* texture = textures_[flag.code]) {
      ImGui::PushID(static_cast<int>(i));
      // Clicking the language already in use does nothing.
      if (ImGui::ImageButton(reinterpret_cast<ImTextureID>(texture), ImVec2(kFlagW, kFlagH), ImVec2(0, 0), ImVec2(1, 1), 1) &&
          !chosen) {
        languageRequest_ = static_cast<int>(i);
        ending_ = Ending::Language;
      }
      ImGui::PopID();
    }
    // The language in use: its flag framed and its name in yellow.
    if (chosen) {
      const ImVec2 origin = ImGui::GetWindowPos();
      ImGui::GetWindowDrawList()->AddRect(ImVec2(origin.x + x - 2, origin.y + y - 2),
                                          ImVec2(origin.x + x + kFlagW + 4, origin.y + y + kFlagH + 4),
                                          ImGui::GetColorU32(kYellow), 0, 0, 2);
    }
    ImGui::SetCursorPos(ImVec2(x + 32, y + 4));
    ImGui::PushStyleColor(ImGuiCol_Text, chosen ? kYellow : ImGui::GetStyleColorVec4(ImGuiCol_Text));
    ImGui::TextUnformatted(flag.label.c_str());
    ImGui::PopStyleColor();
  }

  // Options.
  title(caption_["l8"], kRight, kOptionsWidth - kRight, 8);
  box("l9", "##bcb_Subir", subir_, kRight, 28);
  // The music switch is reported as soon as it is toggled, before any Save.
  if (box("l21", "##bcb_Musica", musica_, kRight, 28 + kRow) && services_.musicSwitched)
    services_.musicSwitched(musica_);
  DrawEdit(e_Musica, kRight + 200, 28 + kRow, 40, active);
  box("l22", "##bcb_Sonidos", sonidos_, kRight, 28 + 2 * kRow);
  DrawEdit(e_Volumen, kRight + 200, 28 + 2 * kRow, 40, active);
  // Turning 3D off also clears the alpha-channel and transparency switches.
  if (box("l25", "##bcb_do3D", do3D_, kRight, 28 + 3 * kRow) && !do3D_) alpha_ = transparencias_ = false;
  box("l26", "##bcb_Alpha", alpha_, kRight, 28 + 4 * kRow);
  box("l27", "##bcb_Transparencias", transparencias_, kRight, 28 + 5 * kRow);
  box("l30", "##bcb_VTransparentes", vTransparentes_, kRight, 28 + 6 * kRow);
  box("l28", "##bcb_Prioridad", prioridad_, kRight, 28 + 7 * kRow);
  // The wide-screen box is shown but cannot be ticked where wide screen is unavailable.
  ImGui::BeginDisabled(!services_.wideAvailable);
  box("l29", "##bcb_Panoramico", panoramico_, kRight, 28 + 8 * kRow);
  ImGui::EndDisabled();

  // Controls.
  title(caption_["l12"], kRight, kOptionsWidth - kRight, 240);
  box("l13", "##bcb_Joystick", joystick_, kRight, 260);
  DrawEdit(e_Joystick, kRight + 130, 260, 30, active);
  {
    // The device of that number; a click picks the next one plugged in, a hover lists them all.
    const int number = NumberOr(text_[e_Joystick], 0);
    ImGui::SetCursorPos(ImVec2(kRight + 168, 263));
    ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
    // The device name is clipped at 6 px inside the window's right edge.
    ImGui::PushClipRect(ImGui::GetCursorScreenPos(), ImVec2(ImGui::GetWindowPos().x + kOptionsWidth - 6, 10000), true);
    ImGui::TextUnformatted(JoystickName(services_.joysticks, number).c_str());
    ImGui::PopClipRect();
    ImGui::PopStyleColor();
    // A click on the name writes the next device's number as two digits, keeping within the
    // field's 0..15 rule.
    if (active && ImGui::IsItemClicked() && !services_.joysticks.empty())
      text_[e_Joystick] = CheckNumberField(std::to_string(NextJoystick(services_.joysticks, number)), 0, 15, 2, "00");
    if (ImGui::IsItemHovered() && !services_.joysticks.empty()) {
      std::string all;
      for (size_t i = 0; i < services_.joysticks.size(); ++i)
        all += (i ? "\n" : "") + CheckNumberField(std::to_string(i), 0, 99, 2, "00") + "  " +
               JoystickName(services_.joysticks, static_cast<int>(i));
      ImGui::SetTooltip("%s", all.c_str());
    }
  }
  box("l23", "##bcb_Invertir", invertir_, kRight, 260 + kRow);
  // Two columns 136 px apart and rows from two steps down. Key 0 is at (300, 308), key 1 at (436,
  // 308) and key 6 at (300, 377).
  for (int i = 0; i < 7; ++i)
    DrawKeyField(static_cast<Field>(e_Arriba + i), 14 + i, kRight + static_cast<float>(i % 2) * 136,
                 262 + static_cast<float>(2 + i / 2) * kRow, active);

  ImGui::SetCursorPos(ImVec2(kLeft, 368));
  if (ImGui::Button((caption_["b1"] + "##sb_Guardar").c_str(), ImVec2(130, 28))) ending_ = Ending::Save;
  ImGui::SetCursorPos(ImVec2(kLeft + 146, 368));
  if (ImGui::Button((caption_["b2"] + "##sb_Cancelar").c_str(), ImVec2(130, 28))) ending_ = Ending::Cancel;

  ImGui::EndDisabled();
  ImGui::End();
}

}  // namespace game
