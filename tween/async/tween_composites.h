#pragma once
// The handle tweens on offer: a delay, a callback on the next advance, and
// the composites that adopt other tweens (pause them, take away their
// autoRelease, drive them by setting their time from their own, finish them
// when they finish and release them when they are released): a sequence, a
// parallel group, a repeat and an endless repeat. Composites nest.

#include <functional>
#include <memory>
#include <vector>

#include "tween/async/tween_operation.h"

namespace VK::TweenAsync {

namespace detail {
// A list from the list pool holding [first, last).
std::shared_ptr<std::vector<TweenOperation>> PooledList(const TweenOperation* first, const TweenOperation* last);
void RestartFinished(std::vector<TweenOperation>& operations);
void FinishOne(const ActionState& actionState, const TweenOperation& op);
void FinishOpen(const ActionState& actionState, const std::shared_ptr<std::vector<TweenOperation>>& operations);
void ReleaseAll(std::shared_ptr<std::vector<TweenOperation>>& operations);
}  // namespace detail

class TweenUtility {
 public:
  // A pure timer.
  struct DelayState {};
  static TweenOperation DelayTween(float seconds);
};

class CallbacksFactory {
 public:
  struct State {
    std::function<void()> callback;
  };
  // A tween of length 0 whose start runs `callback`: it runs and completes on the first advance.
  static TweenOperation Create(std::function<void()> callback);
  static void OnStart(State& state);
};

// What sequences and parallel groups share: a pooled list of children, the
// five factory forms, restarting finished children on start, finishing the
// open ones on completion and releasing them all on release.
template <class Self>
class TweenListComposite {
 public:
  using List = std::vector<TweenOperation>;
  struct State {
    std::shared_ptr<List> operations;  // from the list pool, owned by the composite
    detail::HookRun run;               // this run, named by the start hook for the update hook's checks
  };
  // Each copies the handles in order into a pooled list and hands it to Self::CompositeInternal.
  static TweenOperation Composite(const std::vector<TweenOperation>& operations) {
    return Self::CompositeInternal(detail::PooledList(operations.data(), operations.data() + operations.size()));
  }
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2) { return FromItems({p1, p2}); }
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3) {
    return FromItems({p1, p2, p3});
  }
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4) {
    return FromItems({p1, p2, p3, p4});
  }

  static void OnStart(State& state) {
    state.run = CurrentHookRun();
    detail::RestartFinished(*state.operations);
  }
  static void OnComplete(ActionState actionState, State& state) { detail::FinishOpen(actionState, state.operations); }
  static void OnPreRelease(ActionState, State& state) { detail::ReleaseAll(state.operations); }

 private:
  static TweenOperation FromItems(std::initializer_list<TweenOperation> items) {
    return Self::CompositeInternal(detail::PooledList(items.begin(), items.end()));
  }
};

class TweenSequence : public TweenListComposite<TweenSequence> {
 public:
  // Adopts the children of a pooled list and prepares the sequence (their durations summed).
  static TweenOperation CompositeInternal(std::shared_ptr<List> operations);
  static void OnUpdate(ActionState actionState, State& state);
};

class TweenParallel : public TweenListComposite<TweenParallel> {
 public:
  // Adopts the children of a pooled list and prepares the group (the longest child's duration).
  static TweenOperation CompositeInternal(std::shared_ptr<List> operations);
  static void OnUpdate(ActionState actionState, State& state);
};

class TweenRepeat {
 public:
  struct State {
    TweenOperation source;
    int repeatCount = 0;
    int repeatIndex = 0;  // repetitions finished
    detail::HookRun run;  // this run, named by the start hook for the update hook's checks
  };
  // Any source duration and any count are accepted; the repeat lasts duration x count.
  static TweenOperation Create(TweenOperation source, int repeatCount);

  static void OnStart(State& state);
  static void OnUpdate(ActionState actionState, State& state);
  static void OnCompleted(ActionState actionState, State& state);
  static void OnPreRelease(ActionState actionState, State& state);
};

class TweenRepeatForever {
 public:
  static constexpr float kDuration = 3.4028235e38f;
  struct State {
    TweenOperation operation;
    int repeatIndex = 0;
    detail::HookRun run;  // this run, named by the start hook for the update hook's checks
  };
  // ArgumentError "The duration of the tween must be positive." unless the source lasts more than 0.
  static TweenOperation Create(TweenOperation source);

  static void OnStart(State& state);
  static void OnUpdate(ActionState actionState, State& state);
  static void OnCompleted(ActionState actionState, State& state);
  static void OnPreRelease(ActionState actionState, State& state);
};

// The handle's repeat forms (scripts call them on a handle).
struct TweenComposite {
  static TweenOperation Repeat(TweenOperation operation, int repeatCount) { return TweenRepeat::Create(operation, repeatCount); }
  static TweenOperation RepeatForever(TweenOperation operation) { return TweenRepeatForever::Create(operation); }
};

}  // namespace VK::TweenAsync
