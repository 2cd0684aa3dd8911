/*
 * Resolves and runs the stored calls of a UI event, and registers their types. UIEvent::Invoke
 * hands each stored call to InvokePersistentCall, which checks the target, asks Resolve for the
 * method and then invokes it with the boxed arguments or with none, depending on the call's mode.
 * Resolve remembers its last result inside the call object, so it changes state although it is
 * const.
 */
#include "platform/engine/ui/ui_event.h"

#include "platform/engine/diagnostics/log_console.h"

namespace engine {

const MethodInfo* PersistentCall::Resolve(std::span<const TypeInfo* const> params) const {
  Object* target = _target.Get();
  if (!target) return nullptr;
  const uint64_t generation = TypeRegistry::Generation();
  // `params` is not part of the cache key, so one call object must keep being resolved with the
  // same parameter types.
  if (cached_target_ == target && cached_generation_ == generation) return cached_method_;
  const MethodInfo* method = nullptr;
  Instance self = Instance::OfObject(target);
  if (self.Type()) {
    if (_mode == PersistentCallMode::Void) {
      method = self.Type()->FindMethod(_methodName, std::span<const TypeInfo* const>());
    } else {
      method = self.Type()->FindMethod(_methodName, params);
    }
    // A static method counts as no match, so InvokePersistentCall warns instead of running it.
    if (method && method->IsStatic()) method = nullptr;
  }
  cached_target_ = target;
  cached_generation_ = generation;
  // Null is stored too: a failed search is not repeated until the target or the registry
  // generation differs.
  cached_method_ = method;
  return method;
}

const TypeInfo& UIEventBase::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = TypeBuilder<UIEventBase>("TarnEngine.Events.UIEventBase")
                                 .Assembly(TypeRegistry::kEngineAssembly)
                                 .Method("GetPersistentEventCount", &UIEventBase::GetPersistentEventCount)
                                 .Method("GetPersistentTarget", &UIEventBase::GetPersistentTarget, {"index"})
                                 .Method("GetPersistentMethodName", &UIEventBase::GetPersistentMethodName, {"index"})
                                 .Done();
  return t;
}

const TypeInfo& PersistentCall::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The enum goes first so that the type of `_mode` is registered before the field that uses it.
    TypeBuilder<PersistentCallMode>("TarnEngine.Events.PersistentListenerMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("EventDefined", PersistentCallMode::EventDefined)
        .Enum("Void", PersistentCallMode::Void)
        .Done();
    return TypeBuilder<PersistentCall>("TarnEngine.Events.PersistentCall")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Serialized("_target", &PersistentCall::_target)
        .Serialized("_methodName", &PersistentCall::_methodName)
        .Serialized("_mode", &PersistentCall::_mode)
        .Done();
  }();
  return t;
}

Object* UIEventBase::GetPersistentTarget(int index) const {
  if (index < 0 || index >= GetPersistentEventCount()) return nullptr;
  return _persistentCalls[static_cast<size_t>(index)].target().Get();
}

std::string UIEventBase::GetPersistentMethodName(int index) const {
  if (index < 0 || index >= GetPersistentEventCount()) return {};
  return _persistentCalls[static_cast<size_t>(index)].methodName();
}

void UIEventBase::RemovePersistentCall(int index) {
  if (index < 0 || index >= GetPersistentEventCount()) return;
  // Later calls move down one place: after removing index 1 of three, the old index 2 answers to
  // 1.
  _persistentCalls.erase(_persistentCalls.begin() + index);
}

namespace detail {

void InvokePersistentCall(const PersistentCall& call, std::span<const TypeInfo* const> params,
                          std::span<const Value> args) {
  Object* target = call.target().Get();
  if (!target) {
    // An entry with neither target nor method name is skipped silently.
    if (!call.methodName().empty())
      Debug::LogWarning("UIEvent: the target of the stored call \"" + call.methodName() + "\" is missing");
    return;
  }
  const MethodInfo* method = call.Resolve(params);
  if (!method) {
    Instance self = Instance::OfObject(target);
    Debug::LogWarning("UIEvent: no method \"" + call.methodName() + "\" on " +
                      (self.Type() ? self.Type()->FullName() : std::string("an unregistered type")));
    return;
  }
  // Must mirror the choice in Resolve: Void looked up the overload without parameters, so it gets
  // no arguments.
  if (call.mode() == PersistentCallMode::Void) {
    method->Invoke(Instance::OfObject(target), std::span<const Value>());
  } else {
    method->Invoke(Instance::OfObject(target), args);
  }
}

std::string UIEventTypeName(const std::vector<std::string>& params) {
  if (params.empty()) return "TarnEngine.Events.UIEvent";
  // The count comes before the bracketed names: one name A ends in `1[A], three end in `3[A,B,C].
  std::string name = "TarnEngine.Events.UIEvent`" + std::to_string(params.size()) + "[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) name += ",";
    name += params[i];
  }
  return name + "]";
}

}  // namespace detail

}  // namespace engine
