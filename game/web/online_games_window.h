#pragma once
// TF_PartidasOnline: the window in which a player picks an online game to join. It lists the
// games of the web service (ten rows at a time, scrolled with the arrow buttons, sorted by a
// click on a column title), greys the games of another program version, and offers a direct
// connection by typed address and port. The menu shows it before joining:
//
//   TF_PartidasOnline games(host, messages, web);
//   games.e_ip = config.Conexiones.IP;
//   if (games.ShowModal() == GamesWindowResult::Ok) {
//     config.Conexiones.IP = games.e_ip;  ...join games.JoinAddress : games.JoinPort...
//   }
//
// On OK a picked entry gives its address and port and marks the web service's Published; a
// typed address gives the port typed (6500 when it is not a number) and clears Published.
#include <string>
#include <string_view>
#include <vector>

#include "game/frontend/game_modal.h"
#include "game/frontend/window_host.h"
#include "game/web/web_reply.h"

namespace game {

class MessageWindows;
class WebService;

inline constexpr int kGamesWidth = 560;
inline constexpr int kGamesHeight = 297;
inline constexpr int kGamesRows = 10;
inline constexpr int kDefaultGamePort = 6500;

enum class GamesWindowResult { Ok, Cancel };
enum class GamesColumn { Fase, Nivel, Servidor, Sesion, Jugadores };

// The window's list state and rules, without drawing (the window holds one).
struct GamesListView {
  std::vector<web::TPartida> Entries;
  int FirstVisible = 1;        // 1-based
  int Selected = -1;           // 0-based entry, -1 for none
  bool SortDescending = false;

  void Reset();                // first visible 1, no selection
  void ScrollUp();             // ib_Arriba
  void ScrollDown();           // ib_Abajo
  void ClickRow(int row);      // row 1..10 of the view
  void SortBy(GamesColumn column);
  // The entry shown in view row 1..10, -1 for an empty row.
  int EntryOfRow(int row) const;
  // Another program version than this one's: the row is grey.
  static bool Greyed(const web::TPartida& entry) { return entry.Version != web::kProgramVersion; }
};

// Where joining goes: the selected entry, else the typed address and port (6500 when the port
// is not a number).
struct JoinTarget {
  std::string address;
  int port = kDefaultGamePort;
  bool fromList = false;
};
JoinTarget ChooseJoinTarget(const GamesListView& list, std::string_view typedAddress, std::string_view typedPort);

class TF_PartidasOnline {
public:
  // Takes its captions from the language's PartidasOnline section.
  TF_PartidasOnline(WindowHost& host, MessageWindows& messages, WebService& web);
  TF_PartidasOnline(const TF_PartidasOnline&) = delete;
  TF_PartidasOnline& operator=(const TF_PartidasOnline&) = delete;

  std::string e_ip;
  std::string e_Puerto = "6500";
  GamesListView List;

  // Fetches the list, then shows the window until join or cancel (cancel also when the program
  // is closing or the service rejected the request). Traces "games_window".
  GamesWindowResult ShowModal();

  // Filled on OK.
  std::string JoinAddress;
  int JoinPort = kDefaultGamePort;

  // Captions (the defaults are the built-in Spanish texts).
  std::string l_tfase, l_tnivel, l_tservidor, l_tsesion, l_tjugadores, l_Directo, l_Ip, l_Puerto, sb_Unirse,
      sb_Buscar, sb_Cancelar;

private:
  enum class Ending { None, Join, Search, Cancel };
  enum class Edit { None, Ip, Port };

  bool Search();               // sb_Buscar: false when the window must close as cancelled
  void Join();                 // sb_Unirse
  void Draw(const ModalKeys& keys);
  void DrawTitles();
  void DrawRows();
  void DrawDirect();
  void ReadKeys(const ModalKeys& keys);

  WindowHost& host_;
  MessageWindows& messages_;
  WebService& web_;
  Ending ending_ = Ending::None;
  Edit focused_ = Edit::None;
};

}  // namespace game
