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
  std::vector<TickAction*> tickActions;  // null: a removed entry, dropped at the next compaction
  size_t removed = 0;
  bool ticking = false;
  std::vector<std::function<void()>> classResets;
  engine::Ref<TweenTickBehaviour> instance;
};

}  // namespace

// Friend access to the callbacks' list positions.
struct TickerAccess {
  static void ClearList(TickerState& s) {
    for (TickAction* a : s.tickActions) {
      if (!a) continue;
      a->_firstSlot = -1;
      a->_entries = 0;
    }
    s.tickActions.clear();
    s.removed = 0;
  }
  static void Compact(TickerState& s) {
    if (s.removed == 0) return;
    auto& list = s.tickActions;
    for (TickAction* a : list) {
      if (a) a->_firstSlot = -1;
    }
    size_t kept = 0;
    for (TickAction* a : list) {
      if (!a) continue;
      if (a->_firstSlot < 0) a->_firstSlot = static_cast<int32_t>(kept);
      list[kept++] = a;
    }
    list.resize(kept);
    s.removed = 0;
  }
};

namespace {

TickerState& State() {
  static TickerState* state = [] {
    auto* s = new TickerState();
    engine::RegisterReset([s] {
      TickerAccess::ClearList(*s);
      s->ticking = false;
      s->instance.Reset();
      for (auto& reset : s->classResets) reset();
    });
    return s;
  }();
  return *state;
}

}  // namespace

void TweenTicker::AddTick(TickAction& action) {
  auto& s = State();
  if (!s.ticking && s.removed > 0 && s.removed * 2 >= s.tickActions.size()) TickerAccess::Compact(s);
  if (action._entries == 0) action._firstSlot = static_cast<int32_t>(s.tickActions.size());
  s.tickActions.push_back(&action);
  ++action._entries;
}

bool TweenTicker::RemoveTick(TickAction& action) {
  if (action._entries == 0) return false;
  auto& s = State();
  auto& list = s.tickActions;
  const size_t at = static_cast<size_t>(action._firstSlot);
  list[at] = nullptr;
  ++s.removed;
  if (--action._entries == 0) {
    action._firstSlot = -1;
  } else {
    // Another entry of the same callback: the next one becomes its first.
    size_t next = at + 1;
    while (list[next] != &action) ++next;
    action._firstSlot = static_cast<int32_t>(next);
  }
  if (!s.ticking && s.removed * 2 >= list.size()) TickerAccess::Compact(s);
  return true;
}

void TweenTicker::Tick(const TickData& data) {
  auto& s = State();
  s.ticking = true;
  auto& list = s.tickActions;
  // The count is read again on every step: callbacks added now run in this walk.
  for (size_t i = 0; i < list.size(); ++i) {
    TickAction* a = list[i];
    if (!a) continue;
    try {
      (*a)(data);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  s.ticking = false;
  TickerAccess::Compact(s);
}

void TweenTicker::Clear() { TickerAccess::ClearList(State()); }

int TweenTicker::Count() {
  auto& s = State();
  return static_cast<int>(s.tickActions.size() - s.removed);
}

bool TweenTicker::Ticking() { return State().ticking; }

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
