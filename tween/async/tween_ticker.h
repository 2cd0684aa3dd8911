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
  //
  // A callback may come with a run function: the walk then hands it the
  // position of its entry, and the run ticks that entry and the ones right
  // after it that share its `Fn`, in one loop, in list order, and returns
  // the position of the first entry it did not tick (past its own). The run
  // reads the list through WalkList, again after every call out.
  class TickAction {
   public:
    using Fn = void (*)(void* target, const TickData& data);
    using RunFn = size_t (*)(size_t index, const TickData& data);
    TickAction(void* target, Fn fn, RunFn run = nullptr) : _target(target), _fn(fn), _run(run) {}
    TickAction(const TickAction&) = delete;
    TickAction& operator=(const TickAction&) = delete;

    void operator()(const TickData& data) const { _fn(_target, data); }
    // On the ticker's list (at least once).
    bool Registered() const { return _entries > 0; }
    void* target() const { return _target; }
    Fn fn() const { return _fn; }

   private:
    friend class TweenTicker;
    friend struct TickerAccess;
    void* _target;
    Fn _fn;
    RunFn _run;
    int32_t _firstSlot = -1;  // list position of its first entry
    int32_t _entries = 0;     // entries of it in the list
  };

  // Appends the callback (no duplicate check).
  static void AddTick(TickAction& action) {
    List& list = Entries();
    // Outside the walk a list that is half removed entries is compacted first.
    if (!list.ticking && list.removed > 0 && list.removed * 2 >= list.actions.size()) Compact(list);
    if (action._entries == 0) action._firstSlot = static_cast<int32_t>(list.actions.size());
    list.actions.push_back(&action);
    ++action._entries;
  }
  // Removes its first entry; false when it has none. Inline: a tween ending
  // in the walk removes its own entry, and many may end in one frame.
  [[gnu::always_inline]] static bool RemoveTick(TickAction& action) {
    if (action._entries != 1) return RemoveRepeatedTick(action);
    List& list = Entries();
    list.actions[static_cast<size_t>(action._firstSlot)] = nullptr;
    ++list.removed;
    action._entries = 0;
    action._firstSlot = -1;
    // Outside the walk a list that is half removed entries is compacted.
    if (!list.ticking && list.removed * 2 >= list.actions.size()) Compact(list);
    return true;
  }
  // Runs every callback once with `data`, each guarded (an exception is logged).
  static void Tick(const TickData& data);
  static void Clear();
  // Registered callbacks.
  static int Count();
  static bool Ticking();
  // The list as the walk sees it (entries may be null), for a run function;
  // the same container for the life of the program.
  static const std::vector<TickAction*>& WalkList() { return Entries().actions; }

  // Class-wide state of the handle tweens registers its reset here: the tick
  // list is cleared first, then these run in registration order, on every
  // engine reset.
  static void RegisterClassReset(std::function<void()> reset);

 private:
  friend struct TickerAccess;
  struct List {
    std::vector<TickAction*> actions;  // null: a removed entry, dropped at the next compaction
    size_t removed = 0;
    bool ticking = false;
  };
  // The list lives as long as the program; once made it is one load away.
  static List& Entries() {
    if (List* list = _list) [[likely]]
      return *list;
    return MakeEntries();
  }
  static List& MakeEntries();
  static void Compact(List& list);
  // No entry or more than one.
  static bool RemoveRepeatedTick(TickAction& action);
  static inline List* _list = nullptr;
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
