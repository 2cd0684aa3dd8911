/*
 * Registers the event records by calling each type's own RegisterType in turn, and defines the one
 * for the enumerable event base.
 */
#include "core/events/enumable_event.h"
#include "core/events/events_types.h"
#include "core/events/serializable_event.h"

namespace VK::Events {

const engine::TypeInfo& EnumableEventBase::RegisterType() {
  // The static reference makes the builder run on the first call only.
  static const engine::TypeInfo& t =
      engine::TypeBuilder<EnumableEventBase>("VK.Events.EnumableEventBase").Done();
  return t;
}

void RegisterEventTypes() {
  SerializableArguement::RegisterType();
  SerializableCallback::RegisterType();
  SerializableCallbackGroup::RegisterType();
  SerializableEventBase::RegisterType();
  SerializableEvent::RegisterType();
  EnumableEventBase::RegisterType();
}

}  // namespace VK::Events
