#pragma once
// The record upload after a stage, as pure functions over values: whether an upload is due, its
// check value, its query (actualizarrecord.php) and what its reply's markers *ERR5* ... *ERR11*
// tell the player. WebService sends it and reads the reply (web_service.h).
#include <string>
#include <string_view>
#include <vector>

namespace game::web {

inline constexpr int kRecordTimeoutMs = 60000;
// With its replay the service plays the stage again before it answers (up to its verifier's
// 170 s): the upload waits longer.
inline constexpr int kProvedRecordTimeoutMs = 180000;

// A play ticket's request (billete.php) waits at most this long for the lobby.
inline constexpr int kTicketTimeoutMs = 5000;
// The ticket of billete.php's reply "OK&&<32 hexadecimal characters>#FFIINN"; empty otherwise.
std::string ReadPlayTicket(std::string_view reply);

// The local player's result of a stage, as the stage summary hands it over.
struct RecordUpload {
  std::string stage;          // folder name
  std::string stageDigest;    // the loaded stage's digest (CRF)
  std::string stageVersion;   // the stage's version text (VFas)
  int score = 0;              // Score (Rec)
  int total = 0;              // TotalScore (ReF)
  bool victory = false;       // completed with a total above 0
  bool online = false;        // two or more players
  bool onlineVictory = false; // victory, first of the players, more than one player
  bool cheats = false;        // a cheat setting was in force (trk "S")
  std::string replay{};       // the stage's replay, posted with the upload (empty: a plain GET)
};

// The summary's flags: a victory is a completed stage with a total above 0; an online victory is
// a victory of the first of two or more players.
struct VictoryFlags {
  bool victory = false, onlineVictory = false;
};
VictoryFlags VictoryOf(bool completed, int total, bool firstOfPlayers, size_t players);

// Who sends it.
struct RecordSender {
  std::string name;             // lower case
  std::string passwordDigest;
  std::string country;
  std::string language;         // the language file in use (Idm)
  int idp = 1;                  // IndiC + 1
  std::string machineMark;      // fdg
};

// When the summary uploads: a stage is loaded; the ship got past the start (its ScrollOffset
// above 100) or reached the stage's end; and a session is open or SubirOffline is on.
struct UploadSituation {
  bool stageLoaded = false;
  double scrollOffset = 0;
  bool reachedEnd = false;
  bool sessionOpen = false;
  bool subirOffline = true;
};
bool UploadDue(const UploadSituation& s);

// MD5 of the decimal score, the stage folder, the player name and the decimal total, joined.
std::string RecordCheckValue(int score, std::string_view stage, std::string_view name, int total);

// "actualizarrecord.php?Fas=...&...&trk=N", keys in the service's order.
std::string RecordQuery(const RecordUpload& record, const RecordSender& sender);

// The messages of a record reply's markers, in the order *ERR5*, *ERR6*, *ERR7*, *ERR8*, *ERR9*,
// *ERR10* (m120, the replay does not prove the score), *ERR11* (m121, the replay is damaged),
// one per marker found: the language key shown after m86 and a line break ("" for m86 alone).
struct RecordRefusal {
  int error = 0;               // 5..11
  std::string key;             // "m87", "m88", "m89", "", "m90", "m120", "m121"
};
std::vector<RecordRefusal> ReadRecordRefusals(std::string_view reply);

}  // namespace game::web
