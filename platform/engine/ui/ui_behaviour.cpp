/*
 * Finds a component's rect transform, describes the UI base class to the type registry, and
 * broadcasts a behaviour message through a scene subtree. The broadcast runs in two passes: it
 * first gathers references to the root and everything below it, then passes each object still
 * alive to the lifecycle code.
 */
#include "platform/engine/ui/ui_behaviour.h"

#include <vector>

#include "platform/engine/engine_internal.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

RectTransform* UIBehaviour::rectTransform() const {
  SceneObject* o = GetSceneObject();
  return o ? o->GetRectTransform() : nullptr;
}

const TypeInfo& UIBehaviour::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<UIBehaviour>("TarnEngine.EventSystems.UIBehaviour")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Behaviour>()
        .Method("IsActive", &UIBehaviour::IsActive)
        .ReadOnly("rectTransform", &UIBehaviour::rectTransform)
        .Done();
  }();
  return t;
}

namespace ui_detail {

namespace {
void Collect(Transform* t, std::vector<Ref<SceneObject>>& out) {
  // Preorder: a parent enters the list before its children, and siblings follow by child index.
  out.emplace_back(t->GetSceneObject());
  for (int i = 0; i < t->ChildCount(); ++i) Collect(t->GetChild(i), out);
}
}  // namespace

void NotifySubtree(SceneObject* root, void (Behaviour::*message)()) {
  detail::EngineState* s = detail::Lifecycle::TryState();
  // Without engine state, without a root or during shutdown the message is dropped.
  if (!s || !root || s->shutting_down) return;
  // The tree as it stands now; objects a callback destroys are skipped.
  std::vector<Ref<SceneObject>> objects;
  Collect(root->GetTransform(), objects);
  for (auto& o : objects)
    if (SceneObject* so = o.Get()) detail::Lifecycle::NotifyBehaviours(*s, so, message);
}

}  // namespace ui_detail

}  // namespace engine
