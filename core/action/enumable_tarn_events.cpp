/*
 * Runs the stored and runtime calls of one enum-keyed entry and supplies the text by which entries
 * are matched to values. That text comes from the enumeration's type record when there is one.
 */
#include "core/action/enumable_tarn_events.h"

namespace UDesign::Action {

FunctionGroupPersistent& EnumableTarnEventEntry::evt() {
  if (!_evt) _evt = std::make_shared<FunctionGroupPersistent>();
  return *_evt;
}

void EnumableTarnEventEntry::Invoke() {
  // Tests the member directly instead of calling evt(), so firing does not create an empty group;
  // the copy keeps the group alive during its calls.
  if (auto group = _evt) group->Invoke();
  _runtimeListeners.Invoke();
}

const engine::TypeInfo& EnumableTarnEventEntry::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    FunctionGroupPersistent::RegisterType();
    return engine::TypeBuilder<EnumableTarnEventEntry>("UDesign.Action.EnumableTarnEventEntry")
        .Serialized("_enumName", &EnumableTarnEventEntry::_enumName)
        .Serialized("_evt", &EnumableTarnEventEntry::_evt)
        .ReadOnly("enumName", &EnumableTarnEventEntry::enumName)
        .Method("Invoke", &EnumableTarnEventEntry::Invoke)
        .Method("AddListener", &EnumableTarnEventEntry::AddListener, {"action"})
        .Method("RemoveListener", &EnumableTarnEventEntry::RemoveListener, {"action"})
        .Done();
  }();
  return t;
}

std::string EnumableTarnEventsBase::NameOf(int64_t value) const {
  // The type is null while the enumeration is unregistered. Value 7 is then named "7", and by its
  // registered name afterwards, so an entry made under one name is not found under the other.
  if (_enumType) {
    if (auto name = _enumType->EnumName(value)) return *name;
  }
  return std::to_string(value);
}

const engine::TypeInfo& EnumableTarnEventsBase::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    EnumableTarnEventEntry::RegisterType();
    return engine::TypeBuilder<EnumableTarnEventsBase>("UDesign.Action.EnumableTarnEventsBase").Done();
  }();
  return t;
}

}  // namespace UDesign::Action
