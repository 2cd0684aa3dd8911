#pragma once
// The main thread's synchronization context. Any thread may Post; the frame
// calls Drain on the main thread. Work posted on the main thread while a drain
// runs joins that drain; work posted from other threads waits in a locked
// inbox that a drain takes in once, at its start, so a busy worker can never
// keep a frame from ending. An exception from posted work is logged and the
// drain goes on.

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SyncContext {
 public:
  using Work = std::function<void()>;

  // The constructing thread is the main thread.
  SyncContext();
  ~SyncContext();
  SyncContext(const SyncContext&) = delete;
  SyncContext& operator=(const SyncContext&) = delete;

  // Queues work; safe from any thread. Empty work is ignored.
  void Post(Work work);
  // Runs queued work on the main thread (see above); returns how many ran.
  // A Drain from inside posted work returns 0 at once.
  int Drain();

  bool IsMainThread() const { return std::this_thread::get_id() == main_thread_; }
  std::thread::id MainThreadId() const { return main_thread_; }
  // Rebinds the main thread to the calling one (tests that build the context elsewhere).
  void BindToCurrentThread() { main_thread_ = std::this_thread::get_id(); }

  // Work waiting in the inbox, plus the drain list when asked on the main thread.
  size_t PendingCount() const;

  // The main thread's context, set by the Engine; null when there is none.
  static SyncContext* Current();
  static void SetCurrent(SyncContext* context);

 private:
  std::thread::id main_thread_;
  mutable std::mutex inbox_mutex_;
  std::vector<Work> inbox_;        // posts from other threads
  std::vector<Work> drain_list_;   // posts from the main thread; main thread only
  size_t drain_next_ = 0;          // next entry of drain_list_ to run
  std::vector<Work> taken_;        // the inbox as taken by the running drain; main thread only
  bool draining_ = false;          // main thread only
};

}  // namespace engine
