/*
 * Backs the lobby's Database interface with one SQLite connection per object. Statements are
 * prepared from the SQL text, their "$N" parameters are bound from text values, and every result
 * row is read back as text. Exec reports how many rows a statement changed and Query collects its
 * rows; both go through Run, which finalizes each statement whether it succeeds or fails.
 * OpenSqlite opens or creates the file and sets the lock wait and journal that several connections
 * share.
 */
#include <sqlite3.h>

#include "lobby/database.h"

namespace lobby {
namespace {

// "$1".."$N" are SQLite named parameters; each is bound by its name, so order and repeats in the
// text do not matter.
bool Bind(sqlite3_stmt* statement, const Params& params) {
  // A parameter name the statement never uses is skipped, so a statement may be given more values
  // than it reads. SQLITE_TRANSIENT makes SQLite copy each value before the call returns.
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string name = "$" + std::to_string(i + 1);
    const int index = sqlite3_bind_parameter_index(statement, name.c_str());
    if (index == 0) continue;
    if (sqlite3_bind_text(statement, index, params[i].data(), static_cast<int>(params[i].size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
      return false;
  }
  return true;
}

class SqliteDatabase final : public Database {
public:
  // Takes ownership of `db`, which is closed when this object is destroyed.
  explicit SqliteDatabase(sqlite3* db) : db_(db) {}
  ~SqliteDatabase() override { sqlite3_close_v2(db_); }

  // -1 on failure, else the number of rows the statement inserted, updated or deleted.
  long Exec(std::string_view sql, const Params& params, std::string* error) override {
    if (!Run(sql, params, nullptr, error)) return -1;
    return sqlite3_changes(db_);
  }

  bool Query(std::string_view sql, const Params& params, std::vector<Row>& rows, std::string* error) override {
    return Run(sql, params, &rows, error);
  }

  // IMMEDIATE takes the write lock at once, so no other connection can write between this and
  // COMMIT.
  bool BeginExclusive(std::string* error) override { return Exec("BEGIN IMMEDIATE", {}, error) >= 0; }
  std::string_view Kind() const override { return "sqlite"; }

private:
  bool Run(std::string_view sql, const Params& params, std::vector<Row>* rows, std::string* error) {
    if (HasNul(params)) {
      if (error) *error = "a value holds a NUL byte";
      return false;
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in `sql` is compiled; any text after it is never run.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK ||
        !Bind(statement, params)) {
      if (error) *error = sqlite3_errmsg(db_);
      sqlite3_finalize(statement);
      return false;
    }
    int rc;
    // Steps to the end even without `rows`, so an Exec's statement runs fully; a NULL column
    // becomes an empty value.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (!rows) continue;
      Row row;
      const int columns = sqlite3_column_count(statement);
      for (int c = 0; c < columns; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.emplace_back(text ? text : "", text ? static_cast<size_t>(sqlite3_column_bytes(statement, c)) : 0);
      }
      rows->push_back(std::move(row));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok && error) *error = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return ok;
  }

  sqlite3* db_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves SQLite's own per-connection locking off. A handle returned along with a failure
  // still holds the error message and must be closed.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open the database";
    sqlite3_close_v2(db);
    return nullptr;
  }
  // Waits up to ten seconds on a lock held by another connection; WAL lets readers go on beside
  // the one writer.
  sqlite3_busy_timeout(db, 10000);
  auto database = std::make_unique<SqliteDatabase>(db);
  if (database->Exec("PRAGMA journal_mode=WAL", {}, &error) < 0 || database->Exec("PRAGMA synchronous=NORMAL", {}, &error) < 0)
    return nullptr;
  return database;
}

}  // namespace lobby
