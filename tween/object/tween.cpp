/*
 * Runs one animation on a scene object: it turns a time into an eased value and passes that to the
 * tween's actions. Go prepares the actions and joins the object's TweenRunner, which is added if
 * absent. Seeking, GoInverse and locating to an end pass through Evaluate, which calls the
 * actions, the update callback, events, the length counter and completion, in that order. These
 * calls may re-enter or destroy the tween, so flags are set before callbacks and loops use
 * indexes.
 */
#include "tween/object/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/base/type_info.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/time/time.h"
#include "tween/object/tween_runner.h"

namespace UAnimation {

// ---- IAction ----

const engine::TypeInfo* IAction::GetTypeInfo() const {
  // typeid on *this gives the dynamic class, so a derived action finds its own entry without
  // overriding this method.
  return engine::TypeRegistry::Find(std::type_index(typeid(*this)));
}

engine::Transform& IAction::TargetTransform() const {
  engine::Transform* t = _tween ? _tween->transform() : nullptr;
  if (!t) throw engine::MissingReferenceError("The tween's object has been destroyed.");
  return *t;
}

engine::RectTransform& IAction::TargetRect(const char* action) const {
  engine::RectTransform* rt = _tween ? _tween->rectTransform() : nullptr;
  if (!rt) {
    engine::SceneObject* go = _tween ? _tween->gameObject() : nullptr;
    throw TweenActionError(action, "RectTransform", go ? go->Name() : "");
  }
  return *rt;
}

TweenActionError::TweenActionError(const std::string& action, const std::string& missing, const std::string& object)
    : engine::InvalidOperationError(action + " needs a " + missing + " on \"" + object + "\""),
      action_(action),
      missing_(missing) {}

// ---- TweenEvent ----

bool TweenEvent::Invoke() {
  if (_fired) return false;
  // Marked before the call, so an action that evaluates the tween again cannot start this event
  // twice.
  _fired = true;
  if (_action) _action();
  return true;
}

// ---- Tween: creation ----

Tween::Tween(engine::SceneObject* go) : _gameObject(go) {}
Tween::~Tween() = default;

std::shared_ptr<Tween> Tween::Make(engine::SceneObject* go) {
  if (!go) throw engine::ArgumentNullError("go");
  return std::make_shared<Tween>(go);
}

std::shared_ptr<Tween> Tween::Make(engine::SceneObject* o, bool clearAll) {
  // A null o passes through the clearing step quietly and is then rejected by Make(o).
  if (clearAll) RemoveAllAnimations(o);
  return Make(o);
}

void Tween::RemoveAllAnimations(engine::SceneObject* o) {
  TweenRunner* runner = o ? o->GetComponent<TweenRunner>() : nullptr;
  if (!runner) return;
  for (const auto& t : runner->tweens()) t->Destroy();
}

std::vector<std::shared_ptr<Tween>> Tween::GetAnimtions(engine::SceneObject* o) {
  TweenRunner* runner = o ? o->GetComponent<TweenRunner>() : nullptr;
  return runner ? runner->tweens() : std::vector<std::shared_ptr<Tween>>();
}

std::shared_ptr<Tween> Tween::GetAnimation(engine::SceneObject* o) {
  TweenRunner* runner = o ? o->GetComponent<TweenRunner>() : nullptr;
  return runner ? runner->first() : nullptr;
}

// ---- configuration ----

Tween& Tween::Mode(TweenMode mode) {
  _mode = mode;
  return *this;
}
Tween& Tween::Ease(EaseFunction func) {
  using Plain = float (*)(float);
  // Must be read before func is moved from. The result is non-null only if func holds exactly a
  // float(*)(float), which Evaluate can then call without the wrapper. A lambda gives null, which
  // also clears the pointer left by an earlier ease.
  const Plain* plain = func.target<Plain>();
  _easeFn = plain ? *plain : nullptr;
  _easeFunc = std::move(func);
  return *this;
}
Tween& Tween::Delay(float seconds) {
  _delaySeconds = seconds;
  return *this;
}
Tween& Tween::Duration(float seconds) {
  // A negative length becomes 0, which Normalized treats as a special case.
  _seconds = std::max(seconds, 0.0f);
  return *this;
}
Tween& Tween::TimeScale(float timescale) {
  _timeScale = timescale;
  return *this;
}
Tween& Tween::IgnoreSystemTimeScale(bool enable) {
  _ignoreSystemTimeScale = enable;
  return *this;
}
Tween& Tween::IgnoreDelayForPrepare(bool value) {
  _ignoreDelayForPrepare = value;
  return *this;
}
Tween& Tween::RemoveSelfWhenDisabled(bool shouldDestroy) {
  _destroyWhenDisable = shouldDestroy;
  return *this;
}
Tween& Tween::LocateToEndWhenDestroyed(bool shouldLocateToEnd) {
  _locateToEndWhenDestroyed = shouldLocateToEnd;
  return *this;
}
Tween& Tween::LocateToStartWhenDisable(bool value) {
  _locateToStartWhenDisable = value;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> action) {
  _onStart = std::move(action);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void(float)> action) {
  _onUpdate = std::move(action);
  return *this;
}
Tween& Tween::OnCompleteOnce(std::function<void(int32_t)> action) {
  _onCompleteOnce = std::move(action);
  return *this;
}
Tween& Tween::OnCompleted(std::function<void()> action) {
  _onComplete = std::move(action);
  return *this;
}
Tween& Tween::OnTweenDestroy(std::function<void()> action) {
  _onDestroy = std::move(action);
  return *this;
}
Tween& Tween::OnTweenDisable(std::function<void()> action) {
  _onDisable = std::move(action);
  return *this;
}

Tween& Tween::AddEvent(float t, std::function<void()> action) {
  // Keeps the list sorted by time, in seconds. A new event goes behind those of equal time: adding
  // 2 to 1, 2, 3 inserts it at index 2, so equal events fire in the order added.
  auto it = std::upper_bound(_eventList.begin(), _eventList.end(), t,
                             [](float time, const std::shared_ptr<TweenEvent>& e) { return time < e->time(); });
  _eventList.insert(it, std::make_shared<TweenEvent>(t, std::move(action)));
  return *this;
}

Tween& Tween::SetMatrix(const engine::Matrix4x4& matrix) {
  _matrix = matrix;
  _enableMatrix = true;
  return *this;
}

Tween& Tween::SetMatrixWorld() {
  engine::Transform* t = transform();
  if (t && t->Parent()) SetMatrix(t->Parent()->WorldToLocalMatrix());
  return *this;
}

Tween& Tween::SetMatrixLocal() {
  _enableMatrix = false;
  _matrix = engine::Matrix4x4::Identity();
  return *this;
}

Tween& Tween::SetMatrixSpace(engine::Transform* space) {
  if (!space) throw engine::ArgumentNullError("space");
  engine::Matrix4x4 m = space->LocalToWorldMatrix();
  engine::Transform* t = transform();
  // The right-hand matrix applies first: space to world, then world to the parent's local space.
  // Without rotation or scale, a space at x=10 and a parent at x=4 take x=1 to 11 and then to 7.
  if (t && t->Parent()) m = t->Parent()->WorldToLocalMatrix() * m;
  return SetMatrix(m);
}

// ---- actions ----

void Tween::Register(std::type_index type, std::shared_ptr<IAction> action) {
  action->OnInit(*this);
  _actions.push_back({type, std::move(action)});
}

std::shared_ptr<IAction> Tween::GetAction(const engine::TypeInfo& type) {
  if (type.CppType()) {
    // One action per kind: a second request returns the existing object with the settings it
    // already has.
    for (auto& a : _actions)
      if (a.type == *type.CppType()) return a.action;
  }
  const engine::TypeInfo* base = &IAction::RegisterType();
  bool derives = false;
  // The walk starts at the type's base, so IAction itself is refused.
  for (const engine::TypeInfo* t = type.Base(); t && !derives; t = t->Base()) derives = t == base;
  const auto& make = type.Members().new_value;
  if (!derives || !make || !type.CppType())
    throw engine::ArgumentError("\"" + type.FullName() + "\" is not an action kind with a parameterless constructor",
                                "type");
  auto action = make().AsHost<IAction>();
  if (!action) throw engine::ArgumentError("\"" + type.FullName() + "\" did not make an action", "type");
  Register(*type.CppType(), action);
  return action;
}

// ---- control ----

Tween& Tween::Prepare() {
  const bool showStart = _ignoreDelayForPrepare || _delaySeconds == 0.0f;
  for (size_t i = 0; i < _actions.size(); ++i) {
    // An index and a copied shared_ptr are used because Go or Update may change _actions, or
    // destroy the tween, while the loop runs.
    std::shared_ptr<IAction> a = _actions[i].action;
    a->Go();
    if (showStart) a->Update(0.0f);
  }
  _currentTime = 0.0f;
  _lastTime = 0.0f;
  _loopCount = 0;
  _onStartCalled = false;
  return *this;
}

void Tween::Attach() {
  // Destroy is final: a destroyed tween never joins a runner again.
  if (_runner || _destroyed) return;
  engine::SceneObject* go = gameObject();
  if (!go) return;
  TweenRunner* runner = go->GetComponent<TweenRunner>();
  if (!runner) runner = go->AddComponent<TweenRunner>();
  runner->Add(Self());
  _runner = runner;
}

Tween& Tween::Go() {
  Prepare();
  _isRunning = true;
  Attach();
  return *this;
}

Tween& Tween::Go(std::function<void()> onComplete) {
  if (onComplete) _onComplete = std::move(onComplete);
  return Go();
}

Tween& Tween::GoInverse() {
  Prepare();
  // Has to precede Evaluate: at time _seconds, a Once tween with a positive scale would count as
  // done and be destroyed at once. It also replaces a scale set earlier.
  _timeScale = -1.0f;
  _currentTime = _seconds;
  Evaluate();
  _isRunning = true;
  Attach();
  return *this;
}

Tween& Tween::Pause() {
  _isRunning = false;
  return *this;
}

Tween& Tween::Resume() {
  _isRunning = true;
  Attach();
  return *this;
}

void Tween::set_currentTime(float time) {
  // Evaluates even while paused, so a seek can run callbacks; in Once mode, one that reaches the
  // end completes and destroys the tween.
  _currentTime = time;
  Evaluate();
}

Tween& Tween::SetCurrentTime(float time) {
  set_currentTime(time);
  return *this;
}

void Tween::set_normalizedTime(float time) { set_currentTime(_seconds * time); }

Tween& Tween::SetNormalizedTime(float time) {
  set_normalizedTime(time);
  return *this;
}

engine::Transform* Tween::transform() const {
  engine::SceneObject* go = gameObject();
  return go ? go->GetTransform() : nullptr;
}

engine::RectTransform* Tween::rectTransform() {
  if (engine::RectTransform* cached = _rectTransform.Get()) return cached;
  engine::SceneObject* go = gameObject();
  engine::RectTransform* rt = go ? go->GetRectTransform() : nullptr;
  // A missing RectTransform is not cached, so one added later is still found.
  if (rt) _rectTransform = rt;
  return rt;
}

float Tween::Normalized(float time) const {
  // Not clamped: 3 seconds of 2 give 1.5, which the loop modes and the length counter need.
  if (_seconds > 0.0f) return time / _seconds;
  // Length 0: finished, except while running backwards or before its start.
  if (time > 0.0f) return 1.0f;
  if (time < 0.0f) return 0.0f;
  return _timeScale > 0.0f ? 1.0f : 0.0f;
}

void Tween::Update() {
  if (!_isRunning) return;
  Step(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}

// The rarer parts of an evaluation, out of line so that the usual one stays short.
void Tween::CallStart() {
  // Set before the callback, which may seek and so evaluate the tween again.
  _onStartCalled = true;
  _onStart();
}

void Tween::FireEvents(float from, float to) {
  // Moving backwards fires nothing. Otherwise both ends count, and the fired flag prevents a
  // double call where two steps meet: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 fires in
  // the first.
  if (from > to) return;
  for (size_t i = 0; i < _eventList.size(); ++i) {
    std::shared_ptr<TweenEvent> e = _eventList[i];
    if (!e->fired() && e->time() >= from && e->time() <= to) e->Invoke();
  }
}

void Tween::CountWholeLengths(float n) {
  // Truncated towards zero, saturated for huge or NaN values.
  const float whole = std::trunc(n);
  const int32_t k = whole >= 2147483520.0f ? INT32_MAX : (whole > 0.0f ? static_cast<int32_t>(whole) : 0);
  // A jump over several lengths gives one call: from count 1, n = 3.7 calls back once with 3. NaN
  // fails both comparisons above and counts as 0.
  if (k > _loopCount) {
    _loopCount = k;
    _onCompleteOnce(k);
  }
}

void Tween::UpdateActions(float v) {
  // The size is read again each round, because an action that destroys the tween empties the list.
  for (size_t i = 0; i < _actions.size(); ++i) _actions[i].action->Update(v);
}

void Tween::ReleaseRetired() { _retired.clear(); }

void Tween::Complete() {
  // Set first, since Destroy may evaluate once more at the end time, which would otherwise
  // complete the tween again.
  _completed = true;
  _onComplete();
  Destroy();
}

void Tween::Evaluate() {
  // Keep this tween alive through its callbacks (one may drop the last owner).
  struct Scope {
    Tween& t;
    explicit Scope(Tween& tw) : t(tw) { ++t._evaluating; }
    ~Scope() {
      // A counter and not a flag, because evaluations nest when a callback seeks. Retired actions
      // are released when the outermost one ends.
      if (--t._evaluating == 0 && !t._retired.empty()) [[unlikely]]
        t.ReleaseRetired();
    }
  } scope(*this);

  if (!_onStartCalled) [[unlikely]]
    CallStart();
  const float n = _seconds > 0.0f ? _currentTime / _seconds : Normalized(_currentTime);
  float mapped;
  switch (_mode) {
    case TweenMode::Loop:
      // n = 2.25 gives 0.25 and n = -0.25 gives 0.75; a whole n gives 0, the start.
      mapped = n - std::floor(n);
      break;
    case TweenMode::PingPong: {
      // Folds n into 0 to 2 and mirrors the second half: n = 1.25 gives 0.75, and n = 2.5 gives
      // 0.5.
      const float r = n - 2.0f * std::floor(n / 2.0f);
      mapped = 1.0f - std::fabs(r - 1.0f);
      break;
    }
    default:
      mapped = n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
      break;
  }
  const float v = _easeFn ? _easeFn(mapped) : (_easeFunc ? _easeFunc(mapped) : mapped);
  if (_actions.size() == 1) [[likely]] {
    // One action (the usual case); a Destroy from inside it keeps it alive in _retired.
    _actions[0].action->Update(v);
  } else {
    UpdateActions(v);
  }
  // The callback receives n itself, neither wrapped nor eased, so it can exceed 1.
  if (_onUpdate) [[unlikely]]
    _onUpdate(n);

  const float from = _lastTime, to = _currentTime;
  // Moves on before the events fire, so an evaluation nested in one of them starts from this time.
  _lastTime = to;
  if (!_eventList.empty()) [[unlikely]]
    FireEvents(from, to);

  // Whole lengths: in double the guard is exact (a count above the last one needs n >= last + 1).
  if (static_cast<double>(n) >= static_cast<double>(_loopCount) + 1.0) [[unlikely]]
    CountWholeLengths(n);

  if (_mode == TweenMode::Once && !_completed) {
    // A scale of 0 or less runs to time 0: at its start such a tween is done.
    const bool done = _timeScale > 0.0f ? _currentTime >= _seconds : _currentTime <= 0.0f;
    if (done) [[unlikely]]
      Complete();
  }
}

void Tween::Destroy() {
  if (_destroyed) return;
  // Set first so that a nested Destroy returns at once, such as the one from Complete when
  // locating to the end finishes a Once tween.
  _destroyed = true;
  // Leaving the runner may drop the last owner.
  const std::shared_ptr<HostObject> keep = weak_from_this().lock();
  if (_locateToEndWhenDestroyed) {
    _currentTime = _seconds;
    Evaluate();
  }
  _onDestroy();
  _eventList.clear();
  // An action's Update may still be on the stack, so the actions are moved aside here instead of
  // being released.
  if (_evaluating > 0) {
    for (auto& a : _actions) _retired.push_back(std::move(a));
  }
  _actions.clear();
  _onComplete.Reset();
  if (TweenRunner* r = _runner.Get()) r->Remove(this);
  _onCompleteOnce.Reset();
  _isRunning = false;
}

void Tween::OnDisable() {
  _onDisable();
  // Destroying takes precedence over going back to the start.
  if (_destroyWhenDisable) {
    Destroy();
    return;
  }
  if (_locateToStartWhenDisable) {
    _currentTime = 0.0f;
    Evaluate();
  }
}

const engine::TypeInfo* Tween::GetTypeInfo() const { return engine::TypeRegistry::Of<Tween>(); }

}  // namespace UAnimation
