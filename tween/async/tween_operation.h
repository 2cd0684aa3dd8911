#pragma once
// TweenOperation: the value handle of one run of a pooled handle tween (the
// driver, the driver's token when the handle was made, and its duration).
// Once the driver was released or restarted the handle is stale: it reports
// completed, reads time 0 and ignores commands. Its statics make delays,
// callbacks and composites. TweenSource is the pooled value source behind
// the light task of `Task`. Main thread only.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/async/lit_task.h"
#include "tween/async/tween_action_driver.h"

namespace engine {
class SceneObject;
}

namespace VK::TweenAsync {

struct BehaviourBindSetting;
namespace detail {
struct TweenOperationAccess;
}

struct TweenOperation {
  TweenOperation() = default;

  bool isInitialized() const { return _actionDriver != nullptr; }
  bool isExpired() const { return _actionDriver && _actionDriver->token() != _token; }
  bool isCompleted() const { return !_actionDriver || isExpired() || _actionDriver->IsCompleted(); }
  bool isRunning() const { return !isCompleted() && _actionDriver->status() == TweenStatus::Running; }
  float duration() const { return _duration; }
  float time() const { return (!_actionDriver || isExpired()) ? 0.0f : _actionDriver->elapsedTime(); }
  // time / duration; a tween of length 0 reads 1 once completed and 0 before.
  float normalizedTime() const;
  bool paused() const { return !isCompleted() && _actionDriver->paused(); }
  void set_paused(bool value) const {
    if (!isCompleted()) _actionDriver->set_paused(value);
  }
  void RanToEnd() const {
    if (!isCompleted()) _actionDriver->RanToEnd();
  }
  void Cancel() const {
    if (!isCompleted()) _actionDriver->Cancel();
  }
  // A light task that completes when this run completes (succeeded or
  // cancelled); the empty task once completed. Every call during one run
  // gives the same task, which any number of awaiters may await.
  VK::Async::LitTask Task() const;

  bool operator==(const TweenOperation&) const = default;

  // ---- factories ----
  static TweenOperation Sequence(const std::vector<TweenOperation>& operations);
  static TweenOperation Sequence(TweenOperation p1, TweenOperation p2);
  static TweenOperation Sequence(TweenOperation p1, TweenOperation p2, TweenOperation p3);
  static TweenOperation Sequence(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4);
  static TweenOperation Parallel(const std::vector<TweenOperation>& operations);
  static TweenOperation Parallel(TweenOperation p1, TweenOperation p2);
  static TweenOperation Parallel(TweenOperation p1, TweenOperation p2, TweenOperation p3);
  static TweenOperation Parallel(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4);
  static TweenOperation Repeat(TweenOperation operation, int repeatCount);
  static TweenOperation RepeatForever(TweenOperation operation);
  static TweenOperation Delay(float seconds);
  static TweenOperation Callback(std::function<void()> callback);
  static void CancelAllBindings(engine::SceneObject* object);

 private:
  friend struct detail::TweenOperationAccess;
  explicit TweenOperation(ITweenActionDriver* driver)
      : _actionDriver(driver), _token(driver ? driver->token() : int16_t{0}), _duration(driver ? driver->duration() : 0.0f) {}

  // ---- for the engine itself (through TweenOperationAccess) ----
  void set_time(float value) const;
  void set_autoRelease(bool value) const;
  void Release() const;
  // The handle of the restarted run (the driver's token changes).
  TweenOperation Restart() const;

  ITweenActionDriver* _actionDriver = nullptr;
  int16_t _token = 0;
  float _duration = 0.0f;
};

namespace detail {
// The engine's own way into a handle: the drivers, the composites and the
// tests. Callers of the engine use the handle's public operations.
struct TweenOperationAccess {
  static TweenOperation Make(ITweenActionDriver* driver) { return TweenOperation(driver); }
  static ITweenActionDriver* Driver(const TweenOperation& op) { return op._actionDriver; }
  static int16_t Token(const TweenOperation& op) { return op._token; }
  // A parent composite sets its child's time.
  static void SetTime(const TweenOperation& op, float value) { op.set_time(value); }
  static void SetAutoRelease(const TweenOperation& op, bool value) { op.set_autoRelease(value); }
  static void Release(const TweenOperation& op) { op.Release(); }
  static TweenOperation Restart(const TweenOperation& op) { return op.Restart(); }
};
}  // namespace detail

template <class TState>
TweenOperation TweenAction<TState>::Prepare(TState state, TweenOptions options) {
  return detail::TweenOperationAccess::Make(TweenActionDriver<TState>::Prepare(std::move(state), options));
}

// The value source of a run's light task (one per run, made at the run's
// first `Task`). It completes inside the driver's completion, on the main
// thread: it resumes its awaiters there, in the order they came, and goes
// back to its pool once they have resumed (at once when nobody awaits). A
// task of a cycle that is over reads completed.
class TweenSource final : public VK::Async::ILitTaskValueSource {
 public:
  // An idle source (a new one when none is idle) with the next token, waiting on `driver`.
  static TweenSource* Request(ITweenActionDriver* driver);
  // Ends the cycle `token`: resumes its awaiters, then goes back to the pool.
  void Complete(int16_t token);
  static int PoolCount();

  void Initialize(ITweenActionDriver* driver, int16_t token);
  int16_t Token() const { return _token; }

  VK::Async::LitTaskStatus GetStatus(int16_t token) const override;
  void OnCompleted(std::coroutine_handle<> continuation, int16_t token) override;
  void GetResult(int16_t token) override;

 private:
  void ReturnToPool();

  ITweenActionDriver* _driver = nullptr;
  int16_t _token = 0;
  bool _completed = false;
  std::coroutine_handle<> _awaiter;                  // the first awaiter
  std::vector<std::coroutine_handle<>> _moreAwaiters;  // the others, in order (capacity kept across cycles)
};

}  // namespace VK::TweenAsync
