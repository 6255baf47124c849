#pragma once
// One connection to the lobby's database: SQLite (a file) or PostgreSQL (libpq). Statements
// carry their values only as parameters ($1, $2, ... in the text), never spliced into the SQL;
// values travel and come back as text, the database converts them to the column's type.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lobby {

using Row = std::vector<std::string>;
using Params = std::vector<std::string>;

// True when a value holds a NUL byte: both databases refuse such a statement (PostgreSQL would cut
// the value there, SQLite keep it whole).
inline bool HasNul(const Params& params) {
  for (const std::string& p : params)
    if (p.find('\0') != std::string::npos) return true;
  return false;
}

class Database {
public:
  virtual ~Database() = default;
  // Runs a statement; the number of rows it changed, -1 on failure (`error` says why).
  virtual long Exec(std::string_view sql, const Params& params = {}, std::string* error = nullptr) = 0;
  // Runs a query and appends its rows (NULL reads as empty text); false on failure.
  virtual bool Query(std::string_view sql, const Params& params, std::vector<Row>& rows,
                     std::string* error = nullptr) = 0;
  // Begins a transaction that no other connection's schema change can interleave with.
  virtual bool BeginExclusive(std::string* error = nullptr) = 0;
  virtual std::string_view Kind() const = 0;   // "sqlite" or "postgresql"
  // False once the connection to the server is lost (the server restarted or went away); a SQLite
  // file never loses it.
  virtual bool Connected() const { return true; }
  // Connects again after a loss; false while the server cannot be reached (`error` says why).
  virtual bool Reconnect(std::string* /*error*/ = nullptr) { return true; }
};

// A SQLite file (created when missing), in WAL mode with a busy time-out.
std::unique_ptr<Database> OpenSqlite(const std::string& path, std::string& error);
// A PostgreSQL connection string ("host=... dbname=..." or "postgresql://..."). A connection
// attempt gives up after 5 s unless the string sets its own connect_timeout.
std::unique_ptr<Database> OpenPostgres(const std::string& conninfo, std::string& error);

}  // namespace lobby
