/*
 * Runs callbacks after a delay and builds awaitable delays on top of that. Both timers keep their
 * entries in a binary heap ordered by due time and then by sequence number, guarded by a mutex
 * that is released while a callback runs, so a callback can schedule more work. Delay connects a
 * timer to a task: the scheduled callback holds a copy of the completion source and completes it
 * when it runs.
 */
#include "core/async/timer.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/base/errors.h"

namespace VK::Async {

namespace {
// The standard heap functions keep the greatest element at the front, so ordering by "later" puts
// the earliest entry there. With equal due times, seq 1 comes out before seq 2.
template <class Entry>
bool Later(const Entry& a, const Entry& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

std::atomic<ITimer*> g_default_timer{nullptr};
}  // namespace

ThreadTimer::~ThreadTimer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the loop cannot check the flag, miss the change and then wait
    // through the notification.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadTimer::Schedule(std::chrono::milliseconds delay, Callback callback) {
  bool earliest;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    const uint64_t seq = next_seq_++;
    heap_.push_back(Entry{std::chrono::steady_clock::now() + delay, seq, std::move(callback)});
    std::push_heap(heap_.begin(), heap_.end(), Later<Entry>);
    // The thread starts with the first request; its loop blocks on the mutex until this block
    // ends.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    earliest = heap_.front().seq == seq;
  }
  // The loop sleeps until the earliest call: only a new earliest one needs to wake it
  // (a request's time-out, later than every one before it, costs the loop nothing).
  if (earliest) wake_.notify_all();
}

void ThreadTimer::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (heap_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // A copy, because the wait releases the mutex and a push may then reallocate the heap.
    auto due = heap_.front().due;
    if (std::chrono::steady_clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    std::pop_heap(heap_.begin(), heap_.end(), Later<Entry>);
    auto callback = std::move(heap_.back().callback);
    heap_.pop_back();
    lock.unlock();
    try {
      callback();
    } catch (...) {
      detail::LogDetachedFault(std::current_exception());
    }
    // Destroys the captures before the mutex is taken again, so a destructor that schedules does
    // not deadlock.
    callback = nullptr;
    lock.lock();
  }
}

void ManualTimer::Schedule(std::chrono::milliseconds delay, Callback callback) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{now_ + delay, next_seq_++, std::move(callback)});
  std::push_heap(entries_.begin(), entries_.end(), Later<Entry>);
}

// From time 0 with an entry due at 10 that schedules another 5 later, Advance(20) runs them at 10
// and 15 and ends at 20.
void ManualTimer::Advance(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex_);
  const auto target = now_ + span;
  while (!entries_.empty() && entries_.front().due <= target) {
    std::pop_heap(entries_.begin(), entries_.end(), Later<Entry>);
    Entry entry = std::move(entries_.back());
    entries_.pop_back();
    // An entry with a negative delay is due in the past; the maximum keeps it from turning the
    // clock back.
    now_ = std::max(now_, entry.due);
    lock.unlock();
    entry.callback();
    lock.lock();
  }
  now_ = target;
}

std::chrono::milliseconds ManualTimer::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

size_t ManualTimer::PendingCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

ITimer& DefaultTimer() {
  if (ITimer* timer = g_default_timer.load()) return *timer;
  static ThreadTimer process_timer;
  return process_timer;
}

void SetDefaultTimer(ITimer* timer) { g_default_timer.store(timer); }

Task<void> Delay(std::chrono::milliseconds delay, ITimer* timer) {
  if (delay.count() == 0) return Task<void>::CompletedTask();
  if (delay.count() < -1) throw engine::ArgumentOutOfRangeError("millisecondsDelay");
  TaskCompletionSource<void> source;
  // A delay of -1 passes both checks above and skips this, so nothing is left to complete the
  // source.
  if (delay.count() > 0) {
    (timer ? *timer : DefaultTimer()).Schedule(delay, [source] { source.TrySetResult(); });
  }
  return source.Task();
}

}  // namespace VK::Async
