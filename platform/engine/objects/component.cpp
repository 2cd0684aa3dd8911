/*
 * Links components to their scene object and to the engine's Lifecycle, which does the actual work
 * for enabling and routines. Most calls tolerate a component without an object or an absent engine
 * state.
 */
#include "platform/engine/objects/component.h"

#include <atomic>

#include "platform/engine/engine_internal.h"

namespace engine {

using detail::Lifecycle;

Component::~Component() = default;

uint32_t detail::NextComponentKind() {
  static std::atomic<uint32_t> next{0};
  const uint32_t n = next.fetch_add(1, std::memory_order_relaxed);
  // The first type gets 1, the 32nd 0x80000000, later ones 0. Shifting by 32 or more would be
  // undefined.
  return n < 32 ? 1u << n : 0u;
}

Transform* Component::GetTransform() const { return object_ ? object_->GetTransform() : nullptr; }

const std::string& Component::Name() const {
  // A reference is returned, so the empty name needs static storage.
  static const std::string kNone;
  return object_ ? object_->Name() : kNone;
}

void Component::SetName(std::string name) {
  if (object_) object_->SetName(std::move(name));
}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // enabled_ is already updated here, so the sync sees the new value.
  if (detail::EngineState* s = Lifecycle::TryState(); s && GetSceneObject()) Lifecycle::SyncBehaviour(*s, this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && IsAlive() && GetSceneObject() && GetSceneObject()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  detail::EngineState& s = Lifecycle::StateOf("Starting a routine");
  return Lifecycle::StartRoutine(s, this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  detail::EngineState* s = Lifecycle::TryState();
  auto task = handle.task_.lock();
  // Ignores handles whose task is gone or belongs to another behaviour.
  if (!s || !task || task->host != this) return;
  Lifecycle::StopTask(*s, *task);
}

void Behaviour::StopAllRoutines() {
  if (detail::EngineState* s = Lifecycle::TryState(); s && routine_count_ > 0) Lifecycle::StopAllFor(*s, this);
}

}  // namespace engine
