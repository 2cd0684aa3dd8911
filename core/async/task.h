#pragma once
// The C++ form of asynchronous methods.
//
//   Task<T>     an eager coroutine task: calling the coroutine runs it up to
//               its first suspension inside the call. A Task is a shared
//               handle to the outcome: a value, a fault or cancellation.
//   TaskCompletionSource<T>  settles a Task by hand, from any thread.
//   Forget(task)            detaches a task: a fault that escapes it is logged.
//
// Awaiting a Task from the main thread resumes on the main thread: when the
// task completes on another thread, the continuation is posted to the main
// thread's synchronization context and runs in its next drain (the next
// frame). Completing on the main thread resumes the awaiter at once, inside
// the completing call. Awaiting from any other thread resumes on whatever
// thread completes the task.
//
// Continuations posted to a context that goes away before running are
// destroyed with it (their coroutine frames are freed, never resumed).
//
// Coroutine frames and task outcomes come from FramePool, and a task keeps its
// first continuation inside itself, so steady traffic of awaits allocates
// nothing once the pool is warm.
//
// Every coroutine here: GCC 12 miscompiles `if (co_await x)` when the awaiter
// can be resumed from another thread (an await_suspend returning bool crashes).
// Bind the awaited value first: `bool v = co_await x; if (v) ...`.

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/async/async_errors.h"
#include "core/async/frame_pool.h"
#include "core/async/inline_function.h"
#include "platform/engine/base/errors.h"

namespace VK::Async {

template <class T = void>
class Task;

namespace detail {

// Resumes a coroutine on the main thread; frees it if it never gets there.
class MainThreadResume {
 public:
  explicit MainThreadResume(std::coroutine_handle<> handle) : handle_(handle) {}
  MainThreadResume(MainThreadResume&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  MainThreadResume(const MainThreadResume&) = delete;
  MainThreadResume& operator=(const MainThreadResume&) = delete;
  ~MainThreadResume() {
    if (handle_) handle_.destroy();
  }
  void Run() { std::exchange(handle_, nullptr).resume(); }

 private:
  std::coroutine_handle<> handle_;
};

// True on the main thread of the current engine.
bool OnMainThread();
// Posts `handle` to the main thread's context; destroys it when there is no context.
void PostToMainThread(std::coroutine_handle<> handle);
// Logs a fault that escaped a detached task.
void LogDetachedFault(const std::exception_ptr& error);

struct Continuation {
  std::coroutine_handle<> handle;  // a suspended awaiter, or
  bool on_main = false;            // the awaiter suspended on the main thread
  InlineFunction<void()> callback;  // a plain callback (combinators), run where the task completes
};

// What every task's outcome shares, whatever its value type.
class TaskStateBase {
 public:
  virtual ~TaskStateBase() = default;

  bool IsCompleted() const { return done_.load(std::memory_order_acquire); }
  bool IsFaulted() const { return IsCompleted() && error_ && !canceled_; }
  bool IsCanceled() const { return IsCompleted() && canceled_; }
  // The fault or cancellation error, null while running or after success.
  std::exception_ptr Error() const { return IsCompleted() ? error_ : nullptr; }

  // Registers a continuation, or returns false when the task is already
  // complete (`c` is then left as it was).
  bool AddContinuation(Continuation&& c) {
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return false;
    if (!has_first_) {
      first_ = std::move(c);
      has_first_ = true;
    } else {
      continuations_.push_back(std::move(c));
    }
    return true;
  }
  // Calls `callback` when the task completes (at once, here, when it is complete).
  // An exception from a callback run by the completion is logged; the other
  // continuations still run. A small callback is kept without an allocation.
  template <class F>
  void OnCompleted(F&& callback) {
    Continuation c{nullptr, false, InlineFunction<void()>(std::forward<F>(callback))};
    if (!AddContinuation(std::move(c)) && c.callback) c.callback();
  }

  // A fault from now on is logged when it happens (at once if it already did).
  void Detach() {
    bool log_now = false;
    {
      std::lock_guard lock(mutex_);
      detached_ = true;
      log_now = done_.load(std::memory_order_relaxed) && error_ && !canceled_;
    }
    if (log_now) LogDetachedFault(error_);
  }

  // False when the task was already complete.
  bool TrySetError(std::exception_ptr error, bool canceled) {
    return Finish([&] {
      error_ = std::move(error);
      canceled_ = canceled;
    });
  }

 protected:
  // Runs `store` and marks the task complete under the lock, then resumes the
  // continuations outside it.
  template <class Store>
  bool Finish(Store&& store) {
    Continuation first;
    bool has_first = false;
    std::vector<Continuation> continuations;
    bool log_fault = false;
    {
      std::lock_guard lock(mutex_);
      if (done_.load(std::memory_order_relaxed)) return false;
      store();
      done_.store(true, std::memory_order_release);
      has_first = std::exchange(has_first_, false);
      if (has_first) first = std::move(first_);
      continuations.swap(continuations_);
      log_fault = detached_ && error_ && !canceled_;
    }
    if (log_fault) LogDetachedFault(error_);
    if (!has_first) return true;
    bool here_is_main = OnMainThread();
    Resume(first, here_is_main);
    for (auto& c : continuations) Resume(c, here_is_main);
    return true;
  }

  void RethrowIfError() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static void Resume(Continuation& c, bool here_is_main) {
    if (c.handle) {
      if (c.on_main && !here_is_main) {
        PostToMainThread(c.handle);
      } else {
        c.handle.resume();
      }
    } else if (c.callback) {
      // A throwing callback must not strand the continuations after it.
      try {
        c.callback();
      } catch (...) {
        LogDetachedFault(std::current_exception());
      }
    }
  }

  mutable std::mutex mutex_;
  std::atomic<bool> done_{false};
  bool canceled_ = false;
  bool detached_ = false;
  bool has_first_ = false;
  std::exception_ptr error_;
  Continuation first_;                    // the first continuation, kept in place
  std::vector<Continuation> continuations_;  // any after it
};

template <class T>
class TaskState : public TaskStateBase {
 public:
  template <class U>
  bool TrySetValue(U&& value) {
    return Finish([&] { value_.emplace(std::forward<U>(value)); });
  }
  T Get() const {
    if (!IsCompleted()) throw engine::InvalidOperationError("The task has not completed yet.");
    RethrowIfError();
    return *value_;
  }

 private:
  std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
 public:
  bool TrySetValue() {
    return Finish([] {});
  }
  void Get() const {
    if (!IsCompleted()) throw engine::InvalidOperationError("The task has not completed yet.");
    RethrowIfError();
  }
};

template <class T>
class TaskAwaiter {
 public:
  explicit TaskAwaiter(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}
  bool await_ready() const { return state_->IsCompleted(); }
  bool await_suspend(std::coroutine_handle<> handle) {
    return state_->AddContinuation(Continuation{handle, OnMainThread(), {}});
  }
  T await_resume() const { return state_->Get(); }

 private:
  std::shared_ptr<TaskState<T>> state_;
};

template <class T>
std::shared_ptr<TaskState<T>> MakeTaskState() {
  return MakePooledShared<TaskState<T>>();
}

template <class T>
struct PromiseBase {
  std::shared_ptr<TaskState<T>> state = MakeTaskState<T>();

  // Frames live in the pool; a frame may be freed on another thread than the one that made it.
  static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
  static void operator delete(void* frame, std::size_t size) noexcept { FramePool::Free(frame, size); }

  std::suspend_never initial_suspend() noexcept { return {}; }
  // Frees the frame first, then completes the task, so continuations never run
  // on top of a finished frame.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
      std::shared_ptr<TaskState<T>> state = std::move(handle.promise().state);
      std::exception_ptr error = std::move(handle.promise().error);
      auto value = std::move(handle.promise().value);
      handle.destroy();
      try {
        if (error) {
          state->TrySetError(std::move(error), IsCancellation(error));
        } else if constexpr (std::is_void_v<T>) {
          state->TrySetValue();
        } else {
          state->TrySetValue(std::move(*value));
        }
      } catch (...) {
        // A continuation threw out of its own frame: nothing can take it any more.
        LogDetachedFault(std::current_exception());
      }
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }

  static bool IsCancellation(const std::exception_ptr& e) {
    try {
      std::rethrow_exception(e);
    } catch (const engine::OperationCanceledError&) {
      return true;
    } catch (...) {
      return false;
    }
  }

  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
};

// The coroutine's return statement: co_return value, or a plain co_return for Task<void>.
template <class T>
struct PromiseReturn : PromiseBase<T> {
  template <class U>
  void return_value(U&& v) {
    this->value.emplace(std::forward<U>(v));
  }
};
template <>
struct PromiseReturn<void> : PromiseBase<void> {
  void return_void() {}
};

}  // namespace detail

template <class T>
class Task {
 public:
  struct promise_type : detail::PromiseReturn<T> {
    Task get_return_object() { return Task(this->state); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  // A task already completed with `value` (value tasks).
  template <class U = T>
    requires(!std::is_void_v<U>)
  static Task FromResult(std::type_identity_t<U> value) {
    auto state = detail::MakeTaskState<T>();
    state->TrySetValue(std::move(value));
    return Task(std::move(state));
  }
  // A task already completed (Task<void>).
  static Task CompletedTask()
    requires std::is_void_v<T>
  {
    auto state = detail::MakeTaskState<T>();
    state->TrySetValue();
    return Task(std::move(state));
  }
  static Task FromException(std::exception_ptr error) {
    auto state = detail::MakeTaskState<T>();
    state->TrySetError(std::move(error), false);
    return Task(std::move(state));
  }

  bool IsValid() const { return static_cast<bool>(state_); }
  bool IsCompleted() const { return state_->IsCompleted(); }
  bool IsFaulted() const { return state_->IsFaulted(); }
  bool IsCanceled() const { return state_->IsCanceled(); }
  bool IsCompletedSuccessfully() const { return IsCompleted() && !state_->Error(); }
  std::exception_ptr Exception() const { return state_->Error(); }
  // The value of a completed task; its fault is thrown; InvalidOperationError while it runs.
  T Result() const { return state_->Get(); }

  detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(state_); }
  const std::shared_ptr<detail::TaskState<T>>& State() const { return state_; }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

// Settles a Task by hand. Safe from any thread; the first settlement wins.
template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : state_(detail::MakeTaskState<T>()) {}

  VK::Async::Task<T> Task() const { return VK::Async::Task<T>(state_); }

  template <class... U>
  bool TrySetResult(U&&... value) const {
    return state_->TrySetValue(std::forward<U>(value)...);
  }
  bool TrySetException(std::exception_ptr error) const { return state_->TrySetError(std::move(error), false); }
  bool TrySetCanceled() const { return state_->TrySetError(std::make_exception_ptr(TaskCanceledError()), true); }

  template <class... U>
  void SetResult(U&&... value) const {
    if (!TrySetResult(std::forward<U>(value)...)) ThrowCompleted();
  }
  void SetException(std::exception_ptr error) const {
    if (!TrySetException(std::move(error))) ThrowCompleted();
  }
  void SetCanceled() const {
    if (!TrySetCanceled()) ThrowCompleted();
  }

 private:
  [[noreturn]] static void ThrowCompleted() {
    throw engine::InvalidOperationError(
        "An attempt was made to transition a task to a final state when it had already completed.");
  }
  std::shared_ptr<detail::TaskState<T>> state_;
};

// Detaches a task: a fault that escapes it is written to the engine's log
// console (at once when it has already faulted). Cancellation is not logged.
template <class T>
void Forget(const Task<T>& task) {
  if (task.IsValid()) task.State()->Detach();
}

// The index of the first of the tasks to complete, whatever its outcome (the
// outcomes stay on the tasks). Completes at once when one already has.
template <class... Tasks>
Task<size_t> WhenAny(const Tasks&... tasks) {
  static_assert(sizeof...(Tasks) > 0, "WhenAny needs at least one task");
  auto source = std::make_shared<TaskCompletionSource<size_t>>();
  size_t index = 0;
  ((tasks.State()->OnCompleted([source, i = index] { source->TrySetResult(i); }), ++index), ...);
  return source->Task();
}

template <class T>
Task<size_t> WhenAny(const std::vector<Task<T>>& tasks) {
  if (tasks.empty()) throw engine::ArgumentError("The tasks argument contains no tasks.", "tasks");
  auto source = std::make_shared<TaskCompletionSource<size_t>>();
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].State()->OnCompleted([source, i] { source->TrySetResult(i); });
  }
  return source->Task();
}

}  // namespace VK::Async
