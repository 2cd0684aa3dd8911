#pragma once
// The engine object base and the reference that reads null once its object is
// destroyed. Every scene object, component and asset derives from Object; a
// Ref is the only pointer to an engine object that may be kept across frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class TypeInfo;
namespace detail {
struct Lifecycle;
}

// Thrown when a dead object is used through a Ref.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instance_id_; }
  // A component's name is its scene object's name.
  virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // False once the object has been destroyed (after the end-of-frame flush or DestroyImmediate).
  bool IsAlive() const { return life_->alive; }

  // Run-time helpers (tween runners, ...) are marked so that scene data never
  // stores them: a marked component is left out of its object's data, a marked
  // scene object is left out with its whole subtree.
  bool DontSave() const { return dont_save_; }
  void SetDontSave(bool dont_save) { dont_save_ = dont_save; }

  // The registered type of this object's dynamic class (the engine's own Object type when none is registered).
  virtual const TypeInfo* GetTypeInfo() const;

  // Used by Ref; not for general use.
  const std::shared_ptr<detail::LifeToken>& LifeHandle() const { return life_; }

 protected:
  Object();
  explicit Object(std::string name);
  // Marks the object dead: every Ref to it reads null from now on.
  void MarkDestroyed() { life_->alive = false; }

 private:
  friend class Engine;
  friend struct detail::Lifecycle;
  friend struct ObjectListAccess;
  int instance_id_;
  std::string name_;
  std::shared_ptr<detail::LifeToken> life_;
  // Every constructed object, for FindObjectsOfTypeAll (scene_object.h).
  Object* prev_live_ = nullptr;
  Object* next_live_ = nullptr;
  bool dont_save_ = false;
};

// Calls `visit` with every live engine object (scene objects, components,
// assets, hidden ones too), oldest first; objects made or destroyed during the
// walk are not seen. Main thread.
void VisitLiveObjects(const std::function<void(Object*)>& visit);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit like a pointer
  Ref(T* p) : ptr_(p), life_(p ? p->LifeHandle() : nullptr) {}  // NOLINT
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.Life()) {}  // NOLINT

  // The object, or nullptr once it is destroyed.
  T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p) throw MissingReferenceError("The object you are trying to access has been destroyed or was never set.");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }

  // Identity of the referenced object, stable even after its death (for maps and removal by equality).
  T* Raw() const { return ptr_; }
  const std::shared_ptr<detail::LifeToken>& Life() const { return life_; }

  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Equality as the engine defines it: two dead references, and a dead one and null, compare equal.
  // Compared as engine objects: a class whose Object part is not at its start
  // (another base listed first) still equals a Ref to the same object through another type.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const Object*>(Get()) == static_cast<const Object*>(o.Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<detail::LifeToken> life_;
};

template <class To, class From>
Ref<To> RefCast(const Ref<From>& r) {
  return Ref<To>(dynamic_cast<To*>(r.Get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  // Agrees with ==: dead references (equal to null and to each other) hash alike.
  size_t operator()(const engine::Ref<T>& r) const noexcept {
    return std::hash<const void*>()(static_cast<const engine::Object*>(r.Get()));
  }
};
