#pragma once
// References from host code into a VM. LuaRef keeps one Lua value alive in
// the VM's registry and releases it when destroyed; once its VM has closed it
// is inert (pushes nothing, releases nothing). LuaFunction is a script
// function as a host callback target (engine::ScriptFunction): it refuses to
// run off the VM's thread ("Can't call lua function in bg thread", logged) and
// raises "Call invalid function." when its reference holds no function.

#include <memory>
#include <string>

#include "platform/engine/reflection/stack_call.h"
#include "platform/luabind/lua_api.h"
#include "platform/luabind/lua_vm.h"

namespace luabind {

class LuaRef {
 public:
  LuaRef() = default;
  // References the value at `index` of `vm`'s main stack, or of `L` (the main
  // state or a coroutine of `vm`).
  LuaRef(LuaVm& vm, int index);
  LuaRef(LuaVm& vm, lua_State* L, int index);
  ~LuaRef() { Reset(); }
  LuaRef(LuaRef&& o) noexcept : life_(std::move(o.life_)), ref_(o.ref_) { o.ref_ = LUA_NOREF; }
  LuaRef& operator=(LuaRef&& o) noexcept;
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;

  // Holds a value in a VM that is still open.
  bool IsValid() const { return ref_ != LUA_NOREF && ref_ != LUA_REFNIL && life_ && life_->L; }
  // Pushes the value (nil when invalid) on the main state, or on `L` (a
  // thread of the same VM); false when the VM has closed.
  bool Push() const;
  bool Push(lua_State* L) const;
  lua_State* State() const { return life_ ? life_->L : nullptr; }
  // The registry reference number (LUA_NOREF when empty).
  int RefId() const { return ref_; }
  const std::shared_ptr<VmLife>& Life() const { return life_; }
  void Reset();

 private:
  std::shared_ptr<VmLife> life_;
  int ref_ = LUA_NOREF;
};

// A table or other script value carried inside an engine::Value.
class LuaValueRef : public engine::HostObject {
 public:
  LuaValueRef(LuaVm& vm, int index) : ref(vm, index) {}
  LuaValueRef(LuaVm& vm, lua_State* L, int index) : ref(vm, L, index) {}
  std::string ToString() const override { return "LuaValue"; }
  LuaRef ref;
};

class LuaFunction final : public engine::ScriptFunction {
 public:
  // The function at `index` of `L` (a thread of `vm`).
  LuaFunction(LuaVm& vm, lua_State* L, int index);
  ~LuaFunction() override;

  engine::CallStack* Begin(engine::ScriptCallFrame& frame) override;
  bool Call(engine::CallStack& stack, int nargs) override;
  void End(engine::CallStack& stack) override;
  const void* Identity() const override { return identity_; }

  const LuaRef& Ref() const { return ref_; }
  // Drops the reference: later calls raise "Call invalid function.".
  void Release() { ref_.Reset(); }

 private:
  LuaRef ref_;
  const void* identity_ = nullptr;
};

}  // namespace luabind
