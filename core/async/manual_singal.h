#pragma once
// ManualSingal<T>: a resettable completion signal. One producer sets a result
// or cancels; every continuation registered for the cycle runs inside that
// call, on the producer's thread; Reset() re-arms it under a new token so that
// awaiters of the previous cycle fail with "Token expired".
//
// The signal's state is guarded by a small lock so that an await that races a
// completion on another thread is never lost; continuations always run outside
// the lock. The first continuation of a cycle is kept in place, so a cycle with
// one small continuation allocates nothing.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/async/async_errors.h"
#include "core/async/value_source.h"
#include "platform/engine/base/errors.h"

namespace VK::Async {

template <class T>
class ManualSingal : public CompilerServices::IValueSource<T> {
 public:
  using SourceStatus = CompilerServices::SourceStatus;
  using Action = CompilerServices::SourceAction;

  ManualSingal() { Reset(); }
  ManualSingal(const ManualSingal&) = delete;
  ManualSingal& operator=(const ManualSingal&) = delete;

  // Pending again under a new token, no fault, default result; then runs the
  // continuations still registered from the previous cycle.
  void Reset() {
    Actions actions;
    {
      std::lock_guard lock(_mutex);
      _status = SourceStatus::Pending;
      _token = AllocateId();
      _exception = nullptr;
      _result = T{};
      actions.TakeFrom(_completeActions);
    }
    actions.Run();
  }

  void SetResult(T result) {
    Actions actions;
    {
      std::lock_guard lock(_mutex);
      AssertPending();
      _status = SourceStatus::Succeeded;
      _result = std::move(result);
      actions.TakeFrom(_completeActions);
    }
    actions.Run();
  }

  void SetCanceled() {
    Actions actions;
    {
      std::lock_guard lock(_mutex);
      AssertPending();
      _status = SourceStatus::Canceled;
      actions.TakeFrom(_completeActions);
    }
    actions.Run();
  }

  // Appends a continuation whatever the status: on a completed signal it runs
  // at the next completion or reset.
  void OnComplete(Action action) override {
    std::lock_guard lock(_mutex);
    _completeActions.Add(std::move(action));
  }

  bool OnCompleteIfPending(uint32_t token, Action&& continuation) override {
    std::lock_guard lock(_mutex);
    if (_token != token || _status != SourceStatus::Pending) return false;
    _completeActions.Add(std::move(continuation));
    return true;
  }

  // Faulted: an aggregate error around the fault; Canceled: an operation-canceled
  // error; otherwise the result (the default value while Pending).
  T GetResult() override {
    std::lock_guard lock(_mutex);
    if (_status == SourceStatus::Faulted) throw AggregateError(_exception);
    if (_status == SourceStatus::Canceled) throw engine::OperationCanceledError();
    return _result;
  }

  SourceStatus GetStatus() const override {
    std::lock_guard lock(_mutex);
    return _status;
  }
  uint32_t Token() const override {
    std::lock_guard lock(_mutex);
    return _token;
  }

  CompilerServices::SourceAwaiter<T> GetAwaiter() { return CompilerServices::SourceAwaiter<T>(*this); }
  CompilerServices::SourceAwaiter<T> operator co_await() { return GetAwaiter(); }

 private:
  void AssertPending() const {
    if (_status != SourceStatus::Pending) throw engine::InvalidOperationError();
  }

  // The continuations of one cycle: the first in place, any others after it.
  struct Actions {
    Action first;
    std::vector<Action> rest;
    void Add(Action action) {
      if (!first) {
        first = std::move(action);
      } else {
        rest.push_back(std::move(action));
      }
    }
    void TakeFrom(Actions& other) {
      first = std::move(other.first);
      rest.swap(other.rest);
    }
    // Runs them in registration order. The list has already been taken out
    // of the signal, so a throwing continuation drops the ones after it and
    // the exception reaches the producer. Nothing of the signal is touched
    // here: a continuation may well destroy it.
    void Run() {
      if (!first) return;
      first();
      for (auto& action : rest) action();
    }
  };

  // Tokens of one result type: 1, 2, ... 4294967295, then 1 again.
  static uint32_t AllocateId() {
    uint32_t id = _allocateId.fetch_add(1, std::memory_order_relaxed) + 1u;
    if (id == 0) id = _allocateId.fetch_add(1, std::memory_order_relaxed) + 1u;
    return id;
  }

  mutable std::mutex _mutex;
  Actions _completeActions;
  uint32_t _token = 0;
  SourceStatus _status = SourceStatus::Pending;
  std::exception_ptr _exception;
  T _result{};

  static inline std::atomic<uint32_t> _allocateId{0};
};

}  // namespace VK::Async
