#pragma once
// The per-frame runner of ping results: actions queued from any thread run on the
// main thread in the first frame at or after their due time (local clock). A
// main-thread queue after the house's pattern: a walk list plus a locked inbox;
// actions queued by the walking thread join the running walk, actions from other
// threads wait in the inbox until the next frame's walk. No lock is held while an
// action runs.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/objects/component.h"
#include "platform/engine/time/time.h"

namespace LB::Net {

class TarnPingBehaviour : public engine::Behaviour {
 public:
  struct CallbackTask {
    std::function<void()> callback;
    engine::Clock::TimePoint targetTime;
  };

  // The one runner; made on first use (again after it was destroyed) on a scene object named
  // "TarnPingBehaviour" that is kept across scene loads.
  static TarnPingBehaviour* Get();
  // Due at once. Any thread.
  static void Run(std::function<void()> action);
  // Due `delay` seconds from now. Any thread.
  static void RunAfter(std::function<void()> action, float delay);
  // Registers the start-up hook that makes the runner before the first scene loads.
  static void RegisterStartupHooks();
  // Queued actions not yet run (walk list and inbox).
  static size_t PendingCount();

  void Update() override;
};

}  // namespace LB::Net
