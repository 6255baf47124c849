/*
 * Encodes outgoing query values and decodes the service's replies, converting text between UTF-8
 * and the service's CP1252 at this boundary. Query builds the address one escaped value at a time.
 * The readers find marker-delimited parts of a reply, mostly through Between, and parse them into
 * a message, error codes, a created address, a notice and the games list.
 */
#include "game/web/web_reply.h"

#include <charconv>

#include "platform/text.h"

namespace game::web {
namespace {

constexpr std::string_view kCodePage = "CP1252";

std::string FromService(std::string_view bytes) { return platform::ToUtf8(bytes, kCodePage); }

bool Unreserved(unsigned char c) {
  // '*' is kept as is, along with letters, digits and "-._~".
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '*';
}

// The text between the first `marker` and the next one (to the end when there is no second).
bool Between(std::string_view text, std::string_view marker, std::string_view& inside) {
  const size_t first = text.find(marker);
  if (first == std::string_view::npos) return false;
  const size_t start = first + marker.size();
  const size_t second = text.find(marker, start);
  // Example: "x@@abc@@y" with marker "@@" gives "abc"; "x@@abc" also gives "abc".
  inside = text.substr(start, second == std::string_view::npos ? std::string_view::npos : second - start);
  return true;
}

}  // namespace

std::string EscapeUrl(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Every '#' becomes '*' before the value is converted to CP1252 bytes, so no value carries a
  // '#'.
  const std::string bytes = platform::FromUtf8(platform::ReplaceAll(value, "#", "*"), kCodePage);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Example: a space, byte 0x20, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Query& Query::Add(std::string_view key, std::string_view value) {
  // The first Add opens the query with '?', later ones use '&'; keys are not escaped.
  text_ += first_ ? '?' : '&';
  first_ = false;
  text_ += key;
  text_ += '=';
  text_ += EscapeUrl(value);
  return *this;
}

// A reply without the end marker is kept whole.
std::string_view CutAtEnd(std::string_view reply) { return reply.substr(0, reply.find(kEndMarker)); }

ReplyMarkers ReadReplyMarkers(std::string_view reply) {
  ReplyMarkers m;
  std::string_view message;
  if (Between(reply, kServiceMessageMarker, message)) {
    m.hasMessage = true;
    m.message = platform::ReplaceAll(platform::Trim(FromService(message)), "/", "\n");
    // The '[' is searched in the whole reply, not only inside the message.
    const size_t open = reply.find('[');
    if (open != std::string_view::npos) {
      m.hasLink = true;
      const size_t close = reply.find(']', open + 1);
      m.link = platform::Trim(
          FromService(reply.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1)));
    }
  }
  static constexpr std::string_view kErrors[] = {"*ERR1*", "*ERR2*", "*ERR3*", "*ERR4*"};
  // Only the first of *ERR1* to *ERR4* found, in that order, is kept; error stays at its default
  // when none is found.
  for (int i = 0; i < 4; ++i) {
    if (reply.find(kErrors[i]) != std::string_view::npos) {
      m.error = i + 1;
      break;
    }
  }
  return m;
}

bool ReadCreatedAddress(std::string_view reply, std::string& address) {
  const size_t marker = reply.find("&&");
  if (marker == std::string_view::npos) return false;
  const std::string after = platform::Trim(reply.substr(marker + 2));
  // The address is what follows the first "&&", up to the first '#', or the whole remainder when
  // there is no '#'.
  address = platform::Trim(FromService(std::string_view(after).substr(0, after.find('#'))));
  return true;
}

std::string ReadServiceNotice(std::string_view reply) {
  std::string_view notice;
  if (!Between(reply, "@@", notice)) return {};
  return platform::Trim(FromService(notice));
}

bool ReadInteger(std::string_view text, int& value) {
  // A leading '+' is accepted; "+" alone, trailing characters such as "12a", and out-of-range
  // values all give false.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

std::string StripTags(std::string_view text) {
  std::string out;
  // Example: "a<b>c" gives "ac".
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close == std::string_view::npos) break;   // an open tag runs to the end
      i = close + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

GamesList ReadGamesList(std::string_view reply) {
  GamesList list;
  std::string_view inside;
  if (!Between(reply, "$$", inside)) return list;
  const std::string text = platform::Trim(inside);
  std::string_view rest = text;
  constexpr std::string_view kEntryEnd = "$@#";
  // Each entry is 12 '#'-ended fields, then the text up to just past "$@#", or to the end when
  // that is missing.
  while (!platform::Trim(rest).empty()) {
    std::string fields[12];
    for (std::string& field : fields) {
      const size_t end = rest.find('#');
      if (end == std::string_view::npos) {
        // An entry with fewer than 12 fields marks the list broken and keeps the entries already
        // read.
        list.broken = true;
        return list;
      }
      field = platform::Trim(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    const size_t entryEnd = rest.find(kEntryEnd);
    rest.remove_prefix(entryEnd == std::string_view::npos ? rest.size() : entryEnd + kEntryEnd.size());
    TPartida p;
    // Players, level, version and port must all parse as integers, or the list is marked broken at
    // this entry.
    if (!ReadInteger(fields[4], p.Jugadores) || !ReadInteger(fields[5], p.Nivel) ||
        !ReadInteger(fields[8], p.Version) || !ReadInteger(fields[11], p.Puerto)) {
      list.broken = true;
      return list;
    }
    p.Servidor = FromService(fields[0]);
    p.IP = FromService(fields[1]);
    p.Sesion = FromService(fields[2]);
    p.Fase = FromService(fields[3]);
    p.Comentario = platform::Trim(FromService(StripTags(fields[6])));
    p.NombresJugadores = FromService(fields[7]);
    p.Pais = FromService(fields[9]);
    // Only an exact "S" sets Ham.
    p.Ham = fields[10] == "S";
    list.entries.push_back(std::move(p));
  }
  return list;
}

std::string PlayerNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += name + " , ";
  // Example: {"a", "b"} gives "a , b "; an empty list gives "".
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

}  // namespace game::web
