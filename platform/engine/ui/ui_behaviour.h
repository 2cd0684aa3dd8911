#pragma once
// UIBehaviour: the base of the UI components. It hears three messages the
// UI system sends besides the usual behaviour callbacks:
//   OnCanvasHierarchyChanged        a canvas on this object or above was
//                                   added, enabled, disabled or destroyed, or
//                                   this object (or one above) was re-parented
//   OnRectTransformDimensionsChange its rect transform changed size
//   OnCanvasGroupChanged            a canvas group on this object or above changed
// The messages reach behaviours that have been awoken (active or not); a
// subclass that overrides OnTransformParentChanged calls this base's.

#include <type_traits>

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

namespace engine {

class TypeInfo;

class UIBehaviour : public Behaviour {
 public:
  // Active and enabled.
  bool IsActive() const { return IsActiveAndEnabled(); }
  // The object's rect transform, or null on a plain transform.
  RectTransform* rectTransform() const;

  void OnTransformParentChanged() override { OnCanvasHierarchyChanged(); }

  static const TypeInfo& RegisterType();

 protected:
  UIBehaviour() = default;
};

namespace ui_detail {
// Calls f(T*) for each component of type T on `o`, in component order, with
// no allocation; f returns true to stop.
template <class T, class F>
void ForEachOwn(const SceneObject* o, F&& f) {
  using Fn = std::remove_reference_t<F>;
  o->VisitOwn({const_cast<void*>(static_cast<const void*>(&f)), [](void* ctx, Component* c) {
                 T* t = c->template As<T>();
                 return t ? static_cast<bool>((*static_cast<Fn*>(ctx))(t)) : false;
               }});
}
// Sends `message` to the awoken behaviours of `root` and of everything below it, depth first.
void NotifySubtree(SceneObject* root, void (Behaviour::*message)());
}  // namespace ui_detail

}  // namespace engine
