#pragma once
// TF_Opciones: the options window, where the player edits the profile (name, password, country),
// the online port, sound, display and priority options, the language and the controls. The
// menu opens it, and so does the first start when no player name is known.
//
//   TF_Opciones options(host, messages, language, services, window.Config);
//   if (options.ShowModal() == OptionsResult::Ok) { ...apply and save options.Result()... }
//
// Each field is corrected as the player leaves it (numbers clamped, an unknown country becomes
// "xx"); only an empty name keeps the window from saving. The password fields are the only
// place a clear password lives: the result holds its MD5 digest.
#include <SDL2/SDL_keycode.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/game_controller.h"

#include "game/frontend/game_modal.h"
#include "game/shell/settings.h"

struct SDL_Texture;

namespace game {

class Language;
class MessageWindows;
struct WindowHost;

inline constexpr int kOptionsWidth = 573;
inline constexpr int kOptionsHeight = 405;

// A number field left by the player: the number clamped to lo..hi, written with at least
// `digits` digits; `otherwise` for a text that is not a number.
std::string CheckNumberField(const std::string& text, int lo, int hi, int digits, const std::string& otherwise);
// A country field left by the player: the code in lower case, "xx" when no flag carries it.
std::string CheckCountry(const std::string& text, const std::vector<std::string>& flags);

// The joystick choice: the name of the device that the joystick number picks ("-" when none is
// plugged in at that number; a game controller is marked "(pad)"), and the number after `current`
// among the devices plugged in (a click on the name steps through them).
std::string JoystickName(const std::vector<platform::JoystickInfo>& joysticks, int number);
int NextJoystick(const std::vector<platform::JoystickInfo>& joysticks, int current);

struct OptionsServices {
  std::vector<platform::JoystickInfo> joysticks;         // plugged in now, by SDL's index
  std::vector<std::string> flags;                        // the country codes of Paises
  std::function<std::string(const std::string& code)> flagFile;   // the picture of a code
  bool wideAvailable = false;                            // the display offers wide screen
  std::function<void(bool on)> musicSwitched;            // bcb_Musica clicked
  std::function<void()> openRegistration;                // sb_Registrarse
  // sb_Cambiar once its fields are filled: asks the web service, returns the message to show.
  std::function<std::string(const std::string& name, const std::string& oldDigest, const std::string& newDigest)>
      changePassword;
};

enum class OptionsResult { Ok, Cancel, Fatal };   // Fatal: a flag picture is missing, end the program

class TF_Opciones {
public:
  TF_Opciones(WindowHost& host, MessageWindows& messages, Language& language, OptionsServices services,
              const Settings& current);
  ~TF_Opciones();
  TF_Opciones(const TF_Opciones&) = delete;
  TF_Opciones& operator=(const TF_Opciones&) = delete;

  // Shows the window until saved or cancelled; shows the pointer while open. Traces "options".
  OptionsResult ShowModal();
  // The first start opens the window for the player's name: Enter in the name field then saves,
  // as a new player expects after typing a name (elsewhere Enter moves to the next field).
  bool EnterSavesName = false;
  // The settings with every field of the window applied (after Ok).
  const Settings& Result() const { return result_; }

  // The focus order of the edits; the key fields follow each other, then the name.
  enum Field {
    e_Nombre, e_Contrasenya, e_Pais, e_Nueva, e_Confirmar, e_Puerto, e_Musica, e_Volumen, e_Joystick,
    e_Arriba, e_Abajo, e_Izquierda, e_Derecha, e_Disparo, e_Arma, e_Velocidad, kFieldCount, kNone = kFieldCount
  };

private:
  enum class Ending { None, Save, Cancel, Notice, Register, ChangePassword, Language, Fatal };

  void Captions();
  bool BuildFlags();   // false when a picture is missing (after its message)
  SDL_Texture* Flag(const std::string& code);
  void Draw(bool active, const ModalKeys& keys);
  void ReadKeys(const ModalKeys& keys);
  void DrawEdit(Field field, float x, float y, float width, bool active);
  void DrawKeyField(Field field, int captionKey, float x, float y, bool active);
  void Leave(Field field);
  bool Save();
  void ChangePassword();
  void Notice(const std::string& text, Field focus);

  WindowHost& host_;
  MessageWindows& messages_;
  Language& language_;
  OptionsServices services_;
  Settings result_;
  std::string storedDigest_;   // the password field shows it until a password is typed

  std::array<std::string, kFieldCount> text_;
  std::array<int, 7> keys_{};  // up, down, left, right, fire, weapon, speed
  bool recordar_ = false, subir_ = false, musica_ = false, sonidos_ = false, do3D_ = false, alpha_ = false,
       transparencias_ = false, vTransparentes_ = false, prioridad_ = false, panoramico_ = false,
       joystick_ = false, invertir_ = false;

  struct LanguageFlag {
    std::string code, label;
  };
  std::vector<LanguageFlag> languageFlags_;
  std::map<std::string, SDL_Texture*> textures_;
  std::string missingFlag_;
  std::map<std::string, std::string> caption_;   // Opciones texts by key

  Field focused_ = kNone, focusRequest_ = kNone;
  Ending ending_ = Ending::None;
  int languageRequest_ = -1;
  std::string notice_;
  Field noticeFocus_ = kNone;
};

}  // namespace game
