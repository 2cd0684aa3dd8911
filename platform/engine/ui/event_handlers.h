#pragma once
// The handler interfaces of pointer and selection events, and ExecuteEvents,
// which sends one to an object: every enabled component of the target that
// implements the handler is called, in component order (over a snapshot, so
// handlers may add or remove components).

#include <vector>

#include "platform/engine/ui/event_system.h"

namespace engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

#define TARN_POINTER_HANDLER(Name, Method) \
  class Name : public virtual IEventSystemHandler { \
   public: \
    virtual void Method(PointerEventData& eventData) = 0; \
  };
#define TARN_BASE_HANDLER(Name, Method) \
  class Name : public virtual IEventSystemHandler { \
   public: \
    virtual void Method(BaseEventData& eventData) = 0; \
  };

TARN_POINTER_HANDLER(IPointerEnterHandler, OnPointerEnter)
TARN_POINTER_HANDLER(IPointerExitHandler, OnPointerExit)
TARN_POINTER_HANDLER(IPointerDownHandler, OnPointerDown)
TARN_POINTER_HANDLER(IPointerUpHandler, OnPointerUp)
TARN_POINTER_HANDLER(IPointerClickHandler, OnPointerClick)
TARN_POINTER_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag)
TARN_POINTER_HANDLER(IBeginDragHandler, OnBeginDrag)
TARN_POINTER_HANDLER(IDragHandler, OnDrag)
TARN_POINTER_HANDLER(IEndDragHandler, OnEndDrag)
TARN_POINTER_HANDLER(IDropHandler, OnDrop)
TARN_POINTER_HANDLER(IScrollHandler, OnScroll)
TARN_BASE_HANDLER(ISelectHandler, OnSelect)
TARN_BASE_HANDLER(IDeselectHandler, OnDeselect)
TARN_BASE_HANDLER(IUpdateSelectedHandler, OnUpdateSelected)
TARN_BASE_HANDLER(ISubmitHandler, OnSubmit)
TARN_BASE_HANDLER(ICancelHandler, OnCancel)

class IMoveHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnMove(AxisEventData& eventData) = 0;
};

#undef TARN_POINTER_HANDLER
#undef TARN_BASE_HANDLER

class ExecuteEvents {
 public:
  // Calls `fn` on every enabled component of `target` implementing H; false when none.
  template <class H, class D>
  static bool Execute(SceneObject* target, D& data, void (H::*fn)(D&)) {
    if (!target) return false;
    std::vector<H*> handlers;
    Collect(target, handlers);
    std::vector<Ref<Component>> alive;
    alive.reserve(handlers.size());
    for (H* h : handlers) alive.emplace_back(dynamic_cast<Component*>(h));
    bool any = false;
    for (size_t i = 0; i < handlers.size(); ++i) {
      if (!alive[i]) continue;  // destroyed by an earlier handler
      (handlers[i]->*fn)(data);
      any = true;
    }
    return any;
  }
  // Whether `o` has an enabled component implementing H.
  template <class H>
  static bool CanHandleEvent(const SceneObject* o) {
    std::vector<H*> handlers;
    if (o) Collect(o, handlers);
    return !handlers.empty();
  }
  // The first object at or above `root` that can handle H; null when none.
  template <class H>
  static SceneObject* GetEventHandler(SceneObject* root) {
    for (Transform* t = root ? root->GetTransform() : nullptr; t; t = t->Parent())
      if (CanHandleEvent<H>(t->GetSceneObject())) return t->GetSceneObject();
    return nullptr;
  }
  // Executes on the first handler at or above `root`; returns that object (null when none).
  template <class H, class D>
  static SceneObject* ExecuteHierarchy(SceneObject* root, D& data, void (H::*fn)(D&)) {
    SceneObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, data, fn);
    return target;
  }

 private:
  template <class H>
  static void Collect(const SceneObject* o, std::vector<H*>& out) {
    if (!o->ActiveInHierarchy()) return;
    ui_detail::ForEachOwn<H>(o, [&](H* h) {
      auto* b = dynamic_cast<Behaviour*>(h);
      if (!b || b->IsActiveAndEnabled()) out.push_back(h);
      return false;
    });
  }
};

}  // namespace engine
