/*
 * Keeps Lua values alive through registry slots and calls Lua functions held that way. A ref
 * shares a life record with its VM, and its pushes and releases check the record's state pointer
 * first. A call runs as Begin, arguments pushed by the caller, Call, then End, with the LuaStack
 * living inside the caller's frame.
 */
#include "platform/luabind/lua_ref.h"

#include <new>
#include <stdexcept>
#include <string>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/luabind/lua_stack.h"

namespace luabind {

LuaRef::LuaRef(LuaVm& vm, int index) : LuaRef(vm, vm.State(), index) {}

LuaRef::LuaRef(LuaVm& vm, lua_State* L, int index) : life_(vm.Life()) {
  lua_pushvalue(L, index);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef& LuaRef::operator=(LuaRef&& o) noexcept {
  if (this != &o) {
    // Reset needs the old life_ to free the old slot, so it runs before the move; clearing o.ref_
    // leaves the slot one owner.
    Reset();
    life_ = std::move(o.life_);
    ref_ = o.ref_;
    o.ref_ = LUA_NOREF;
  }
  return *this;
}

bool LuaRef::Push() const { return life_ && Push(life_->L); }

bool LuaRef::Push(lua_State* L) const {
  if (!life_ || !life_->L) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return true;
}

void LuaRef::Reset() {
  if (life_ && life_->L && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) luaL_unref(life_->L, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
  life_.reset();
}

LuaFunction::LuaFunction(LuaVm& vm, lua_State* L, int index) : ref_(vm, L, index), identity_(lua_topointer(L, index)) {}

LuaFunction::~LuaFunction() {
  const auto& life = ref_.Life();
  if (life && life->L) life->vm->ForgetFunction(identity_);
}

static_assert(sizeof(LuaStack) <= sizeof(engine::ScriptCallFrame::storage), "a call frame holds a LuaStack");

engine::CallStack* LuaFunction::Begin(engine::ScriptCallFrame& frame) {
  const auto& life = ref_.Life();
  if (!life || !life->L) throw std::runtime_error("Call invalid function.");
  if (std::this_thread::get_id() != life->owner) {
    engine::Debug::LogError("Can't call lua function in bg thread");
    return nullptr;
  }
  lua_State* L = life->L;
  // With 3 values on the stack, the handler lands at 4, the function at 5, and arguments start at
  // 6.
  const int h = lua_gettop(L) + 1;
  life->vm->PushErrorHandler();
  ref_.Push();
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    lua_settop(L, h - 1);
    throw std::runtime_error("Call invalid function.");
  }
  auto* s = new (frame.storage) LuaStack(life->vm, L, h + 2);
  s->handler = h;
  return s;
}

bool LuaFunction::Call(engine::CallStack& stack, int nargs) {
  auto& s = static_cast<LuaStack&>(stack);
  // lua_pcall replaces the function and its arguments with one value, result or error message, at
  // handler + 1.
  const bool ok = lua_pcall(s.L, nargs, 1, s.handler) == 0;
  if (!ok) {
    const char* msg = lua_tostring(s.L, -1);
    std::string text = msg ? msg : "(error object is not a string)";
    // A callback runs inside a host call, which a coroutine cannot yield across: say so.
    if (text.find("attempt to yield") != std::string::npos) {
      text = "A host callback cannot yield (the host is waiting for its result): " + text;
      lua_pop(s.L, 1);  // the caller reads the same text as the log
      lua_pushlstring(s.L, text.data(), text.size());
    }
    LuaVm::ReportError(text);
  }
  s.ReadResult(s.handler + 1);
  return ok;
}

void LuaFunction::End(engine::CallStack& stack) {
  auto& s = static_cast<LuaStack&>(stack);
  // Drops the handler and everything above it, back to the height Begin found; s.handler must be
  // read before the destructor runs.
  lua_settop(s.L, s.handler - 1);
  s.~LuaStack();
}

}  // namespace luabind
