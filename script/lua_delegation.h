#pragma once
// LuaDelegation: script functions as host callbacks. One generic adapter per
// callback shape: Make<R(A...)>(f) gives a std::function of that shape that
// pushes its arguments (enumerations as numbers), calls f in protected mode
// with the binding's error handler and converts f's first result back. A
// failed call has been reported by the handler; the callback then gives its
// result type's default (never the error text as a value).
//
// Promise handlers are the exception: a handler that fails rejects the chain
// with the script error (PromiseHandler).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/base/value.h"
#include "platform/engine/reflection/stack_call.h"

namespace Corvid {

// A script error carried out of a callback as a host exception.
class LuaScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LuaDelegation {
 public:
  template <class Sig>
  static std::function<Sig> Make(std::shared_ptr<engine::ScriptFunction> f) {
    return engine::reflection::CallbackShape<std::function<Sig>>::Make(std::move(f));
  }

  // The adapter call itself: f(args...) converted to R.
  template <class R, class... A>
  static R Call(engine::ScriptFunction& f, const A&... args) {
    return engine::reflection::CallScript<R>(f, args...);
  }

  // A promise success or error handler: its result is the chained value; a
  // failure throws LuaScriptError with the script's error text.
  static std::function<engine::Value(engine::Value)> PromiseHandler(std::shared_ptr<engine::ScriptFunction> f);
};

}  // namespace Corvid
