#pragma once
// Scene objects: a name, a layer, active flags, a transform (plain or rect),
// ordered components and ordered children (held by the transform). Objects
// belong to the Engine that is current when they are created; use Ref to keep
// one across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/scenes/scene.h"

namespace engine {

class RectTransform;

// The components a component type needs on its object. A type declares them
//   using RequiredComponents = Requires<RectTransform, CanvasRenderer>;
// and AddComponent<T> adds the missing ones (with their own requirements)
// before T; RectTransform turns the object's plain transform into a rect one.
// Derived types inherit the declaration unless they declare their own.
template <class... C>
struct Requires {};

namespace detail {
// Visits components; returns true to stop the walk.
struct ComponentVisitor {
  void* ctx;
  bool (*fn)(void* ctx, Component* c);
  bool operator()(Component* c) const { return fn(ctx, c); }
};
// Stops at the first component of type T, stored in `out`.
template <class T>
ComponentVisitor FirstOf(T*& out) {
  return {&out, [](void* ctx, Component* c) {
            if (T* t = c->template As<T>()) {
              *static_cast<T**>(ctx) = t;
              return true;
            }
            return false;
          }};
}
// Appends every component of type T to `out`.
template <class T>
ComponentVisitor AllOf(std::vector<T*>& out) {
  return {&out, [](void* ctx, Component* c) {
            if (T* t = c->template As<T>()) static_cast<std::vector<T*>*>(ctx)->push_back(t);
            return false;
          }};
}
}  // namespace detail

class SceneObject final : public Object {
 public:
  // A new active object at the root of the active scene, or under `parent`.
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  static SceneObject* Create(std::string name, Transform* parent);
  // The same with a RectTransform (UI objects).
  static SceneObject* CreateUI(std::string name, SceneObject* parent = nullptr);
  static SceneObject* CreateUI(std::string name, Transform* parent);

  // The first active object with this name, or along a path "A/B/C" ("/A" for a root); null when none.
  static SceneObject* Find(std::string_view name);

  int Layer() const { return layer_; }
  // 0..31; other values log an error and change nothing.
  void SetLayer(int layer);
  // Hidden objects are left out of hierarchy listings (parking objects, runners).
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  void SetActive(bool active);
  bool ActiveSelf() const { return active_self_; }
  bool ActiveInHierarchy() const { return active_in_hierarchy_; }

  Transform* GetTransform() const { return transform_; }
  // The rect transform, or null for a plain object.
  RectTransform* GetRectTransform() const;
  // The rect transform, made in place of a plain one (same parent, children,
  // sibling index and local placement) when the object has none. References
  // to the replaced plain transform read as destroyed.
  RectTransform* EnsureRectTransform();
  Scene GetScene() const;

  // Adds a component constructed from `args`. When the object is active, its
  // Awake and OnEnable run inside this call.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
    if constexpr (requires { typename T::RequiredComponents; }) AddRequired(typename T::RequiredComponents{});
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c), detail::CallbacksOf<T>());
    return raw;
  }
  // The untyped form (factories); `callbacks` says which per-frame callbacks to call.
  Component* AddComponent(std::unique_ptr<Component> component, uint32_t callbacks = kCallAll);

  // The first component of type T (or implementing the interface T), or null.
  template <class T>
  T* GetComponent() const {
    T* out = nullptr;
    VisitOwn(detail::FirstOf<T>(out));
    return out;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    out.clear();
    VisitOwn(detail::AllOf<T>(out));
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    VisitOwn(detail::AllOf<T>(out));
    return out;
  }
  // This object and its descendants, depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    T* out = nullptr;
    VisitChildren(detail::FirstOf<T>(out), include_inactive);
    return out;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool include_inactive = false) const {
    out.clear();
    VisitChildren(detail::AllOf<T>(out), include_inactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    VisitChildren(detail::AllOf<T>(out), include_inactive);
    return out;
  }
  // This object and its ancestors, nearest first; inactive objects only when asked.
  template <class T>
  T* GetComponentInParent(bool include_inactive = false) const {
    T* out = nullptr;
    VisitParents(detail::FirstOf<T>(out), include_inactive);
    return out;
  }
  template <class T>
  void GetComponentsInParent(std::vector<T*>& out, bool include_inactive = false) const {
    out.clear();
    VisitParents(detail::AllOf<T>(out), include_inactive);
  }

  // Components in order; the transform is the first.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const;

  // Walks this object's components / its subtree / its ancestors (see the templates above).
  void VisitOwn(detail::ComponentVisitor v) const;
  void VisitChildren(detail::ComponentVisitor v, bool include_inactive) const;
  void VisitParents(detail::ComponentVisitor v, bool include_inactive) const;

  ~SceneObject() override;

 private:
  friend struct detail::Lifecycle;
  friend class Transform;
  SceneObject(std::string name, bool rect);

  template <class... C>
  void AddRequired(Requires<C...>) {
    (AddOneRequired<C>(), ...);
  }
  template <class C>
  void AddOneRequired() {
    if constexpr (std::is_same_v<C, RectTransform>) {
      EnsureRectTransform();
    } else {
      static_assert(std::is_base_of_v<Component, C>, "a required component is a Component type");
      if (!GetComponent<C>()) AddComponent<C>();
    }
  }

  Transform* transform_ = nullptr;
  std::vector<Component*> components_;  // owned; [0] is the transform
  int layer_ = 0;
  int scene_ = 0;  // handle of the scene the object belongs to
  bool hidden_ = false;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroying_ = false;
  bool destroy_queued_ = false;
};

// Keeps a root object (or the root of a component's object) across scene loads.
void DontDestroyOnLoad(Object* object);
// Destroys an object, a component or an asset at the end of the frame (after
// `delay` seconds of scaled time when given). It reads as alive until then.
void Destroy(Object* object, float delay = 0.0f);
// Destroys at once: OnDisable and OnDestroy run inside this call.
void DestroyImmediate(Object* object);

// The first component of type T on an active object (all objects when asked),
// walking the roots in order, depth first; null when none.
template <class T>
T* FindObjectOfType(bool include_inactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool include_inactive = false);

// Every live engine object of type T: also inactive and hidden objects, their
// components, and assets (data assets, templates, textures), oldest first.
template <class T>
std::vector<T*> FindObjectsOfTypeAll() {
  std::vector<T*> out;
  VisitLiveObjects([&out](Object* o) {
    if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
  });
  return out;
}
// The same by registered type: objects whose registered type is `type` or derives from it.
std::vector<Object*> FindObjectsOfTypeAll(const TypeInfo& type);

namespace detail {
void VisitAllObjects(ComponentVisitor v, bool include_inactive);
}

// ---- templates that need SceneObject ----

template <class T>
T* FindObjectOfType(bool include_inactive) {
  T* out = nullptr;
  detail::VisitAllObjects(detail::FirstOf<T>(out), include_inactive);
  return out;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool include_inactive) {
  std::vector<T*> out;
  detail::VisitAllObjects(detail::AllOf<T>(out), include_inactive);
  return out;
}

// A component not yet on an object (inside its constructor) finds nothing.
template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return object_ ? object_->GetComponents<T>() : std::vector<T*>();
}
template <class T>
T* Component::GetComponentInChildren(bool include_inactive) const {
  return object_ ? object_->GetComponentInChildren<T>(include_inactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool include_inactive) const {
  return object_ ? object_->GetComponentInParent<T>(include_inactive) : nullptr;
}

}  // namespace engine

#include "platform/engine/objects/transform.h"
