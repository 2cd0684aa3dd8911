#pragma once
// LiveFrames: how many coroutine frames of one connection (the client's flows,
// its channel, the channel's transports and the reliable-UDP client beneath)
// are running or suspended right now. A frame counts itself with a Scope local
// from its start until it finishes or is destroyed.
//
// Watch ties a count to the engine whose main thread is current: when that
// engine is torn down, every watched connection of it is ended (its abort
// action) and the main thread is drained until their counts are back to zero,
// so no frame is left waiting for a continuation that would never come.

#include <atomic>
#include <functional>
#include <memory>

namespace NetEngine {

class LiveFrames {
 public:
  using Counter = std::shared_ptr<std::atomic<int>>;
  static Counter Make() { return std::make_shared<std::atomic<int>>(0); }
  static int Read(const Counter& counter) { return counter ? counter->load(std::memory_order_acquire) : 0; }

  // `abort` runs on the main thread at the engine's teardown, before the drain,
  // while `owner` lives; it must end the owner's blocking work. A watch is
  // dropped once its owner has gone, and a second one of the same owner
  // replaces the first. Main thread only.
  static void Watch(const Counter& counter, std::weak_ptr<const void> owner, std::function<void()> abort);
  // The teardown itself (the engine calls it; tests may too).
  static void FinishForTeardown();

  class Scope {
   public:
    explicit Scope(Counter counter) : counter_(std::move(counter)) {
      if (counter_) counter_->fetch_add(1, std::memory_order_relaxed);
    }
    ~Scope() {
      if (counter_) counter_->fetch_sub(1, std::memory_order_acq_rel);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Counter counter_;
  };
};

}  // namespace NetEngine
