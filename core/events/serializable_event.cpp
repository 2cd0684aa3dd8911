#include "core/events/serializable_event.h"

#include "platform/engine/reflection/type_builder.h"

namespace VK::Events {

void SerializableEventBase::InvokePersistentCalls(std::span<const engine::Value> args) {
  if (auto group = _persistentCalls) group->Invoke(args);
}

std::shared_ptr<SerializableEventBase> SerializableEventBase::Clone() const {
  auto copy = std::make_shared<SerializableEventBase>(*this);
  if (_persistentCalls) copy->_persistentCalls = _persistentCalls->Clone();
  return copy;
}

SerializableCallbackGroup& SerializableEventBase::EnsurePersistentCalls() {
  if (!_persistentCalls) _persistentCalls = std::make_shared<SerializableCallbackGroup>();
  return *_persistentCalls;
}

const engine::TypeInfo& SerializableEventBase::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    SerializableCallbackGroup::RegisterType();
    return engine::TypeBuilder<SerializableEventBase>("VK.Events.SerializableEventBase")
        .Serialized("_persistentCalls", &SerializableEventBase::_persistentCalls)
        .Done();
  }();
  return t;
}

void SerializableEvent::Invoke() {
  InvokePersistentCalls(EMPTY_ARGS());
  if (_runtimeCalls.empty()) return;
  const std::vector<RuntimeCall> snapshot = _runtimeCalls;
  for (const auto& call : snapshot) call();
}

std::shared_ptr<SerializableEventBase> SerializableEvent::Clone() const { return CloneEvent(); }

std::shared_ptr<SerializableEvent> SerializableEvent::CloneEvent() const {
  auto copy = std::make_shared<SerializableEvent>(*this);
  if (_persistentCalls) copy->_persistentCalls = _persistentCalls->Clone();
  copy->_runtimeCalls = _runtimeCalls;
  return copy;
}

void SerializableEvent::AddRuntimeCall(RuntimeCall call) {
  if (!call.IsEmpty()) _runtimeCalls.push_back(std::move(call));
}

bool SerializableEvent::RemoveRuntimeCall(const RuntimeCall& call) {
  for (size_t i = 0; i < _runtimeCalls.size(); ++i) {
    if (_runtimeCalls[i] == call) {
      _runtimeCalls.erase(_runtimeCalls.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

const engine::TypeInfo& SerializableEvent::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    SerializableEventBase::RegisterType();
    return engine::TypeBuilder<SerializableEvent>("VK.Events.SerializableEvent")
        .Base<SerializableEventBase>()
        .Method("Invoke", &SerializableEvent::Invoke)
        .Done();
  }();
  return t;
}

}  // namespace VK::Events
