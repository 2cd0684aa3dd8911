#include "tween/async/tween_ticker.h"

#include <exception>
#include <utility>

#include "core/loops/loop_object.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/time/time.h"

namespace VK::TweenAsync {

namespace {

using TickAction = TweenTicker::TickAction;

struct TickerState {
  std::vector<std::function<void()>> classResets;
  engine::Ref<TweenTickBehaviour> instance;
};

}  // namespace

// Friend access to the list and the callbacks' list positions.
struct TickerAccess {
  static void ClearList(TweenTicker::List& list) {
    for (TickAction* a : list.actions) {
      if (!a) continue;
      a->_firstSlot = -1;
      a->_entries = 0;
    }
    list.actions.clear();
    list.removed = 0;
  }
  // The engine reset: the list is cleared before anything else.
  static void Reset() {
    TweenTicker::List& list = TweenTicker::Entries();
    ClearList(list);
    list.ticking = false;
  }
};

namespace {

TickerState* made = nullptr;

[[gnu::noinline]] TickerState& MakeState() {
  static TickerState* state = [] {
    auto* s = new TickerState();
    engine::RegisterReset([s] {
      TickerAccess::Reset();
      s->instance.Reset();
      for (auto& reset : s->classResets) reset();
    });
    return s;
  }();
  made = state;
  return *state;
}

inline TickerState& State() {
  if (TickerState* state = made) [[likely]]
    return *state;
  return MakeState();
}

}  // namespace

TweenTicker::List& TweenTicker::MakeEntries() {
  static List* list = [] {
    auto* l = new List();
    State();  // the engine reset clears the list
    return l;
  }();
  _list = list;
  return *list;
}

// One pass. An entry is a callback's first exactly when its position is the
// callback's first slot (removed entries are null, so the first slot always
// names the earliest entry left); it moves to `kept`, which is never past the
// entry, so later entries of the same callback never match again.
void TweenTicker::Compact(List& list) {
  if (list.removed == 0) return;
  auto& actions = list.actions;
  if (list.removed == actions.size()) {
    actions.clear();
    list.removed = 0;
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < actions.size(); ++i) {
    TickAction* a = actions[i];
    if (!a) continue;
    if (a->_firstSlot == static_cast<int32_t>(i)) a->_firstSlot = static_cast<int32_t>(kept);
    actions[kept++] = a;
  }
  actions.resize(kept);
  list.removed = 0;
}

bool TweenTicker::RemoveRepeatedTick(TickAction& action) {
  if (action._entries == 0) return false;
  List& list = Entries();
  auto& actions = list.actions;
  const size_t at = static_cast<size_t>(action._firstSlot);
  actions[at] = nullptr;
  ++list.removed;
  if (--action._entries == 0) {
    action._firstSlot = -1;
  } else {
    // Another entry of the same callback: the next one becomes its first.
    size_t next = at + 1;
    while (actions[next] != &action) ++next;
    action._firstSlot = static_cast<int32_t>(next);
  }
  if (!list.ticking && list.removed * 2 >= actions.size()) Compact(list);
  return true;
}

void TweenTicker::Tick(const TickData& data) {
  List& list = Entries();
  list.ticking = true;
  auto& actions = list.actions;
  // The count is read again on every step: callbacks added now run in this walk.
  // A callback with a run function ticks itself and its kind's entries after it.
  for (size_t i = 0; i < actions.size();) {
    TickAction* a = actions[i];
    if (!a) {
      ++i;
      continue;
    }
    if (a->_run) {
      i = a->_run(i, data);
      continue;
    }
    try {
      (*a)(data);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
    ++i;
  }
  list.ticking = false;
  Compact(list);
}

void TweenTicker::Clear() { TickerAccess::ClearList(Entries()); }

int TweenTicker::Count() {
  const List& list = Entries();
  return static_cast<int>(list.actions.size() - list.removed);
}

bool TweenTicker::Ticking() { return Entries().ticking; }

void TweenTicker::RegisterClassReset(std::function<void()> reset) { State().classResets.push_back(std::move(reset)); }

void TweenTickBehaviour::Launch() { VK::Async::detail::EnsureLoopObject(State().instance, "TweenTickBehaviour"); }

TweenTickBehaviour* TweenTickBehaviour::Instance() { return State().instance.Get(); }

void TweenTickBehaviour::Update() {
  TweenTicker::Tick(TweenTicker::TickData(engine::Time::unscaledDeltaTime(), engine::Time::timeScale()));
}

void TweenTickBehaviour::OnApplicationQuit() { TweenTicker::Clear(); }

void TweenTickBehaviour::OnDestroy() {
  if (State().instance.Raw() == this) State().instance.Reset();
}

}  // namespace VK::TweenAsync
