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
  const void* marker = nullptr;  // the binding's mark, set while the record lives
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
namespace detail {
extern char g_object_marker;
}
// Reads the value at `index` into `slot` (one read of the VM's stack per argument).
inline void ReadSlot(lua_State* L, int index, engine::StackSlot& slot) {
  using K = engine::StackSlot;
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE: slot.kind = K::kNil; return;
    case LUA_TBOOLEAN:
      slot.kind = K::kBool;
      slot.boolean = lua_toboolean(L, index) != 0;
      return;
    case LUA_TNUMBER:
      slot.kind = K::kNumber;
      slot.number = lua_tonumber(L, index);
      return;
    case LUA_TSTRING:
      slot.kind = K::kString;
      slot.text = lua_tolstring(L, index, &slot.size);
      return;
    case LUA_TUSERDATA:
      if (lua_objlen(L, index) == sizeof(LuaObject)) {
        auto* o = static_cast<LuaObject*>(lua_touserdata(L, index));
        if (o->marker == &detail::g_object_marker) {
          slot.kind = K::kObject;
          slot.object = o;
          return;
        }
      }
      slot.kind = K::kOther;
      return;
    case LUA_TFUNCTION: slot.kind = K::kFunction; return;
    default: slot.kind = K::kOther; return;
  }
}
// Reads the values from `first` to the top into `slots`.
void ReadSlots(lua_State* L, int first, int top, engine::StackSlot* slots);

class LuaStack final : public engine::CallStack {
 public:
  // Arguments from `base`, `count` of them, already read into `slots`.
  LuaStack(LuaVm* vm, lua_State* L, int base, int count, const engine::StackSlot* slots) : vm(vm), L(L), base(base) {
    SetSlots(slots, count);
  }
  // A stack for a callback: nothing to read yet.
  LuaStack(LuaVm* vm, lua_State* L, int base) : vm(vm), L(L), base(base) {
    result_.kind = engine::StackSlot::kNil;
    SetSlots(&result_, 0);
  }
  // After a callback's call: its one result, at `index`.
  void ReadResult(int index) {
    base = index;
    ReadSlot(L, index, result_);
    SetSlots(&result_, 1);
  }

  bool GetObject(int i, engine::Object*& out) override;
  bool GetHost(int i, engine::HostObject*& out) override;
  bool GetHostShared(int i, std::shared_ptr<engine::HostObject>& out) override;
  bool GetFunction(int i, std::shared_ptr<engine::ScriptFunction>& out) override;
  bool GetValue(int i, engine::Value& out) override;
  bool GetBytes(int i, std::shared_ptr<engine::ByteArray>& out) override;
  bool GetInstance(int i, const engine::TypeInfo* type, void*& out) override;
  bool GetType(int i, const engine::TypeInfo*& out) override;
  bool GetArraySize(int i, size_t& count) override;
  bool GetElement(int i, size_t k, ElementRead read, void* ctx) override;

  void PushNil() override { lua_pushnil(L); }
  void PushBool(bool v) override { lua_pushboolean(L, v ? 1 : 0); }
  void PushNumber(double v) override { lua_pushnumber(L, v); }
  void PushString(std::string_view v) override { lua_pushlstring(L, v.data(), v.size()); }
  void PushObject(engine::Object* o) override;
  void PushHost(std::shared_ptr<engine::HostObject> h) override;
  void PushValue(const engine::Value& v) override;
  void PushInstance(void* p, const engine::TypeInfo* type) override;
  void PushType(const engine::TypeInfo* type) override;
  void PushArray(size_t count, ElementPush push, const void* ctx) override;

  LuaVm* vm;
  lua_State* L;
  int base;
  int handler = 0;  // the error handler's position during a callback

 private:
  const engine::StackSlot& Slot(int i) const { return slots_[i]; }
  LuaObject* ObjectOf(int i) const {
    const engine::StackSlot& s = slots_[i];
    return s.kind == engine::StackSlot::kObject ? static_cast<LuaObject*>(s.object) : nullptr;
  }
  engine::StackSlot result_;
};

// Slots for the arguments of one call: on the C stack for the usual counts.
class SlotBuffer {
 public:
  engine::StackSlot* Get(int n) {
    if (n <= kLocal) return local_;
    big_.reset(new engine::StackSlot[static_cast<size_t>(n)]);
    return big_.get();
  }

 private:
  static constexpr int kLocal = 8;
  engine::StackSlot local_[kLocal];
  std::unique_ptr<engine::StackSlot[]> big_;
};

}  // namespace luabind
