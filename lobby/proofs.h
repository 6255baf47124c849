#pragma once
// The workers that play uploaded replays again, apart from the HTTP side and its password
// workers: an upload is answered at once and its replay queued in the database
// (Storage::QueueProof); each worker claims the longest waiting replay whose player has none being
// played (at most one replay per account at a time, across every lobby on the database), plays it
// with `prove` and takes the next. They wake when a replay is queued here and look at the queue
// every few seconds for those queued by other lobbies or left by one that stopped.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lobby {

class ProofWorkers {
public:
  // `proveNext` claims and plays one replay; false when none was waiting.
  ProofWorkers(std::function<bool()> proveNext, int count);
  ~ProofWorkers();   // Stop()
  ProofWorkers(const ProofWorkers&) = delete;
  ProofWorkers& operator=(const ProofWorkers&) = delete;

  void Wake();
  // Ends the workers once their current replay ends (the verifier's Stop ends it at once).
  void Stop();

  static constexpr int kLookEverySeconds = 5;

private:
  void Work();

  std::function<bool()> proveNext_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int wakes_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace lobby
