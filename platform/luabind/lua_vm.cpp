/*
 * Builds the Lua side of the engine's reflection data: class tables, instance metatables, userdata
 * for host objects and value conversion both ways. BindType turns a type's members into C
 * functions; a call reads its arguments into slots and hands them to the engine's thunks. Registry
 * references keep the shared tables alive, and a weak identity table lets a host object come back
 * as the same userdata. C++ exceptions in the call bodies become messages, raised as Lua errors
 * after the C++ scopes close. Inherited members are found by chaining to the nearest bound base.
 */
#include "platform/luabind/lua_vm.h"

#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/luabind/lua_log.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_stack.h"

namespace luabind {

namespace detail {
extern char g_object_marker;
}

namespace {

// Its address is the registry key of the VM's own pointer, which From reads back from a bare
// lua_State.
char g_vm_key;
constexpr const char* kDeadText = "The object you are trying to access has been destroyed or was never set.";

// ---- error texts: pushed inside the C++ scopes, raised after they close ----

void PushException(lua_State* L) noexcept {
  // Rethrows the exception being handled, so this must be called from inside a catch block;
  // elsewhere the bare throw would end the process.
  try {
    throw;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushstring(L, "unknown host exception");
  }
}

void PushText(lua_State* L, const std::string& a, const std::string& b = {}, const std::string& c = {}) {
  std::string t = a + b + c;
  lua_pushlstring(L, t.data(), t.size());
}

// Every Lua-callable entry below: a noexcept body that returns its result
// count, or -1 with the error message pushed; the wrapper raises.
#define LUABIND_ENTRY(name, body_fn)             \
  int name(lua_State* L) {                       \
    const int n = body_fn(L);                    \
    if (n < 0) return lua_error(L);              \
    return n;                                    \
  }

// The property closures carry the VM as upvalue 2, next to the PropertyInfo in upvalue 1.
LuaVm* UpVm(lua_State* L, int i) { return static_cast<LuaVm*>(lua_touserdata(L, lua_upvalueindex(i))); }

// ---- method calls with overload choice ----

int CallOverloadsBody(lua_State* L) noexcept {
  // The set belongs to the VM's `overloads_`, behind a unique_ptr, so its address stays put as
  // more sets are added.
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int top = lua_gettop(L);
  try {
    // Every argument (the instance included) is read once, when the first
    // overload of a matching count is tried.
    SlotBuffer buffer;
    engine::StackSlot* slots = nullptr;
    for (const engine::MethodInfo* m : set->methods) {
      const bool inst = !m->IsStatic();
      // The count must match exactly: an instance method with two inputs needs top = 3, and a
      // missing last argument is not filled with nil.
      if (top != m->InCount() + (inst ? 1 : 0)) continue;
      if (!slots) {
        slots = buffer.Get(top);
        ReadSlots(L, 1, top, slots);
      }
      void* self = nullptr;
      if (inst) {
        // A first argument that is no host object rules out just this overload; a static one of
        // the same name may still fit.
        if (slots[0].kind != engine::StackSlot::kObject) continue;
        auto* o = static_cast<LuaObject*>(slots[0].object);
        // A destroyed instance ends the whole call, so the script gets the text about the object
        // and not a failed match.
        if (o->IsDead()) {
          lua_pushstring(L, kDeadText);
          return -1;
        }
        self = o->As(m->DeclaringType());
        if (!self) continue;
      }
      // For an instance method the window starts at position 2 and at slot 1, so argument 0 is the
      // first one after the instance.
      LuaStack s(set->vm, L, inst ? 2 : 1, m->InCount(), slots + (inst ? 1 : 0));
      const int r = m->InvokeStack(self, s);
      // A negative result means that the arguments did not convert. The first overload that
      // accepts them wins, so registration order matters.
      if (r >= 0) return r;
    }
    PushText(L, "No matched override function ", set->name, " to call");
  } catch (...) {
    PushException(L);
  }
  return -1;
}
LUABIND_ENTRY(CallOverloads, CallOverloadsBody)

// ---- plain methods: one overload, numbers, booleans and text only ----
// The short path of a name with a single overload whose parameters and result
// are plain: the arguments are read into slots here, and the typed thunk
// converts them with the exact rules and the errors of the overload choice above.

int NoMatch(lua_State* L, const engine::MethodInfo* m) noexcept {
  lua_pushfstring(L, "No matched override function %s to call", m->Name().c_str());
  return -1;
}

// How plain thunks push a text result.
constexpr engine::PlainVm kPlainVm = {
    [](void* L, const char* text, size_t size) { lua_pushlstring(static_cast<lua_State*>(L), text, size); },
};

// The body of a plain method's entry (after the instance when `kInstance`);
// -1 with the error pushed, as the other bodies.
template <bool kInstance>
[[gnu::always_inline]] inline int PlainBody(lua_State* L, const engine::MethodInfo* m) noexcept {
  constexpr int kFirst = kInstance ? 2 : 1;
  const int n = m->InCount();
  // For an instance method with two inputs kFirst is 2, so the stack must hold 2 + 2 - 1 = 3
  // values.
  if (lua_gettop(L) != n + kFirst - 1) return NoMatch(L, m);
  void* self = nullptr;
  if constexpr (kInstance) {
    LuaObject* o = ToLuaObject(L, 1);
    if (!o) return NoMatch(L, m);
    if (o->IsDead()) {
      lua_pushstring(L, kDeadText);
      return -1;
    }
    self = o->As(m->DeclaringType());
    if (!self) return NoMatch(L, m);
  }
  SlotBuffer buffer;
  // The instance was read above by ToLuaObject, so the slots hold the inputs alone, from index 0.
  engine::StackSlot* slots = buffer.Get(n);
  for (int i = 0; i < n; ++i) ReadSlot(L, kFirst + i, slots[i]);
  engine::PlainOut out;
  int r;
  try {
    // The thunk pushes a text result itself through kPlainVm; a number or boolean comes back in
    // `out` and is pushed below.
    r = m->InvokePlain(self, slots, out, L, kPlainVm);
  } catch (...) {
    PushException(L);
    return -1;
  }
  if (r < 0) return NoMatch(L, m);
  if (out.kind == engine::StackSlot::kNumber) lua_pushnumber(L, static_cast<lua_Number>(out.number));
  else if (out.kind == engine::StackSlot::kBool) lua_pushboolean(L, out.boolean ? 1 : 0);
  return r;
}

// A plain method is reached through an entry of its own: entry I reads its
// method from slot I, so a call fetches no upvalue. Slots are given out once
// per method for the process, under a lock; when they run out, a method's
// entry is a closure over it instead.
constexpr size_t kPlainSlots = 2048;
// The slots name methods and no VM, so several VMs in the process can share them; a plain call
// needs no LuaVm.
std::atomic<const engine::MethodInfo*> g_static_slots[kPlainSlots];
std::atomic<const engine::MethodInfo*> g_instance_slots[kPlainSlots];

// Shared by the entries, which stay a load and a jump each.
template <bool kInstance>
int RunPlain(lua_State* L, const engine::MethodInfo* m) {
  const int n = PlainBody<kInstance>(L, m);
  // PlainBody's buffer has been destroyed by now, so lua_error skips no destructor when it jumps
  // out.
  if (n < 0) return lua_error(L);
  return n;
}

template <bool kInstance, size_t I>
int PlainEntry(lua_State* L) {
  // Relaxed: a VM gets entry I from PlainEntryOf, under the lock that wrote the slot.
  return RunPlain<kInstance>(L, (kInstance ? g_instance_slots : g_static_slots)[I].load(std::memory_order_relaxed));
}

template <bool kInstance, size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> PlainEntries(std::index_sequence<I...>) {
  return {&PlainEntry<kInstance, I>...};
}
constexpr auto kStaticEntries = PlainEntries<false>(std::make_index_sequence<kPlainSlots>{});
constexpr auto kInstanceEntries = PlainEntries<true>(std::make_index_sequence<kPlainSlots>{});

// The slot's entry of `m`, or null when every slot is taken.
lua_CFunction PlainEntryOf(const engine::MethodInfo* m) {
  // Static, like the slots themselves: VMs on different threads may bind at the same time and must
  // agree on who owns a slot.
  static std::mutex lock;
  static std::unordered_map<const engine::MethodInfo*, size_t> given[2];
  const bool inst = !m->IsStatic();
  std::lock_guard<std::mutex> hold(lock);
  auto& mine = given[inst ? 1 : 0];
  auto it = mine.find(m);
  if (it == mine.end()) {
    // Methods keep their slots for the life of the process; once 2048 static or 2048 instance
    // methods have one, the caller falls back to a closure.
    if (mine.size() == kPlainSlots) return nullptr;
    // The size before insertion is the next free index: the first method gets 0, the second 1.
    // Nothing is erased, so indices stay unique and in range.
    it = mine.emplace(m, mine.size()).first;
  }
  // Checked each time: a method registered anew may have the address of one gone.
  auto& slot = (inst ? g_instance_slots : g_static_slots)[it->second];
  if (slot.load(std::memory_order_relaxed) != m) slot.store(m, std::memory_order_relaxed);
  return (inst ? kInstanceEntries : kStaticEntries)[it->second];
}

int CallPlain(lua_State* L) {
  // The fallback entry: here the method comes from the closure's upvalue instead of a slot.
  const auto* m = static_cast<const engine::MethodInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  return m->IsStatic() ? RunPlain<false>(L, m) : RunPlain<true>(L, m);
}

// ---- constructors ----

int ConstructBody(lua_State* L, int first) noexcept {
  auto* ci = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  // T.New(a, b) has top 2 and first 1, T(a, b) has top 3 and first 2; both give a count of 2.
  const int count = lua_gettop(L) - first + 1;
  try {
    SlotBuffer buffer;
    engine::StackSlot* slots = nullptr;
    for (const auto& c : ci->type->Members().constructors) {
      int in = 0;
      // Out parameters are not passed by the script, so they are left out of the count to match.
      for (const auto& p : c->Parameters()) in += p.IsOut() ? 0 : 1;
      if (in != count) continue;
      if (!slots) {
        slots = buffer.Get(count);
        ReadSlots(L, first, first + count - 1, slots);
      }
      LuaStack s(ci->vm, L, first, count, slots);
      // A constructor that accepts the arguments leaves the new object on the stack as the one
      // result; a negative result moves on to the next.
      if (c->InvokeStack(s) >= 0) return 1;
    }
    lua_pushstring(L, "New object failed.");
  } catch (...) {
    PushException(L);
  }
  return -1;
}
int NewBody(lua_State* L) noexcept { return ConstructBody(L, 1); }
int CallBody(lua_State* L) noexcept { return ConstructBody(L, 2); }  // T(...): the table is argument 1
LUABIND_ENTRY(NewObject, NewBody)
LUABIND_ENTRY(CallObject, CallBody)

// ---- properties ----

int GetBody(lua_State* L) noexcept {
  auto* p = static_cast<const engine::PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  try {
    void* self = nullptr;
    if (!p->IsStatic()) {
      LuaObject* o = ToLuaObject(L, 1);
      if (!o || o->IsDead()) {
        lua_pushstring(L, o ? kDeadText : "Property read on a value that is not a host object");
        return -1;
      }
      self = o->As(p->DeclaringType());
    }
    // An empty window: the getter takes no arguments and uses the stack just to push its result.
    LuaStack s(UpVm(L, 2), L, 1, 0, nullptr);
    p->GetStack(self, s);
    return 1;
  } catch (...) {
    PushException(L);
  }
  return -1;
}
LUABIND_ENTRY(GetProperty, GetBody)

int SetBody(lua_State* L) noexcept {
  auto* p = static_cast<const engine::PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  try {
    void* self = nullptr;
    // A static setter gets the value as its sole argument; an instance setter gets the object
    // first and the value at 2.
    int value_at = 1;
    if (!p->IsStatic()) {
      LuaObject* o = ToLuaObject(L, 1);
      if (!o || o->IsDead()) {
        lua_pushstring(L, o ? kDeadText : "Property write on a value that is not a host object");
        return -1;
      }
      self = o->As(p->DeclaringType());
      value_at = 2;
    }
    engine::StackSlot value;
    ReadSlot(L, value_at, value);
    LuaStack s(UpVm(L, 2), L, value_at, 1, &value);
    // False means that the value does not convert to the property's type, which is reported as an
    // unmatched setter.
    if (p->SetStack(self, s)) return 0;
    PushText(L, "No matched override function set_", p->Name(), " to call");
  } catch (...) {
    PushException(L);
  }
  return -1;
}
LUABIND_ENTRY(SetProperty, SetBody)

// ---- class tables: static members, then the base's table ----

int StaticIndex(lua_State* L) {
  auto* ci = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Lua comes here after a raw miss in the class table, with the table at 1 and the key at 2.
  // Static getters are tried first.
  lua_rawgeti(L, LUA_REGISTRYINDEX, ci->sget_ref);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_type(L, -1) == LUA_TFUNCTION) {
    // What is stored is the getter, not the value, so it is called anew for each read.
    lua_call(L, 0, 1);
    return 1;
  }
  lua_settop(L, 2);
  if (ClassInfo* b = ci->BoundBase()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, b->table_ref);
    lua_pushvalue(L, 2);
    // Not a raw read: the base table's own __index then runs, and so the search climbs further.
    lua_gettable(L, -2);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int StaticNewIndex(lua_State* L) {
  auto* ci = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Walks the bound bases itself, so assigning to an inherited static property reaches the base's
  // setter.
  for (ClassInfo* c = ci; c; c = c->BoundBase()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->sset_ref);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, 3);
      lua_call(L, 1, 0);
      return 0;
    }
    // Drops the setter table and the missed value, so the stack is back to table, key and value
    // for the next round.
    lua_pop(L, 2);
  }
  // No setter has this name, so it becomes a plain field of the table written to. The raw store
  // keeps __newindex from running again.
  lua_rawset(L, 1);
  return 0;
}

// ---- instance metamethods ----

int GcObject(lua_State* L) {
  if (LuaObject* o = ToLuaObject(L, 1)) {
    o->marker = nullptr;  // a finalised record is never read as one again
    // The record was built by placement new in Lua's memory, so its destructor is run by hand to
    // let go of the host object; Lua frees the block.
    o->~LuaObject();
  }
  return 0;
}

int ToStringBody(lua_State* L) noexcept {
  try {
    LuaObject* o = ToLuaObject(L, 1);
    std::string text;
    // A foreign value reads "userdata", a host object gives its own text, and a destroyed engine
    // object reads "null".
    if (!o) text = "userdata";
    else if (o->host) text = o->host->ToString();
    else if (engine::Object* obj = o->object.Get()) text = engine::Value(obj).ToString();
    else text = "null";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  } catch (...) {
    PushException(L);
  }
  return -1;
}
LUABIND_ENTRY(ToStringObject, ToStringBody)

int EqObject(lua_State* L) {
  LuaObject* a = ToLuaObject(L, 1);
  LuaObject* b = ToLuaObject(L, 2);
  bool eq = false;
  if (a && b) {
    // Two host objects compare through Equals, two engine objects by their references; a mixed
    // pair is unequal.
    if (a->host && b->host) eq = a->host->Equals(*b->host);
    else if (!a->host && !b->host) eq = a->object == b->object;
  }
  lua_pushboolean(L, eq ? 1 : 0);
  return 1;
}

int ErrorHandler(lua_State* L) {
  // Numbers pass lua_isstring as well. Other error values are replaced by a fixed text, because
  // the callers expect a message they can read as a string.
  if (!lua_isstring(L, 1)) {
    lua_settop(L, 0);
    lua_pushstring(L, "(error object is not a string)");
  }
  // Looked up at the time of the error, since a script may have removed or replaced `debug`;
  // without it the bare message is returned.
  lua_getfield(L, LUA_GLOBALSINDEX, "debug");
  if (lua_type(L, -1) == LUA_TTABLE) {
    lua_getfield(L, -1, "traceback");
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_pushvalue(L, 1);
      // Level 1 would be this handler, so the trace starts at 2, the function that raised the
      // error.
      lua_pushinteger(L, 2);
      lua_call(L, 2, 1);
      return 1;
    }
  }
  lua_settop(L, 1);
  return 1;
}

// The instance __index and __newindex, as Lua functions so that the JIT can
// follow them: properties first, then the methods table (chained to the bases').
constexpr const char* kIndexFactory = R"(
local methods, getters, setters = ...
local function index(self, k)
  local g = getters[k]
  if g ~= nil then return g(self) end
  return methods[k]
end
local function newindex(self, k, v)
  local s = setters[k]
  if s ~= nil then return s(self, v) end
  error("field or property " .. tostring(k) .. " cannot be written", 2)
end
return index, newindex
)";

void SetFunction(lua_State* L, const char* name, lua_CFunction f) {
  // Expects the target table on top of the stack; the push moves it to -2.
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
}

// luaL_ref pops the value it stores, so callers that still need it push a copy first.
int NewRef(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }

// Sets the metatable of the table at registry `ref` to {__index = registry[base_ref]}.
void ChainTable(lua_State* L, int ref, int base_ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_newtable(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, base_ref);
  // The base is a table and not a function, so a missed key climbs the chain without a call.
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

}  // namespace

ClassInfo* ClassInfo::BoundBase() const {
  // Skips bases that are not bound: with C deriving from B and B from A, and just A and C bound,
  // C's result is A.
  for (const engine::TypeInfo* t = type ? type->Base() : nullptr; t; t = t->Base())
    if (ClassInfo* c = vm->FindClass(t)) return c;
  return nullptr;
}

// Binding steps that need the VM's private state.
struct Binder {
  // Chains each class's lookup tables to its nearest bound base's.
  static void LinkBases(LuaVm& vm);
};

LuaVm::LuaVm() {
  L_ = luaL_newstate();
  if (!L_) throw std::bad_alloc();
  luaL_openlibs(L_);
  life_ = std::make_shared<VmLife>();
  life_->L = L_;
  life_->vm = this;
  // The thread that creates the VM is recorded as its owner.
  life_->owner = std::this_thread::get_id();
  lua_pushlightuserdata(L_, &g_vm_key);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);
  // One userdata per host object: a table with weak values.
  lua_newtable(L_);
  // Weak values let the collector take a userdata that scripts have dropped; the entry then
  // disappears by itself.
  lua_newtable(L_);
  lua_pushstring(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  identity_ref_ = NewRef(L_);
  // Objects of types no bind list names.
  lua_newtable(L_);
  // This fallback metatable has no __index: such objects can be passed around, compared and
  // printed, but reading a field raises a Lua error.
  lua_pushlightuserdata(L_, &detail::g_object_marker);
  lua_rawseti(L_, -2, 1);
  SetFunction(L_, "__gc", &GcObject);
  SetFunction(L_, "__tostring", &ToStringObject);
  SetFunction(L_, "__eq", &EqObject);
  plain_meta_ref_ = NewRef(L_);
  // Compiled once here; BindType calls the chunk for each class with that class's own three
  // tables.
  if (luaL_loadbuffer(L_, kIndexFactory, std::char_traits<char>::length(kIndexFactory), "=luabind") != 0)
    throw std::logic_error(lua_tostring(L_, -1));
  index_factory_ref_ = NewRef(L_);
  lua_pushcfunction(L_, &ErrorHandler);
  handler_ref_ = NewRef(L_);
  // Maps a class table to its TypeInfo, so a table passed as an argument can be recognised as a
  // type.
  lua_newtable(L_);
  types_ref_ = NewRef(L_);
}

LuaVm::~LuaVm() {
  // References held by host code become inert before the state goes.
  life_->L = nullptr;
  life_->vm = nullptr;
  functions_.clear();
  // Finalisers of the remaining userdata run inside this call. Members such as `classes_` and
  // `overloads_` still exist, as they are destroyed after this body.
  lua_close(L_);
}

LuaVm* LuaVm::From(lua_State* L) {
  // The registry is shared by the coroutines of a state, so this works from a coroutine too.
  lua_pushlightuserdata(L, &g_vm_key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* vm = static_cast<LuaVm*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return vm;
}

// Push it before the function to be called, and give its position to lua_pcall.
void LuaVm::PushErrorHandler(lua_State* L) { lua_rawgeti(L, LUA_REGISTRYINDEX, handler_ref_); }

void LuaVm::ReportError(std::string_view text) { Log(kLogError, text); }

bool LuaVm::DoString(std::string_view code, std::string* error, std::string_view chunk_name) {
  const int top = lua_gettop(L_);
  PushErrorHandler();
  const std::string name(chunk_name);
  int rc = luaL_loadbuffer(L_, code.data(), code.size(), name.c_str());
  // The handler is at top + 1 and the chunk above it. A compile error skips this call and so
  // carries no traceback.
  if (rc == 0) rc = lua_pcall(L_, 0, 0, top + 1);
  if (rc != 0 && error) {
    // The text belongs to Lua, so it is copied into `error` before settop drops it from the stack.
    const char* msg = lua_tostring(L_, -1);
    *error = msg ? msg : "(error object is not a string)";
  }
  lua_settop(L_, top);
  return rc == 0;
}

ClassInfo* LuaVm::FindClass(const engine::TypeInfo* type) const {
  auto it = classes_.find(type);
  return it == classes_.end() ? nullptr : it->second.get();
}

void LuaVm::BindType(const engine::TypeInfo& type) {
  // Binding a type a second time does nothing, which lets BindExtension call this without
  // checking.
  if (classes_.count(&type)) return;
  lua_State* L = L_;
  const int top = lua_gettop(L);
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo* ci = owned.get();
  ci->vm = this;
  ci->type = &type;
  // The map owns the ClassInfo on the heap, so the raw `ci` used as an upvalue below stays valid
  // when the map grows.
  classes_[&type] = std::move(owned);

  // The class table at its dotted name; outer names are tables too.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // Dots inside a generic argument list ("UIEvent`1[System.Int32]") belong to the last name.
  const std::string& name = type.ScriptName();
  const size_t args = name.find_first_of("[<");
  size_t start = 0;
  while (true) {
    size_t dot = name.find('.', start);
    // In the name above the bracket is at 9 and the dot at 16, so the dot is ignored and the whole
    // name is one part. "A.B" still gives A, then B.
    if (dot != std::string::npos && args != std::string::npos && dot > args) dot = std::string::npos;
    const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    lua_getfield(L, -1, part.c_str());
    if (lua_type(L, -1) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      // When the outer name is a bound class, this goes through StaticNewIndex, which stores a
      // name that has no static setter as a plain field.
      lua_setfield(L, -3, part.c_str());
    }
    // Removes the outer table, so just the current level stays on the stack.
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const int T = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, types_ref_);
  // The table itself is the key and the type pointer the value; TypeOfTable reads the pair back.
  lua_pushvalue(L, T);
  lua_pushlightuserdata(L, const_cast<engine::TypeInfo*>(&type));
  lua_rawset(L, -3);
  lua_pop(L, 1);

  // An enumeration is a table of names to numbers and returns early, without lookup tables or
  // metatables.
  if (type.IsEnum()) {
    for (const auto& e : type.EnumEntries()) {
      lua_pushnumber(L, static_cast<lua_Number>(e.value));
      lua_setfield(L, T, e.name.c_str());
    }
    lua_pushvalue(L, T);
    ci->table_ref = NewRef(L);
    lua_settop(L, top);
    return;
  }

  lua_newtable(L);  // methods (instance lookup)
  const int M = lua_gettop(L);
  // G and S take the instance getters and setters, SG and SS the static ones. Absolute indices
  // stay right however much is pushed later.
  lua_newtable(L);
  const int G = lua_gettop(L);
  lua_newtable(L);
  const int S = lua_gettop(L);
  lua_newtable(L);
  const int SG = lua_gettop(L);
  lua_newtable(L);
  const int SS = lua_gettop(L);

  const engine::TypeMembers& members = type.Members();
  // Methods: one entry per name, overloads in registration order.
  std::vector<OverloadSet*> sets;
  for (const auto& m : members.methods) {
    // Accessors are reached through their properties, which are bound further down.
    if (m->IsAccessor()) continue;
    const std::string& n = m->Name();
    // These names get no method entry; text and equality go through __tostring and __eq instead.
    if (n == "ToString" || n == "Equals" || n == "GetHashCode") continue;
    OverloadSet* set = nullptr;
    for (OverloadSet* s : sets)
      if (s->name == n) set = s;
    if (!set) {
      overloads_.push_back(std::make_unique<OverloadSet>());
      set = overloads_.back().get();
      set->vm = this;
      set->name = n;
      sets.push_back(set);
    }
    // A raw pointer into the type's member list, which therefore has to outlive this VM.
    set->methods.push_back(m.get());
  }
  for (OverloadSet* set : sets) {
    // The short path needs a single overload. Two overloads of a name go through CallOverloads,
    // even when both are plain.
    if (set->methods.size() == 1 && set->methods[0]->IsPlain()) {
      const engine::MethodInfo* m = set->methods[0];
      if (lua_CFunction entry = PlainEntryOf(m)) {
        lua_pushcfunction(L, entry);
      } else {
        lua_pushlightuserdata(L, const_cast<engine::MethodInfo*>(m));
        lua_pushcclosure(L, &CallPlain, 1);
      }
    } else {
      lua_pushlightuserdata(L, set);
      lua_pushcclosure(L, &CallOverloads, 1);
    }
    // The same function goes into both tables, so obj:f(x) and T.f(obj, x) are the same call. Each
    // setfield pops one copy.
    lua_pushvalue(L, -1);
    lua_setfield(L, M, set->name.c_str());
    lua_setfield(L, T, set->name.c_str());
  }
  // Properties and fields.
  for (const auto& p : members.properties) {
    const char* pn = p->Name().c_str();
    // A constant is read once, now, and stored as a plain field, so later reads run no host code.
    if (p->IsConstant()) {
      LuaStack s(this, L, 1, 0, nullptr);
      p->GetStack(nullptr, s);
      lua_setfield(L, T, pn);
      continue;
    }
    if (p->CanScriptRead()) {
      // The upvalue order is fixed by the readers: GetBody takes the property from 1 and the VM
      // from 2.
      lua_pushlightuserdata(L, const_cast<engine::PropertyInfo*>(p.get()));
      lua_pushlightuserdata(L, this);
      lua_pushcclosure(L, &GetProperty, 2);
      // StaticIndex looks in SG, the instance __index function in G.
      lua_setfield(L, p->IsStatic() ? SG : G, pn);
    }
    if (p->CanScriptWrite()) {
      lua_pushlightuserdata(L, const_cast<engine::PropertyInfo*>(p.get()));
      lua_pushlightuserdata(L, this);
      lua_pushcclosure(L, &SetProperty, 2);
      lua_setfield(L, p->IsStatic() ? SS : S, pn);
    }
  }
  // Constructors (none for components and enumerations).
  lua_newtable(L);  // the class table's metatable
  const int TM = lua_gettop(L);
  // A type without constructors gets neither New nor __call, so calling its table is a Lua error.
  if (!members.constructors.empty()) {
    lua_pushlightuserdata(L, ci);
    lua_pushcclosure(L, &NewObject, 1);
    lua_setfield(L, T, "New");
    lua_pushlightuserdata(L, ci);
    lua_pushcclosure(L, &CallObject, 1);
    lua_setfield(L, TM, "__call");
  }
  // __index runs after a raw miss, so methods and constants stored in T are found without it.
  lua_pushlightuserdata(L, ci);
  lua_pushcclosure(L, &StaticIndex, 1);
  lua_setfield(L, TM, "__index");
  lua_pushlightuserdata(L, ci);
  lua_pushcclosure(L, &StaticNewIndex, 1);
  lua_setfield(L, TM, "__newindex");
  lua_pushvalue(L, TM);
  // Set after the fields, so for a new class table the writes above are plain stores and do not
  // reach StaticNewIndex.
  lua_setmetatable(L, T);

  // The instance metatable.
  lua_newtable(L);
  const int MT = lua_gettop(L);
  lua_pushlightuserdata(L, &detail::g_object_marker);
  lua_rawseti(L, MT, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, index_factory_ref_);
  lua_pushvalue(L, M);
  lua_pushvalue(L, G);
  lua_pushvalue(L, S);
  // The factory returns index, then newindex, so newindex is on top and is stored first.
  lua_call(L, 3, 2);
  lua_setfield(L, MT, "__newindex");
  lua_setfield(L, MT, "__index");
  // Without this finaliser a collected userdata would not release the host object it shares.
  SetFunction(L, "__gc", &GcObject);
  SetFunction(L, "__tostring", &ToStringObject);
  SetFunction(L, "__eq", &EqObject);

  auto ref_at = [L](int index) {
    lua_pushvalue(L, index);
    return NewRef(L);
  };
  ci->meta_ref = ref_at(MT);
  ci->sset_ref = ref_at(SS);
  ci->sget_ref = ref_at(SG);
  ci->setters_ref = ref_at(S);
  ci->getters_ref = ref_at(G);
  ci->methods_ref = ref_at(M);
  ci->table_ref = ref_at(T);
  lua_settop(L, top);
  // Run for the whole VM, because this type may be a base of classes bound before it.
  Binder::LinkBases(*this);
}

void LuaVm::BindExtension(const engine::TypeInfo& target, const engine::TypeInfo& extensions) {
  BindType(target);
  BindType(extensions);
  ClassInfo* to = FindClass(&target);
  ClassInfo* from = FindClass(&extensions);
  // An enumeration as target has no methods table, so there is nothing to extend.
  if (!to || !from || to->methods_ref == LUA_NOREF) return;
  lua_State* L = L_;
  const int top = lua_gettop(L);
  // Leaves the source methods at top + 1, the target's methods at top + 2 and its class table at
  // top + 3.
  lua_rawgeti(L, LUA_REGISTRYINDEX, from->methods_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, to->methods_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, to->table_ref);
  lua_pushnil(L);
  // Walks the source's own entries, not those of its bases. An entry replaces a target method of
  // the same name. A static f(target, x) has two inputs, so obj:f(x) supplies both.
  while (lua_next(L, top + 1) != 0) {
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, top + 2);
    // The first store left key and value. Copying the key and inserting it gives key, key, value;
    // rawset takes two, and the key that remains is what lua_next needs.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, top + 3);
  }
  lua_settop(L, top);
}

void Binder::LinkBases(LuaVm& vm) {
  lua_State* L = vm.L_;
  for (auto& [type, ci] : vm.classes_) {
    if (type->IsEnum()) continue;
    ClassInfo* b = ci->BoundBase();
    // Relinks when a nearer base has appeared: C chained to A moves to B once B, which lies
    // between them, is bound.
    if (!b || b == ci->linked_base) continue;
    ci->linked_base = b;
    ChainTable(L, ci->methods_ref, b->methods_ref);
    ChainTable(L, ci->getters_ref, b->getters_ref);
    ChainTable(L, ci->setters_ref, b->setters_ref);
  }
}

int LuaVm::MetaFor(const engine::TypeInfo* type) {
  // An object of an unbound type takes the metatable of its nearest bound base; a null type or one
  // without such a base gets the plain one.
  for (const engine::TypeInfo* t = type; t; t = t->Base())
    if (ClassInfo* c = FindClass(t); c && c->meta_ref != LUA_NOREF) return c->meta_ref;
  return plain_meta_ref_;
}

void LuaVm::PushNewUserdata(lua_State* L, engine::Object* object, std::shared_ptr<engine::HostObject> host,
                            const engine::TypeInfo* type, void* self, const void* identity) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, identity_ref_);
  void* mem = lua_newuserdata(L, sizeof(LuaObject));
  auto* o = new (mem) LuaObject();
  o->marker = &detail::g_object_marker;
  o->object = engine::Ref<engine::Object>(object);
  o->host = std::move(host);
  o->type = type;
  o->self = self;
  lua_rawgeti(L, LUA_REGISTRYINDEX, MetaFor(type));
  // Set after the record is built, so __gc cannot meet raw memory.
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<void*>(identity));
  lua_pushvalue(L, -2);
  // The stack is identity table, userdata, key, userdata, hence -4. This also replaces an older
  // entry under the same address.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void LuaVm::PushObject(lua_State* L, engine::Object* object) {
  // A destroyed object reaches the script as nil, like a null pointer.
  if (!object || !object->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, identity_ref_);
  lua_pushlightuserdata(L, object);
  lua_rawget(L, -2);
  // The address alone is not enough, as a new object may lie where an old one was; the cached
  // record must still refer to this very object.
  if (LuaObject* o = ToLuaObject(L, -1); o && !o->host && o->object.Get() == object) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 2);
  const engine::TypeInfo* type = engine::RuntimeTypeOf(*object);
  auto from = type->Members().from_object;
  // Converts to the address as seen by the runtime type, which method calls start from; without a
  // converter the object's own address is used.
  void* self = from ? from(object) : object;
  PushNewUserdata(L, object, nullptr, type, self ? self : object, object);
}

void LuaVm::PushHost(lua_State* L, std::shared_ptr<engine::HostObject> host) {
  if (!host) {
    lua_pushnil(L);
    return;
  }
  if (auto* bytes = dynamic_cast<engine::ByteArray*>(host.get())) {
    // Byte arrays become Lua strings. The string is a copy, so nothing done to it reaches the
    // host's array.
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes->Bytes().data()), bytes->Size());
    return;
  }
  // A function that came from this VM goes back as the original Lua function. One from another VM
  // falls through and is wrapped as a host object.
  if (auto* fn = dynamic_cast<LuaFunction*>(host.get()); fn && fn->Ref().Life() == life_) {
    fn->Ref().Push(L);
    return;
  }
  if (auto* ref = dynamic_cast<LuaValueRef*>(host.get()); ref && ref->ref.Life() == life_) {
    ref->ref.Push(L);
    return;
  }
  const engine::TypeInfo* type = host->GetTypeInfo();
  // May still find nothing; the object is then pushed with the plain metatable.
  if (!type) type = engine::TypeRegistry::Find(std::type_index(typeid(*host)));
  if (type && type->Members().script_array) {
    // A null list means that the object is not an array after all, and it goes on as an ordinary
    // host object.
    if (const std::vector<engine::Value>* items = type->Members().script_array(*host)) {
      PushArray(L, *items);
      return;
    }
  }
  if (type && type->IsEnum() && type->Members().enum_unbox) {
    if (auto n = type->Members().enum_unbox(engine::Value(host))) {
      lua_pushnumber(L, static_cast<lua_Number>(*n));
      return;
    }
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, identity_ref_);
  lua_pushlightuserdata(L, host.get());
  lua_rawget(L, -2);
  // Sharing the same host object is the test here, so scripts see one userdata for it while that
  // userdata lives.
  if (LuaObject* o = ToLuaObject(L, -1); o && o->host == host) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 2);
  void* self = host.get();
  if (type && type->Members().from_host) {
    if (void* p = type->Members().from_host(host.get())) self = p;
  }
  // Taken before the call because std::move empties `host`, and the order in which arguments are
  // evaluated is not fixed.
  const void* identity = host.get();
  PushNewUserdata(L, nullptr, std::move(host), type, self, identity);
}

void LuaVm::PushArray(lua_State* L, const std::vector<engine::Value>& items) {
  // Host lists may hold themselves: a nesting bound keeps a loop from running away.
  constexpr int kMaxArrayDepth = 64;
  // 64 levels pass and the 65th throws. The count belongs to the VM, because the recursion runs
  // through PushValue and PushHost.
  if (array_depth_ >= kMaxArrayDepth) throw std::runtime_error("array nested too deep for a script value");
  if (!lua_checkstack(L, 3)) throw std::runtime_error("stack overflow (array value)");
  lua_createtable(L, static_cast<int>(items.size()), 0);
  ++array_depth_;
  // Lowers the count on every way out, including an exception from a nested push.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{array_depth_};
  for (size_t k = 0; k < items.size(); ++k) {
    PushValue(L, items[k]);
    lua_rawseti(L, -2, static_cast<int>(k + 1));
  }
}

void LuaVm::PushInstance(lua_State* L, void* p, const engine::TypeInfo* type) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, identity_ref_);
  lua_pushlightuserdata(L, p);
  lua_rawget(L, -2);
  // A struct and its first field can share an address, so the type must match as well before a
  // userdata is reused.
  if (LuaObject* o = ToLuaObject(L, -1); o && o->borrowed && o->self == p && o->type == type) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 2);
  PushNewUserdata(L, nullptr, nullptr, type, p, p);
  // Without the flag IsDead would be true, since the record holds neither an engine object nor a
  // host. The caller must keep the value alive.
  static_cast<LuaObject*>(lua_touserdata(L, -1))->borrowed = true;
}

void LuaVm::PushValue(lua_State* L, const engine::Value& v) {
  switch (v.Kind()) {
    case engine::ValueKind::Null: lua_pushnil(L); return;
    case engine::ValueKind::Bool: lua_pushboolean(L, *v.TryGet<bool>() ? 1 : 0); return;
    case engine::ValueKind::Int32: lua_pushnumber(L, *v.TryGet<int32_t>()); return;
    // lua_Number is a double, so whole numbers up to 2^53 in size pass exactly.
    case engine::ValueKind::Int64: lua_pushnumber(L, static_cast<lua_Number>(*v.TryGet<int64_t>())); return;
    case engine::ValueKind::Float: lua_pushnumber(L, *v.TryGet<float>()); return;
    case engine::ValueKind::Double: lua_pushnumber(L, *v.TryGet<double>()); return;
    case engine::ValueKind::String: {
      const std::string& s = *v.TryGet<std::string>();
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    // The reference gives null once its object is destroyed, and PushObject turns that into nil.
    case engine::ValueKind::Object: PushObject(L, v.TryGet<engine::Ref<engine::Object>>()->Get()); return;
    case engine::ValueKind::Host: PushHost(L, *v.TryGet<std::shared_ptr<engine::HostObject>>()); return;
  }
  lua_pushnil(L);
}

engine::Value LuaVm::ToValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE: return {};
    case LUA_TBOOLEAN: return engine::Value(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: {
      const double d = lua_tonumber(L, index);
      // The range is tested first because casting a double outside it is undefined. 3.0 becomes
      // the Int32 3; 3.5 and 2147483648 stay doubles, and NaN fails the comparisons.
      if (d >= -2147483648.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<int32_t>(d)))
        return engine::Value(static_cast<int32_t>(d));
      return engine::Value(d);
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return engine::Value(std::string(s, n));
    }
    case LUA_TFUNCTION: return engine::Value(std::static_pointer_cast<engine::HostObject>(FunctionAt(L, index)));
    case LUA_TUSERDATA:
      if (LuaObject* o = ToLuaObject(L, index)) {
        // Shares ownership of the host object, so the value can outlive the userdata.
        if (o->host) return engine::Value(o->host);
        return engine::Value(o->object);
      }
      [[fallthrough]];
    // Tables, coroutines and foreign userdata are held by reference; PushHost hands the original
    // back in the same VM.
    default: return engine::Value(std::make_shared<LuaValueRef>(*this, L, index));
  }
}

const engine::TypeInfo* LuaVm::TypeOfTable(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return nullptr;
  // Copied before anything else is pushed, since `index` may count from the top.
  lua_pushvalue(L, index);
  lua_rawgeti(L, LUA_REGISTRYINDEX, types_ref_);
  lua_insert(L, -2);
  lua_rawget(L, -2);
  // A table that is no class gives nil here, which reads as a null pointer.
  auto* t = static_cast<const engine::TypeInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  return t;
}

void LuaVm::PushType(lua_State* L, const engine::TypeInfo* type) {
  // Looks for the exact type: an unbound one gives nil even when a base of it is bound.
  ClassInfo* c = type ? FindClass(type) : nullptr;
  if (!c) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, c->table_ref);
}

std::shared_ptr<LuaFunction> LuaVm::FunctionAt(lua_State* L, int index) {
  const void* id = lua_topointer(L, index);
  // Passing a function again while its LuaFunction lives gives the same host object, so the host
  // can recognise it. The map holds weak pointers and keeps nothing alive.
  if (auto it = functions_.find(id); it != functions_.end()) {
    if (auto f = it->second.lock()) return f;
  }
  auto f = std::make_shared<LuaFunction>(*this, L, index);
  // Also replaces an expired entry, since Lua may reuse the address of a collected function.
  functions_[id] = f;
  return f;
}

void LuaVm::ForgetFunction(const void* identity) {
  auto it = functions_.find(identity);
  // The entry may already belong to a newer function at the same address; it is erased just when
  // its own object has gone.
  if (it != functions_.end() && it->second.expired()) functions_.erase(it);
}

}  // namespace luabind
