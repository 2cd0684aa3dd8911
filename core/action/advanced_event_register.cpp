/*
 * Fires the stored calls before the runtime listeners, and exposes the same operations to the type
 * registry.
 */
#include "core/action/advanced_event_register.h"

#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Action {

void AdvancedEventRegister::Invoke() {
  // Loaded data can leave the group null although the constructor makes one. The copy holds the
  // group until its Invoke returns.
  if (auto group = _persistentCalls) group->Invoke();
  _runtimeCalls.Invoke();
}

const engine::TypeInfo& AdvancedEventRegister::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    FunctionGroupPersistent::RegisterType();
    return engine::TypeBuilder<AdvancedEventRegister>("UDesign.Action.AdvancedEventRegister")
        .Serialized("_persistentCalls", &AdvancedEventRegister::_persistentCalls)
        .Constructor<>()
        .Method("AddListener", &AdvancedEventRegister::AddListener, {"action"})
        .Method("RemoveListener", &AdvancedEventRegister::RemoveListener, {"action"})
        .Method("Invoke", &AdvancedEventRegister::Invoke)
        .Done();
  }();
  return t;
}

}  // namespace UDesign::Action
