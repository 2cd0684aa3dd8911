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

struct TweenOperation {
  TweenOperation() = default;
  explicit TweenOperation(ITweenActionDriver* driver)
      : _actionDriver(driver), _token(driver ? driver->token() : int16_t{0}), _duration(driver ? driver->duration() : 0.0f) {}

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
  // A light task that completes when this run completes (succeeded or cancelled); the empty task once completed.
  VK::Async::LitTask Task() const;

  // ---- for the engine itself ----
  void set_time(float value) const;
  void set_autoRelease(bool value) const;
  void Release() const;
  // The handle of the restarted run (the driver's token changes).
  TweenOperation Restart() const;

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

  ITweenActionDriver* _actionDriver = nullptr;
  int16_t _token = 0;
  float _duration = 0.0f;
};

template <class TState>
TweenOperation TweenAction<TState>::Prepare(TState state, TweenOptions options) {
  return TweenOperation(TweenActionDriver<TState>::Prepare(std::move(state), options));
}

// The value source of a handle's light task. It completes inside the
// driver's completion, on the main thread: it resumes its awaiter there and
// goes back to its pool once the awaiter has resumed (at once when nobody
// awaits). A task of a cycle that is over reads completed.
class TweenSource final : public VK::Async::ILitTaskValueSource {
 public:
  // An idle source (a new one when none is idle) with the next token, waiting on `driver`.
  static TweenSource* Request(ITweenActionDriver* driver);
  static int PoolCount();

  void Initialize(ITweenActionDriver* driver, int16_t token);
  int16_t Token() const { return _token; }

  VK::Async::LitTaskStatus GetStatus(int16_t token) const override;
  void OnCompleted(std::coroutine_handle<> continuation, int16_t token) override;
  void GetResult(int16_t token) override;

 private:
  void Complete(int16_t token);
  void ReturnToPool();

  ITweenActionDriver* _driver = nullptr;
  int16_t _token = 0;
  bool _completed = false;
  std::coroutine_handle<> _awaiter;
};

}  // namespace VK::TweenAsync
