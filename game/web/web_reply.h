#pragma once
// The web service's queries and replies, as pure functions over text (no sockets, no windows):
// building a query, the markers of a reply that CheckWebReply acts on, the host address of a
// crearpartida reply and the entries of a leerpartidas list. Replies arrive as bytes in the
// Windows western code page; the texts handed out here are UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace game::web {

inline constexpr int kProgramVersion = 44;          // "Ver": 0.44 without decimals
inline constexpr const char* kSubVersion = "B";     // "SVe" / "SVer"
inline constexpr std::string_view kEndMarker = "FFIINN";
inline constexpr std::string_view kServiceMessageMarker = "\xBF\xBF";   // two inverted question marks

// One value of a query, ready to travel: "#" becomes "*" (the service's replies use "#" as their
// field end), the text goes to the Windows western code page, and every byte other than a letter,
// a digit, "-", ".", "_", "~" and "*" is percent-encoded, so a blank travels as %20 and a value can
// never add a key of its own with "&" or "=".
std::string EscapeUrl(std::string_view value);

// A query: the script, "?", then key=value pairs joined by "&", every value escaped.
//   Query("borrarpartida.php").Add("IP", address).Text()  ->  "borrarpartida.php?IP=1.2.3.4"
class Query {
public:
  explicit Query(std::string_view script) : text_(script) {}
  Query& Add(std::string_view key, std::string_view value);
  Query& Add(std::string_view key, long long value) { return Add(key, std::to_string(value)); }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
  bool first_ = true;
};

// The reply without "FFIINN" and what follows it.
std::string_view CutAtEnd(std::string_view reply);

// What CheckWebReply acts on. The error markers are looked for in the order 1, 2, 3, 4 and the
// first one found decides.
struct ReplyMarkers {
  int error = 0;                 // 1..4 for *ERR1*..*ERR4*, 0 for none
  bool hasMessage = false;       // a service message between two pairs of inverted question marks
  std::string message;           // trimmed, each "/" turned into a line break
  bool hasLink = false;          // a "[" ... "]" beside the message
  std::string link;              // trimmed
};
ReplyMarkers ReadReplyMarkers(std::string_view reply);

// crearpartida: the trimmed text after the first "&&", cut before its first "#" and trimmed
// again; false when the reply holds no "&&".
bool ReadCreatedAddress(std::string_view reply, std::string& address);

// The trimmed text between the first two "@@" (a notice of the service); empty without one.
std::string ReadServiceNotice(std::string_view reply);

// One game of the list.
struct TPartida {
  std::string Servidor;          // host's player name
  std::string IP;                // host address
  std::string Sesion;            // "in stage" or "waiting"
  std::string Fase;              // stage folder name
  int Jugadores = 0;             // number of players
  int Nivel = 0;                 // stage level
  std::string Comentario;        // markup tags removed
  std::string NombresJugadores;  // player names
  int Version = 0;               // 44 for this program
  std::string Pais;              // country code
  bool Ham = false;              // the text was "S"
  int Puerto = 0;
  bool operator==(const TPartida&) const = default;
};

struct GamesList {
  std::vector<TPartida> entries;  // the entries read before any broken one
  bool broken = false;            // an entry lacked fields or held a non-number where one belongs
};
// Reads the list between the first two "$$" of a reply that was cut at its end marker.
GamesList ReadGamesList(std::string_view reply);

// An integer the way the game reads one from text: optional sign and decimal digits, within int;
// false for anything else.
bool ReadInteger(std::string_view text, int& value);

// The player names of a listing: every name followed by " , ", without the last two characters.
std::string PlayerNames(const std::vector<std::string>& names);

// The text with every markup tag (from a "<" to the next ">") removed.
std::string StripTags(std::string_view text);

}  // namespace game::web
