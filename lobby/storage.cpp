/*
 * Keeps the lobby's games, accounts, records, replays, play tickets, queued proofs and log-in
 * failures in SQLite or PostgreSQL through a pool of connections that Open creates, bringing the
 * schema up to date on the first one. Each public method borrows an idle connection through With,
 * runs its SQL with text parameters (cast in the SQL where a number is needed) and gives the
 * connection back. With reconnects a lost connection first, under a back-off shared by all
 * connections. ClaimPlay and AttachReplay run on a connection the caller already holds, inside
 * PutRecord's and FinishProof's With.
 */
#include "lobby/storage.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "lobby/replay_play.h"

namespace lobby {
namespace {

// The schema, one step per version; never change a step that was released, append a new one.
const std::vector<std::vector<const char*>> kMigrations = {
    // 1: the games list
    {"CREATE TABLE games ("
     " address TEXT PRIMARY KEY, host TEXT NOT NULL, state TEXT NOT NULL, stage TEXT NOT NULL,"
     " players INTEGER NOT NULL, level INTEGER NOT NULL, comment TEXT NOT NULL, player_names TEXT NOT NULL,"
     " version INTEGER NOT NULL, country TEXT NOT NULL, ham INTEGER NOT NULL, port INTEGER NOT NULL,"
     " updated BIGINT NOT NULL)",
     "CREATE INDEX games_updated ON games (updated)"},
    // 2: accounts and their records per stage
    {"CREATE TABLE accounts ("
     " name TEXT PRIMARY KEY, password_hash TEXT NOT NULL, country TEXT NOT NULL, created BIGINT NOT NULL)",
     "CREATE TABLE records ("
     " stage TEXT NOT NULL, player TEXT NOT NULL, score BIGINT NOT NULL, total BIGINT NOT NULL,"
     " plays INTEGER NOT NULL, victories INTEGER NOT NULL, online_victories INTEGER NOT NULL,"
     " machine TEXT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY (stage, player))",
     "CREATE INDEX records_total ON records (stage, total)"},
    // 3: the replays that proved records (the bytes as hexadecimal text)
    {"CREATE TABLE replays ("
     " stage TEXT NOT NULL, player TEXT NOT NULL, total BIGINT NOT NULL, data TEXT NOT NULL,"
     " PRIMARY KEY (stage, player))"},
    // 4: the player who first proved each game played (a replay's play digest, lobby/replay_play.h)
    {"CREATE TABLE replay_plays (play TEXT PRIMARY KEY, player TEXT NOT NULL, stage TEXT NOT NULL)"},
    // 5: play tickets, and the uploaded replays waiting to be played again (lobby/proofs.h)
    {"CREATE TABLE play_tickets ("
     " ticket TEXT PRIMARY KEY, player TEXT NOT NULL, stage TEXT NOT NULL, digest TEXT NOT NULL,"
     " issued BIGINT NOT NULL, spent BIGINT NOT NULL)",
     "CREATE INDEX play_tickets_player ON play_tickets (player, issued)",
     "CREATE TABLE pending_proofs ("
     " stage TEXT NOT NULL, player TEXT NOT NULL, score BIGINT NOT NULL, total BIGINT NOT NULL, play TEXT NOT NULL,"
     " data TEXT NOT NULL, queued BIGINT NOT NULL, claimed_until BIGINT NOT NULL, PRIMARY KEY (stage, player))"},
    // 6: wrong passwords per account and address ("" for the address over all accounts)
    {"CREATE TABLE login_failures ("
     " account TEXT NOT NULL, address TEXT NOT NULL, failures INTEGER NOT NULL, locked_until BIGINT NOT NULL,"
     " PRIMARY KEY (account, address))",
     "CREATE INDEX login_failures_until ON login_failures (locked_until)"},
};
// Databases whose schema is older than this step kept replays without play claims; Migrate has
// ClaimKeptPlays give them claims.
constexpr int kPlaysVersion = 4;

// The column order that PutGame binds as $1..$13 and that ListGames reads back by position.
constexpr const char* kGameColumns =
    "address, host, state, stage, players, level, comment, player_names, version, country, ham, port, updated";

// Text with no leading number, or one out of int's range, gives 0 instead of throwing.
int ToInt(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

// Two lowercase digits per byte, high half first: byte 0x4F gives "4f". Replays are stored this
// way in TEXT columns.
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Undoes ToHex. Only lowercase digits are accepted, so "4F" or an odd length fails; on failure
// `out` keeps the bytes decoded so far.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// A monotonic clock, so changes to the wall clock do not move the reconnection back-off.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// As ToInt, for long long: 0 instead of an exception.
long long ToLong(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Schema version N means the first N steps of kMigrations have been applied.
int Storage::NewestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

// Runs `work` on a connection borrowed from the pool and returns its result, blocking while every
// connection is lent out.
template <typename F>
auto Storage::With(F&& work) {
  std::unique_ptr<Database> db;
  {
    std::unique_lock lock(mutex_);
    // The lock is held only while taking the connection, so other callers can borrow the rest
    // while this work runs.
    freed_.wait(lock, [&] { return !idle_.empty(); });
    db = std::move(idle_.back());
    idle_.pop_back();
  }
  // Gives the connection back and wakes one waiting caller, even when `work` throws.
  struct Return {
    Storage& s;
    std::unique_ptr<Database>& db;
    ~Return() {
      std::lock_guard lock(s.mutex_);
      s.idle_.push_back(std::move(db));
      s.freed_.notify_one();
    }
  } giveBack{*this, db};
  // A lost connection is made again first; when that fails the work fails at once on it.
  if (!db->Connected()) Reconnect(*db);
  // The work runs even when reconnecting failed, so it fails on that connection and returns its
  // usual failure value.
  auto result = work(*db);
  const bool connected = db->Connected();
  // Logs only when availability changes, not on every request.
  if (available_.exchange(connected) != connected)
    std::fprintf(stderr, connected ? "skarnid-lobby: the database is back\n"
                                   : "skarnid-lobby: lost the database; answering 503 until it is back\n");
  return result;
}

// The delay between retries doubles after each attempt, up to kMaxRetryMs; while the current wait
// lasts, every caller gets false at once.
bool Storage::Reconnect(Database& db) {
  {
    std::lock_guard lock(retryMutex_);
    const int64_t now = SteadyMs();
    if (now < nextRetryMs_) return false;
    // One attempt at a time: the others wait for its outcome's back-off.
    nextRetryMs_ = now + retryDelayMs_;
    retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryMs);
  }
  // The attempt runs outside the lock; a failure leaves the doubled delay in place.
  if (!db.Reconnect()) return false;
  // The other lost connections may try at once.
  std::lock_guard lock(retryMutex_);
  nextRetryMs_ = 0;
  retryDelayMs_ = kFirstRetryMs;
  return true;
}

// Opens options.connections connections, at least one: to PostgreSQL when a connection string is
// given, else to the SQLite file. Any failure returns null, and the connections already opened are
// destroyed with the storage.
std::unique_ptr<Storage> Storage::Open(const StorageOptions& options, std::string& error) {
  std::unique_ptr<Storage> storage(new Storage());
  const int count = options.connections > 0 ? options.connections : 1;
  // At least one log-in failure row survives pruning.
  storage->maxLoginRows_ = std::max(1L, options.maxLoginRows);
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<Database> db =
        options.postgres.empty() ? OpenSqlite(options.sqlitePath, error) : OpenPostgres(options.postgres, error);
    if (!db) return nullptr;
    // Only the first connection migrates; the others open the schema it has already updated.
    if (i == 0) {
      storage->kind_ = std::string(db->Kind());
      if (!storage->Migrate(*db, error)) return nullptr;
    }
    storage->idle_.push_back(std::move(db));
  }
  return storage;
}

Storage::~Storage() = default;

// Applies every schema step past the stored version inside one write transaction, so two lobbies
// starting together cannot both apply them; any failure rolls the whole upgrade back.
bool Storage::Migrate(Database& db, std::string& error) {
  // The version table is created before the transaction so that its row can be read inside it.
  if (db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {}, &error) < 0) return false;
  if (!db.BeginExclusive(&error)) return false;
  // The rollback's own error is ignored, so `error` keeps the text of the first failure.
  const auto fail = [&] {
    db.Exec("ROLLBACK");
    return false;
  };
  std::vector<Row> rows;
  if (!db.Query("SELECT version FROM schema_version", {}, rows, &error)) return fail();
  // An empty table, as in a new database, counts as version 0, so every step runs.
  int version = rows.empty() ? 0 : ToInt(rows[0][0]);
  const int from = version;
  if (version > NewestSchemaVersion()) {
    error = "the database's schema (version " + std::to_string(version) + ") is newer than this lobby's";
    return fail();
  }
  // The step index is the version it starts from: a database at 3 runs kMigrations[3], [4] and [5]
  // and ends at 6.
  for (; version < NewestSchemaVersion(); ++version)
    for (const char* step : kMigrations[static_cast<size_t>(version)])
      if (db.Exec(step, {}, &error) < 0) return fail();
  // A new database runs this too and finds no replays.
  if (from < kPlaysVersion && !ClaimKeptPlays(db, error)) return fail();
  // The table holds a single row, which is replaced rather than updated so this works whether or
  // not a row existed.
  if (db.Exec("DELETE FROM schema_version", {}, &error) < 0 ||
      db.Exec("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(version)}, &error) < 0 ||
      db.Exec("COMMIT", {}, &error) < 0)
    return fail();
  return true;
}

// The replays kept before plays were claimed: each claims its play for its player, the record
// updated earliest first where two players keep the same game (which of them played it cannot be
// told any more; both keep what they have).
bool Storage::ClaimKeptPlays(Database& db, std::string& error) {
  // A replay with no record sorts first, as if updated at 0. Replay data that does not decode is
  // skipped. With ON CONFLICT DO NOTHING, each play stays with the first player in this order.
  std::vector<Row> kept;
  if (!db.Query("SELECT p.stage, p.player FROM replays p LEFT JOIN records r ON r.stage = p.stage AND r.player = p.player"
                " ORDER BY COALESCE(r.updated, 0), p.stage, p.player",
                {}, kept, &error))
    return false;
  for (const Row& key : kept) {
    std::vector<Row> data;
    std::string replay;
    if (!db.Query("SELECT data FROM replays WHERE stage = $1 AND player = $2", {key[0], key[1]}, data, &error))
      return false;
    if (data.empty() || !FromHex(data[0][0], replay)) continue;
    if (db.Exec("INSERT INTO replay_plays (play, player, stage) VALUES ($1, $2, $3) ON CONFLICT (play) DO NOTHING",
                {PlayDigestOf(replay), key[1], key[0]}, &error) < 0)
      return false;
  }
  return true;
}

// 0 when the version cannot be read.
int Storage::SchemaVersion() {
  return With([](Database& db) {
    std::vector<Row> rows;
    if (!db.Query("SELECT version FROM schema_version", {}, rows) || rows.empty()) return 0;
    return ToInt(rows[0][0]);
  });
}

// Inserts the game, or for a known address overwrites every column; true when exactly one row was
// reported changed.
bool Storage::PutGame(const GameRecord& g) {
  return With([&](Database& db) {
    return db.Exec(std::string("INSERT INTO games (") + kGameColumns +
                       ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"
                       " ON CONFLICT (address) DO UPDATE SET host = excluded.host, state = excluded.state,"
                       " stage = excluded.stage, players = excluded.players, level = excluded.level,"
                       " comment = excluded.comment, player_names = excluded.player_names,"
                       " version = excluded.version, country = excluded.country, ham = excluded.ham,"
                       " port = excluded.port, updated = excluded.updated",
                   {g.address, g.host, g.state, g.stage, std::to_string(g.players), std::to_string(g.level), g.comment,
                    g.playerNames, std::to_string(g.version), g.country, g.ham ? "1" : "0", std::to_string(g.port),
                    std::to_string(g.updated)}) == 1;
  });
}

Lookup Storage::UpdateGame(const std::string& address, const GameUpdate& u, int64_t now) {
  const long changed = With([&](Database& db) {
    // Sets only the values a running game reports; host, comment, version, ham and port stay as
    // PutGame stored them.
    return db.Exec("UPDATE games SET players = $2, player_names = $3, state = $4, country = $5, level = $6,"
                   " stage = $7, updated = $8 WHERE address = $1",
                   {address, std::to_string(u.players), u.playerNames, u.state, u.country, std::to_string(u.level),
                    u.stage, std::to_string(now)});
  });
  // Missing when no game has that address, for example one already deleted or purged.
  return changed < 0 ? Lookup::Failed : changed == 0 ? Lookup::Missing : Lookup::Found;
}

// True even when no game had that address.
bool Storage::DeleteGame(const std::string& address) {
  return With([&](Database& db) { return db.Exec("DELETE FROM games WHERE address = $1", {address}) >= 0; });
}

// Appends to `games` without clearing it, most recent update first and ties by address; the limit
// is passed as text and cast in the SQL.
bool Storage::ListGames(int64_t since, int limit, std::vector<GameRecord>& games) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    return db.Query(std::string("SELECT ") + kGameColumns +
                        " FROM games WHERE updated >= $1 ORDER BY updated DESC, address LIMIT CAST($2 AS INTEGER)",
                    {std::to_string(since), std::to_string(limit)}, rows);
  });
  if (!ok) return false;
  // A row with fewer than 13 columns makes the whole call fail.
  for (const Row& r : rows) {
    if (r.size() < 13) return false;
    games.push_back({r[0], r[1], r[2], r[3], ToInt(r[4]), ToInt(r[5]), r[6], r[7], ToInt(r[8]), r[9], r[10] == "1",
                     ToInt(r[11]), ToLong(r[12])});
  }
  return true;
}

// The number of games removed, or -1 on failure.
long Storage::PurgeGames(int64_t before) {
  return With([&](Database& db) {
    return db.Exec("DELETE FROM games WHERE updated < $1", {std::to_string(before)});
  });
}

// A taken name inserts nothing, so 0 changed rows means Taken and -1 means Failed. The count is
// kept outside the lambda because With returns the lambda's bool.
AddResult Storage::AddAccount(const Account& a) {
  long added = -1;
  With([&](Database& db) {
    added = db.Exec("INSERT INTO accounts (name, password_hash, country, created) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT (name) DO NOTHING",
                    {a.name, a.passwordHash, a.country, std::to_string(a.created)});
    return added >= 0;
  });
  return added == 1 ? AddResult::Added : added == 0 ? AddResult::Taken : AddResult::Failed;
}

Lookup Storage::FindAccount(const std::string& name, Account& account) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    return db.Query("SELECT name, password_hash, country, created FROM accounts WHERE name = $1", {name}, rows);
  });
  if (!ok) return Lookup::Failed;
  // Missing also for a row with too few columns.
  if (rows.empty() || rows[0].size() < 4) return Lookup::Missing;
  account = {rows[0][0], rows[0][1], rows[0][2], ToLong(rows[0][3])};
  return Lookup::Found;
}

// False also when no account has that name.
bool Storage::SetPasswordHash(const std::string& name, const std::string& passwordHash) {
  return With([&](Database& db) {
    return db.Exec("UPDATE accounts SET password_hash = $2 WHERE name = $1", {name, passwordHash}) == 1;
  });
}

// The first player to prove a game owns it: the claim and its check are one row's insert, so two
// uploads of the same game at once cannot both pass.
RecordResult Storage::ClaimPlay(Database& db, const std::string& stage, const std::string& player,
                                const std::string& play) {
  // Inserts the claim if it is absent, then reads the owner: Kept when the owner is `player` (even
  // from an earlier claim of theirs), Taken when another player holds it.
  std::vector<Row> owner;
  if (db.Exec("INSERT INTO replay_plays (play, player, stage) VALUES ($1, $2, $3) ON CONFLICT (play) DO NOTHING",
              {play, player, stage}) < 0 ||
      !db.Query("SELECT player FROM replay_plays WHERE play = $1", {play}, owner) || owner.empty())
    return RecordResult::Failed;
  // Kept when the owner is `player`, including a claim they made earlier.
  return owner[0][0] == player ? RecordResult::Kept : RecordResult::Taken;
}

// The replay goes with the record only when the record's total is the one it proved.
RecordResult Storage::AttachReplay(Database& db, const std::string& stage, const std::string& player, long long total,
                                   const std::string& replay) {
  // Inserts only when the record's total equals `total`. With a kept record of 900 and an upload
  // of 800, PutRecord keeps 900, no replay row is written, and Kept is still returned. An existing
  // replay for the pair is overwritten.
  return db.Exec("INSERT INTO replays (stage, player, total, data)"
                 " SELECT $1, $2, CAST($3 AS BIGINT), $4 WHERE EXISTS (SELECT 1 FROM records"
                 " WHERE stage = $1 AND player = $2 AND total = CAST($3 AS BIGINT))"
                 " ON CONFLICT (stage, player) DO UPDATE SET total = excluded.total, data = excluded.data",
                 {stage, player, std::to_string(total), ToHex(replay)}) >= 0
             ? RecordResult::Kept
             : RecordResult::Failed;
}

// Found when a lock from `address` is still running, either on the account's row or on the '' row
// that covers all accounts.
Lookup Storage::LoginLocked(const std::string& account, const std::string& address, int64_t now) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    return db.Query("SELECT 1 FROM login_failures WHERE account IN ($1, '') AND address = $2"
                    " AND locked_until > CAST($3 AS BIGINT) LIMIT 1",
                    {account, address, std::to_string(now)}, rows);
  });
  return !ok ? Lookup::Failed : rows.empty() ? Lookup::Missing : Lookup::Found;
}

bool Storage::LoginFailed(const std::string& account, const std::string& address, int64_t now,
                          int64_t (*lockSeconds)(int failures)) {
  // The first call, and every kLoginPruneEvery-th call after it, also prunes.
  const bool prune = loginWrites_++ % kLoginPruneEvery == 0;
  return With([&](Database& db) {
    for (const std::string& key : {account, std::string()}) {
      // The count starts again once the last lock is long over.
      std::vector<Row> count;
      // Counted on both the account's row and the address's '' row. A new row starts at 1 with
      // locked_until set to now. If the old lock ended more than kLoginForgetSeconds before now,
      // the count resets to 1; otherwise it rises, capped at 30.
      if (!db.Query("INSERT INTO login_failures (account, address, failures, locked_until) VALUES ($1, $2, 1, $3)"
                    " ON CONFLICT (account, address) DO UPDATE SET failures = CASE"
                    " WHEN login_failures.locked_until + CAST($4 AS BIGINT) < excluded.locked_until THEN 1"
                    " WHEN login_failures.failures >= 30 THEN 30 ELSE login_failures.failures + 1 END"
                    " RETURNING failures",
                    {key, address, std::to_string(now), std::to_string(kLoginForgetSeconds)}, count) ||
          count.empty())
        return false;
      // The lock runs for lockSeconds(count) from now, so the caller's function decides its
      // length.
      if (db.Exec("UPDATE login_failures SET locked_until = $3 WHERE account = $1 AND address = $2",
                  {key, address, std::to_string(now + lockSeconds(ToInt(count[0][0])))}) < 0)
        return false;
    }
    // Most calls stop here, without pruning.
    if (!prune) return true;
    // Drops locks that ended more than kLoginForgetSeconds ago, then keeps only the newest
    // maxLoginRows_ locks. With 2 and locks ending at 50, 40, 40 and 30, the offset row is 40, so
    // 40, 40 and 30 are removed; ties can leave fewer rows. With too few rows the subquery is NULL
    // and nothing is deleted.
    return db.Exec("DELETE FROM login_failures WHERE locked_until < $1",
                   {std::to_string(now - kLoginForgetSeconds)}) >= 0 &&
           db.Exec("DELETE FROM login_failures WHERE locked_until <= (SELECT locked_until FROM login_failures"
                   " ORDER BY locked_until DESC LIMIT 1 OFFSET CAST($1 AS INTEGER))",
                   {std::to_string(maxLoginRows_)}) >= 0;
  });
}

// Clears only the account's row for this address; the '' row covering all accounts stays until it
// lapses or is pruned.
bool Storage::LoginSucceeded(const std::string& account, const std::string& address) {
  return With([&](Database& db) {
    return db.Exec("DELETE FROM login_failures WHERE account = $1 AND address = $2", {account, address}) >= 0;
  });
}

// With a replay, the play is claimed first, so a game already claimed by another player records
// nothing and returns Taken.
RecordResult Storage::PutRecord(const RecordUpload& u) {
  return With([&](Database& db) {
    if (!u.replay.empty())
      if (const RecordResult claimed = ClaimPlay(db, u.stage, u.player, PlayDigestOf(u.replay));
          claimed != RecordResult::Kept)
        return claimed;
    // The upsert keeps the best total together with its score, counts every play and victory, and
    // takes the latest machine and time.
    const bool kept = db.Exec("INSERT INTO records (stage, player, score, total, plays, victories, online_victories, machine, updated)"
                   " VALUES ($1, $2, $3, $4, 1, $5, $6, $7, $8)"
                   " ON CONFLICT (stage, player) DO UPDATE SET"
                   " score = CASE WHEN excluded.total > records.total THEN excluded.score ELSE records.score END,"
                   " total = CASE WHEN excluded.total > records.total THEN excluded.total ELSE records.total END,"
                   " plays = records.plays + 1, victories = records.victories + excluded.victories,"
                   " online_victories = records.online_victories + excluded.online_victories,"
                   " machine = excluded.machine, updated = excluded.updated",
                   {u.stage, u.player, std::to_string(u.score), std::to_string(u.total), u.victory ? "1" : "0",
                    u.onlineVictory ? "1" : "0", u.machine, std::to_string(u.when)}) == 1;
    if (!kept) return RecordResult::Failed;
    // The replay is attached only if this upload's total is now the record's total.
    return u.replay.empty() ? RecordResult::Kept : AttachReplay(db, u.stage, u.player, u.total, u.replay);
  });
}

// False both on failure and when no player has claimed the play.
bool Storage::FindPlayOwner(const std::string& play, std::string& player) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    return db.Query("SELECT player FROM replay_plays WHERE play = $1", {play}, rows);
  });
  if (!ok || rows.empty()) return false;
  player = rows[0][0];
  return true;
}

// False when there is no replay, or when the stored text is not valid lowercase hexadecimal.
bool Storage::FindReplay(const std::string& stage, const std::string& player, std::string& replay) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    return db.Query("SELECT data FROM replays WHERE stage = $1 AND player = $2", {stage, player}, rows);
  });
  return ok && !rows.empty() && !rows[0].empty() && FromHex(rows[0][0], replay);
}

bool Storage::ListRecords(const std::string& stage, const std::string& player, int perStage,
                          std::vector<RecordRow>& out) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    // An empty stage or player matches all. The filters apply before ranking, so when a player is
    // given, each stage yields only that player's row, in place 1. Places go by total descending,
    // ties by name. Proved means a kept replay of this exact total; pending means a queued proof
    // of it.
    return db.Query("SELECT r.stage, r.player, COALESCE(a.country, ''), r.score, r.total, r.plays, r.victories,"
                    " r.online_victories, r.updated, CASE WHEN p.player IS NULL THEN 0 ELSE 1 END,"
                    " CASE WHEN EXISTS (SELECT 1 FROM pending_proofs q WHERE q.stage = r.stage AND q.player = r.player"
                    " AND q.total = r.total) THEN 1 ELSE 0 END"
                    " FROM (SELECT *, ROW_NUMBER() OVER (PARTITION BY stage"
                    " ORDER BY total DESC, player) AS place FROM records"
                    " WHERE ($1 = '' OR stage = $1) AND ($2 = '' OR player = $2)) r"
                    " LEFT JOIN accounts a ON a.name = r.player"
                    " LEFT JOIN replays p ON p.stage = r.stage AND p.player = r.player AND p.total = r.total"
                    " WHERE r.place <= CAST($3 AS INTEGER)"
                    " ORDER BY r.stage, r.total DESC, r.player",
                    {stage, player, std::to_string(perStage)}, rows);
  });
  if (!ok) return false;
  for (const Row& r : rows) {
    // A row with fewer than 11 columns fails the call, after the earlier rows have been appended
    // to `out`.
    if (r.size() < 11) return false;
    out.push_back({r[0], r[1], r[2], ToLong(r[3]), ToLong(r[4]), ToInt(r[5]), ToInt(r[6]), ToInt(r[7]), ToLong(r[8]),
                   r[9] == "1", r[10] == "1"});
  }
  return true;
}

// ---- play tickets and the replays waiting to be played again ----

std::string Storage::IssueTicket(const std::string& player, const std::string& stage, const std::string& digest,
                                 int64_t now, int64_t expired) {
  // 16 random bytes give a 32-character hex ticket; a short read returns an empty ticket.
  unsigned char random[16];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  const std::string ticket = ToHex(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
  const bool ok = With([&](Database& db) {
    // Removes expired tickets of every player, then all but this player's newest kTicketsPerPlayer
    // - 1, so after the insert the player holds at most kTicketsPerPlayer.
    return db.Exec("DELETE FROM play_tickets WHERE issued < $1", {std::to_string(expired)}) >= 0 &&
           db.Exec("DELETE FROM play_tickets WHERE player = $1 AND ticket NOT IN (SELECT ticket FROM play_tickets"
                   " WHERE player = $1 ORDER BY issued DESC, ticket LIMIT CAST($2 AS INTEGER))",
                   {player, std::to_string(kTicketsPerPlayer - 1)}) >= 0 &&
           db.Exec("INSERT INTO play_tickets (ticket, player, stage, digest, issued, spent) VALUES ($1, $2, $3, $4, $5, 0)",
                   {ticket, player, stage, digest, std::to_string(now)}) == 1;
  });
  return ok ? ticket : std::string();
}

bool Storage::SpendTicket(const std::string& ticket, const std::string& player, const std::string& stage,
                          const std::string& digest, int64_t now, int64_t expired) {
  return With([&](Database& db) {
    // A ticket can be spent once: it must match player, stage and digest, be unspent, and have
    // been issued at or after `expired`. Spent is set to `now`.
    return db.Exec("UPDATE play_tickets SET spent = $5 WHERE ticket = $1 AND player = $2 AND stage = $3 AND digest = $4"
                   " AND spent = 0 AND issued >= $6",
                   {ticket, player, stage, digest, std::to_string(now), std::to_string(expired)}) == 1;
  });
}

// One proof is queued per stage and player.
bool Storage::QueueProof(const PendingProof& p, int64_t now) {
  return With([&](Database& db) {
    // A newer upload replaces the queued one only at an equal or higher total, and leaves any
    // running claim in place. Returns true even when the old proof stayed.
    return db.Exec("INSERT INTO pending_proofs (stage, player, score, total, play, data, queued, claimed_until)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7, 0)"
                   " ON CONFLICT (stage, player) DO UPDATE SET score = excluded.score, total = excluded.total,"
                   " play = excluded.play, data = excluded.data, queued = excluded.queued"
                   " WHERE excluded.total >= pending_proofs.total",
                   {p.stage, p.player, std::to_string(p.score), std::to_string(p.total), p.play, ToHex(p.replay),
                    std::to_string(now)}) >= 0;
  });
}

bool Storage::ClaimProof(int64_t now, int64_t until, PendingProof& p) {
  std::vector<Row> rows;
  const bool ok = With([&](Database& db) {
    // In one statement, claims the oldest unclaimed proof until `until`; a claim whose time has
    // passed counts as unclaimed. Players with a running claim are skipped, so one player's proofs
    // are played one at a time.
    return db.Query("UPDATE pending_proofs SET claimed_until = $2 WHERE claimed_until < $1 AND (stage, player) = ("
                    "SELECT w.stage, w.player FROM pending_proofs w WHERE w.claimed_until < $1 AND NOT EXISTS ("
                    "SELECT 1 FROM pending_proofs c WHERE c.player = w.player AND c.claimed_until >= $1)"
                    " ORDER BY w.queued, w.stage, w.player LIMIT 1)"
                    " RETURNING stage, player, score, total, play, data",
                    {std::to_string(now), std::to_string(until)}, rows);
  });
  // False when no proof is waiting.
  if (!ok || rows.empty() || rows[0].size() < 6) return false;
  const Row& r = rows[0];
  // When the stored data does not decode, false is returned and the claim stays until `until`.
  p = {r[0], r[1], ToLong(r[2]), ToLong(r[3]), r[4], {}};
  return FromHex(r[5], p.replay);
}

bool Storage::FinishProof(const PendingProof& p, bool proved) {
  return With([&](Database& db) {
    // A proved replay is attached only when its play goes to this player. If the play already
    // belongs to another player, nothing is attached but the proof still ends.
    if (proved && ClaimPlay(db, p.stage, p.player, p.play) == RecordResult::Kept &&
        AttachReplay(db, p.stage, p.player, p.total, p.replay) == RecordResult::Failed)
      return false;
    // Deletes the row only if its play is still the one that was proved. A replacement queued in
    // the meantime stays, and its claim is freed for the next worker.
    return db.Exec("DELETE FROM pending_proofs WHERE stage = $1 AND player = $2 AND play = $3", {p.stage, p.player, p.play}) >= 0 &&
           db.Exec("UPDATE pending_proofs SET claimed_until = 0 WHERE stage = $1 AND player = $2", {p.stage, p.player}) >= 0;
  });
}

// Frees the claim at once so another worker can take the proof.
bool Storage::ReleaseProof(const PendingProof& p) {
  return With([&](Database& db) {
    return db.Exec("UPDATE pending_proofs SET claimed_until = 0 WHERE stage = $1 AND player = $2", {p.stage, p.player}) >= 0;
  });
}

}  // namespace lobby
