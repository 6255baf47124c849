#include "lobby/service.h"


#include <charconv>
#include <cstdio>

#include "lobby/pages.h"
#include "lobby/passwords.h"
#include "lobby/replay_play.h"
#include "lobby/replay_rules.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "platform/text.h"

namespace lobby {
namespace {

constexpr size_t kNameChars = 32, kTextChars = 64, kCommentChars = 120, kNamesChars = 400;

const std::string* Find(const Request& r, std::string_view key) {
  for (const auto& [k, v] : r.values)
    if (platform::EqualsNoCase(k, key)) return &v;
  return nullptr;
}

std::string Value(const Request& r, std::string_view key) {
  const std::string* v = Find(r, key);
  return v ? *v : std::string();
}

// An integer value within [low, high]; false when missing, not a number or out of range.
bool Number(const Request& r, std::string_view key, int low, int high, int& out) {
  const std::string text = platform::Trim(Value(r, key));
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

std::string State(const Request& r) { return platform::Trim(Value(r, "Ses")) == "in stage" ? "in stage" : "waiting"; }

Reply Error(std::string_view why) { return {200, "ERROR " + std::string(why) + "FFIINN"}; }

// A name the game can send: every character in the Windows western code page (so no zero-width or
// direction-changing character), and no blank of another kind (no-break space, soft hyphen) that
// would make it look like another player's name.
bool GameCanSend(const std::string& name) {
  if (name.find("\xC2\xA0") != std::string::npos || name.find("\xC2\xAD") != std::string::npos) return false;
  return platform::ToUtf8(platform::FromUtf8(name, "CP1252"), "CP1252") == name;
}

// The address a request came from, as the game will be told it (IPv4 without the IPv6 prefix).
std::string PlainAddress(std::string address) {
  if (address.starts_with("::ffff:") && address.find('.') != std::string::npos) address.erase(0, 7);
  return address;
}

}  // namespace

Service::Service(Storage& storage, ServiceHooks hooks, ServiceSetup setup)
    : storage_(storage), hooks_(std::move(hooks)), setup_(std::move(setup)) {}

bool Service::IsPage(std::string_view script) {
  return script == "registro.php" || script == "jugadores.php" || script == "index.php";
}

std::string Service::Clean(std::string_view text, size_t maxChars) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '#' || c == '$' || c == '@' || c == '*') continue;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF) {   // "¿"
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  for (size_t at; (at = out.find("FFIINN")) != std::string::npos;) out.erase(at, 6);
  out = platform::Trim(out);
  size_t chars = 0, cut = 0;
  for (; cut < out.size(); ++cut) {
    if ((static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) continue;   // inside a character
    if (chars++ == maxChars) break;
  }
  out.resize(cut);
  return platform::Trim(out);
}

Reply Service::ServiceUnavailable(const Request& r) {
  if (IsPage(r.script)) return {503, pages::Unavailable(), true};
  return {503, "*ERR1*FFIINN"};
}

Reply Service::Handle(const Request& r) {
  if (r.script == "crearpartida.php") return CreateGame(r);
  if (r.script == "actualizarpartida.php") return UpdateGame(r);
  if (r.script == "borrarpartida.php") return DeleteGame(r);
  if (r.script == "partidaexistente.php") return GameReachable(r);
  if (r.script == "leerpartidas.php") return ListGames(r);
  if (r.script == "actualizarrecord.php") return UploadRecord(r);
  if (r.script == "cambiarcontrasenya.php") return ChangePassword(r);
  if (r.script == "registro.php") return RegistrationPage(r);
  if (r.script == "jugadores.php") return RecordsPage(r);
  if (r.script == "index.php") return {200, pages::Index(setup_.notice.text), true};
  if (r.script == "repeticion.php") return ReplayDownload(r);
  if (r.script == "billete.php") return PlayTicket(r);
  return {404, "ERROR unknown script"};
}

Reply Service::CreateGame(const Request& r) {
  GameRecord g;
  g.address = PlainAddress(r.remoteAddress);
  g.host = Clean(platform::ToLowerUtf8(Value(r, "Ser")), kNameChars);
  g.state = "waiting";
  g.comment = Clean(Value(r, "Com"), kCommentChars);
  g.playerNames = g.host;
  g.country = Clean(Value(r, "Lng"), kTextChars);
  g.ham = platform::Trim(Value(r, "Ham")) == "S";
  g.updated = hooks_.now();
  if (g.host.empty()) return Error("no player name");
  if (!Number(r, "Por", 1, 65535, g.port)) return Error("no port");
  if (!Number(r, "Ver", 0, 9999, g.version)) return Error("no version");
  storage_.PurgeGames(g.updated - kGameLifetimeSeconds);
  if (!storage_.PutGame(g)) return ServiceUnavailable(r);
  return {200, "OK&&" + g.address + "#FFIINN"};
}

Reply Service::UpdateGame(const Request& r) {
  // Only the host itself changes its listing: the game's address is the one the request came from.
  const std::string address = PlainAddress(r.remoteAddress);
  if (platform::Trim(Value(r, "IP")) != address) return Error("not your game");
  GameUpdate u;
  if (!Number(r, "NJu", 0, 99, u.players)) return Error("bad number of players");
  if (!Number(r, "Niv", 0, 999, u.level)) u.level = 1;
  u.playerNames = Clean(Value(r, "Jug"), kNamesChars);
  u.state = State(r);
  u.country = Clean(Value(r, "Lng"), kTextChars);
  u.stage = Clean(Value(r, "Fas"), kTextChars);
  const Lookup updated = storage_.UpdateGame(address, u, hooks_.now());
  if (updated == Lookup::Failed) return ServiceUnavailable(r);
  if (updated == Lookup::Missing) return Error("no such game");
  return {200, "OKFFIINN"};
}

Reply Service::DeleteGame(const Request& r) {
  const std::string address = PlainAddress(r.remoteAddress);
  if (platform::Trim(Value(r, "IP")) != address) return Error("not your game");
  if (!storage_.DeleteGame(address)) return ServiceUnavailable(r);
  return {200, "OKFFIINN"};
}

Reply Service::GameReachable(const Request& r) {
  // Only ever the address the request came from, whatever the query says.
  int port = 0;
  if (!Number(r, "port", 1, 65535, port)) return Error("no port");
  const std::string address = PlainAddress(r.remoteAddress);
  if (hooks_.reachable) return hooks_.reachable(address, port) ? Reply{200, "OKFFIINN"} : Error("unreachable");
  Reply reply{200, "OKFFIINN"};
  reply.probeAddress = address;
  reply.probePort = port;
  reply.unreachableText = Error("unreachable").text;
  return reply;
}

Reply Service::ListGames(const Request& r) {
  std::vector<GameRecord> games;
  if (!storage_.ListGames(hooks_.now() - kGameLifetimeSeconds, kMaxListedGames, games)) return ServiceUnavailable(r);
  std::string text = "OK $$";
  for (const GameRecord& g : games) {
    for (const std::string* field : {&g.host, &g.address, &g.state, &g.stage}) text += *field + "#";
    text += std::to_string(g.players) + "#" + std::to_string(g.level) + "#" + g.comment + "#" + g.playerNames + "#" +
            std::to_string(g.version) + "#" + g.country + "#" + (g.ham ? "S" : "N") + "#" + std::to_string(g.port) +
            "#$@#";
  }
  text += "$$" + setup_.notice.Reply() + "FFIINN";
  return {200, text};
}

int Service::CheckAccount(const std::string& name, const std::string& digest, const std::string& address,
                          bool recentDoes) {
  const int64_t now = hooks_.now();
  if (name.empty()) return 3;
  const Lookup locked = storage_.LoginLocked(name, address, now);
  if (locked == Lookup::Found) return 4;
  Account account;
  const Lookup found = locked == Lookup::Failed ? locked : storage_.FindAccount(name, account);
  // A name the database refuses (a NUL byte) has no account; a database down is no answer.
  if (found != Lookup::Found) return found == Lookup::Failed && !storage_.Available() ? 1 : 3;
  const std::string given = platform::ToLowerAscii(platform::Trim(digest));
  if (recentDoes && verified_.Recall(name, given, account.passwordHash, now)) return 0;
  if (!IsPasswordDigest(given)) return 4;   // no password (e.g. the game forgot it): not a guess
  if (!hasher_.Verify(given, account.passwordHash)) {
    if (!storage_.LoginFailed(name, address, now, LoginThrottle::LockSeconds)) return 1;
    return 4;
  }
  if (!storage_.LoginSucceeded(name, address)) return 1;
  verified_.Remember(name, given, account.passwordHash, now);
  return 0;
}

// actualizarrecord: the account first (*ERR3*, *ERR4* end the checks), then every check that
// fails adds its marker: *ERR5* the check value does not match the score, *ERR6* the stage's
// files differ from the lobby's copy of the same version, *ERR7* a stage the lobby does not know,
// *ERR9* an older version of the stage (with the link to the new one when its Info.ini has one),
// *ERR8* a malformed upload (numbers, machine mark). Only an upload that passes every check is
// kept, and not when it was played with cheats ("trk" S; the game already told the player). Its
// replay never changes the answer: the record is kept unverified and, when the replay may prove
// it (QueueProof), verified in the background afterwards.
Reply Service::UploadRecord(const Request& r) {
  const std::string name = platform::ToLowerUtf8(platform::Trim(Value(r, "Jug")));
  if (const int refused = CheckAccount(name, Value(r, "Pas"), PlainAddress(r.remoteAddress), true))
    return refused == 1 ? ServiceUnavailable(r) : Reply{200, "*ERR" + std::to_string(refused) + "*FFIINN"};
  std::string markers;
  int score = 0, total = 0;
  const bool numbers = Number(r, "Rec", 0, INT32_MAX, score) && Number(r, "ReF", 0, INT32_MAX, total);
  const std::string check = platform::Md5Hex(Value(r, "Rec") + Value(r, "Fas") + Value(r, "Jug") + Value(r, "ReF"));
  if (platform::ToLowerAscii(platform::Trim(Value(r, "CRC"))) != check) markers += "*ERR5*";
  const KnownStage* stage = setup_.stages.Find(Value(r, "Fas"));
  if (!stage) {
    markers += "*ERR7*";
  } else if (platform::ToLowerAscii(platform::Trim(Value(r, "CRF"))) != stage->digest) {
    if (platform::Trim(Value(r, "VFas")) == stage->version) markers += "*ERR6*";
    else markers += "*ERR9*" + (stage->url.empty() ? std::string() : "[" + Clean(stage->url, 300) + "]");
  }
  if (!numbers || !platform::IsMachineMark(platform::Trim(Value(r, "fdg")))) markers += "*ERR8*";
  const bool cheats = platform::Trim(Value(r, "trk")) == "S";
  if (markers.empty() && !cheats) {
    RecordUpload upload{stage->folder, name, score, total, platform::Trim(Value(r, "Vic")) == "S",
                        platform::Trim(Value(r, "VOn")) == "S", platform::Trim(Value(r, "fdg")), hooks_.now()};
    if (storage_.PutRecord(upload) == RecordResult::Failed) return ServiceUnavailable(r);
    if (r.hasReplay && hooks_.verifyReplay)
      if (const std::string why = QueueProof(r.replay, *stage, name, score, total); !why.empty())
        std::fprintf(stderr, "skarnid-lobby: %s's replay of %s stays unverified: %s\n", name.c_str(),
                     stage->folder.c_str(), why.c_str());
  }
  return {200, (markers.empty() ? "OK" : markers) + setup_.notice.Reply() + "FFIINN"};
}

std::string Service::QueueProof(const std::string& replay, const KnownStage& stage, const std::string& player,
                                int score, int total) {
  if (replay.empty() || replay.size() > kMaxReplayUploadBytes) return "no replay, or too large";
  game::replay::Replay r;
  std::string error;
  if (!game::replay::Read(replay, r, error)) return "malformed: " + error;
  // Whatever the header says of the game's start, the start is the rules' (replay_rules.h); the
  // ticket binds the game to its player and to one upload. Another player's game proves nothing of
  // this one's: the header names who played it, and a game already proved by someone else stays
  // theirs whatever name it carries now.
  if (platform::ToLowerUtf8(platform::Trim(r.player)) != player) return "another player's name";
  if (r.score != score || r.total != total) return "another result than the upload's";
  if (const std::string why = StartRefusal(r, stage); !why.empty()) return why;
  const std::string play = PlayDigest(r);
  std::string owner;
  if (storage_.FindPlayOwner(play, owner) && owner != player) return "another player's game";
  const int64_t now = hooks_.now();
  if (!storage_.SpendTicket(r.ticket, player, stage.folder, stage.digest, now, now - kTicketLifetimeSeconds))
    return "its ticket is not this player's for this stage, spent or too old";
  if (!storage_.QueueProof({stage.folder, player, score, total, play, replay}, now)) return "the queue failed";
  if (hooks_.proofQueued) hooks_.proofQueued();
  return {};
}

bool Service::ProveNext() {
  const int64_t now = hooks_.now();
  PendingProof p;
  if (!storage_.ClaimProof(now, now + kProofClaimSeconds, p)) return false;
  const KnownStage* stage = setup_.stages.Find(p.stage);
  bool proved = false;
  std::string why = "its stage is no longer kept";
  if (stage && hooks_.verifyReplay) {
    const ReplayVerdict v = hooks_.verifyReplay(p.replay, CpuSeconds(*stage));
    if (v.kind == ReplayVerdict::Kind::Interrupted) {   // played again later, here or by another lobby
      storage_.ReleaseProof(p);
      return false;
    }
    proved = v.kind == ReplayVerdict::Kind::Played && v.digest == stage->digest && v.score == p.score &&
             v.total == p.total;
    why = v.kind == ReplayVerdict::Kind::Played ? "it played to " + std::to_string(v.score) + "/" +
                                                      std::to_string(v.total)
                                                : v.detail;
  }
  if (!proved)
    std::fprintf(stderr, "skarnid-lobby: %s's replay of %s stays unverified: %s\n", p.player.c_str(),
                 p.stage.c_str(), why.c_str());
  if (!storage_.FinishProof(p, proved))
    std::fprintf(stderr, "skarnid-lobby: %s's replay of %s: the database failed\n", p.player.c_str(), p.stage.c_str());
  return true;
}

// billete.php: a play ticket for the account's next start of a stage ("Fas") whose files have
// the lobby's digest ("CRF"): "OK&&<ticket>#"; *ERR3* / *ERR4* as for a record upload, *ERR7*
// a stage the lobby does not keep, *ERR6* other stage files.
Reply Service::PlayTicket(const Request& r) {
  const std::string name = platform::ToLowerUtf8(platform::Trim(Value(r, "Jug")));
  if (const int refused = CheckAccount(name, Value(r, "Pas"), PlainAddress(r.remoteAddress), true))
    return refused == 1 ? ServiceUnavailable(r) : Reply{200, "*ERR" + std::to_string(refused) + "*FFIINN"};
  const KnownStage* stage = setup_.stages.Find(Value(r, "Fas"));
  if (!stage) return {200, "*ERR7*FFIINN"};
  if (platform::ToLowerAscii(platform::Trim(Value(r, "CRF"))) != stage->digest) return {200, "*ERR6*FFIINN"};
  const int64_t now = hooks_.now();
  const std::string ticket = storage_.IssueTicket(name, stage->folder, stage->digest, now, now - kTicketLifetimeSeconds);
  if (ticket.empty()) return ServiceUnavailable(r);
  return {200, "OK&&" + ticket + "#FFIINN"};
}

// repeticion.php: the replay that proved a player's record of a stage ("fase", "jugador").
Reply Service::ReplayDownload(const Request& r) {
  const KnownStage* stage = setup_.stages.Find(platform::Trim(Value(r, "fase")));
  std::string replay;
  if (!stage || !storage_.FindReplay(stage->folder, platform::ToLowerUtf8(platform::Trim(Value(r, "jugador"))), replay))
    return storage_.Available() ? Reply{404, "ERROR no replay"} : ServiceUnavailable(r);
  Reply reply{200, std::move(replay)};
  reply.binary = true;
  return reply;
}

// cambiarcontrasenya: "OK" changed; "ERR3" a value missing or not a digest; "ERR2" no such
// account or a wrong password; "ERR1" the change failed.
Reply Service::ChangePassword(const Request& r) {
  const std::string name = platform::ToLowerUtf8(platform::Trim(Value(r, "Jug")));
  const std::string newDigest = platform::ToLowerAscii(platform::Trim(Value(r, "NPa")));
  if (name.empty() || platform::Trim(Value(r, "Pas")).empty() || !IsPasswordDigest(newDigest))
    return {200, "ERR3FFIINN"};
  if (const int refused = CheckAccount(name, Value(r, "Pas"), PlainAddress(r.remoteAddress), false))
    return refused == 1 ? ServiceUnavailable(r) : Reply{200, "ERR2FFIINN"};
  const std::string hash = hasher_.Hash(newDigest);
  if (hash.empty()) return {200, "ERR1FFIINN"};
  if (!storage_.SetPasswordHash(name, hash)) return ServiceUnavailable(r);
  return {200, "OKFFIINN"};
}

// registro.php: the form (GET), a new account (POST). The name is lower case, 1 to 15
// characters, without blanks or the reply markers; the password has no blanks (as the game's
// log-in window asks) and is kept only as the Argon2 hash of its MD5 digest.
Reply Service::RegistrationPage(const Request& r) {
  pages::RegistrationForm form{platform::ToLowerUtf8(platform::Trim(Value(r, "nombre"))),
                               Clean(Value(r, "pais"), 8), Clean(Value(r, "publi"), 8)};
  if (!r.posted) return {200, pages::Registration(form, "", false), true};
  const std::string password = Value(r, "clave");
  std::string error;
  size_t chars = 0;
  for (unsigned char c : form.nombre) chars += (c & 0xC0) != 0x80;
  if (form.nombre.empty()) error = "debe especificar el nombre de usuario.";
  else if (chars > kMaxNameChars || Clean(form.nombre, kMaxNameChars) != form.nombre ||
           form.nombre.find(' ') != std::string::npos || !GameCanSend(form.nombre))
    error = "el nombre no es válido: hasta 15 caracteres del alfabeto occidental, sin espacios ni los signos # $ @ *.";
  else if (password.empty()) error = "debe especificar la contraseña.";
  else if (password.find(' ') != std::string::npos) error = "la contraseña no puede contener espacios.";
  else if (password != Value(r, "clave2")) error = "las contraseñas no coinciden.";
  if (error.empty()) {
    const std::string hash = hasher_.Hash(platform::Md5Hex(password));
    if (hash.empty()) error = "error al crear la cuenta.";
    else if (const AddResult added = storage_.AddAccount({form.nombre, hash, form.pais, hooks_.now()});
             added == AddResult::Failed && !storage_.Available())
      return ServiceUnavailable(r);   // the database is down: nothing wrong with the form
    else if (added != AddResult::Added)
      error = added == AddResult::Taken ? "ese nombre ya está registrado." : "error al crear la cuenta.";
  }
  return {200, pages::Registration(form, error, error.empty()), true};
}

// jugadores.php: the records of every stage, or of one player ("jugador") or stage ("fase"), at
// most kRecordsShown per stage; a stage the lobby does not know shows none.
Reply Service::RecordsPage(const Request& r) {
  const std::string player = platform::ToLowerUtf8(platform::Trim(Value(r, "jugador")));
  const std::string fase = platform::Trim(Value(r, "fase"));
  const KnownStage* stage = setup_.stages.Find(fase);
  std::vector<RecordRow> rows;
  if (!fase.empty() && !stage) return {200, pages::Records(rows, player), true};
  if (!storage_.ListRecords(stage ? stage->folder : "", player, kRecordsShown, rows)) return ServiceUnavailable(r);
  return {200, pages::Records(rows, player), true};
}

}  // namespace lobby
