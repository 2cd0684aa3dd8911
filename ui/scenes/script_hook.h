#pragma once
// Script functions as the UI scene layer's single-slot hooks. A script sets a
// hook by assigning a function (nil clears it) and reads back the function it
// set, so it can chain another one onto it; a hook set by host code reads as
// an opaque value.

#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/base/value.h"
#include "platform/engine/reflection/stack_call.h"

namespace ui_scenes_detail {

using ScriptFn = std::shared_ptr<engine::ScriptFunction>;

// A script function as a hook of shape void(A...). A script error is
// reported by the binding and the caller goes on.
template <class... A>
struct ScriptHook {
  ScriptFn fn;
  void operator()(const A&... a) const { engine::reflection::CallScript<void>(*fn, a...); }
};

template <class... A>
std::function<void(A...)> HookOf(ScriptFn f) {
  if (!f) return {};
  return ScriptHook<std::remove_cvref_t<A>...>{std::move(f)};
}

// What a script reads back: the function behind a hook of type H, a host
// hook boxed, or nil.
template <class H, class F>
engine::Value HookValue(const F& hook) {
  if (!hook) return engine::Value();
  if (const H* h = hook.template target<H>()) return engine::Value(std::static_pointer_cast<engine::HostObject>(h->fn));
  return engine::Value::Box(hook);
}

// Calls a copy of `hook` when it is set, so a hook that clears or replaces
// itself, or destroys the scene holding it, does not destroy the callable it
// is running in.
template <class F, class... A>
void CallHook(const F& hook, A&&... a) {
  if (!hook) return;
  F copy = hook;
  copy(std::forward<A>(a)...);
}

}  // namespace ui_scenes_detail
