#pragma once
// AsyncBlockingCollection<T>: a FIFO that hands items from any thread to
// awaiting readers. Add queues an item (or gives it to the oldest waiting
// reader); GetAsync yields the next item, waiting when the queue is empty.
// Disposal fails every waiting and later read: with the given error, or an
// operation-canceled error; items still queued are released then (an item type
// with a ReleaseQueuedItem(T&) overload gets it called).
//
// Take() is the blocking form for a thread of its own (the UDP send loop): no
// task is made, so it costs nothing per item. The queue is a ring that keeps
// its capacity, so steady traffic allocates nothing here.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/base/errors.h"

namespace TKCP {

namespace detail {

// A FIFO over a ring of slots that grows by doubling and never shrinks.
template <class T>
class Ring {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  T& front() { return slots_[head_]; }
  void push_back(T item) {
    if (count_ == slots_.size()) Grow();
    slots_[(head_ + count_) % slots_.size()] = std::move(item);
    ++count_;
  }
  void pop_front() {
    slots_[head_] = T{};
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  template <class F>
  void ForEach(F&& fn) {
    for (std::size_t i = 0; i < count_; ++i) fn(slots_[(head_ + i) % slots_.size()]);
  }
  void clear() {
    while (!empty()) pop_front();
    head_ = 0;
  }

 private:
  void Grow() {
    std::vector<T> next(slots_.empty() ? 16 : slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) next[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_.swap(next);
    head_ = 0;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace detail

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
      queue_.ForEach([](T& item) { ReleaseQueuedItem(item); });
    }
    queue_.clear();
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  detail::Ring<T> queue_;
  std::vector<VK::Async::TaskCompletionSource<T>> waiters_;
  bool disposed_ = false;
};

}  // namespace TKCP
