#pragma once
// Event bindings: AddListener(function), RemoveListener(function) and
// Invoke(argument) on an event object, for scripts.
//
// An event type E (the engine's UIEvent<A...>) needs: E::Listener, a
// Delegate<void(A...)>; AddListener(Listener), RemoveListener(const Listener&)
// and Invoke(A...).
// The listener made for a script function carries the function's identity,
// so the same function makes an equal listener: RemoveListener(f) removes
// what AddListener(f) added. A script error inside a listener is reported by
// the binding's error handler and the event goes on with its other listeners.
//
// LuaTarnEvent<E, A...>::RegisterType(name) registers the binding under its
// own name with E as its base (New() makes an event a script owns);
// BindEventType puts its entries on E's table in a VM (the binding first, then
// the event type's own members).

#include <memory>
#include <string>
#include <utility>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/value.h"
#include "platform/engine/reflection/stack_call.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/ui_event.h"

namespace luabind {
class LuaVm;
}

namespace Corvid {

template <class E, class... A>
class LuaTarnEvent : public E {
 public:
  using Listener = typename E::Listener;
  using ScriptFn = std::shared_ptr<engine::ScriptFunction>;

  // The listener standing for `f`: equal for the same script function.
  static Listener ListenerOf(const ScriptFn& f) {
    if (!f) throw engine::ArgumentNullError("call");
    return engine::reflection::ScriptDelegate<void, A...>(f);
  }
  static void AddListener(E* e, ScriptFn f) { Target(e).AddListener(ListenerOf(f)); }
  static void RemoveListener(E* e, ScriptFn f) { Target(e).RemoveListener(ListenerOf(f)); }
  static void Invoke(E* e, A... a) { Target(e).Invoke(a...); }

  static const engine::TypeInfo& RegisterType(std::string name) {
    E::RegisterType();
    return engine::TypeBuilder<LuaTarnEvent>(std::move(name))
        .template Base<E>()
        .template Constructor<>()
        .StaticMethod("AddListener", &LuaTarnEvent::AddListener, {"call"})
        .StaticMethod("RemoveListener", &LuaTarnEvent::RemoveListener, {"call"})
        .StaticMethod("Invoke", &LuaTarnEvent::Invoke)
        .Done();
  }

 private:
  static E& Target(E* e) {
    if (!e) throw engine::NullReferenceError();
    return *e;
  }
};

// Binds `binding` (a LuaTarnEvent registration) onto its event base's table in `vm`.
void BindEventType(luabind::LuaVm& vm, const engine::TypeInfo& binding);

}  // namespace Corvid
