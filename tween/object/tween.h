#pragma once
// Object tweens: a Tween animates properties of one scene object over a
// length of time. It holds at most one action of each kind (IAction
// subclasses, see tween_actions.h), maps its time through a mode and an ease
// to one value per evaluation and hands that value to every action, in the
// order the actions were registered. It fires events at chosen times and
// reports start, progress, whole lengths, completion, disabling and
// destruction. Built by chained calls, started with Go; from then on the
// TweenRunner on the same object steps it once per frame (tween_runner.h).
//
// A length-0 tween reads as finished: its normalised time is 1 (0 while it
// runs backwards or stands before time 0), so it shows its end state, reports
// one whole length and completes on its first forward step.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/value.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "tween/eases/ease_functions.h"

namespace engine {
class TypeInfo;
}

namespace UAnimation {

class Tween;
class TweenRunner;

enum class TweenMode : int32_t { Once = 0, Loop = 1, PingPong = 2, Clamp = 3 };

// A callback kept in a box with a plain count of its holders (main thread
// only), so that one which replaces or clears itself while it runs stays
// alive until it returns, without an atomic count on every call.
template <class Sig>
class TweenCallback {
 public:
  TweenCallback() = default;
  TweenCallback(std::function<Sig> fn)  // NOLINT: implicit like a delegate
      : box_(fn ? new Box{std::move(fn), 1} : nullptr) {}
  TweenCallback(const TweenCallback& o) : box_(o.box_) {
    if (box_) ++box_->holders;
  }
  TweenCallback(TweenCallback&& o) noexcept : box_(std::exchange(o.box_, nullptr)) {}
  TweenCallback& operator=(TweenCallback o) noexcept {
    std::swap(box_, o.box_);
    return *this;
  }
  ~TweenCallback() { Drop(box_); }

  explicit operator bool() const { return box_ != nullptr; }
  template <class... A>
  void operator()(A&&... args) const {
    Box* box = box_;
    if (!box) return;
    ++box->holders;
    struct Hold {
      Box* box;
      ~Hold() { Drop(box); }
    } hold{box};
    box->fn(std::forward<A>(args)...);
  }
  void Reset() { Drop(std::exchange(box_, nullptr)); }

 private:
  struct Box {
    std::function<Sig> fn;
    int holders;
  };
  static void Drop(Box* box) {
    if (box && --box->holders == 0) delete box;
  }
  Box* box_ = nullptr;
};

// The base of every action. A tween makes its actions by type (a public
// parameterless constructor), calls OnInit once at registration, Go from
// Prepare (capture start values) and Update with the eased value.
class IAction : public engine::HostObject {
 public:
  ~IAction() override = default;
  // The owning tween; null until registered.
  Tween* tween() const { return _tween; }

  virtual void OnInit(Tween& tween) { _tween = &tween; }
  virtual void Go() {}
  virtual void Update(float /*t*/) {}

  const engine::TypeInfo* GetTypeInfo() const override;
  static const engine::TypeInfo& RegisterType();

 protected:
  // The animated object's transform (the tween must be set).
  engine::Transform& TargetTransform() const;
  // The animated object's rect transform; raises TweenActionError when it has none.
  engine::RectTransform& TargetRect(const char* action) const;

 private:
  Tween* _tween = nullptr;
};

// Raised by an action whose object lacks what it animates (a component, a
// rect transform, a path function): names the action, the missing piece and the object.
class TweenActionError : public engine::InvalidOperationError {
 public:
  TweenActionError(const std::string& action, const std::string& missing, const std::string& object);
  const std::string& Action() const { return action_; }
  const std::string& Missing() const { return missing_; }

 private:
  std::string action_;
  std::string missing_;
};

// An action at a time of the tween (seconds, on the scale of currentTime).
class TweenEvent {
 public:
  TweenEvent(float t, std::function<void()> action) : _t(t), _action(std::move(action)) {}
  float time() const { return _t; }
  bool fired() const { return _fired; }
  // False when fired already; otherwise marks it fired, then runs the action.
  bool Invoke();
  void Reset() { _fired = false; }

 private:
  float _t;
  std::function<void()> _action;
  bool _fired = false;
};

class Tween : public engine::HostObject {
 public:
  // Normalised time in, eased value out; empty acts as the identity.
  using EaseFunction = std::function<float(float)>;
  // The 13 built-in curves (shared with the handle tweens).
  using EaseFunc = UAnimation::EaseFunc;

  explicit Tween(engine::SceneObject* go);
  ~Tween() override;

  // ---- creation ----
  static std::shared_ptr<Tween> Make(engine::SceneObject* go);
  static std::shared_ptr<Tween> Make(engine::SceneObject* o, bool clearAll);
  // Destroys every tween of o's runner (over a copy).
  static void RemoveAllAnimations(engine::SceneObject* o);
  static std::vector<std::shared_ptr<Tween>> GetAnimtions(engine::SceneObject* o);
  static std::shared_ptr<Tween> GetAnimation(engine::SceneObject* o);

  // ---- configuration (chained) ----
  Tween& Mode(TweenMode mode);
  Tween& Ease(EaseFunction func);
  Tween& Delay(float seconds);
  Tween& Duration(float seconds);
  Tween& TimeScale(float timescale);
  Tween& IgnoreSystemTimeScale(bool enable);
  Tween& IgnoreDelayForPrepare(bool value);
  Tween& RemoveSelfWhenDisabled(bool shouldDestroy);
  Tween& LocateToEndWhenDestroyed(bool shouldLocateToEnd);
  Tween& LocateToStartWhenDisable(bool value);
  Tween& OnStart(std::function<void()> action);
  Tween& OnUpdate(std::function<void(float)> action);
  Tween& OnCompleteOnce(std::function<void(int32_t)> action);
  Tween& OnCompleted(std::function<void()> action);
  Tween& OnTweenDestroy(std::function<void()> action);
  Tween& OnTweenDisable(std::function<void()> action);
  Tween& AddEvent(float t, std::function<void()> action);
  Tween& SetMatrix(const engine::Matrix4x4& matrix);
  Tween& SetMatrixWorld();
  Tween& SetMatrixLocal();
  Tween& SetMatrixSpace(engine::Transform* space);

  // ---- actions ----
  template <class T>
  T& GetAction() {
    static_assert(std::is_base_of_v<IAction, T>, "an action kind");
    for (auto& a : _actions)
      if (a.type == std::type_index(typeid(T))) return static_cast<T&>(*a.action);
    auto made = std::make_shared<T>();
    T& ref = *made;
    Register(std::type_index(typeid(T)), std::move(made));
    return ref;
  }
  // The same for a registered action type; a type that is not a concrete
  // action kind with a parameterless constructor is an ArgumentError.
  std::shared_ptr<IAction> GetAction(const engine::TypeInfo& type);
  // The registered actions, in update order.
  int actionCount() const { return static_cast<int>(_actions.size()); }
  template <class T>
  T* GetComponent() const {
    engine::SceneObject* go = gameObject();
    return go ? go->GetComponent<T>() : nullptr;
  }

  // ---- control ----
  Tween& Prepare();
  Tween& Go();
  Tween& Go(std::function<void()> onComplete);
  Tween& GoInverse();
  Tween& Pause();
  Tween& Resume();
  void Destroy();
  bool destroyed() const { return _destroyed; }
  bool isRunning() const { return _isRunning; }
  void set_isRunning(bool v) { _isRunning = v; }
  float currentTime() const { return _currentTime; }
  void set_currentTime(float time);
  Tween& SetCurrentTime(float time);
  float normalizedTime() const { return Normalized(_currentTime); }
  void set_normalizedTime(float time);
  Tween& SetNormalizedTime(float time);
  // The per-frame step.
  void Update();
  // The same with the frame's scaled and unscaled deltas already read (the runner reads them once per pass).
  void Step(float deltaTime, float unscaledDeltaTime) {
    if (!_isRunning) return;
    const float dt = _ignoreSystemTimeScale ? unscaledDeltaTime : deltaTime;
    if (_delaySeconds >= 0.0f) {
      _delaySeconds -= dt;
      if (_delaySeconds > 0.0f) return;
    }
    _currentTime += dt * _timeScale;
    Evaluate();
  }
  // The runner's disable notice.
  void OnDisable();

  // ---- reads ----
  float duration() const { return _seconds; }
  float delay() const { return _delaySeconds; }
  float timeScale() const { return _timeScale; }
  TweenMode mode() const { return _mode; }
  int32_t loopCount() const { return _loopCount; }
  bool hasEase() const { return static_cast<bool>(_easeFunc); }
  engine::SceneObject* gameObject() const { return _gameObject.Get(); }
  engine::Transform* transform() const;
  // Cached after the first successful look-up.
  engine::RectTransform* rectTransform();
  bool enableMatrix() const { return _enableMatrix; }
  const engine::Matrix4x4& matrix() const { return _matrix; }
  TweenRunner* runner() const { return _runner.Get(); }

  // This tween as a shared pointer (it is always made shared).
  std::shared_ptr<Tween> Self() { return std::static_pointer_cast<Tween>(shared_from_this()); }

  const engine::TypeInfo* GetTypeInfo() const override;

 private:
  friend class TweenRunner;
  struct ActionEntry {
    std::type_index type;
    std::shared_ptr<IAction> action;
  };

  void Register(std::type_index type, std::shared_ptr<IAction> action);
  void Attach();
  void Evaluate();
  [[gnu::noinline]] void CallStart();
  [[gnu::noinline]] void FireEvents(float from, float to);
  [[gnu::noinline]] void CountWholeLengths(float n);
  [[gnu::noinline]] void Complete();
  [[gnu::noinline]] void UpdateActions(float v);
  [[gnu::noinline]] void ReleaseRetired();
  float Normalized(float time) const;

  // What every step reads comes first, packed into as few cache lines as it
  // takes; the rest follows.
  bool _isRunning = false;
  bool _onStartCalled = false;
  bool _ignoreSystemTimeScale = false;
  // Set once the completion step has run, so that a later jump to the end
  // (LocateToEndWhenDestroyed) does not complete it twice.
  bool _completed = false;
  TweenMode _mode = TweenMode::Once;
  float _seconds = 1.0f;
  float _currentTime = 0.0f;
  float _lastTime = 0.0f;
  float _delaySeconds = 0.0f;
  float _timeScale = 1.0f;
  int32_t _loopCount = 0;
  // Evaluations in progress; actions cleared by a Destroy from inside one are
  // kept alive in _retired until the outermost evaluation returns.
  int _evaluating = 0;
  float (*_easeFn)(float) = nullptr;  // the ease when it is a plain function (called without the wrapper)
  // The action map and the registration order in one list (a tween holds a handful).
  std::vector<ActionEntry> _actions;
  TweenCallback<void(float)> _onUpdate;
  std::vector<std::shared_ptr<TweenEvent>> _eventList;
  std::vector<ActionEntry> _retired;
  engine::Ref<engine::SceneObject> _gameObject;  // read by every transform action
  TweenCallback<void(int32_t)> _onCompleteOnce;
  EaseFunction _easeFunc;
  TweenCallback<void()> _onComplete, _onDestroy, _onDisable, _onStart;
  engine::Ref<TweenRunner> _runner;
  int32_t _runnerSlot = -1;  // its position in the list of the runner that added it first (-1: none)
  bool _enableMatrix = false;
  bool _destroyWhenDisable = false;
  bool _locateToStartWhenDisable = false;
  bool _locateToEndWhenDestroyed = false;
  bool _ignoreDelayForPrepare = false;
  bool _destroyed = false;
  engine::Matrix4x4 _matrix = engine::Matrix4x4::Identity();
  engine::Ref<engine::RectTransform> _rectTransform;
};

}  // namespace UAnimation
