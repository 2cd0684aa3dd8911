#pragma once
// MainThreadRunner: the component "MainThreadRunner" with a locked action
// queue drained every update, and a host for frame routines. Run() is safe
// from any thread; everything else is for the main thread. Actions passed to
// Run before an instance exists wait and run in the first update of the
// instance that CheckInstance (or RunCoroutine, RunOnNextFrame,
// StopAllCoroutine) makes. An exception from an action is logged and the
// drain goes on.

#include <functional>

#include "platform/engine/objects/component.h"
#include "platform/engine/routines/routine.h"

class MainThreadRunner : public engine::Behaviour {
 public:
  // Queues `action` for the next update. Any thread; makes no instance.
  static void Run(std::function<void()> action);
  // Makes sure an instance exists (an existing component is taken over); true.
  static bool CheckInstance();
  static engine::RoutineHandle RunCoroutine(engine::Routine routine);
  // Calls `action` in the next frame, never in this one.
  static engine::RoutineHandle RunOnNextFrame(std::function<void()> action);
  static void StopAllCoroutine();

  static MainThreadRunner* Instance();
  // Actions waiting for a drain (main thread).
  static size_t PendingCount();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};
