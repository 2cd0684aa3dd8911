#pragma once
// LuaStack: the engine's CallStack over a window of a Lua stack (arguments
// from `base`, `count` of them), and the userdata that stands for a host
// object in a VM.

#include <memory>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/stack_call.h"
#include "platform/luabind/lua_api.h"

namespace luabind {

class LuaVm;

// The payload of a host object's userdata: an engine object (held by Ref, so
// a destroyed one reads dead, never freed memory) or a shared host object.
struct LuaObject {
  engine::Ref<engine::Object> object;
  std::shared_ptr<engine::HostObject> host;
  const engine::TypeInfo* type = nullptr;
  void* self = nullptr;  // the address seen as `type`
  bool borrowed = false;  // a value owned elsewhere, by address

  bool IsDead() const { return !borrowed && !host && !object.Get(); }
  // The address seen as `declaring` (this type or a base); null when it is
  // neither or the object is dead.
  void* As(const engine::TypeInfo* declaring) const;
};

// The LuaObject at `index`, or null when the value is not one of ours.
LuaObject* ToLuaObject(lua_State* L, int index);

class LuaStack final : public engine::CallStack {
 public:
  LuaStack(LuaVm* vm, lua_State* L, int base, int count) : vm(vm), L(L), base(base), count(count) {}

  int ArgCount() const override { return count; }
  bool GetBool(int i, bool& out) override;
  bool GetNumber(int i, double& out) override;
  bool GetString(int i, std::string_view& out) override;
  bool GetObject(int i, engine::Object*& out) override;
  bool GetHost(int i, engine::HostObject*& out) override;
  bool GetHostShared(int i, std::shared_ptr<engine::HostObject>& out) override;
  bool GetFunction(int i, std::shared_ptr<engine::ScriptFunction>& out) override;
  bool GetValue(int i, engine::Value& out) override;
  bool GetBytes(int i, std::shared_ptr<engine::ByteArray>& out) override;
  bool GetInstance(int i, const engine::TypeInfo* type, void*& out) override;

  void PushNil() override { lua_pushnil(L); }
  void PushBool(bool v) override { lua_pushboolean(L, v ? 1 : 0); }
  void PushNumber(double v) override { lua_pushnumber(L, v); }
  void PushString(std::string_view v) override { lua_pushlstring(L, v.data(), v.size()); }
  void PushObject(engine::Object* o) override;
  void PushHost(std::shared_ptr<engine::HostObject> h) override;
  void PushValue(const engine::Value& v) override;
  void PushInstance(void* p, const engine::TypeInfo* type) override;

  LuaVm* vm;
  lua_State* L;
  int base;
  int count;
  int handler = 0;  // the error handler's position during a callback
};

}  // namespace luabind
