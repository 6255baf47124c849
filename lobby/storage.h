#pragma once
// The lobby's storage: a small pool of database connections (SQLite file or PostgreSQL) with a
// versioned schema, and the queries of the games list, the accounts and the records. Every query
// is parameterised. The schema grows by appending steps to the migration list in storage.cpp; a
// database is brought to the newest version when the lobby starts.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lobby/database.h"

namespace lobby {

// One listed game. `address` is the host's address as the lobby saw it; one game per address.
struct GameRecord {
  std::string address;
  std::string host;          // host's player name
  std::string state;         // "waiting" or "in stage"
  std::string stage;         // stage folder name
  int players = 1;
  int level = 1;
  std::string comment;
  std::string playerNames;
  int version = 0;
  std::string country;
  bool ham = false;
  int port = 0;
  int64_t updated = 0;       // seconds since the epoch
  bool operator==(const GameRecord&) const = default;
};

// A player's account: the name (lower case) and the Argon2 hash of the password's MD5 digest.
struct Account {
  std::string name;
  std::string passwordHash;
  std::string country;
  int64_t created = 0;
};

// One upload of actualizarrecord, after its checks.
struct RecordUpload {
  std::string stage;         // the stage's folder as the lobby knows it
  std::string player;        // lower case
  long long score = 0;       // the stage's score
  long long total = 0;       // the total score
  bool victory = false, onlineVictory = false;
  std::string machine;       // the machine mark
  int64_t when = 0;
  // The replay that proved this result (played again by the verifier); empty when none.
  std::string replay{};
};

// A player's best result on a stage, with how often it was played and won.
struct RecordRow {
  std::string stage, player, country;
  long long score = 0, total = 0;
  int plays = 0, victories = 0, onlineVictories = 0;
  int64_t updated = 0;
  bool verified = false;     // the best total is the one a replay proved
  bool pending = false;      // a replay of the best total waits to be played again
};

// A replay uploaded with a record, waiting to be played again (lobby/proofs.h).
struct PendingProof {
  std::string stage, player;
  long long score = 0, total = 0;
  std::string play;          // its play digest (lobby/replay_play.h)
  std::string replay;
};

// The listing's changes that actualizarpartida brings.
struct GameUpdate {
  int players = 1;
  std::string playerNames;
  std::string state;
  std::string country;
  int level = 1;
  std::string stage;
};

struct StorageOptions {
  std::string sqlitePath = "skarnid-lobby.db";   // used when `postgres` is empty
  std::string postgres;                           // a libpq connection string
  // SQLite takes one writer at a time: one connection serialises the work in this process
  // instead of letting writers wait on the file's lock.
  int connections = 1;
  // Rows of wrong passwords kept at most (Storage::LoginFailed).
  long maxLoginRows = 100000;
};

enum class AddResult { Added, Taken, Failed };
// A look-up: the row is there, it is not, or the database could not be asked.
enum class Lookup { Found, Missing, Failed };
// A record upload: kept; refused because another player first proved the game its replay holds;
// or the database could not write.
enum class RecordResult { Kept, Taken, Failed };

class Storage {
public:
  // Opens the connections and brings the schema to the newest version; null with `error` set.
  static std::unique_ptr<Storage> Open(const StorageOptions& options, std::string& error);
  static int NewestSchemaVersion();

  std::string Kind() const { return kind_; }
  int SchemaVersion();

  // Creates or replaces the game of `game.address`.
  bool PutGame(const GameRecord& game);
  // Changes the listing of the game at `address`: Found, Missing (no game there) or Failed.
  Lookup UpdateGame(const std::string& address, const GameUpdate& update, int64_t now);
  // Removes the game at `address`; true also when there was none.
  bool DeleteGame(const std::string& address);
  // The games updated at or after `since`, most recently updated first, at most `limit`.
  bool ListGames(int64_t since, int limit, std::vector<GameRecord>& games);
  // Removes the games last updated before `before`; how many, -1 on failure.
  long PurgeGames(int64_t before);

  // Creates an account: Added, Taken (the name has one), or Failed (the database could not write).
  AddResult AddAccount(const Account& account);
  // The account of `name`: Found, Missing (no such account) or Failed.
  Lookup FindAccount(const std::string& name, Account& account);
  bool SetPasswordHash(const std::string& name, const std::string& passwordHash);
  // Keeps the player's best total on the stage (with that upload's score) and counts the play;
  // an upload with its replay that is (or equals) the best total keeps the replay with it. The
  // game a replay holds (its play digest, lobby/replay_play.h) belongs to the first player who
  // proved it: another player's upload of it is Taken and changes nothing.
  RecordResult PutRecord(const RecordUpload& upload);
  // The player who first proved the game of play digest `play`; false when nobody has.
  bool FindPlayOwner(const std::string& play, std::string& player);
  // The replay kept with the player's record of the stage; false when there is none.
  bool FindReplay(const std::string& stage, const std::string& player, std::string& replay);
  // The records per stage, best total first; `stage` and `player` empty for all. At most
  // `perStage` of each stage.
  bool ListRecords(const std::string& stage, const std::string& player, int perStage, std::vector<RecordRow>& rows);

  // ---- play tickets and the replays waiting to be played again ----
  // A new ticket for `player` on the stage `stage` whose files have `digest`, valid from `now`;
  // the tickets issued before `expired` are forgotten, and a player keeps at most
  // kTicketsPerPlayer. Empty on failure.
  std::string IssueTicket(const std::string& player, const std::string& stage, const std::string& digest, int64_t now,
                          int64_t expired);
  static constexpr int kTicketsPerPlayer = 20;
  // Spends `ticket` once: true when it was issued to `player` for `stage`/`digest` at or after
  // `expired` and not spent before.
  bool SpendTicket(const std::string& ticket, const std::string& player, const std::string& stage,
                   const std::string& digest, int64_t now, int64_t expired);
  // Queues a replay to be played again; one per stage and player: a later one of a total at
  // least as high replaces it (one being played keeps its claim until it ends).
  bool QueueProof(const PendingProof& proof, int64_t now);
  // Claims the longest waiting replay whose player has none claimed, until `until`; false when
  // there is none (or on failure). A claim that ran out (its lobby stopped) is taken again.
  bool ClaimProof(int64_t now, int64_t until, PendingProof& proof);
  // The replay played: proved (its play claimed for its player and kept with the record when the
  // record's total is the proved one) or not; either way it leaves the queue, and a replay queued
  // meanwhile for the same stage and player may be claimed.
  bool FinishProof(const PendingProof& proof, bool proved);
  // Gives a claimed replay back to the queue unplayed (its lobby stops).
  bool ReleaseProof(const PendingProof& proof);

  // Wrong passwords, counted in the database so that every lobby process on it sees them: per
  // account and address, and per address over all accounts (kept under the account ""). Found
  // while the pair or the address is locked at `now`.
  Lookup LoginLocked(const std::string& account, const std::string& address, int64_t now);
  // Counts a wrong password for the pair and for the address and locks each for
  // `lockSeconds(its failures)`. Every kLoginPruneEvery-th call (the first included) forgets the
  // rows an hour past their lock and, beyond StorageOptions::maxLoginRows, the oldest locks.
  bool LoginFailed(const std::string& account, const std::string& address, int64_t now,
                   int64_t (*lockSeconds)(int failures));
  // The right password: the pair's count starts again (the address's stays until it expires).
  bool LoginSucceeded(const std::string& account, const std::string& address);
  static constexpr int kLoginPruneEvery = 64;
  static constexpr int64_t kLoginForgetSeconds = 3600;

  // False while the database cannot be reached: the connection the last request used was lost
  // and could not be made again. Requests try again as they come: a lost connection is made again
  // at once, and after a failed attempt the next waits 0.1 s, then twice as long each time, at
  // most kMaxRetryMs.
  bool Available() const { return available_.load(); }
  static constexpr int kFirstRetryMs = 100, kMaxRetryMs = 2000;

  ~Storage();

private:
  Storage() = default;
  // Runs `work` on a free connection of the pool.
  template <typename F>
  auto With(F&& work);
  bool Migrate(Database& db, std::string& error);
  // Connects `db` again unless the back-off says to wait; true when it is connected now.
  bool Reconnect(Database& db);
  static bool ClaimKeptPlays(Database& db, std::string& error);
  static RecordResult ClaimPlay(Database& db, const std::string& stage, const std::string& player,
                                const std::string& play);
  static RecordResult AttachReplay(Database& db, const std::string& stage, const std::string& player, long long total,
                                   const std::string& replay);

  std::string kind_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Database>> idle_;
  std::atomic<bool> available_{true};
  std::mutex retryMutex_;
  int64_t nextRetryMs_ = 0;   // steady clock
  int retryDelayMs_ = kFirstRetryMs;
  long maxLoginRows_ = 0;
  std::atomic<long> loginWrites_{0};   // wrong passwords counted here (every so many prune)
};

}  // namespace lobby
