#pragma once
// Callbacks that scripts hand to registered members arrive as std::function;
// listener lists remove by equality, so they are kept as Delegates whose
// identity is the script function's (the same Lua function compares equal
// however often it is passed). A host std::function gets an identity of its own.

#include <functional>
#include <utility>

#include "platform/engine/base/delegate.h"
#include "platform/engine/reflection/stack_call.h"

namespace LB::Services {

template <class R, class... A>
engine::Delegate<R(A...)> ToDelegate(std::function<R(A...)> fn) {
  if (!fn) return {};
  using Shape = engine::reflection::CallbackShape<std::function<R(A...)>>;
  if (engine::ScriptFunction* sf = Shape::ScriptOf(fn)) {
    const void* id = sf->Identity();
    return engine::Delegate<R(A...)>::Keyed(id, std::move(fn));
  }
  auto holder = std::make_shared<std::function<R(A...)>>(std::move(fn));
  return engine::Delegate<R(A...)>::Keyed(holder.get(), [holder](A... a) -> R { return (*holder)(a...); });
}

}  // namespace LB::Services
