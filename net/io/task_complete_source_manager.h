#pragma once
// TaskCompleteSourceManager<T>: the table of callers waiting for something
// identified by an integer (the channel registers a request's message index).
// Each waiter is a ManualSingal; completing it takes it out of the table first,
// under the lock, and completes it after the lock is released, so the waiter's
// continuation runs at once on the completing thread and never under the lock.
//
// The table keeps insertion order: ClearAndCancelAll cancels the waiters in
// the order they were registered. Completed signals are parked and reset
// before reuse, and the table is a flat list that keeps its capacity, so
// steady request traffic allocates nothing here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/async/manual_singal.h"
#include "core/async/task.h"
#include "platform/engine/base/errors.h"

namespace NetEngine {

// A second wait on an id that already has a waiter.
ENGINE_DECLARE_ERROR(DuplicateWaitError, engine::InvalidOperationError, "System.InvalidOperationException",
                     "A waiter for this id is already registered.");

template <class T>
class TaskCompleteSourceManager {
 public:
  using Signal = VK::Async::ManualSingal<T>;

  TaskCompleteSourceManager() = default;
  // Waiters still registered are cancelled, so no awaiting frame is stranded.
  ~TaskCompleteSourceManager() { ClearAndCancelAll(); }
  TaskCompleteSourceManager(const TaskCompleteSourceManager&) = delete;
  TaskCompleteSourceManager& operator=(const TaskCompleteSourceManager&) = delete;

  // Registers a pending waiter under taskId and waits for it. A duplicate id
  // fails the returned task (seen when it is awaited) and registers nothing.
  VK::Async::Task<T> WaitAsync(std::int32_t taskId) {
    std::shared_ptr<Signal> signal;
    {
      std::lock_guard lock(_lock);
      if (_completeSingalDict.Contains(taskId)) {
        return VK::Async::Task<T>::FromException(std::make_exception_ptr(
            DuplicateWaitError("A waiter for the id " + std::to_string(taskId) + " is already registered.")));
      }
      signal = TakeSpare();
      _completeSingalDict.Set(taskId, signal);
    }
    return Await(std::move(signal));
  }

  // Completes the waiter of taskId; throws "task not exists:<id>" when there is none.
  void SetResult(std::int32_t taskId, T result) {
    if (!TrySetResult(taskId, std::move(result))) {
      throw engine::InvalidOperationError("task not exists:" + std::to_string(taskId));
    }
  }

  bool TrySetResult(std::int32_t taskId, T result) {
    std::shared_ptr<Signal> signal = Take(taskId);
    if (!signal) return false;
    signal->SetResult(std::move(result));
    return true;
  }

  bool TrySetCanceled(std::int32_t taskId) {
    std::shared_ptr<Signal> signal = Take(taskId);
    if (!signal) return false;
    signal->SetCanceled();
    return true;
  }

  bool IsPending(std::int32_t taskId) const {
    std::lock_guard lock(_lock);
    return _completeSingalDict.Contains(taskId);
  }

  // Empties the table, then cancels every waiter that was in it, oldest first.
  void ClearAndCancelAll() {
    std::vector<std::shared_ptr<Signal>> signals;
    {
      std::lock_guard lock(_lock);
      signals = _completeSingalDict.Values();
      _completeSingalDict.Clear();
    }
    for (auto& signal : signals) signal->SetCanceled();
  }

  int Count() const {
    std::lock_guard lock(_lock);
    return _completeSingalDict.Count();
  }

 private:
  static constexpr std::size_t kMaxSpare = 64;

  // The waiters in registration order. Few are pending at a time and replies
  // mostly come in order, so a flat list searched from the oldest does well.
  class WaiterTable {
   public:
    bool Contains(std::int32_t id) const { return IndexOf(id) >= 0; }
    void Set(std::int32_t id, std::shared_ptr<Signal> signal) {
      const auto at = IndexOf(id);
      if (at >= 0) {
        _entries[static_cast<std::size_t>(at)].second = std::move(signal);
      } else {
        _entries.emplace_back(id, std::move(signal));
      }
    }
    std::shared_ptr<Signal>* Find(std::int32_t id) {
      const auto at = IndexOf(id);
      return at < 0 ? nullptr : &_entries[static_cast<std::size_t>(at)].second;
    }
    void Remove(std::int32_t id) {
      const auto at = IndexOf(id);
      if (at >= 0) _entries.erase(_entries.begin() + at);
    }
    std::vector<std::shared_ptr<Signal>> Values() const {
      std::vector<std::shared_ptr<Signal>> out;
      out.reserve(_entries.size());
      for (const auto& entry : _entries) out.push_back(entry.second);
      return out;
    }
    void Clear() { _entries.clear(); }
    int Count() const { return static_cast<int>(_entries.size()); }

   private:
    std::ptrdiff_t IndexOf(std::int32_t id) const {
      for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].first == id) return static_cast<std::ptrdiff_t>(i);
      }
      return -1;
    }
    std::vector<std::pair<std::int32_t, std::shared_ptr<Signal>>> _entries;
  };

  // The task of one waiter: settled by the signal's completion, which also
  // parks the signal for reuse. The manager outlives its waiters: it cancels
  // them all before it goes.
  VK::Async::Task<T> Await(std::shared_ptr<Signal> signal) {
    VK::Async::TaskCompletionSource<T> source;
    Signal* raw = signal.get();
    raw->OnComplete([this, signal = std::move(signal), source]() mutable {
      if (signal->GetStatus() == VK::Async::CompilerServices::SourceStatus::Canceled) {
        source.Task().State()->TrySetError(std::make_exception_ptr(engine::OperationCanceledError()), true);
      } else {
        try {
          source.TrySetResult(signal->GetResult());
        } catch (...) {
          source.TrySetException(std::current_exception());
        }
      }
      Park(std::move(signal));
    });
    return source.Task();
  }

  std::shared_ptr<Signal> Take(std::int32_t taskId) {
    std::lock_guard lock(_lock);
    auto* found = _completeSingalDict.Find(taskId);
    if (!found) return nullptr;
    std::shared_ptr<Signal> signal = std::move(*found);
    _completeSingalDict.Remove(taskId);
    return signal;
  }

  std::shared_ptr<Signal> TakeSpare() {
    if (_spare.empty()) return std::make_shared<Signal>();
    std::shared_ptr<Signal> signal = std::move(_spare.back());
    _spare.pop_back();
    signal->Reset();  // pending again under a fresh token
    return signal;
  }

  // A parked signal is reset at once, so it keeps no result (a reply message)
  // alive while it waits for reuse.
  void Park(std::shared_ptr<Signal> signal) {
    if (!signal) return;
    signal->Reset();
    std::lock_guard lock(_lock);
    if (_spare.size() < kMaxSpare) _spare.push_back(std::move(signal));
  }

  mutable std::mutex _lock;
  WaiterTable _completeSingalDict;
  std::vector<std::shared_ptr<Signal>> _spare;
};

}  // namespace NetEngine
