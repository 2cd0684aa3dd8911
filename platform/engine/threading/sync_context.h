#pragma once
// The main thread's synchronization context. Any thread may Post; the frame
// calls Drain on the main thread. Work posted on the main thread while a drain
// runs joins that drain; work posted from other threads waits in a locked
// inbox that a drain takes in once, at its start, so a busy worker can never
// keep a frame from ending. An exception from posted work is logged and the
// drain goes on.
//
// Other threads never keep a raw SyncContext*: they post with PostToCurrent or
// through a Poster, which stay safe while (and after) the context is destroyed:
// work posted once it is gone is dropped.
//
// Work is a move-only callable that keeps a small closure in place, and the
// queues keep their capacity, so posting small work allocates nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/base/inline_function.h"

namespace engine {

class SyncContext {
  struct Core;

 public:
  using Work = InlineFunction<void(), 48>;

  // A handle that posts to one context from any thread, for as long as that
  // context lives; afterwards Post drops the work and returns false.
  class Poster {
   public:
    Poster() = default;
    bool Post(Work work) const;
    explicit operator bool() const { return core_ != nullptr; }

   private:
    friend class SyncContext;
    explicit Poster(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
  };

  // The constructing thread is the main thread.
  SyncContext();
  ~SyncContext();
  SyncContext(const SyncContext&) = delete;
  SyncContext& operator=(const SyncContext&) = delete;

  // Queues work; safe from any thread. Empty work is ignored.
  void Post(Work work);
  // Runs queued work on the main thread (see above); returns how many ran.
  // A Drain from inside posted work, or from any other thread, returns 0 at
  // once (the latter with an error logged): main-thread work stays on it.
  int Drain();

  bool IsMainThread() const;
  std::thread::id MainThreadId() const;
  // Rebinds the main thread to the calling one (tests that build the context elsewhere).
  void BindToCurrentThread();

  // Work waiting in the inbox, plus the drain list when asked on the main thread.
  size_t PendingCount() const;

  Poster GetPoster() const { return Poster(core_); }

  // The main thread's context, set by the Engine; null when there is none.
  // The pointer is for the main thread; other threads use PostToCurrent.
  static SyncContext* Current();
  static void SetCurrent(SyncContext* context);
  // Posts to the current context from any thread; false (work dropped) when
  // there is none, including during and after the engine's shutdown.
  static bool PostToCurrent(Work work);
  // A Poster for the current context (empty when there is none).
  static Poster CurrentPoster();

 private:
  std::shared_ptr<Core> core_;
  std::vector<Work> taken_;  // the inbox as taken by the running drain; main thread only
  bool draining_ = false;    // main thread only
};

}  // namespace engine
