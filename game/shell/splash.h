#pragma once
// TF_Inicio, the splash window shown while the game window loads: the logo picture, borderless,
// on top and centred. Where the system supports shaped windows the window takes the outline of
// the logo (every pixel of the logo's top-left colour is cut away); elsewhere it is a plain
// borderless window.
#include <string>

struct SDL_Window;

namespace game {

class TF_Inicio {
public:
  TF_Inicio() = default;
  ~TF_Inicio();   // hides and frees the window
  TF_Inicio(const TF_Inicio&) = delete;
  TF_Inicio& operator=(const TF_Inicio&) = delete;

  // Shows the picture `path`; `name` is the file name as the settings give it. False with the
  // user message "File not found ..\Graficos\<name>" when the picture is missing or unreadable.
  bool Create(const std::string& path, const std::string& name, std::string& message);
  bool Shaped() const { return shaped_; }
  void Close();

private:
  SDL_Window* window_ = nullptr;
  bool shaped_ = false;
};

}  // namespace game
