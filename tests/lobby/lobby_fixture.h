#pragma once
// A lobby for tests: storage in a fresh temporary SQLite file (or a PostgreSQL connection string),
// the service with a clock the test moves, and optionally the HTTP server on a free loopback port.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby/server.h"
#include "tests/lobby/raw_get.h"
#include "lobby/service.h"
#include "lobby/storage.h"

namespace lobbytest {

inline std::string TempPath(const std::string& name) {
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("skarnid-lobby-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + name))
      .string();
}

struct Lobby {
  // `realProbes`: partidaexistente probes the caller over TCP (the HTTP side's own probe) instead of
  // asking `reachable`. `verifyReplay`: what plays uploaded replays again (none: records are kept
  // without them).
  explicit Lobby(lobby::StorageOptions options = {}, lobby::ServiceSetup setup = {}, bool realProbes = false,
                 std::function<lobby::ReplayVerdict(std::string_view, int)> verifyReplay = {}) {
    if (options.postgres.empty()) {
      dbPath = TempPath("test.db");
      options.sqlitePath = dbPath;
    }
    std::string error;
    storage = lobby::Storage::Open(options, error);
    if (!storage) std::fprintf(stderr, "storage: %s\n", error.c_str());
    if (storage)
      service = std::make_unique<lobby::Service>(
          *storage,
          lobby::ServiceHooks{[this] { return now.load(); },
                              realProbes ? lobby::ServiceHooks{}.reachable
                                         : [this](const std::string& address, int port) {
                                             probed = address + ":" + std::to_string(port);
                                             return reachable.load();
                                           },
                              std::move(verifyReplay)},
          std::move(setup));
  }
  ~Lobby() {
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
    server.reset();
    service.reset();
    storage.reset();
    if (!dbPath.empty())
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath + suffix);
  }
  // Starts the HTTP side on 127.0.0.1 and a free port.
  bool Serve(int threads = 32, std::string trustedProxy = {}, lobby::HttpLimits limits = {},
             const std::string& address = "127.0.0.1") {
    server = std::make_unique<lobby::Server>(*service, threads, std::move(trustedProxy), std::move(limits));
    port = server->Bind(address, 0);
    if (port <= 0) return false;
    thread = std::thread([this] { server->Listen(); });
    return true;
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/skarnid/online/"; }

  lobby::Reply Call(const std::string& script, std::map<std::string, std::string> values,
                    const std::string& from = "127.0.0.1") {
    return service->Handle({script, std::move(values), from});
  }

  std::string dbPath;
  std::atomic<int64_t> now{1'000'000};
  std::atomic<bool> reachable{true};
  std::string probed;
  std::unique_ptr<lobby::Storage> storage;
  std::unique_ptr<lobby::Service> service;
  std::unique_ptr<lobby::Server> server;
  std::thread thread;
  int port = 0;
};

// The lines of a text file that contain `fragment`.
inline std::vector<std::string> ReadLinesWith(const std::string& path, const std::string& fragment) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.find(fragment) != std::string::npos) lines.push_back(line);
  return lines;
}

// Hostile values in every field of every script: the database keeps its tables and the listing
// keeps its shape, with no marker of the game's replies inside any field (service_test.cpp).
void CheckInjectionChangesNothing(Lobby& lobby);
// A value with a NUL byte is refused by the storage, neither cut there nor kept (accounts_test.cpp).
void CheckNulIsRefused(Lobby& lobby);
// A database of the schema before games were claimed, keeping two players' copies of one game,
// migrates and claims what it keeps (replay_records_test.cpp). `options`: the lobby's database.
void CheckKeptGamesAreClaimedOnMigration(Lobby& lobby, const lobby::StorageOptions& options);
// Play tickets are the account's, for one stage, once, in time and bounded (proofs_test.cpp).
void CheckTickets(Lobby& lobby);
// The queue of replays to be played: one per account at a time, a claim taken over, the records'
// pending and verified marks (proofs_test.cpp).
void CheckProofQueue(Lobby& lobby);
// Wrong passwords sent to two lobbies on one database lock the account from that address and the
// address, never the owner elsewhere; their rows stay bounded (passwords_test.cpp). `options`:
// the lobby's database (empty: its SQLite file).
void CheckBackOffIsSharedPerAccountAndAddress(Lobby& lobby, lobby::StorageOptions options);

}  // namespace lobbytest
