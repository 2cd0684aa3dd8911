#include "tween/object/tween_runner.h"

#include <algorithm>
#include <exception>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_builder.h"

namespace UAnimation {

// Made at run time by the tweens; never stored with the scene.
TweenRunner::TweenRunner() { SetDontSave(true); }

void TweenRunner::Add(std::shared_ptr<Tween> tween) {
  if (tween) _tweens.push_back(std::move(tween));
}

void TweenRunner::Retire(std::shared_ptr<Tween> tween) {
  if (_stepping && tween) _retired.push_back(std::move(tween));
}

void TweenRunner::Remove(const Tween* tween) {
  auto it = std::find_if(_tweens.begin(), _tweens.end(), [tween](const auto& t) { return t.get() == tween; });
  if (it == _tweens.end()) return;
  std::shared_ptr<Tween> removed = std::move(*it);
  _tweens.erase(it);
  Retire(std::move(removed));
}

void TweenRunner::Clear() {
  std::vector<std::shared_ptr<Tween>> old;
  old.swap(_tweens);
  for (auto& t : old) Retire(std::move(t));
}

namespace {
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
  if (_tweens.empty()) return;
  // A nested pass (a tween callback ticking the engine) steps nothing twice.
  if (_stepping) return;
  _stepping = true;
  _tempList.clear();
  for (const auto& t : _tweens) _tempList.push_back(t.get());
  // Tweens dropped during the pass stay alive in _retired until it ends.
  for (size_t i = _tempList.size(); i-- > 0;) {
    Tween* t = _tempList[i];
    Guarded([t] { t->Update(); });
  }
  _tempList.clear();
  _stepping = false;
  _retired.clear();
}

void TweenRunner::OnDisable() {
  const auto copy = _tweens;
  for (const auto& t : copy) Guarded([&t] { t->OnDisable(); });
}

void TweenRunner::OnDestroy() {
  const auto copy = _tweens;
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
