#pragma once
// The long-lived loop objects of the core services: one component on a scene
// object named after its role, kept across scene loads.

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"

namespace VK::Async::detail {

// Unless `slot` holds a live component: makes the scene object `name`, adds a
// T, stores it in `slot` and keeps the object across scene loads. True when it
// made one.
template <class T>
bool EnsureLoopObject(engine::Ref<T>& slot, const char* name) {
  if (slot) return false;
  auto* object = engine::SceneObject::Create(name);
  slot = object->AddComponent<T>();
  engine::DontDestroyOnLoad(object);
  return true;
}

}  // namespace VK::Async::detail
