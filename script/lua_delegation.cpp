/*
 * Runs a script function as a promise handler inside a call frame that is ended on both ways out,
 * the returned value and the thrown error.
 */
#include "script/lua_delegation.h"

namespace Corvid {

std::function<engine::Value(engine::Value)> LuaDelegation::PromiseHandler(std::shared_ptr<engine::ScriptFunction> f) {
  if (!f) return {};
  return [f](engine::Value v) -> engine::Value {
    engine::ScriptCallFrame frame;
    engine::CallStack* s = f->Begin(frame);
    if (!s) return {};
    // Made only once Begin has given a stack, so each End matches a Begin.
    struct Ender {
      engine::ScriptFunction& f;
      engine::CallStack& s;
      ~Ender() { f.End(s); }
    } ender{*f, *s};
    s->PushValue(v);
    engine::Value out;
    if (f->Call(*s, 1)) {
      s->GetValue(0, out);
      return out;
    }
    std::string_view text;
    std::string message = s->GetString(0, text) ? std::string(text) : std::string("script error");
    throw LuaScriptError(message);
  };
}

}  // namespace Corvid
