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

// Ours when the userdata has a LuaObject's size and carries the mark: scripts
// cannot write a userdata's bytes, so no other value passes.
LuaObject* ToLuaObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(LuaObject)) return nullptr;
  auto* o = static_cast<LuaObject*>(lua_touserdata(L, index));
  return o->marker == &detail::g_object_marker ? o : nullptr;
}

void ReadSlots(lua_State* L, int first, int top, engine::StackSlot* slots) {
  for (int i = first; i <= top; ++i) ReadSlot(L, i, slots[i - first]);
}

bool LuaStack::GetObject(int i, engine::Object*& out) {
  if (Slot(i).kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  LuaObject* o = ObjectOf(i);
  if (!o || o->host) return false;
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
    out = vm->FunctionAt(base + i);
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
  out = vm->FunctionAt(base + i);
  return true;
}

bool LuaStack::GetValue(int i, engine::Value& out) {
  out = vm->ToValue(base + i);
  return true;
}

bool LuaStack::GetBytes(int i, std::shared_ptr<engine::ByteArray>& out) {
  const engine::StackSlot& s = Slot(i);
  if (s.kind == engine::StackSlot::kNil) {
    out = nullptr;
    return true;
  }
  if (s.kind == engine::StackSlot::kString) {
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
    out = engine::TypeRegistry::FindByScriptName(std::string(s.text, s.size));
    return out != nullptr;
  }
  out = vm->TypeOfTable(base + i);
  return out != nullptr;
}

void LuaStack::PushType(const engine::TypeInfo* type) { vm->PushType(type); }

void LuaStack::PushObject(engine::Object* o) { vm->PushObject(o); }
void LuaStack::PushHost(std::shared_ptr<engine::HostObject> h) { vm->PushHost(std::move(h)); }
void LuaStack::PushInstance(void* p, const engine::TypeInfo* type) { vm->PushInstance(p, type); }
void LuaStack::PushValue(const engine::Value& v) { vm->PushValue(v); }

}  // namespace luabind
