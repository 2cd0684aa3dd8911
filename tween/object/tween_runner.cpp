#include "tween/object/tween_runner.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/time/time.h"

namespace UAnimation {

// Made at run time by the tweens; never stored with the scene.
TweenRunner::TweenRunner() { SetDontSave(true); }

void TweenRunner::Add(std::shared_ptr<Tween> tween) {
  if (!tween) return;
  if (!_stepping && _removed > 0 && _removed * 2 >= _tweens.size()) Compact();
  // Only the first entry is remembered (a tween added twice by hand is found by a search).
  if (tween->_runnerSlot < 0) tween->_runnerSlot = static_cast<int32_t>(_tweens.size());
  _tweens.push_back(std::move(tween));
}

void TweenRunner::Retire(std::shared_ptr<Tween> tween) {
  if (_stepping && tween) _retired.push_back(std::move(tween));
}

void TweenRunner::Remove(const Tween* tween) {
  if (!tween) return;
  size_t at = _tweens.size();
  const int32_t slot = tween->_runnerSlot;
  if (slot >= 0 && static_cast<size_t>(slot) < _tweens.size() && _tweens[static_cast<size_t>(slot)].get() == tween) {
    at = static_cast<size_t>(slot);
  } else {
    for (size_t i = 0; i < _tweens.size(); ++i) {
      if (_tweens[i].get() == tween) {
        at = i;
        break;
      }
    }
    if (at == _tweens.size()) return;
  }
  std::shared_ptr<Tween> removed = std::move(_tweens[at]);
  _tweens[at] = nullptr;
  ++_removed;
  if (removed->_runnerSlot == static_cast<int32_t>(at)) removed->_runnerSlot = -1;
  Retire(std::move(removed));
  if (!_stepping && _removed * 2 >= _tweens.size()) Compact();
}

void TweenRunner::Compact() {
  if (_removed == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < _tweens.size(); ++i) {
    if (!_tweens[i]) continue;
    Tween& t = *_tweens[i];
    if (t._runnerSlot == static_cast<int32_t>(i)) t._runnerSlot = static_cast<int32_t>(kept);
    if (kept != i) _tweens[kept] = std::move(_tweens[i]);
    ++kept;
  }
  _tweens.resize(kept);
  _removed = 0;
}

std::vector<std::shared_ptr<Tween>> TweenRunner::tweens() const {
  std::vector<std::shared_ptr<Tween>> live;
  live.reserve(_tweens.size() - _removed);
  for (const auto& t : _tweens)
    if (t) live.push_back(t);
  return live;
}

std::shared_ptr<Tween> TweenRunner::first() const {
  for (const auto& t : _tweens)
    if (t) return t;
  return nullptr;
}

void TweenRunner::Clear() {
  std::vector<std::shared_ptr<Tween>> old;
  old.swap(_tweens);
  _removed = 0;
  for (size_t i = 0; i < old.size(); ++i) {
    if (!old[i]) continue;
    if (old[i]->_runnerSlot == static_cast<int32_t>(i)) old[i]->_runnerSlot = -1;
    Retire(std::move(old[i]));
  }
}

namespace {

// The frame's scaled and unscaled deltas, read once per frame for every
// runner: the current engine's input phase (after the frame's time is set)
// refreshes them. Emptied when an engine is made or destroyed; the next pass
// then follows the current engine again.
struct FrameDeltas {
  engine::Engine* engine = nullptr;
  float dt = 0.0f, unscaled = 0.0f;
};
FrameDeltas g_deltas;

void ReadDeltas() {
  g_deltas.dt = engine::Time::deltaTime();
  g_deltas.unscaled = engine::Time::unscaledDeltaTime();
}

[[gnu::noinline]] void FollowEngine() {
  static const int reset = engine::RegisterReset([] { g_deltas = FrameDeltas(); });
  (void)reset;
  ReadDeltas();
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;  // no engine: read at every pass
  // Time reads the current engine, so only that engine's frames refresh the copy,
  // and only through the newest hook: one left on an engine that outlived a reset
  // does nothing.
  static uint64_t generation = 0;
  const uint64_t mine = ++generation;
  e->AddPhaseHook(engine::FramePhase::Input, [e, mine] {
    if (generation == mine && engine::Engine::Current() == e && g_deltas.engine == e) ReadDeltas();
  });
  g_deltas.engine = e;
}

inline const FrameDeltas& Deltas() {
  if (!g_deltas.engine) [[unlikely]]
    FollowEngine();
  return g_deltas;
}

// Runs one tween's step or notice; an error is logged for that tween alone.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
  }
}
}  // namespace

void TweenRunner::Update() {
  // One tween (the usual case): no copy, and the pass's leftovers only when a step left some.
  if (_tweens.size() == 1 && !_stepping) [[likely]] {
    Tween* t = _tweens[0].get();
    if (t) {
      _stepping = true;
      const FrameDeltas& deltas = Deltas();
      const float dt = deltas.dt, unscaled = deltas.unscaled;
      Guarded([t, dt, unscaled] { t->Step(dt, unscaled); });
      _stepping = false;
    }
    if (_removed != 0 || !_retired.empty()) [[unlikely]]
      EndPass();
    return;
  }
  UpdateMany();
}

void TweenRunner::UpdateMany() {
  if (_tweens.empty()) return;
  // A nested pass (a tween callback ticking the engine) steps nothing twice.
  if (_stepping) return;
  _stepping = true;
  // The frame's deltas, read once per frame for all runners.
  const FrameDeltas& deltas = Deltas();
  const float dt = deltas.dt, unscaled = deltas.unscaled;
  // Tweens dropped during the pass stay alive in _retired until it ends.
  _tempList.clear();
  for (const auto& t : _tweens)
    if (t) _tempList.push_back(t.get());
  for (size_t i = _tempList.size(); i-- > 0;) {
    Tween* t = _tempList[i];
    Guarded([t, dt, unscaled] { t->Step(dt, unscaled); });
  }
  _tempList.clear();
  _stepping = false;
  EndPass();
}

void TweenRunner::EndPass() {
  Compact();
  _retired.clear();
}

void TweenRunner::OnDisable() {
  const auto copy = tweens();
  for (const auto& t : copy) Guarded([&t] { t->OnDisable(); });
}

void TweenRunner::OnDestroy() {
  const auto copy = tweens();
  for (const auto& t : copy) Guarded([&t] { t->Destroy(); });
  Clear();
}

const engine::TypeInfo& TweenRunner::RegisterType() {
  static const engine::TypeInfo& type = engine::TypeBuilder<TweenRunner>("UAnimation.TweenRunner")
                                            .Base<engine::Behaviour>()
                                            .ReadOnly("tweenCount", &TweenRunner::tweenCount)
                                            .ReadOnly("first", &TweenRunner::first)
                                            .Method("Clear", &TweenRunner::Clear)
                                            .Done();
  return type;
}

}  // namespace UAnimation
