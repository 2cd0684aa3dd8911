/*
 * Turns each recorded event into a callback on the behaviours of one object. All the public
 * functions go through Send, which handles the activity check, the list of targets and exceptions;
 * they differ only in which callback they pick.
 */
#include "platform/engine/objects/behaviour_events.h"

#include <exception>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"

namespace engine::behaviour_events {

namespace {

// Activity is checked once, up front: a callback that deactivates the object does not stop the
// rest. Enabled() is not consulted, so disabled behaviours are called too.
template <class F>
void Send(SceneObject& object, F&& f) {
  if (!object.ActiveInHierarchy()) return;
  // Held as Refs because a callback may destroy a later behaviour; its Get() then gives null and
  // it is skipped.
  std::vector<Ref<Behaviour>> targets;
  for (Behaviour* b : object.GetComponents<Behaviour>()) targets.emplace_back(b);
  for (auto& r : targets) {
    Behaviour* b = r.Get();
    if (!b) continue;
    // Inside the loop, so one throwing callback does not cost the others theirs.
    try {
      f(b);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

}  // namespace

void BecameVisible(SceneObject& object) {
  Send(object, [](Behaviour* b) { b->OnBecameVisible(); });
}
void BecameInvisible(SceneObject& object) {
  Send(object, [](Behaviour* b) { b->OnBecameInvisible(); });
}
void ParticleSystemStopped(SceneObject& object) {
  Send(object, [](Behaviour* b) { b->OnParticleSystemStopped(); });
}

// All targets share the same Collision object, so a change made by one callback is seen by the
// next.
void CollisionEvent(SceneObject& object, Phase phase, const std::shared_ptr<Collision>& c) {
  Send(object, [&](Behaviour* b) {
    if (phase == Phase::Enter) b->OnCollisionEnter(c);
    else if (phase == Phase::Stay) b->OnCollisionStay(c);
    else b->OnCollisionExit(c);
  });
}
void CollisionEvent2D(SceneObject& object, Phase phase, const std::shared_ptr<Collision2D>& c) {
  Send(object, [&](Behaviour* b) {
    if (phase == Phase::Enter) b->OnCollisionEnter2D(c);
    else if (phase == Phase::Stay) b->OnCollisionStay2D(c);
    else b->OnCollisionExit2D(c);
  });
}
void TriggerEvent(SceneObject& object, Phase phase, Collider* other) {
  Send(object, [&](Behaviour* b) {
    if (phase == Phase::Enter) b->OnTriggerEnter(other);
    else if (phase == Phase::Stay) b->OnTriggerStay(other);
    else b->OnTriggerExit(other);
  });
}
void TriggerEvent2D(SceneObject& object, Phase phase, Collider2D* other) {
  Send(object, [&](Behaviour* b) {
    if (phase == Phase::Enter) b->OnTriggerEnter2D(other);
    else if (phase == Phase::Stay) b->OnTriggerStay2D(other);
    else b->OnTriggerExit2D(other);
  });
}

}  // namespace engine::behaviour_events
