#pragma once
// TF_Conectarse: the log-in window that asks for the online name and password. The caller
// creates one for each use, fills the fields, shows it modally and reads them after OK:
//
//   TF_Conectarse login(host, windows);
//   login.e_nombre = name;  login.e_clave = password;  login.bcb_recordar = remember;
//   login.OnRegister = [&] { ...the registration page... };
//   if (login.ShowModal() == LogInResult::Ok) { ...login.e_nombre, login.e_clave... }
//
// The name is shown and kept as typed (as the options window shows it), at most 15 characters;
// neither field takes blanks (typing one explains why in a message). Enter in the name goes to the
// password, Enter in the password connects, Escape in either cancels; the edit that has the focus
// turns navy.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "game/frontend/game_modal.h"
#include "game/frontend/window_host.h"

namespace game {

class MessageWindows;

inline constexpr int kLogInWidth = 326;
inline constexpr int kLogInHeight = 208;
inline constexpr std::size_t kNameMaxChars = 15;

enum class LogInResult { Ok, Cancel };

// Upper case of a letter of Latin-1 or Cyrillic (the room's player list); other characters are
// returned as they are.
char32_t UpperCaseChar(char32_t c);
std::string UpperCaseText(std::string_view utf8);
// The first `maxChars` characters of a UTF-8 text.
std::string FirstChars(std::string_view utf8, std::size_t maxChars);

class TF_Conectarse {
public:
  // Takes its captions from the language's Conectarse section.
  TF_Conectarse(WindowHost& host, MessageWindows& messages);
  TF_Conectarse(const TF_Conectarse&) = delete;
  TF_Conectarse& operator=(const TF_Conectarse&) = delete;

  std::string e_nombre;
  std::string e_clave;
  bool bcb_recordar = false;
  std::function<void()> OnRegister;   // l_registrarse was clicked

  // Shows the window until connect or cancel; cancel as well when the program is closing.
  // Shows the pointer while open and hides it after. Traces "log_in" with the result.
  LogInResult ShowModal();

  // Captions (the defaults are the built-in Spanish texts).
  std::string l_titulo1, l_titulo2, l_nombre, l_clave, l_recordar, l_registrarse, sb_Conectar, sb_Cancelar;

private:
  enum class Edit { None, Name, Password };
  enum class Ending { None, Connect, Cancel, Notice, Register };

  // Draws the window; `active` false draws it inactive, under a message.
  void Draw(bool active, const ModalKeys& keys);
  void DrawEdit(Edit which, std::string& text, float x, float y, bool active);
  void ReadKeys(const ModalKeys& keys);

  WindowHost& host_;
  MessageWindows& messages_;
  Edit focused_ = Edit::None;      // the edit that had the keyboard in the last frame
  Edit keyboardEdit_ = Edit::Name; // the edit that has, or gets back, the keyboard: one always does
  Edit focusRequest_ = Edit::None;
  bool focusPending_ = false;      // asked for, not yet taken
  Edit caretToEnd_ = Edit::None;   // gets the focus back without selecting its text
  Ending ending_ = Ending::None;
  std::string notice_;             // the message to show before going on
};

}  // namespace game
