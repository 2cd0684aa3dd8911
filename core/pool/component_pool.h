#pragma once
// ComponentPool<T>: a pool of components parked, inactive, under a hidden
// scene object named like the pool (made on first need, kept across scene
// loads when the pool is global). Destroying that object empties the pool and
// destroys the parked objects. No parking object is made once the app is
// quitting. A parked component that someone else destroyed is dropped, never
// handed out again. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/pool/app_quitting_check.h"
#include "core/pool/object_pool.h"
#include "core/pool/pool_behaviour.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

namespace VK::CommonUtils {

namespace detail {
// Pool membership of engine objects by lifetime identity (never reused while the Ref is held).
struct RefIdentityHash {
  template <class T>
  size_t operator()(const engine::Ref<T>& r) const {
    return std::hash<const void*>()(r.Life().get());
  }
};
struct RefIdentityEqual {
  template <class T>
  bool operator()(const engine::Ref<T>& a, const engine::Ref<T>& b) const {
    return a.Life() == b.Life();
  }
};
}  // namespace detail

template <class T>
class ComponentPool : public ObjectPool<engine::Ref<T>, detail::RefIdentityHash, detail::RefIdentityEqual> {
  using Base = ObjectPool<engine::Ref<T>, detail::RefIdentityHash, detail::RefIdentityEqual>;

 public:
  explicit ComponentPool(std::string name, bool global = true) : _name(std::move(name)), _global(global) {}
  ~ComponentPool() override {
    if (PoolBehaviour* behaviour = _behaviour.Get()) behaviour->onDestroy.Remove(OnDestroyDelegate());
  }

  std::string ToString() const override { return _name; }

  // Parked components that are still alive.
  int Count() const override {
    const_cast<ComponentPool*>(this)->DropDestroyed();
    return Base::Count();
  }

  // The parking transform; null once the app is quitting.
  engine::Transform* poolNode() {
    if (AppQuittingCheck::quitting()) return nullptr;
    if (!_behaviour) {
      auto* object = engine::SceneObject::Create(_name);
      object->SetHidden(true);
      _behaviour = object->AddComponent<PoolBehaviour>();
      object->SetActive(false);
      if (_global) engine::DontDestroyOnLoad(object);
      _behaviour->onDestroy.Add(OnDestroyDelegate());
    }
    return _behaviour->GetTransform();
  }

  engine::Ref<T> Request() override { return engine::Ref<T>(Request(nullptr)); }

  // The last parked component, moved under `parent` (the scene root when null)
  // keeping its local values; PoolException NoEnoughItems when none is parked.
  virtual T* Request(engine::Transform* parent) {
    DropDestroyed();
    T* item = Base::Request().Get();
    item->GetTransform()->SetParent(parent, false);
    return item;
  }
  T* RequestUnder(engine::SceneObject* parent) { return Request(parent ? parent->GetTransform() : nullptr); }

  // Parks a live component under the parking object (the scene root while the
  // app quits); a null or destroyed one is ignored.
  void Release(engine::Ref<T> item) override {
    T* component = item.Get();
    if (!component) return;
    Base::Release(item);
    component->GetTransform()->SetParent(poolNode(), false);
  }
  void Release(T* item) { Release(engine::Ref<T>(item)); }

 protected:
  void OnClearItem(engine::Ref<T>& item) override {
    if (T* component = item.Get()) engine::Destroy(component->GetSceneObject());
  }

 private:
  engine::Delegate<void()> OnDestroyDelegate() {
    return engine::Delegate<void()>::Keyed(this, 0, [this] { OnBehaviourDestroy(); });
  }
  void OnBehaviourDestroy() { this->Clear(); }
  void DropDestroyed() {
    this->RemoveIdleIf([](const engine::Ref<T>& r) { return !r; });
  }

  std::string _name;
  bool _global;
  engine::Ref<PoolBehaviour> _behaviour;
};

}  // namespace VK::CommonUtils
