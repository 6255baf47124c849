/*
 * Implements Database on one libpq connection. Every statement is sent through PQexecParams with
 * its values as separate text parameters, never spliced into the SQL. Exec reports the affected
 * row count or -1. Query appends result rows as byte strings. OpenPostgres connects with a default
 * timeout, and Prepare applies the session setting again after each reconnect.
 */
#include <libpq-fe.h>

#include "lobby/database.h"

namespace lobby {
namespace {

class PostgresDatabase final : public Database {
public:
  explicit PostgresDatabase(PGconn* connection) : connection_(connection) {}
  ~PostgresDatabase() override { PQfinish(connection_); }

  long Exec(std::string_view sql, const Params& params, std::string* error) override {
    // libpq reads text parameters only up to their first NUL, so such a value is refused instead
    // of being cut short.
    if (HasNul(params)) {
      if (error) *error = "a value holds a NUL byte";
      return -1;
    }
    PGresult* result = Run(sql, params);
    long changed = -1;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      const char* count = PQcmdTuples(result);
      // Commands such as BEGIN or SET report no count (an empty string), which gives 0. -1 is kept
      // for failures, so callers test for >= 0.
      changed = count && *count ? std::stol(count) : 0;
    } else if (error) {
      *error = PQresultErrorMessage(result);
    }
    PQclear(result);
    return changed;
  }

  bool Query(std::string_view sql, const Params& params, std::vector<Row>& rows, std::string* error) override {
    if (HasNul(params)) {
      if (error) *error = "a value holds a NUL byte";
      return false;
    }
    PGresult* result = Run(sql, params);
    // Only a row-returning result counts, so a statement that returns no rows fails Query.
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
      const int columns = PQnfields(result);
      for (int r = 0; r < PQntuples(result); ++r) {
        Row row;
        for (int c = 0; c < columns; ++c)
          row.emplace_back(PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c)));
        rows.push_back(std::move(row));
      }
    } else if (error) {
      *error = PQresultErrorMessage(result);
    }
    PQclear(result);
    return ok;
  }

  // Several lobby processes may share the database: one of them changes the schema at a time.
  bool BeginExclusive(std::string* error) override {
    // The lock is transaction-scoped: it waits while another session holds it and is released at
    // that transaction's COMMIT or ROLLBACK.
    return Exec("BEGIN", {}, error) >= 0 && Exec("SELECT pg_advisory_xact_lock(7411044)", {}, error) >= 0;
  }
  std::string_view Kind() const override { return "postgresql"; }

  bool Connected() const override { return PQstatus(connection_) == CONNECTION_OK; }

  bool Reconnect(std::string* error) override {
    // PQreset reopens the connection with the same parameters, but session settings are lost,
    // hence Prepare again.
    PQreset(connection_);
    if (!Connected()) {
      if (error) *error = PQerrorMessage(connection_);
      return false;
    }
    return Prepare(error);
  }

  // What every new connection is set to.
  bool Prepare(std::string* error) {
    // Warnings such as "relation already exists, skipping" are not for the lobby's output.
    return Exec("SET client_min_messages TO warning", {}, error) >= 0;
  }

private:
  PGresult* Run(std::string_view sql, const Params& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
      // The pointers point into `params`, which outlives the PQexecParams call. Null types let the
      // server infer them, and null formats and result format 0 mean text throughout.
      values.push_back(p.c_str());
      lengths.push_back(static_cast<int>(p.size()));
    }
    const std::string text(sql);
    return PQexecParams(connection_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                        lengths.data(), nullptr, 0);
  }

  PGconn* connection_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& conninfo, std::string& error) {
  // A server that does not answer holds a request (and a reconnection) at most this long; a
  // connect_timeout in `conninfo` comes later and wins.
  const char* keys[] = {"connect_timeout", "dbname", nullptr};
  // With expand_dbname 1, libpq reads the "dbname" value as a whole connection string, whose
  // settings come after and override the default timeout.
  const char* values[] = {"5", conninfo.c_str(), nullptr};
  PGconn* connection = PQconnectdbParams(keys, values, 1);
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    // The message is read before PQfinish frees the connection that holds it.
    error = connection ? PQerrorMessage(connection) : "cannot connect";
    PQfinish(connection);
    return nullptr;
  }
  auto database = std::make_unique<PostgresDatabase>(connection);
  database->Prepare(&error);
  return database;
}

}  // namespace lobby
