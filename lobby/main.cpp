// skarnid-lobby: the reference web service of Skarnid Online. It lists the open online games,
// keeps the players' accounts and their records per stage, and serves the pages of the game's
// web window, all under /skarnid/online/, in a SQLite file (default) or a PostgreSQL database.
//
//   skarnid-lobby [--port N] [--bind ADDRESS] [--db FILE] [--postgres CONNINFO] [--threads N]
//                 [--trusted-proxy ADDRESS] [--stages PROGRAM_FOLDER] [--notice FILE] [--verifier PROGRAM]
//
// --postgres may also come from the environment (SKARNID_LOBBY_POSTGRES), so that a password in
// the connection string need not appear on the command line; libpq's PGPASSWORD and ~/.pgpass
// work as usual.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "lobby/proofs.h"
#include "lobby/server.h"
#include "platform/paths.h"

namespace {

// Printed to stderr, both for --help (exit 0) and for a bad argument (exit 2).
void Usage() {
  std::fprintf(stderr,
               "usage: skarnid-lobby [--port N] [--bind ADDRESS] [--db FILE] [--postgres CONNINFO] [--threads N]\n"
               "                     [--trusted-proxy ADDRESS] [--stages PROGRAM_FOLDER] [--notice FILE]\n"
               "                     [--verifier PROGRAM]\n"
               "  --port N            port to listen on (default 8080; 0 picks a free one)\n"
               "  --bind ADDRESS      address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
               "  --db FILE           SQLite file, created on the first start (default skarnid-lobby.db)\n"
               "  --postgres CONNINFO a PostgreSQL connection string instead of the SQLite file\n"
               "                      (or the environment variable SKARNID_LOBBY_POSTGRES)\n"
               "  --threads N         worker threads (default 32)\n"
               "  --trusted-proxy ADDRESS  a reverse proxy in front of several lobbies: for its requests\n"
               "                      the caller is the last address of X-Forwarded-For\n"
               "  --stages FOLDER     a program folder whose Mapas holds the stages records are kept for\n"
               "                      (their digests are computed from their files at start)\n"
               "  --notice FILE       the service notice ([Aviso] Horas, Texto, Id, Mensaje)\n"
               "  --verifier PROGRAM  the game program that plays uploaded replays again on the stages of\n"
               "                      --stages (default: SkarnidOnline beside the lobby; \"none\": records\n"
               "                      are kept without their replays)\n");
}

// The whole text must parse as a decimal number within [low, high]. For example, "80x" or "70000"
// for a port is rejected.
bool ReadInt(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8080, threads = 32;
  std::string bind = "127.0.0.1", trustedProxy, stagesFolder, noticeFile;
  std::string verifierProgram = platform::ExecutableFolder() + "/SkarnidOnline";
  lobby::StorageOptions storageOptions;
  // The environment is read first, so --postgres on the command line overrides it.
  if (const char* env = std::getenv("SKARNID_LOBBY_POSTGRES")) storageOptions.postgres = env;
  // Every option other than --help takes exactly one value, which the ++i below skips. An unknown
  // option or a missing value prints the usage and exits with 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      Usage();
      return 0;
    }
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = next != nullptr;
    if (a == "--port" && next) ok = ReadInt(next, 0, 65535, port);
    else if (a == "--threads" && next) ok = ReadInt(next, 1, 1024, threads);
    else if (a == "--bind" && next) bind = next;
    else if (a == "--db" && next) storageOptions.sqlitePath = next;
    else if (a == "--postgres" && next) storageOptions.postgres = next;
    else if (a == "--trusted-proxy" && next) trustedProxy = next;
    else if (a == "--stages" && next) stagesFolder = next;
    else if (a == "--notice" && next) noticeFile = next;
    else if (a == "--verifier" && next) verifierProgram = next;
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
    ++i;
  }
  // The connections setting is 1 for the SQLite file and 8 for PostgreSQL.
  storageOptions.connections = storageOptions.postgres.empty() ? 1 : 8;

  std::string error;
  std::unique_ptr<lobby::Storage> storage = lobby::Storage::Open(storageOptions, error);
  if (!storage) {
    std::fprintf(stderr, "skarnid-lobby: cannot open the database: %s\n", error.c_str());
    return 1;
  }
  lobby::ServiceSetup setup;
  // An empty --stages skips this check and loads an empty catalog.
  if (!stagesFolder.empty() && !platform::DirectoryExists(platform::ResolvePath(stagesFolder, "Mapas"))) {
    std::fprintf(stderr, "skarnid-lobby: %s has no Mapas folder\n", stagesFolder.c_str());
    return 1;
  }
  setup.stages = lobby::StageCatalog::Load(stagesFolder);
  if (!noticeFile.empty() && !lobby::ServiceNotice::Load(noticeFile, setup.notice)) {
    std::fprintf(stderr, "skarnid-lobby: cannot read the notice %s\n", noticeFile.c_str());
    return 1;
  }
  // The clock hook returns seconds since the epoch. The replay hooks stay empty unless a verifier
  // is set up below.
  lobby::ServiceHooks hooks{[] { return static_cast<int64_t>(std::time(nullptr)); }, {}};
  std::unique_ptr<lobby::ReplayVerifier> verifier;
  std::unique_ptr<lobby::ProofWorkers> provers;
  // Replays are played again only when stages were given and the verifier is not "none". The
  // program must be executable.
  if (verifierProgram != "none" && !stagesFolder.empty()) {
    if (access(verifierProgram.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "skarnid-lobby: the verifier %s cannot be run\n", verifierProgram.c_str());
      return 1;
    }
    lobby::VerifierSetup verifierSetup;
    verifierSetup.program = verifierProgram;
    verifierSetup.root = stagesFolder;
    verifier = std::make_unique<lobby::ReplayVerifier>(verifierSetup);
    hooks.verifyReplay = [&verifier](std::string_view replay, int cpuSeconds) {
      return verifier->Verify(replay, cpuSeconds);
    };
    // Captures `provers` by reference. It is created only after the service, so this hook does
    // nothing until then.
    hooks.proofQueued = [&provers] {
      if (provers) provers->Wake();
    };
    const char* temporary = std::getenv("TMPDIR");
    // Looks under TMPDIR, or /tmp when TMPDIR is unset or empty.
    lobby::ReplayVerifier::RemoveLeftFolders(temporary && *temporary ? temporary : "/tmp");
    std::string why;
    // Only a warning: the lobby still runs.
    if (!lobby::ReplayVerifier::NetworkIsolated(why))
      std::fprintf(stderr, "skarnid-lobby: replays are played with the network (no network namespace: %s)\n",
                   why.c_str());
  }
  // SIGINT and SIGTERM stop the server from a thread of their own (every thread blocks them).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before any other thread exists, so later threads inherit the mask and only the sigwait
  // below receives these signals.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  lobby::Service service(*storage, std::move(hooks), std::move(setup));
  if (verifier)
    provers = std::make_unique<lobby::ProofWorkers>([&service] { return service.ProveNext(); },
                                                    verifier->Setup().atOnce);
  lobby::Server server(service, threads, trustedProxy);
  const int bound = server.Bind(bind, port);
  if (bound < 0) {
    std::fprintf(stderr, "skarnid-lobby: cannot listen on %s:%d\n", bind.c_str(), port);
    // `provers` was declared before the service, so it would be destroyed after it. Resetting it
    // here stops its threads while the service still exists.
    provers.reset();
    return 1;
  }
  // The replays being played are stopped first: their children killed, their folders removed
  // and their claims given back to the queue.
  std::thread([&server, &verifier, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (verifier) verifier->Stop();
    server.Stop();
  }).detach();
  // Prints the bound port, which is the real one when --port 0 was given.
  std::printf("skarnid-lobby listening on http://%s:%d/skarnid/online/ (%s%s%s, %zu stages)\n", bind.c_str(), bound,
              storage->Kind().c_str(), storageOptions.postgres.empty() ? " " : "",
              storageOptions.postgres.empty() ? storageOptions.sqlitePath.c_str() : "", service.StageCount());
  // Flushed so the line appears at once even when stdout is a pipe.
  std::fflush(stdout);
  // Blocks until the signal thread calls Stop.
  const bool served = server.Listen();
  // Stops the proof workers before the service and storage are destroyed.
  provers.reset();
  return served ? 0 : 1;
}
