#pragma once
// LuaVm: one script VM and the binding state that goes with it: the class
// tables made from the type registry, the weak table that gives each host
// object one userdata, the cache of host handles of script functions, and the
// error handler that adds the script traceback.
//
// The VM belongs to the thread that made it; script functions called from any
// other thread are refused. Every C function the binding installs catches C++
// exceptions and raises the Lua error only after its C++ scopes have closed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/luabind/lua_api.h"

namespace engine {
class MethodInfo;
class PropertyInfo;
class Object;
class HostObject;
}  // namespace engine

namespace luabind {

class LuaFunction;
class LuaVm;

// Shared by a VM and every reference into it; `L` is null once the VM has closed.
struct VmLife {
  lua_State* L = nullptr;
  LuaVm* vm = nullptr;
  std::thread::id owner;
};

// The binding state of one registered type in one VM.
struct ClassInfo {
  LuaVm* vm = nullptr;
  const engine::TypeInfo* type = nullptr;
  int table_ref = LUA_NOREF;    // the class table (static members, methods, enumeration values)
  int getters_ref = LUA_NOREF;  // instance property readers by name
  int setters_ref = LUA_NOREF;  // instance property writers by name
  int sget_ref = LUA_NOREF;     // static property readers
  int sset_ref = LUA_NOREF;     // static property writers
  int meta_ref = LUA_NOREF;     // the metatable of instances
  int methods_ref = LUA_NOREF;  // instance lookup of methods, chained to the base's
  ClassInfo* linked_base = nullptr;
  // The nearest bound base, looked up when needed (bases may bind later).
  ClassInfo* BoundBase() const;
};

// Methods of one name on one type: the overloads a call chooses from.
struct OverloadSet {
  LuaVm* vm = nullptr;
  std::string name;
  std::vector<const engine::MethodInfo*> methods;
};

class LuaVm {
 public:
  // A new VM with the standard libraries open.
  LuaVm();
  ~LuaVm();
  LuaVm(const LuaVm&) = delete;
  LuaVm& operator=(const LuaVm&) = delete;

  lua_State* State() const { return L_; }
  const std::shared_ptr<VmLife>& Life() const { return life_; }
  // The VM that owns `L` (null for a state this binding did not make).
  static LuaVm* From(lua_State* L);

  // Runs a chunk; on error returns false and sets `error` (traceback included).
  bool DoString(std::string_view code, std::string* error = nullptr, std::string_view chunk_name = "=chunk");

  // Builds the class table of `type` under its script name (dotted names
  // become nested tables) with its own members; base members are reached
  // through the base's table. Binding a type twice does nothing.
  void BindType(const engine::TypeInfo& type);
  // Binds `extensions` (static methods whose first parameter is the target)
  // and adds its methods to `target`'s table, so that target:M(...) reaches them.
  void BindExtension(const engine::TypeInfo& target, const engine::TypeInfo& extensions);
  // The class table's binding, or null when the type is not bound.
  ClassInfo* FindClass(const engine::TypeInfo* type) const;

  // Every push and read below works on the thread `L` it is given (the main
  // state or any coroutine of this VM): a C entry passes the lua_State it was
  // called with. The forms without `L` work on the main state, for host code
  // that runs outside any call from Lua.

  // Pushes the binding's error handler (message plus script traceback).
  void PushErrorHandler(lua_State* L);
  void PushErrorHandler() { PushErrorHandler(L_); }

  // Identity-preserving pushes of host values.
  void PushObject(lua_State* L, engine::Object* object);
  void PushHost(lua_State* L, std::shared_ptr<engine::HostObject> host);
  void PushValue(lua_State* L, const engine::Value& value);
  // A new table of `items` (1-based), the script form of host arrays.
  void PushArray(lua_State* L, const std::vector<engine::Value>& items);
  // A value owned elsewhere, by address (its owner keeps it alive while scripts use it).
  void PushInstance(lua_State* L, void* p, const engine::TypeInfo* type);
  // The type whose class table is at `index`, or null.
  const engine::TypeInfo* TypeOfTable(lua_State* L, int index);
  // Pushes the class table of `type`, or nil when it is not bound.
  void PushType(lua_State* L, const engine::TypeInfo* type);
  // The value at `index` as a Value (functions and tables as references).
  engine::Value ToValue(lua_State* L, int index);

  void PushObject(engine::Object* object) { PushObject(L_, object); }
  void PushHost(std::shared_ptr<engine::HostObject> host) { PushHost(L_, std::move(host)); }
  void PushValue(const engine::Value& value) { PushValue(L_, value); }
  void PushInstance(void* p, const engine::TypeInfo* type) { PushInstance(L_, p, type); }
  const engine::TypeInfo* TypeOfTable(int index) { return TypeOfTable(L_, index); }
  void PushType(const engine::TypeInfo* type) { PushType(L_, type); }
  engine::Value ToValue(int index) { return ToValue(L_, index); }

  // The host handle of the script function at `index` of `L`: the same handle
  // for the same function while one is alive.
  std::shared_ptr<LuaFunction> FunctionAt(lua_State* L, int index);
  std::shared_ptr<LuaFunction> FunctionAt(int index) { return FunctionAt(L_, index); }
  void ForgetFunction(const void* identity);

  // Reports a script error (the handler's text) to the engine's log console.
  static void ReportError(std::string_view text);

 private:
  void PushNewUserdata(lua_State* L, engine::Object* object, std::shared_ptr<engine::HostObject> host, const engine::TypeInfo* type,
                       void* self, const void* identity);
  int MetaFor(const engine::TypeInfo* type);

  lua_State* L_ = nullptr;
  std::shared_ptr<VmLife> life_;
  int identity_ref_ = LUA_NOREF;
  int plain_meta_ref_ = LUA_NOREF;
  int index_factory_ref_ = LUA_NOREF;
  int handler_ref_ = LUA_NOREF;
  int types_ref_ = LUA_NOREF;  // class table -> its TypeInfo (light userdata)
  std::unordered_map<const engine::TypeInfo*, std::unique_ptr<ClassInfo>> classes_;
  std::vector<std::unique_ptr<OverloadSet>> overloads_;
  std::unordered_map<const void*, std::weak_ptr<LuaFunction>> functions_;
  int array_depth_ = 0;  // host arrays being pushed, one inside another

  friend struct Binder;
};

}  // namespace luabind
