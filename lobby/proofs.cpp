/*
 * Runs `count` threads (at least one) that call proveNext until it reports nothing waiting. Each
 * idle thread then sleeps until a Wake, a Stop or kLookEverySeconds passes. Stop sets the flag,
 * wakes every thread and joins them.
 */
#include "lobby/proofs.h"

#include <chrono>

namespace lobby {

ProofWorkers::ProofWorkers(std::function<bool()> proveNext, int count) : proveNext_(std::move(proveNext)) {
  for (int i = 0; i < std::max(1, count); ++i) threads_.emplace_back([this] { Work(); });
}

ProofWorkers::~ProofWorkers() { Stop(); }

void ProofWorkers::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  wake_.notify_one();
}

void ProofWorkers::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void ProofWorkers::Work() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (proveNext_()) continue;
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(kLookEverySeconds), [this] { return stopping_ || wakes_ > 0; });
    // Each Wake lets one waiting worker look once; a timeout consumes nothing.
    if (wakes_ > 0) --wakes_;
  }
}

}  // namespace lobby
