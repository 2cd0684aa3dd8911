#include "platform/luabind/lua_stack.h"

#include "platform/engine/reflection/type_members.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_vm.h"

namespace luabind {

namespace detail {
// The mark every instance metatable carries at [1].
char g_object_marker;
}  // namespace detail

void* LuaObject::As(const engine::TypeInfo* declaring) const {
  if (IsDead()) return nullptr;
  void* p = self;
  for (const engine::TypeInfo* t = type; t; t = t->Base()) {
    if (t == declaring) return p;
    auto up = t->Members().to_base;
    if (!up) break;
    p = up(p);
  }
  if (engine::Object* o = object.Get()) {
    if (auto from = declaring->Members().from_object) return from(o);
  }
  if (host) {
    if (auto from = declaring->Members().from_host) return from(host.get());
  }
  return nullptr;
}

LuaObject* ToLuaObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_rawgeti(L, -1, 1);
  const bool ours = lua_touserdata(L, -1) == &detail::g_object_marker;
  lua_pop(L, 2);
  return ours ? static_cast<LuaObject*>(lua_touserdata(L, index)) : nullptr;
}

bool LuaStack::GetBool(int i, bool& out) {
  const int idx = base + i;
  if (lua_type(L, idx) != LUA_TBOOLEAN) return false;
  out = lua_toboolean(L, idx) != 0;
  return true;
}

bool LuaStack::GetNumber(int i, double& out) {
  const int idx = base + i;
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  out = lua_tonumber(L, idx);
  return true;
}

bool LuaStack::GetString(int i, std::string_view& out) {
  const int idx = base + i;
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL) {
    out = {};
    return true;
  }
  if (t != LUA_TSTRING) return false;
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  out = std::string_view(s, n);
  return true;
}

bool LuaStack::GetObject(int i, engine::Object*& out) {
  const int idx = base + i;
  if (lua_type(L, idx) == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ToLuaObject(L, idx);
  if (!o || o->host) return false;
  out = o->object.Get();
  return true;
}

bool LuaStack::GetHost(int i, engine::HostObject*& out) {
  const int idx = base + i;
  if (lua_type(L, idx) == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ToLuaObject(L, idx);
  if (!o || !o->host) return false;
  out = o->host.get();
  return true;
}

bool LuaStack::GetHostShared(int i, std::shared_ptr<engine::HostObject>& out) {
  const int idx = base + i;
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  if (t == LUA_TFUNCTION) {
    out = vm->FunctionAt(idx);
    return true;
  }
  LuaObject* o = ToLuaObject(L, idx);
  if (!o || !o->host) return false;
  out = o->host;
  return true;
}

bool LuaStack::GetFunction(int i, std::shared_ptr<engine::ScriptFunction>& out) {
  const int idx = base + i;
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  if (t != LUA_TFUNCTION) return false;
  out = vm->FunctionAt(idx);
  return true;
}

bool LuaStack::GetValue(int i, engine::Value& out) {
  out = vm->ToValue(base + i);
  return true;
}

bool LuaStack::GetBytes(int i, std::shared_ptr<engine::ByteArray>& out) {
  const int idx = base + i;
  const int t = lua_type(L, idx);
  if (t == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  if (t == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    out = std::make_shared<engine::ByteArray>(s, n);
    return true;
  }
  LuaObject* o = ToLuaObject(L, idx);
  if (!o || !o->host) return false;
  out = std::dynamic_pointer_cast<engine::ByteArray>(o->host);
  return out != nullptr;
}

bool LuaStack::GetInstance(int i, const engine::TypeInfo* type, void*& out) {
  const int idx = base + i;
  if (lua_type(L, idx) == LUA_TNIL) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ToLuaObject(L, idx);
  if (!o || !type) return false;
  out = o->As(type);
  return out != nullptr;
}

void LuaStack::PushObject(engine::Object* o) { vm->PushObject(o); }
void LuaStack::PushHost(std::shared_ptr<engine::HostObject> h) { vm->PushHost(std::move(h)); }
void LuaStack::PushInstance(void* p, const engine::TypeInfo* type) { vm->PushInstance(p, type); }
void LuaStack::PushValue(const engine::Value& v) { vm->PushValue(v); }

}  // namespace luabind
