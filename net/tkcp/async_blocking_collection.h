#pragma once
// AsyncBlockingCollection<T>: a FIFO that hands items from any thread to
// awaiting readers. Add queues an item (or gives it to the oldest waiting
// reader); GetAsync yields the next item, waiting when the queue is empty.
// Disposal fails every waiting and later read: with the given error, or an
// operation-canceled error; items still queued are released then (an item type
// with a ReleaseQueuedItem(T&) overload gets it called).
//
// Take() is the blocking form for a thread of its own (the UDP send loop): no
// task is made, so it costs nothing per item.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/base/errors.h"

namespace TKCP {

template <class T>
class AsyncBlockingCollection {
 public:
  AsyncBlockingCollection() = default;
  AsyncBlockingCollection(const AsyncBlockingCollection&) = delete;
  AsyncBlockingCollection& operator=(const AsyncBlockingCollection&) = delete;
  virtual ~AsyncBlockingCollection() {
    std::lock_guard lock(mutex_);
    ReleaseAll();
  }

  // Throws ObjectDisposedError after disposal (the item is not taken).
  void Add(T item) {
    VK::Async::TaskCompletionSource<T> waiter;
    {
      std::lock_guard lock(mutex_);
      if (disposed_) throw ObjectDisposedError(kName);
      if (waiters_.empty()) {
        queue_.push_back(std::move(item));
        ready_.notify_one();
        return;
      }
      waiter = std::move(waiters_.front());
      waiters_.erase(waiters_.begin());
    }
    waiter.TrySetResult(std::move(item));
  }

  VK::Async::Task<T> GetAsync() {
    std::unique_lock lock(mutex_);
    if (disposed_) throw ObjectDisposedError(kName);
    if (!queue_.empty()) {
      T item = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      return VK::Async::Task<T>::FromResult(std::move(item));
    }
    VK::Async::TaskCompletionSource<T> waiter;
    waiters_.push_back(waiter);
    return waiter.Task();
  }

  // Waits for the next item on this thread; false once disposed.
  bool Take(T& out) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return disposed_ || !queue_.empty(); });
    if (disposed_) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
  }
  bool isDisposed() const {
    std::lock_guard lock(mutex_);
    return disposed_;
  }

  virtual void Dispose() { DisposeWith(nullptr); }
  void DisposeWithException(std::exception_ptr error) { DisposeWith(std::move(error)); }

 private:
  static constexpr const char* kName = "AsyncBlockingCollection";

  void DisposeWith(std::exception_ptr error) {
    std::vector<VK::Async::TaskCompletionSource<T>> waiters;
    {
      std::lock_guard lock(mutex_);
      if (disposed_) throw ObjectDisposedError(kName);
      disposed_ = true;
      ReleaseAll();
      waiters.swap(waiters_);
      ready_.notify_all();
    }
    for (auto& w : waiters) {
      if (error) {
        w.TrySetException(error);
      } else {
        w.TrySetException(std::make_exception_ptr(engine::OperationCanceledError()));
      }
    }
  }

  void ReleaseAll() {
    if constexpr (requires(T& t) { ReleaseQueuedItem(t); }) {
      for (T& item : queue_) ReleaseQueuedItem(item);
    }
    queue_.clear();
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  std::vector<VK::Async::TaskCompletionSource<T>> waiters_;
  bool disposed_ = false;
};

}  // namespace TKCP
