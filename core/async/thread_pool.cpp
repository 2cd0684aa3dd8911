/*
 * Workers share one mutex-guarded queue and sleep on a condition variable until an item arrives or
 * the destructor sets the stop flag.
 */
#include "core/async/thread_pool.h"

#include <exception>

#include "platform/engine/diagnostics/log_console.h"

namespace VK::Async {

ThreadPool::ThreadPool(size_t threads) {
  // With no workers, queued items would never run.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool(4);
  return pool;
}

bool ThreadPool::QueueUserWorkItem(WorkItem item) {
  if (!item) return false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    items_.push_back(std::move(item));
  }
  wake_.notify_one();
  return true;
}

void ThreadPool::Work() {
  for (;;) {
    WorkItem item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !items_.empty(); });
      // Stopping alone does not end a worker: with three items left, those are still taken first,
      // and the destructor's join waits for them.
      if (items_.empty()) return;  // stopping, with nothing left to run
      item = std::move(items_.front());
      items_.pop_front();
    }
    // Runs unlocked, so other workers can take items meanwhile. An exception leaving the thread
    // function would terminate the process.
    try {
      item();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
}

}  // namespace VK::Async
