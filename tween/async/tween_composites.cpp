#include "tween/async/tween_composites.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/pool/list_pool.h"
#include "platform/engine/base/saturate.h"

namespace VK::TweenAsync {

using detail::HookRun;

namespace detail {

using Access = TweenOperationAccess;

std::shared_ptr<std::vector<TweenOperation>> PooledList(const TweenOperation* first, const TweenOperation* last) {
  auto list = VK::CommonUtils::ListPool<TweenOperation>::Request();
  list->insert(list->end(), first, last);
  return list;
}

// Restarts every finished child (a composite run again by its parent).
// Restarting calls no hook.
void RestartFinished(std::vector<TweenOperation>& operations) {
  for (auto& op : operations) {
    if (op.isInitialized() && op.isCompleted()) op = Access::Restart(op);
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

// Finishes every open child, in order. A child's hooks may release this
// composite (its list goes back to the pool): the walk holds the list, reads
// its count again and stops once the composite's run is over.
void FinishOpen(const ActionState& actionState, const std::shared_ptr<std::vector<TweenOperation>>& operations) {
  const HookRun run = CurrentHookRun();
  const std::shared_ptr<std::vector<TweenOperation>> list = operations;
  for (size_t i = 0; i < list->size(); ++i) {
    const TweenOperation op = (*list)[i];
    FinishOne(actionState, op);
    if (!run.Same()) return;
  }
}

void ReleaseAll(std::shared_ptr<std::vector<TweenOperation>>& operations) {
  if (!operations) return;
  std::shared_ptr<std::vector<TweenOperation>> list = std::move(operations);
  operations.reset();
  for (size_t i = 0; i < list->size(); ++i) Access::Release((*list)[i]);
  VK::CommonUtils::ListPool<TweenOperation>::Release(list);
}

// Every child is checked before any is adopted: a composite that refuses
// one leaves all of them as they were. Raises what adopting would raise.
void CheckAdoptable(const std::vector<TweenOperation>& operations) {
  for (const auto& op : operations) {
    if (op.isExpired()) Access::SetAutoRelease(op, false);  // raises the disposed error
  }
}

// Pauses the children and takes away their autoRelease, in order.
void Adopt(const std::vector<TweenOperation>& operations) {
  for (const auto& op : operations) {
    op.set_paused(true);
    Access::SetAutoRelease(op, false);
  }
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

// The callback may end its own run, whose release resets this state, or
// start a tween that takes this driver: it runs from a local, and goes back
// into the state afterwards only while the run is still the same (a
// composite may restart it).
void CallbacksFactory::OnStart(State& state) {
  if (!state.callback) return;
  const HookRun run = CurrentHookRun();
  struct Keep {
    State& state;
    const HookRun& run;
    std::function<void()> callback;
    ~Keep() {
      if (run.Same()) state.callback = std::move(callback);
    }
  } keep{state, run, std::move(state.callback)};
  state.callback = nullptr;
  keep.callback();
}

// ---- sequence ----

TweenOperation TweenSequence::CompositeInternal(std::shared_ptr<List> operations) {
  SetupSequence();
  try {
    detail::CheckAdoptable(*operations);
    float sum = 0.0f;
    for (auto& op : *operations) sum += op.duration();
    if (sum < 0.0f) throw engine::InvalidOperationError("duration of tweens out of bounds");
    detail::Adopt(*operations);
    return TweenAction<State>::Prepare(State{operations, {}}, TweenOptions(sum));
  } catch (...) {
    ListPool::Release(operations);
    throw;
  }
}

// A child's hooks may end or release this sequence: the walk holds the list
// and stops once the sequence's run is over.
void TweenSequence::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  if (e < 0.0f) return;
  const HookRun run = state.run;
  const std::shared_ptr<List> list = state.operations;
  float start = 0.0f;
  for (size_t i = 0; i < list->size(); ++i) {
    const TweenOperation op = (*list)[i];
    const float end = start + op.duration();
    if (e < end) {
      detail::Access::SetTime(op, e - start);
      return;
    }
    if (!op.isCompleted()) {
      op.RanToEnd();
      if (!run.Running()) return;
    }
    start = end;
  }
}


// ---- parallel ----

TweenOperation TweenParallel::CompositeInternal(std::shared_ptr<List> operations) {
  SetupParallel();
  try {
    detail::CheckAdoptable(*operations);
    float duration = 0.0f;
    for (auto& op : *operations) {
      const float d = op.duration();
      duration = duration > d ? duration : d;
    }
    detail::Adopt(*operations);
    return TweenAction<State>::Prepare(State{operations, {}}, TweenOptions(duration));
  } catch (...) {
    ListPool::Release(operations);
    throw;
  }
}

void TweenParallel::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  if (e < 0.0f) return;
  const HookRun run = state.run;
  const std::shared_ptr<List> list = state.operations;
  for (size_t i = 0; i < list->size(); ++i) {
    const TweenOperation op = (*list)[i];
    if (op.isCompleted()) continue;
    detail::Access::SetTime(op, e);
    if (!run.Running()) return;
  }
}


// ---- repeat ----

TweenOperation TweenRepeat::Create(TweenOperation source, int repeatCount) {
  EnsureCompositeHooks<TweenRepeat>(&TweenRepeat::OnStart, &TweenRepeat::OnUpdate, &TweenRepeat::OnCompleted,
                                    &TweenRepeat::OnPreRelease);
  detail::Access::SetAutoRelease(source, false);
  source.set_paused(true);
  const float duration = source.duration() * static_cast<float>(repeatCount);
  return TweenAction<State>::Prepare(State{source, repeatCount, 0, {}}, TweenOptions(duration));
}

void TweenRepeat::OnStart(State& state) {
  state.run = CurrentHookRun();
  state.repeatIndex = 0;
  if (state.source.isInitialized() && state.source.isCompleted()) state.source = detail::Access::Restart(state.source);
}

// The source's hooks may end or release this repeat: after each advance of
// the source it goes on only while its run is still going.
void TweenRepeat::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  const float d = state.source.duration();
  const HookRun run = state.run;
  detail::Access::SetTime(state.source, e - d * static_cast<float>(state.repeatIndex));
  if (!run.Running()) return;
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
  state.source = detail::Access::Restart(state.source);
  detail::Access::SetTime(state.source, a);
}

void TweenRepeat::OnCompleted(ActionState actionState, State& state) { detail::FinishOne(actionState, state.source); }

void TweenRepeat::OnPreRelease(ActionState, State& state) { detail::Access::Release(state.source); }

// ---- endless repeat ----

TweenOperation TweenRepeatForever::Create(TweenOperation source) {
  EnsureCompositeHooks<TweenRepeatForever>(&TweenRepeatForever::OnStart, &TweenRepeatForever::OnUpdate,
                                           &TweenRepeatForever::OnCompleted, &TweenRepeatForever::OnPreRelease);
  if (!(source.duration() > 0.0f)) throw engine::ArgumentError("The duration of the tween must be positive.");
  detail::Access::SetAutoRelease(source, false);
  source.set_paused(true);
  return TweenAction<State>::Prepare(State{source, 0, {}}, TweenOptions(kDuration));
}

void TweenRepeatForever::OnStart(State& state) {
  state.run = CurrentHookRun();
  state.repeatIndex = 0;
  if (state.operation.isInitialized() && state.operation.isCompleted())
    state.operation = detail::Access::Restart(state.operation);
}

void TweenRepeatForever::OnUpdate(ActionState actionState, State& state) {
  const float e = actionState.elapsedTime();
  const float d = state.operation.duration();
  const HookRun run = state.run;
  detail::Access::SetTime(state.operation, e - d * static_cast<float>(state.repeatIndex));
  if (!run.Running()) return;
  if (!state.operation.isCompleted()) return;
  float a = e - d * static_cast<float>(state.repeatIndex);
  const int32_t b = FloorQuotient(a, d);
  a = std::fmod(a, d);
  state.repeatIndex = SaturatingAdd(state.repeatIndex, b, 0, std::numeric_limits<int32_t>::max());
  state.operation = detail::Access::Restart(state.operation);
  detail::Access::SetTime(state.operation, a);
}

void TweenRepeatForever::OnCompleted(ActionState actionState, State& state) { detail::FinishOne(actionState, state.operation); }

void TweenRepeatForever::OnPreRelease(ActionState, State& state) { detail::Access::Release(state.operation); }

}  // namespace VK::TweenAsync
