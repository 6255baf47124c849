#pragma once
// The lobby's rules: one handler per script of the game's web service, from the request's values
// (UTF-8, already decoded) and the address the request came from, to the reply text (UTF-8; the
// routes send it in the Windows western code page). Markers the game relies on: "&&address#" for
// a published game, "OK" for a withdrawn one, "ERROR" for an unreachable one, the list between
// "$$" ... "$$" with twelve "#"-ended fields per entry ended by "$@#", "*ERR3*" ... "*ERR11*" for a
// refused record, "@@" ... "@@" around the service notice, and "FFIINN" at the end.
// The pages (registro.php, jugadores.php, index.php) answer HTML in UTF-8 instead.
// While the database cannot be reached every request that needs it is answered 503: "*ERR1*" (the
// service is off for now) for the scripts, a page saying so for the pages (ServiceUnavailable).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lobby/catalog.h"
#include "lobby/passwords.h"
#include "lobby/storage.h"
#include "lobby/verifier.h"

namespace lobby {

inline constexpr int64_t kGameLifetimeSeconds = 15 * 60;   // games not updated for this long drop out
inline constexpr size_t kMaxReplayUploadBytes = 2u << 20;  // a larger replay is refused (*ERR11*)
inline constexpr int kMaxListedGames = 500;

struct Request {
  std::string script;                          // e.g. "crearpartida.php"
  std::map<std::string, std::string> values;   // keys as sent (looked up without regard to case)
  std::string remoteAddress;                   // the address the request came from
  bool posted = false;                         // the values came from a posted form
  std::string replay{};                        // a record upload's posted replay
  bool hasReplay = false;
};

struct Reply {
  int status = 200;
  std::string text;
  bool html = false;                           // a page (UTF-8) rather than a script's reply
  bool binary = false;                         // a file (a replay) to download, sent as it is
  // A reply that depends on a reachability probe the HTTP side runs without blocking: `text` when
  // probeAddress:probePort accepts a TCP connection, `unreachableText` otherwise.
  std::string probeAddress{};
  int probePort = 0;
  std::string unreachableText{};
};

struct ServiceHooks {
  std::function<int64_t()> now;                                // seconds since the epoch
  // Tries a TCP connection to address:port within the time-out; true when it was accepted. When
  // empty, partidaexistente answers with the probe for the HTTP side to run (Reply::probePort).
  std::function<bool(const std::string& address, int port)> reachable;
  // Plays an uploaded replay again within `cpuSeconds` of CPU time (ReplayVerifier); when empty,
  // records are kept without their replays, never verified.
  std::function<ReplayVerdict(std::string_view replay, int cpuSeconds)> verifyReplay{};
  // A replay was queued to be played again (wakes the ProofWorkers).
  std::function<void()> proofQueued{};
};

inline constexpr int64_t kTicketLifetimeSeconds = 12 * 3600;   // a play ticket is good this long
// A replay claimed to be played again is another worker's to take after this long (its lobby
// stopped): well past the verifier's wall-clock limit.
inline constexpr int64_t kProofClaimSeconds = 15 * 60;

// What the lobby knows from its options: the stages whose records it keeps, and its notice.
struct ServiceSetup {
  StageCatalog stages;
  ServiceNotice notice;
};

inline constexpr int kRecordsShown = 500;        // records of one stage on one page
inline constexpr size_t kMaxNameChars = 15;      // as the game's log-in field

class Service {
public:
  Service(Storage& storage, ServiceHooks hooks, ServiceSetup setup = {});
  Reply Handle(const Request& request);
  // Whether a script is one of the pages (its values travel in UTF-8, its reply is HTML).
  static bool IsPage(std::string_view script);
  size_t StageCount() const { return setup_.stages.Size(); }
  // Claims the longest waiting uploaded replay and plays it again (ProofWorkers call it): the
  // record is verified when it played to its upload's score and total on the lobby's stage
  // files. False when none was waiting (or the verifier was stopped).
  bool ProveNext();

  // A value as the lobby stores and lists it: without control characters and the bytes of the
  // reply's markers ("#", "$", "@", "*", the inverted question mark), without "FFIINN", trimmed,
  // at most `maxChars` characters.
  static std::string Clean(std::string_view text, size_t maxChars);
  // The 503 reply of a request the database could not serve.
  static Reply ServiceUnavailable(const Request& r);

private:
  Reply CreateGame(const Request& r);
  Reply UpdateGame(const Request& r);
  Reply DeleteGame(const Request& r);
  Reply GameReachable(const Request& r);
  Reply ListGames(const Request& r);
  Reply UploadRecord(const Request& r);
  Reply ChangePassword(const Request& r);
  Reply RegistrationPage(const Request& r);
  Reply RecordsPage(const Request& r);
  Reply ReplayDownload(const Request& r);
  Reply PlayTicket(const Request& r);
  // Queues an upload's replay to be played again when it may prove `player`'s `score` and `total`
  // on `stage`; otherwise the record stays unverified. Empty when queued, else why not (logged).
  std::string QueueProof(const std::string& replay, const KnownStage& stage, const std::string& player, int score,
                         int total);
  // 0 when `name` has an account whose password digest is `digest`, else 3 (no such account),
  // 4 (wrong password, or the account from `address`, or `address` for every account, still
  // locked after wrong ones; no check is made then) or 1 (the database cannot be reached).
  // `recentDoes`: a digest verified for the account in the last minutes is taken without a full
  // check.
  int CheckAccount(const std::string& name, const std::string& digest, const std::string& address, bool recentDoes);

  Storage& storage_;
  ServiceHooks hooks_;
  ServiceSetup setup_;
  PasswordHasher hasher_;
  VerifiedDigests verified_;
};

}  // namespace lobby
