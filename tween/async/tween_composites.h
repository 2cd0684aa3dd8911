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

class TweenSequence {
 public:
  using List = std::vector<TweenOperation>;
  struct State {
    std::shared_ptr<List> operations;  // from the list pool, owned by the composite
  };
  static TweenOperation Composite(const std::vector<TweenOperation>& operations);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4);
  // Adopts the children of a pooled list and prepares the sequence.
  static TweenOperation CompositeInternal(std::shared_ptr<List> operations);

  static void OnStart(State& state);
  static void OnUpdate(ActionState actionState, State& state);
  static void OnComplete(ActionState actionState, State& state);
  static void OnPreRelease(ActionState actionState, State& state);
};

class TweenParallel {
 public:
  using List = std::vector<TweenOperation>;
  struct State {
    std::shared_ptr<List> operations;
  };
  static TweenOperation Composite(const std::vector<TweenOperation>& operations);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3);
  static TweenOperation Composite(TweenOperation p1, TweenOperation p2, TweenOperation p3, TweenOperation p4);
  static TweenOperation CompositeInternal(std::shared_ptr<List> operations);

  static void OnStart(State& state);
  static void OnUpdate(ActionState actionState, State& state);
  static void OnComplete(ActionState actionState, State& state);
  static void OnPreRelease(ActionState actionState, State& state);
};

class TweenRepeat {
 public:
  struct State {
    TweenOperation source;
    int repeatCount = 0;
    int repeatIndex = 0;  // repetitions finished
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
