#pragma once
// Frame routines: C++20 coroutines run by the engine across frames.
//
//   engine::Routine Blink(Ref<Lamp> lamp) {
//     while (true) {
//       co_await engine::WaitForSeconds(0.5f);
//       lamp->Toggle();
//     }
//   }
//   handle = StartRoutine(Blink(this));   // inside a Behaviour
//
// GCC 12 miscompiles `if (co_await x)` when x may resume from another thread:
// bind the value first, `bool v = co_await x; if (v)`.
//
// A routine's body runs when it is started (Behaviour::StartRoutine, or
// co_await from another routine), up to its first wait, inside that call. It
// then resumes in the frame phase its wait belongs to. A routine may await:
//   NextFrame()                  the routines phase of the next frame
//   WaitForSeconds(s)            scaled game time (frozen at time scale 0)
//   WaitForSecondsRealtime(s)    real time since start-up
//   EndOfFrame()                 the end-of-frame phase of this frame
//   WaitUntil(pred), WaitWhile(pred)  tested at once, then once per frame
//   std::shared_ptr<YieldInstruction-derived> (an AsyncOperation too): likewise
//   another Routine              runs nested; its exception reaches the awaiter
//   a RoutineHandle              until that running routine ends
// Timed waits, predicates and instructions never resume in the frame in which
// the routine started waiting. A routine dies with its host: when the host is
// destroyed or disabled or its object deactivated. An exception that leaves a
// routine is logged as an exception and ends it.
//
// Do not capture references in a lambda coroutine that outlives its caller;
// pass what the routine needs as parameters (held by value in its frame).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/routines/async_operation.h"
#include "platform/engine/routines/yield_instruction.h"

namespace engine {

class Behaviour;

struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

namespace detail {
struct RoutineTask;
struct Lifecycle;
enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, RealTime, EndOfFrame, Poll };
// Returns true while the routine must keep waiting.
using KeepWaitingFn = bool (*)(const void* ctx);
void BeginWait(RoutineTask* task, WaitKind kind, double seconds, KeepWaitingFn keep, const void* ctx);
bool TaskFinished(const RoutineTask* task);
}  // namespace detail

// Identifies a started routine; empty by default. Holding it does not keep the routine alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  // Started, and neither finished nor stopped.
  bool IsRunning() const;
  bool operator==(const RoutineHandle& o) const {
    return !task_.owner_before(o.task_) && !o.task_.owner_before(task_);
  }

 private:
  friend class Behaviour;
  friend class Routine;
  friend struct detail::Lifecycle;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> t) : task_(std::move(t)) {}
  std::weak_ptr<detail::RoutineTask> task_;
};

class Routine {
 public:
  struct promise_type;
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Holds a routine that has not been started yet.
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  friend class Behaviour;
  friend struct detail::RoutineTask;
  friend struct detail::Lifecycle;
  explicit Routine(handle_type h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  handle_type Release() { return std::exchange(h_, {}); }

  struct SimpleAwaiter;
  struct PredicateAwaiter;
  struct InstructionAwaiter;
  struct HandleAwaiter;
  struct ChildAwaiter;

  handle_type h_;
};

// ---- awaiters ----

struct Routine::SimpleAwaiter {
  detail::WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(handle_type h) const;
  void await_resume() const noexcept {}
};

struct Routine::PredicateAwaiter {
  std::function<bool()> predicate;
  bool keep_while;  // WaitWhile: keep waiting while the predicate is true
  static bool Keep(const void* self) {
    auto* a = static_cast<const PredicateAwaiter*>(self);
    return a->predicate() == a->keep_while;
  }
  bool await_ready() const { return !predicate || !Keep(this); }
  void await_suspend(handle_type h) const;
  void await_resume() const noexcept {}
};

struct Routine::InstructionAwaiter {
  std::shared_ptr<YieldInstruction> instruction;
  static bool Keep(const void* self) {
    return static_cast<const InstructionAwaiter*>(self)->instruction->KeepWaiting();
  }
  bool await_ready() const { return instruction && !instruction->KeepWaiting(); }
  void await_suspend(handle_type h) const;
  void await_resume() const noexcept {}
};

struct Routine::HandleAwaiter {
  std::shared_ptr<detail::RoutineTask> other;
  static bool Keep(const void* self) {
    return !detail::TaskFinished(static_cast<const HandleAwaiter*>(self)->other.get());
  }
  bool await_ready() const { return !other || detail::TaskFinished(other.get()); }
  void await_suspend(handle_type h) const;
  void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.Valid(); }
  std::coroutine_handle<> await_suspend(handle_type parent);
  void await_resume();
};

struct Routine::promise_type {
  detail::RoutineTask* task = nullptr;
  std::coroutine_handle<> parent;  // the routine awaiting this one, when nested
  std::exception_ptr error;

  Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(handle_type h) noexcept;
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  SimpleAwaiter await_transform(NextFrame) { return {detail::WaitKind::NextFrame, 0.0}; }
  SimpleAwaiter await_transform(EndOfFrame) { return {detail::WaitKind::EndOfFrame, 0.0}; }
  SimpleAwaiter await_transform(WaitForSeconds w) { return {detail::WaitKind::ScaledTime, w.seconds}; }
  SimpleAwaiter await_transform(WaitForSecondsRealtime w) { return {detail::WaitKind::RealTime, w.seconds}; }
  PredicateAwaiter await_transform(WaitUntil w) { return {std::move(w.predicate), false}; }
  PredicateAwaiter await_transform(WaitWhile w) { return {std::move(w.predicate), true}; }
  template <class T>
    requires std::is_base_of_v<YieldInstruction, T>
  InstructionAwaiter await_transform(std::shared_ptr<T> instruction) {
    return {std::move(instruction)};
  }
  ChildAwaiter await_transform(Routine child) { return {std::move(child)}; }
  HandleAwaiter await_transform(const RoutineHandle& h) { return {h.task_.lock()}; }
};

}  // namespace engine
