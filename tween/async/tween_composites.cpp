#include "tween/async/tween_composites.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/pool/list_pool.h"
#include "platform/engine/base/saturate.h"

namespace VK::TweenAsync {

namespace detail {

std::shared_ptr<std::vector<TweenOperation>> PooledList(const TweenOperation* first, const TweenOperation* last) {
  auto list = VK::CommonUtils::ListPool<TweenOperation>::Request();
  list->insert(list->end(), first, last);
  return list;
}

// Restarts every finished child (a composite run again by its parent).
void RestartFinished(std::vector<TweenOperation>& operations) {
  for (auto& op : operations) {
    if (op.isInitialized() && op.isCompleted()) op = op.Restart();
  }
}

// Runs an open child to its end when the composite succeeded, else cancels it.
void FinishOne(const ActionState& actionState, const TweenOperation& op) {
  if (op.isCompleted()) return;
  if (actionState.status() == TweenStatus::Succeed) {
    op.RanToEnd();
  } else {
    op.Cancel();
  }
}

// Finishes every open child, in order.
void FinishOpen(const ActionState& actionState, std::vector<TweenOperation>& operations) {
  for (auto& op : operations) FinishOne(actionState, op);
}

void ReleaseAll(std::shared_ptr<std::vector<TweenOperation>>& operations) {
  if (!operations) return;
  for (auto& op : *operations) op.Release();
  VK::CommonUtils::ListPool<TweenOperation>::Release(operations);
  operations.reset();
}

}  // namespace detail

namespace {

using ListPool = VK::CommonUtils::ListPool<TweenOperation>;

// Hooks are installed once per engine run (the reset empties the slots and this flag).
class HookSetup {
 public:
  template <class F>
  void Ensure(F install) {
    if (_done) return;
    if (!_registered) {
      _registered = true;
      TweenTicker::RegisterClassReset([this] { _done = false; });
    }
    install();
    _done = true;
  }

 private:
  bool _done = false;
  bool _registered = false;
};

template <class Owner, class State>
void EnsureCompositeHooks(void (*onStart)(State&), void (*onUpdate)(ActionState, State&),
                          void (*onComplete)(ActionState, State&), void (*onPreRelease)(ActionState, State&)) {
  static HookSetup setup;
  setup.Ensure([&] {
    TweenAction<State>::RegisterStart(onStart);
    TweenAction<State>::RegisterUpdate(onUpdate);
    TweenAction<State>::RegisterComplete(onComplete);
    TweenAction<State>::RegisterPreRelease(onPreRelease);
  });
}

// floor(a / d) as an int, saturating (huge quotients, infinities, NaN).
int32_t FloorQuotient(float a, float d) { return engine::SaturatingCast<int32_t>(std::floor(a / d)); }

int32_t SaturatingAdd(int32_t x, int32_t y, int64_t lo, int64_t hi) {
  int64_t sum = static_cast<int64_t>(x) + static_cast<int64_t>(y);
  if (sum < lo) sum = lo;
  if (sum > hi) sum = hi;
  return static_cast<int32_t>(sum);
}

void SetupSequence() {
  EnsureCompositeHooks<TweenSequence>(&TweenSequence::OnStart, &TweenSequence::OnUpdate, &TweenSequence::OnComplete,
                                      &TweenSequence::OnPreRelease);
}
void SetupParallel() {
  EnsureCompositeHooks<TweenParallel>(&TweenParallel::OnStart, &TweenParallel::OnUpdate, &TweenParallel::OnComplete,
                                      &TweenParallel::OnPreRelease);
}

}  // namespace

// ---- delay and callback ----

TweenOperation TweenUtility::DelayTween(float seconds) {
  return TweenAction<DelayState>::Prepare(DelayState{}, TweenOptions(seconds));
}

TweenOperation CallbacksFactory::Create(std::function<void()> callback) {
  static HookSetup setup;
  setup.Ensure([] { TweenAction<State>::RegisterStart(&CallbacksFactory::OnStart); });
  return TweenAction<State>::Prepare(State{std::move(callback)}, TweenOptions(0.0f));
}

void CallbacksFactory::OnStart(State& state) {
  if (state.callback) state.callback();
}

// ---- sequence ----

TweenOperation TweenSequence::CompositeInternal(std::shared_ptr<List> operations) {
  SetupSequence();
  try {
    float sum = 0.0f;
    for (auto& op : *operations) {
      sum += op.duration();
      op.set_paused(true);
      op.set_autoRelease(false);
    }
    if (sum < 0.0f) throw engine::InvalidOperationError("duration of tweens out of bounds");
    return TweenAction<State>::Prepare(State{operations}, TweenOptions(sum));
  } catch (...) {
    ListPool::Release(operations);
    throw;
  }
}

void TweenSequence::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  if (e < 0.0f) return;
  float start = 0.0f;
  for (auto& op : *state.operations) {
    const float end = start + op.duration();
    if (e < end) {
      op.set_time(e - start);
      return;
    }
    if (!op.isCompleted()) op.RanToEnd();
    start = end;
  }
}


// ---- parallel ----

TweenOperation TweenParallel::CompositeInternal(std::shared_ptr<List> operations) {
  SetupParallel();
  try {
    float duration = 0.0f;
    for (auto& op : *operations) {
      const float d = op.duration();
      duration = duration > d ? duration : d;
      op.set_paused(true);
      op.set_autoRelease(false);
    }
    return TweenAction<State>::Prepare(State{operations}, TweenOptions(duration));
  } catch (...) {
    ListPool::Release(operations);
    throw;
  }
}

void TweenParallel::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  if (e < 0.0f) return;
  for (auto& op : *state.operations) {
    if (!op.isCompleted()) op.set_time(e);
  }
}


// ---- repeat ----

TweenOperation TweenRepeat::Create(TweenOperation source, int repeatCount) {
  EnsureCompositeHooks<TweenRepeat>(&TweenRepeat::OnStart, &TweenRepeat::OnUpdate, &TweenRepeat::OnCompleted,
                                    &TweenRepeat::OnPreRelease);
  source.set_autoRelease(false);
  source.set_paused(true);
  const float duration = source.duration() * static_cast<float>(repeatCount);
  return TweenAction<State>::Prepare(State{source, repeatCount, 0}, TweenOptions(duration));
}

void TweenRepeat::OnStart(State& state) {
  state.repeatIndex = 0;
  if (state.source.isInitialized() && state.source.isCompleted()) state.source = state.source.Restart();
}

void TweenRepeat::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  const float d = state.source.duration();
  state.source.set_time(e - d * static_cast<float>(state.repeatIndex));
  if (!state.source.isCompleted()) return;
  float a = e - d * static_cast<float>(state.repeatIndex);
  if (!(d > 0.0f)) {
    // A source without length: every repetition is over at once.
    if (state.repeatIndex < state.repeatCount) state.repeatIndex = state.repeatCount;
    return;
  }
  int32_t b = FloorQuotient(a, d);
  // Clamped to [1, repeatCount], the lower bound first.
  if (b < 1) {
    b = 1;
  } else if (b > state.repeatCount) {
    b = state.repeatCount;
  }
  state.repeatIndex = SaturatingAdd(state.repeatIndex, b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (state.repeatIndex >= state.repeatCount) return;
  a = std::fmod(a, d);
  state.source = state.source.Restart();
  state.source.set_time(a);
}

void TweenRepeat::OnCompleted(ActionState actionState, State& state) { detail::FinishOne(actionState, state.source); }

void TweenRepeat::OnPreRelease(ActionState, State& state) { state.source.Release(); }

// ---- endless repeat ----

TweenOperation TweenRepeatForever::Create(TweenOperation source) {
  EnsureCompositeHooks<TweenRepeatForever>(&TweenRepeatForever::OnStart, &TweenRepeatForever::OnUpdate,
                                           &TweenRepeatForever::OnCompleted, &TweenRepeatForever::OnPreRelease);
  if (!(source.duration() > 0.0f)) throw engine::ArgumentError("The duration of the tween must be positive.");
  source.set_autoRelease(false);
  source.set_paused(true);
  return TweenAction<State>::Prepare(State{source, 0}, TweenOptions(kDuration));
}

void TweenRepeatForever::OnStart(State& state) {
  state.repeatIndex = 0;
  if (state.operation.isInitialized() && state.operation.isCompleted()) state.operation = state.operation.Restart();
}

void TweenRepeatForever::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  const float d = state.operation.duration();
  state.operation.set_time(e - d * static_cast<float>(state.repeatIndex));
  if (!state.operation.isCompleted()) return;
  float a = e - d * static_cast<float>(state.repeatIndex);
  const int32_t b = FloorQuotient(a, d);
  a = std::fmod(a, d);
  state.repeatIndex = SaturatingAdd(state.repeatIndex, b, 0, std::numeric_limits<int32_t>::max());
  state.operation = state.operation.Restart();
  state.operation.set_time(a);
}

void TweenRepeatForever::OnCompleted(ActionState actionState, State& state) { detail::FinishOne(actionState, state.operation); }

void TweenRepeatForever::OnPreRelease(ActionState, State& state) { state.operation.Release(); }

}  // namespace VK::TweenAsync
