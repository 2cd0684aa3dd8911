#pragma once
// A small fixed pool of worker threads for blocking work (socket reads, name
// look-ups) that must stay off the main thread. Work items run in the order
// they were queued, each on one of the pool's threads; an exception that
// escapes an item is logged to the engine's log console. The shared pool lives
// for the whole process; a pool made by hand finishes its queued items and
// joins its threads when destroyed.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace VK::Async {

class ThreadPool {
 public:
  using WorkItem = std::function<void()>;

  explicit ThreadPool(size_t threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process-wide pool (4 threads).
  static ThreadPool& Shared();
  // Queues the item; false when the pool is shutting down.
  bool QueueUserWorkItem(WorkItem item);
  size_t ThreadCount() const { return threads_.size(); }

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<WorkItem> items_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace VK::Async
