#pragma once
// Components live on scene objects. Behaviour is the component with engine
// callbacks; the engine calls them in this order:
//   Awake      once, when the object is first active (inside AddComponent,
//              SetActive or the first scene load), parent before children
//   OnEnable   right after Awake and each time it becomes active and enabled
//              (skipped when Awake deactivated its own object or disabled it)
//   Start      once, before its first Update, in the frame's start phase
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  when it stops being active and enabled, and before OnDestroy
//   OnDestroy  when destroyed, if it was ever awoken
// An exception thrown from a callback is caught by the engine and logged as
// an exception; the engine goes on.
//
// Callbacks are public virtuals; override them publicly so the engine can tell
// (when the type is added through AddComponent<T>) which per-frame callbacks
// a type has and skip the others at no cost.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/objects/object.h"
#include "platform/engine/routines/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Collider2D;
class Collision;
class Collision2D;

// Which per-frame callbacks a behaviour type overrides (the others are never called).
enum CallbackBits : uint32_t {
  kCallUpdate = 1u << 0,
  kCallLateUpdate = 1u << 1,
  kCallOnGUI = 1u << 2,
  kCallAll = kCallUpdate | kCallLateUpdate | kCallOnGUI,
};

class Component;
class Behaviour;

namespace detail {
// A bit per type that components are visited by, handed out on first use
// (0 once all 32 are taken: such types are cast every time).
uint32_t NextComponentKind();
template <class T>
uint32_t ComponentKind() {
  static const uint32_t bit = NextComponentKind();
  return bit;
}
}  // namespace detail

class Component : public Object {
 public:
  ~Component() override;

  // This component as T, or null: dynamic_cast<T*>, but the answer for each
  // type is kept on the component after the first ask, so visits over many
  // components (activation, the canvas pass, GetComponent) test a bit instead
  // of walking the type's bases. A Behaviour answers from a pointer it sets.
  template <class T>
  T* As() const {
    using U = std::remove_const_t<T>;
    if constexpr (std::is_same_v<U, Behaviour>) {
      return as_behaviour_;
    } else {
      const uint32_t bit = detail::ComponentKind<U>();
      if (bit == 0) return CastTo<U>(this);
      if (!(kinds_known_ & bit)) {
        kinds_known_ |= bit;
        if (CastTo<U>(this)) kinds_held_ |= bit;
      }
      if (!(kinds_held_ & bit)) return nullptr;
      if constexpr (std::is_base_of_v<Component, U>) {
        return static_cast<U*>(const_cast<Component*>(this));  // known to be one
      } else {
        return CastTo<U>(this);  // an interface it does have
      }
    }
  }
  Behaviour* AsBehaviour() const { return as_behaviour_; }

  SceneObject* GetSceneObject() const { return object_; }
  Transform* GetTransform() const;

  // The scene object's name.
  const std::string& Name() const override;
  void SetName(std::string name) override;

  // Lookups on this component's object (see SceneObject).
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  template <class T>
  T* GetComponentInParent(bool include_inactive = false) const;

  // Its destruction (or its object's) has begun: OnDisable and OnDestroy are
  // running or have run. A component queued by Destroy is not yet being destroyed.
  bool IsBeingDestroyed() const { return destroying_; }

 protected:
  Component() = default;

 private:
  // Out of line: the cast of a pointer the compiler cannot prove non-null.
  template <class U>
  [[gnu::noinline]] static U* CastTo(const Component* c) {
    return dynamic_cast<U*>(const_cast<Component*>(c));
  }

  friend class SceneObject;
  friend class Behaviour;
  friend struct detail::Lifecycle;
  SceneObject* object_ = nullptr;
  Behaviour* as_behaviour_ = nullptr;  // set by Behaviour's constructor
  mutable uint32_t kinds_known_ = 0;   // As<T>: the types asked about
  mutable uint32_t kinds_held_ = 0;    // ... and those this component is
  bool destroying_ = false;
  bool destroy_queued_ = false;
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  // Calls OnEnable or OnDisable when the active-and-enabled state changes.
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Starts a routine hosted by this behaviour; its body runs to its first wait
  // inside this call. Starting one while the behaviour is not active and
  // enabled logs an error and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  // Stops a routine of this behaviour (at its next wait when it is running now).
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  // Routines of this behaviour that are still running.
  int RoutineCount() const { return routine_count_; }

  // ---- engine callbacks ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // This object's transform, or one above it, got a new parent.
  virtual void OnTransformParentChanged() {}
  // A child was added to or removed from this object's transform.
  virtual void OnTransformChildrenChanged() {}
  // This object's rect transform changed size (the UI system also sends
  // this when a rect above it resized one that stretches with it).
  virtual void OnRectTransformDimensionsChange() {}
  // A canvas on this object or above it was added, enabled, disabled or
  // destroyed, or this object moved to another parent (sent by the UI system).
  virtual void OnCanvasHierarchyChanged() {}
  // A canvas group on this object or above it changed (sent by the UI system).
  virtual void OnCanvasGroupChanged() {}

  // Render and physics records of the object (fired through behaviour_events.h).
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnCollisionEnter(const std::shared_ptr<Collision>& /*collision*/) {}
  virtual void OnCollisionStay(const std::shared_ptr<Collision>& /*collision*/) {}
  virtual void OnCollisionExit(const std::shared_ptr<Collision>& /*collision*/) {}
  virtual void OnCollisionEnter2D(const std::shared_ptr<Collision2D>& /*collision*/) {}
  virtual void OnCollisionStay2D(const std::shared_ptr<Collision2D>& /*collision*/) {}
  virtual void OnCollisionExit2D(const std::shared_ptr<Collision2D>& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnParticleSystemStopped() {}

  // Whether Awake / Start have run (for diagnostics and tests).
  bool Awoken() const { return awoken_; }
  bool Started() const { return started_; }

 protected:
  Behaviour() { as_behaviour_ = this; }

 private:
  friend struct detail::Lifecycle;
  bool enabled_ = true;
  bool awoken_ = false;
  bool notified_ = false;  // OnEnable called and OnDisable not yet
  bool started_ = false;
  bool destroy_notified_ = false;  // OnDestroy has been called
  bool in_pending_start_ = false;
  uint32_t callbacks_ = kCallAll;
  int all_slot_ = -1;
  int update_slot_ = -1;
  int late_slot_ = -1;
  int gui_slot_ = -1;
  int routine_count_ = 0;
};

namespace detail {
// The per-frame callbacks a type overrides. A callback that is not visible from
// here (declared non-public, or overloaded) counts as overridden.
template <class T, class M>
constexpr bool Overrides(M T::*) {
  return !std::is_same_v<T, Behaviour>;
}
template <class T>
constexpr uint32_t CallbacksOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
    if constexpr (requires { &T::Update; }) {
      if (Overrides(&T::Update)) m |= kCallUpdate;
    } else {
      m |= kCallUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
      if (Overrides(&T::LateUpdate)) m |= kCallLateUpdate;
    } else {
      m |= kCallLateUpdate;
    }
    if constexpr (requires { &T::OnGUI; }) {
      if (Overrides(&T::OnGUI)) m |= kCallOnGUI;
    } else {
      m |= kCallOnGUI;
    }
    return m;
  }
}
}  // namespace detail

}  // namespace engine

#include "platform/engine/objects/scene_object.h"
