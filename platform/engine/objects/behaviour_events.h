#pragma once
// Render and physics events of a scene object, as records: the engine has no
// renderer or physics of its own, so whoever keeps those records (tests, the
// render and physics stand-ins) fires the events here. Each event calls the
// same-named callback of every behaviour on the object, in component order,
// while the object is active in the hierarchy; an exception from a callback is
// logged and the walk goes on.

#include <memory>

#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"

namespace engine {

// A collider component (3D or 2D); it only marks the object as physical.
class Collider : public Component {};
class Collider2D : public Component {};

// One contact between two objects.
class Collision : public HostObject {
 public:
  Ref<Object> collider;     // the other object's collider
  Ref<Object> sceneObject;  // the other scene object
};
class Collision2D : public HostObject {
 public:
  Ref<Object> collider;
  Ref<Object> otherCollider;  // this object's collider
  Ref<Object> sceneObject;
};

namespace behaviour_events {

void BecameVisible(SceneObject& object);
void BecameInvisible(SceneObject& object);
void ParticleSystemStopped(SceneObject& object);

enum class Phase { Enter, Stay, Exit };
void CollisionEvent(SceneObject& object, Phase phase, const std::shared_ptr<Collision>& collision);
void CollisionEvent2D(SceneObject& object, Phase phase, const std::shared_ptr<Collision2D>& collision);
void TriggerEvent(SceneObject& object, Phase phase, Collider* other);
void TriggerEvent2D(SceneObject& object, Phase phase, Collider2D* other);

}  // namespace behaviour_events
}  // namespace engine
