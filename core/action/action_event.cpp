/*
 * Runs an event's stored calls and then its runtime listeners, and lets an action object find or
 * create its event for a type. The group of stored calls is created lazily, so an event may have
 * none and still be invoked. Registration describes the stored fields under fixed names, parts
 * first.
 */
#include "core/action/action_event.h"

#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Action {

FunctionGroupPersistent& ActionEvent::persistentCalls() {
  if (!_persistentCalls) _persistentCalls = std::make_shared<FunctionGroupPersistent>();
  return *_persistentCalls;
}

void ActionEvent::Invoke() {
  // The local shared_ptr keeps the group alive until its calls return, even if one of them makes
  // the event drop it.
  if (auto group = _persistentCalls) group->Invoke();
  _onCall.Invoke();
}

const engine::TypeInfo& ActionEvent::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The group type and the enum are registered before the record whose fields use them.
    FunctionGroupPersistent::RegisterType();
    engine::TypeBuilder<ActionEventType>("UDesign.Action.ActionEventType")
        .Enum("OnActive", ActionEventType::OnActive)
        .Enum("OnDeactive", ActionEventType::OnDeactive)
        .Done();
    return engine::TypeBuilder<ActionEvent>("UDesign.Action.ActionEvent")
        .Serialized("_eventType", &ActionEvent::_eventType)
        .Serialized("_persistentCalls", &ActionEvent::_persistentCalls)
        .ReadOnly("type", &ActionEvent::type)
        .Method("Invoke", &ActionEvent::Invoke)
        .Done();
  }();
  return t;
}

std::shared_ptr<ActionEvent> ActionObject::GetEvent(ActionEventType type) const {
  // Null elements are skipped, and with two events of one type the earlier one is returned.
  for (const auto& e : _events)
    if (e && e->type() == type) return e;
  return nullptr;
}

std::shared_ptr<ActionEvent> ActionObject::EnsureEvent(ActionEventType type) {
  if (auto e = GetEvent(type)) return e;
  // The new event starts without a persistent group; persistentCalls() makes one on first use.
  auto e = std::make_shared<ActionEvent>(type);
  _events.push_back(e);
  return e;
}

const engine::TypeInfo& ActionObject::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    ActionEvent::RegisterType();
    return engine::TypeBuilder<ActionObject>("UDesign.Action.ActionObject")
        .Serialized("_actionID", &ActionObject::_actionID)
        .Serialized("_events", &ActionObject::_events)
        .ReadOnly("actionID", &ActionObject::actionID)
        .Done();
  }();
  return t;
}

}  // namespace UDesign::Action
