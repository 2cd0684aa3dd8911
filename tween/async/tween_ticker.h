#pragma once
// The one per-frame clock of the handle tweens: a class-wide list of tick
// callbacks (one per registered driver) walked once per frame by the
// component on "TweenTickBehaviour". Callbacks may add and remove themselves
// during the walk: one added runs in the same walk; removing the running one
// or one before it never makes the walk skip the next one. Removal only
// marks the entry, so many removals in one frame cost O(1) each; the list is
// compacted after the walk. Main thread only; Tick is not re-entrant.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/objects/component.h"

namespace VK::TweenAsync {

struct TickerAccess;

class TweenTicker {
 public:
  struct TickData {
    TickData() = default;
    TickData(float unscaledDeltaTime, float timeScale) : _unscaledDeltaTime(unscaledDeltaTime), _timeScale(timeScale) {}
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    float scaledDeltaTime() const { return _unscaledDeltaTime * _timeScale; }
    float _unscaledDeltaTime = 0.0f;
    float _timeScale = 1.0f;
  };

  // A tick callback with an identity: the object itself. Its owner keeps it
  // alive while it is registered. It carries its own list position, so the
  // ticker finds it without a search.
  class TickAction {
   public:
    using Fn = void (*)(void* target, const TickData& data);
    TickAction(void* target, Fn fn) : _target(target), _fn(fn) {}
    TickAction(const TickAction&) = delete;
    TickAction& operator=(const TickAction&) = delete;

    void operator()(const TickData& data) const { _fn(_target, data); }
    // On the ticker's list (at least once).
    bool Registered() const { return _entries > 0; }

   private:
    friend class TweenTicker;
    friend struct TickerAccess;
    void* _target;
    Fn _fn;
    int32_t _firstSlot = -1;  // list position of its first entry
    int32_t _entries = 0;     // entries of it in the list
  };

  // Appends the callback (no duplicate check).
  static void AddTick(TickAction& action);
  // Removes its first entry; false when it has none.
  static bool RemoveTick(TickAction& action);
  // Runs every callback once with `data`, each guarded (an exception is logged).
  static void Tick(const TickData& data);
  static void Clear();
  // Registered callbacks.
  static int Count();
  static bool Ticking();

  // Class-wide state of the handle tweens registers its reset here: the tick
  // list is cleared first, then these run in registration order, on every
  // engine reset.
  static void RegisterClassReset(std::function<void()> reset);
};

// The component that ticks the handle tweens once per frame.
class TweenTickBehaviour : public engine::Behaviour {
 public:
  // Start-up hook (after the first scene): makes "TweenTickBehaviour", kept across scene loads.
  static void Launch();
  static TweenTickBehaviour* Instance();

  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
};

}  // namespace VK::TweenAsync
