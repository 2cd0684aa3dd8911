#pragma once
// UIEvent<Args...>: the engine's UI event with zero to four arguments.
//
// Two lists: persistent calls, stored in scene data (a target object and the
// name of one of its registered methods), and runtime listeners (delegates
// with identity). Invoke runs the persistent calls first, in their stored
// order, then the runtime listeners, in the order they were added.
//
// A persistent call in "event" mode calls the target's method whose parameter
// types are exactly the event's; in "void" mode the method without parameters.
// The method is resolved through the type registry on the target's run-time
// type (registered methods only, so data never reaches an arbitrary function)
// and cached until the target or the registry changes. A call whose target is
// gone or whose method cannot be found is skipped with a warning.
//
// Runtime listeners run over a snapshot: a listener added or removed while the
// event runs takes effect on the next Invoke. Listeners whose target object
// has been destroyed are skipped. An exception from a listener or a persistent
// method stops the event and propagates to the caller.
//
// Stored form: {"_persistentCalls": [{"_target": {"$ref": ...},
//               "_methodName": "OnClicked", "_mode": 0}]}.

#include <cstdint>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/reflection/value_convert.h"

namespace engine {

// How a persistent call passes arguments.
enum class PersistentCallMode : int32_t {
  EventDefined = 0,  // the event's own arguments
  Void = 1,          // none
};

// One stored call: a target and a method name.
class PersistentCall {
 public:
  PersistentCall() = default;
  PersistentCall(Object* target, std::string method, PersistentCallMode mode = PersistentCallMode::EventDefined)
      : _target(target), _methodName(std::move(method)), _mode(mode) {}

  const Ref<Object>& target() const { return _target; }
  const std::string& methodName() const { return _methodName; }
  PersistentCallMode mode() const { return _mode; }

  // The method this call reaches with `params` (the event's parameter types),
  // or null; cached per target and registry generation.
  const MethodInfo* Resolve(std::span<const TypeInfo* const> params) const;

  static const TypeInfo& RegisterType();

 private:
  Ref<Object> _target;
  std::string _methodName;
  PersistentCallMode _mode = PersistentCallMode::EventDefined;

  mutable const Object* cached_target_ = nullptr;
  mutable uint64_t cached_generation_ = 0;
  mutable const MethodInfo* cached_method_ = nullptr;
};

namespace detail {
// Runs one persistent call with the event's boxed arguments; warns and returns
// when the target or method is missing.
void InvokePersistentCall(const PersistentCall& call, std::span<const TypeInfo* const> params,
                          std::span<const Value> args);
// "TarnEngine.Events.UIEvent`2[System.Int32,System.String]".
// (names: each argument's registered full name, or its C++ name when unregistered).
std::string UIEventTypeName(const std::vector<std::string>& params);
}  // namespace detail

// The stored half, shared by every arity.
class UIEventBase {
 public:
  int GetPersistentEventCount() const { return static_cast<int>(_persistentCalls.size()); }
  // Null / "" outside 0..count-1.
  Object* GetPersistentTarget(int index) const;
  std::string GetPersistentMethodName(int index) const;
  // Appends a stored call (what the editor does; tests and code set-up use it).
  void AddPersistentCall(Object* target, std::string method, PersistentCallMode mode = PersistentCallMode::EventDefined) {
    _persistentCalls.emplace_back(target, std::move(method), mode);
  }
  void RemovePersistentCall(int index);

  // "TarnEngine.Events.UIEventBase": the stored calls' count, targets and method names.
  static const TypeInfo& RegisterType();

 protected:
  std::vector<PersistentCall> _persistentCalls;

  template <class T>
  friend class TypeBuilder;
  template <class... A>
  friend class UIEvent;
};

template <class... Args>
class UIEvent : public UIEventBase {
  static_assert(sizeof...(Args) <= 4, "a UI event takes at most four arguments");

 public:
  using Listener = Delegate<void(Args...)>;

  void AddListener(Listener listener) { listeners_.Add(std::move(listener)); }
  // Removes the first runtime listener equal to `listener`.
  void RemoveListener(const Listener& listener) { listeners_.Remove(listener); }
  // Runtime listeners only: stored calls stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  int ListenerCount() const { return listeners_.Count(); }

  void Invoke(Args... args) {
    if (!_persistentCalls.empty()) {
      const TypeInfo* params[] = {reflection::ParamType<Args>()..., nullptr};
      std::span<const TypeInfo* const> types(params, sizeof...(Args));
      const Value boxed[] = {reflection::ToValue(args)..., Value()};
      std::span<const Value> values(boxed, sizeof...(Args));
      // By index, re-reading the count: the list may change inside a call.
      for (size_t i = 0; i < _persistentCalls.size(); ++i) {
        PersistentCall call = _persistentCalls[i];  // a copy survives the event being cleared
        detail::InvokePersistentCall(call, types, values);
      }
    }
    listeners_.Invoke(args...);
  }

  static const TypeInfo& RegisterType() {
  detail::EnsureEngineTypes();
    static const TypeInfo& t = []() -> const TypeInfo& {
      PersistentCall::RegisterType();
      UIEventBase::RegisterType();
      std::vector<std::string> names;
      (names.push_back(reflection::ParamType<Args>() ? reflection::ParamType<Args>()->FullName()
                                                      : std::string(typeid(Args).name())),
       ...);
      return TypeBuilder<UIEvent>(detail::UIEventTypeName(names))
          .Assembly(TypeRegistry::kEngineAssembly)
          .template Base<UIEventBase>()
          .template Constructor<>()
          .Serialized("_persistentCalls", &UIEvent::_persistentCalls)
          .Method("RemoveAllListeners", &UIEvent::RemoveAllListeners)
          .ReadOnly("listenerCount", &UIEvent::ListenerCount)
          .Done();
    }();
    return t;
  }

 private:
  CallbackList<Args...> listeners_;
};

}  // namespace engine
