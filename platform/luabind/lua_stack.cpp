/*
 * Answers the engine's typed reads from slots already filled from the Lua stack, and goes back to
 * the stack itself for functions, tables and general values. In the object, function, byte and
 * type getters nil succeeds with a null result, and a kind that does not fit gives false. Index i
 * counts from 0 within the window, so base + i is the absolute position. Pushes that need the VM's
 * registry tables are handed to LuaVm.
 */
#include "platform/luabind/lua_stack.h"

#include <stdexcept>

#include "platform/engine/reflection/type_members.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_vm.h"

namespace luabind {

namespace detail {
// The mark every instance metatable carries at [1].
char g_object_marker;
}  // namespace detail

void* LuaObject::As(const engine::TypeInfo* declaring) const {
  // Tested first because `self` is a plain address and may point at an object that has gone.
  if (IsDead()) return nullptr;
  void* p = self;
  for (const engine::TypeInfo* t = type; t; t = t->Base()) {
    if (t == declaring) return p;
    // A base may sit at another offset inside the object, so the address is converted at every
    // step up.
    auto up = t->Members().to_base;
    if (!up) break;
    p = up(p);
  }
  // The chain did not reach `declaring`; its own converter may still get there from the engine
  // object or host.
  if (engine::Object* o = object.Get()) {
    if (auto from = declaring->Members().from_object) return from(o);
  }
  if (host) {
    if (auto from = declaring->Members().from_host) return from(host.get());
  }
  return nullptr;
}

// Ours when the userdata has a LuaObject's size and carries the mark: scripts
// cannot write a userdata's bytes, so no other value passes.
LuaObject* ToLuaObject(lua_State* L, int index) {
  // The size is compared before the cast, so reading the mark stays inside a foreign userdata's
  // block.
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(LuaObject)) return nullptr;
  auto* o = static_cast<LuaObject*>(lua_touserdata(L, index));
  return o->marker == &detail::g_object_marker ? o : nullptr;
}

void ReadSlots(lua_State* L, int first, int top, engine::StackSlot* slots) {
  // With first = 2 and top = 4 this fills slots 0 to 2; the caller provides top - first + 1 of
  // them.
  for (int i = first; i <= top; ++i) ReadSlot(L, i, slots[i - first]);
}

bool LuaStack::GetObject(int i, engine::Object*& out) {
  if (Slot(i).kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || o->host) return false;
  // A destroyed object still matches, and gives null.
  out = o->object.Get();
  return true;
}

bool LuaStack::GetHost(int i, engine::HostObject*& out) {
  if (Slot(i).kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || !o->host) return false;
  // The pointer is borrowed from the userdata's shared_ptr, so it lasts while something keeps that
  // record alive.
  out = o->host.get();
  return true;
}

bool LuaStack::GetHostShared(int i, std::shared_ptr<engine::HostObject>& out) {
  const auto kind = Slot(i).kind;
  if (kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  if (kind == engine::StackSlot::kFunction) {
    // A script function fits too, wrapped as a LuaFunction, which is itself a host object.
    out = vm->FunctionAt(L, base + i);
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || !o->host) return false;
  out = o->host;
  return true;
}

bool LuaStack::GetFunction(int i, std::shared_ptr<engine::ScriptFunction>& out) {
  const auto kind = Slot(i).kind;
  if (kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  if (kind != engine::StackSlot::kFunction) return false;
  out = vm->FunctionAt(L, base + i);
  return true;
}

bool LuaStack::GetValue(int i, engine::Value& out) {
  // Cannot miss: ToValue wraps what it has no closer form for in a LuaValueRef.
  out = vm->ToValue(L, base + i);
  return true;
}

bool LuaStack::GetBytes(int i, std::shared_ptr<engine::ByteArray>& out) {
  const engine::StackSlot& s = Slot(i);
  if (s.kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  if (s.kind == engine::StackSlot::kString) {
    // Taken by length, so zero bytes inside the string count.
    out = std::make_shared<engine::ByteArray>(s.text, s.size);
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || !o->host) return false;
  out = std::dynamic_pointer_cast<engine::ByteArray>(o->host);
  return out != nullptr;
}

bool LuaStack::GetInstance(int i, const engine::TypeInfo* type, void*& out) {
  if (Slot(i).kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || !type) return false;
  out = o->As(type);
  return out != nullptr;
}

bool LuaStack::GetType(int i, const engine::TypeInfo*& out) {
  const engine::StackSlot& s = Slot(i);
  if (s.kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  if (s.kind == engine::StackSlot::kString) {
    // A string names the type; other values go through the VM's map from class table to type.
    out = engine::TypeRegistry::FindByScriptName(std::string(s.text, s.size));
    return out != nullptr;
  }
  out = vm->TypeOfTable(L, base + i);
  return out != nullptr;
}

// Arrays are tables: their sequence part (1 .. length), read raw.
bool LuaStack::GetArraySize(int i, size_t& count) {
  const int at = base + i;
  switch (lua_type(L, at)) {
    case LUA_TNIL:
    case LUA_TNONE: count = 0; return true;
    case LUA_TTABLE: count = lua_objlen(L, at); return true;
    default: return false;
  }
}

bool LuaStack::GetElement(int i, size_t k, ElementRead read, void* ctx) {
  const int at = base + i;
  if (lua_type(L, at) != LUA_TTABLE || !lua_checkstack(L, 2)) return false;
  // k counts from 0 and Lua from 1, so k = 0 reads [1]. `at` is absolute, so the push does not
  // shift it.
  lua_rawgeti(L, at, static_cast<int>(k + 1));
  const int top = lua_gettop(L);
  engine::StackSlot slot;
  ReadSlot(L, top, slot);
  bool ok;
  {
    // The element gets a window of its own with base `top`, so the callback reads it as argument
    // 0.
    LuaStack element(vm, L, top, 1, &slot);
    ok = read(ctx, element);
  }
  lua_settop(L, top - 1);
  return ok;
}

void LuaStack::PushArray(size_t count, ElementPush push, const void* ctx) {
  // Room for the table and one element on top of it.
  if (!lua_checkstack(L, 2)) throw std::runtime_error("stack overflow (array result)");
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t k = 0; k < count; ++k) {
    // The callback must leave exactly one value, which rawseti pops into k + 1.
    push(ctx, *this, k);
    lua_rawseti(L, -2, static_cast<int>(k + 1));
  }
}

void LuaStack::PushType(const engine::TypeInfo* type) { vm->PushType(L, type); }

void LuaStack::PushObject(engine::Object* o) { vm->PushObject(L, o); }
void LuaStack::PushHost(std::shared_ptr<engine::HostObject> h) { vm->PushHost(L, std::move(h)); }
void LuaStack::PushInstance(void* p, const engine::TypeInfo* type) { vm->PushInstance(L, p, type); }
void LuaStack::PushValue(const engine::Value& v) { vm->PushValue(L, v); }

}  // namespace luabind
