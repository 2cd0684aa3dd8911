/*
 * Passes engine callbacks on to the Lua tables attached to a component. An override goes through
 * Forward, or ForwardWith when it carries an argument; both copy the entry list and visit each
 * entry. Call or CallWith then lets PushFunction lay out the Lua stack and Invoke run the function
 * and clean up. Only Call applies the life-cycle guards, so attaching, removing and engine
 * callbacks can overlap without running a step twice. Errors raised by a called function are
 * caught and reported.
 */
#include "script/lua_comp_behaviour.h"

#include <stdexcept>

#include "core/pool/list_pool.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/behaviour_events.h"
#include "platform/luabind/lua_vm.h"

namespace {

using Entries = std::vector<std::shared_ptr<LuaCompBehaviour::LuaCompObject>>;
using EntryPool = VK::CommonUtils::ListPool<std::shared_ptr<LuaCompBehaviour::LuaCompObject>>;

constexpr const char* kNames[] = {"Awake",
                                  "OnEnable",
                                  "Start",
                                  "OnDisable",
                                  "OnDestroy",
                                  "OnBecameVisible",
                                  "OnBecameInvisible",
                                  "OnCollisionEnter",
                                  "OnCollisionExit",
                                  "OnCollisionEnter2D",
                                  "OnCollisionExit2D",
                                  "OnTriggerEnter",
                                  "OnTriggerExit",
                                  "OnTriggerEnter2D",
                                  "OnTriggerExit2D",
                                  "OnApplicationPause",
                                  "OnParticleSystemStopped"};
// The array takes its size from its initialisers, so a name added without its enum value stops the
// build; two swapped names would still compile, yet call the wrong functions.
static_assert(std::size(kNames) == LuaCompBehaviour::kCallbackCount);

// The VM of a reference, or null once it has closed.
luabind::LuaVm* VmOf(const luabind::LuaRef& ref) {
  const auto& life = ref.Life();
  return life && life->L ? life->vm : nullptr;
}

}  // namespace

const char* LuaCompBehaviour::CallbackName(Callback c) { return c < kCallbackCount ? kNames[c] : ""; }

// ---- one table ----

LuaCompBehaviour::LuaCompObject::LuaCompObject(std::shared_ptr<luabind::LuaValueRef> table, std::string debugName)
    : luatable(std::move(table)), _debugName(std::move(debugName)) {}

// Makes the entry look newly attached: the cached functions, lookup marks and name belong to the
// old table, and the cleared flags let Awake, OnEnable and Start run again. No callback runs here.
void LuaCompBehaviour::LuaCompObject::Rebind(std::shared_ptr<luabind::LuaValueRef> table) {
  luatable = std::move(table);
  for (auto& r : _luaCallbacks) r.Reset();
  _looked.fill(false);
  _name.reset();
  _enabled = awaked = _destroyed = _started = false;
}

bool LuaCompBehaviour::LuaCompObject::PushFunction(Callback name) {
  luabind::LuaVm* vm = luatable ? VmOf(luatable->ref) : nullptr;
  if (!vm) return false;
  lua_State* L = vm->State();
  // The mark is set whether or not a function is found, so one assigned to the field later goes
  // unseen until Rebind.
  if (!_looked[name]) {
    _looked[name] = true;
    luatable->ref.Push();
    lua_getfield(L, -1, kNames[name]);
    if (lua_isfunction(L, -1)) _luaCallbacks[name] = luabind::LuaRef(*vm, -1);
    lua_pop(L, 2);
  }
  if (!_luaCallbacks[name].IsValid()) return false;
  // Invoke relies on this order from the bottom up: error handler, function, table as self.
  vm->PushErrorHandler();
  _luaCallbacks[name].Push();
  luatable->ref.Push();
  return true;
}

void LuaCompBehaviour::LuaCompObject::Invoke(int nargs) {
  lua_State* L = luatable->ref.State();
  // The handler lies below the function, self and the arguments: with nargs 1 and a top of 4 it is
  // at 4 - 1 - 2 = 1.
  const int handler = lua_gettop(L) - nargs - 2;
  if (lua_pcall(L, nargs + 1, 0, handler) != 0) {
    const char* msg = lua_tostring(L, -1);
    luabind::LuaVm::ReportError(msg ? msg : "(error object is not a string)");
  }
  // Drops the handler, and the error object after a failure, back to the height before
  // PushFunction.
  lua_settop(L, handler - 1);
}

void LuaCompBehaviour::LuaCompObject::Call(Callback name) {
  while (true) {
    // Tested on each turn, so a table destroyed during its own OnEnable does not go on to Start.
    if (_destroyed) return;
    switch (name) {
      case kAwake:
        if (awaked) return;
        // The flags change before the Lua function runs, so a callback that re-enters Call finds
        // the step already taken.
        awaked = true;
        break;
      case kOnEnable:
        if (_enabled) return;
        // A table attached while the component was inactive can get its Awake here, ahead of its
        // first OnEnable.
        if (!awaked) Call(kAwake);
        _enabled = true;
        break;
      case kOnDisable:
        if (!_enabled) return;
        _enabled = false;
        break;
      case kOnDestroy:
        // A table that never awoke gets no OnDestroy.
        if (!awaked) return;
        _destroyed = true;
        break;
      case kStart:
        if (_started) return;
        _started = true;
        break;
      default:
        break;
    }
    if (PushFunction(name)) Invoke(0);
    // A table's first enable is followed at once by its start.
    if (name == kOnEnable && !_started) {
      name = kStart;
      continue;
    }
    return;
  }
}

template <class Push>
void LuaCompBehaviour::LuaCompObject::CallWith(Callback name, Push&& push) {
  // Tables not yet awake or enabled still receive these callbacks; only a destroyed one is
  // skipped.
  if (_destroyed || !PushFunction(name)) return;
  // Runs for each table separately, on the stack of that table's own VM, and must add exactly one
  // value to match Invoke(1).
  push(*VmOf(luatable->ref));
  Invoke(1);
}

const std::string& LuaCompBehaviour::LuaCompObject::Name() {
  if (!_name) {
    // Filled with an empty string first, so a missing name or a closed VM is cached as well.
    _name.emplace();
    if (luabind::LuaVm* vm = luatable ? VmOf(luatable->ref) : nullptr) {
      lua_State* L = vm->State();
      luatable->ref.Push();
      lua_getfield(L, -1, "__name");
      // lua_tolstring would also accept a number and convert it, hence the check for a real
      // string.
      if (lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        _name->assign(s, n);
      }
      lua_pop(L, 2);
    }
  }
  return *_name;
}

// ---- the component ----

std::shared_ptr<luabind::LuaValueRef> LuaCompBehaviour::TableOf(const engine::Value& table) {
  auto ref = table.AsHost<luabind::LuaValueRef>();
  if (!ref) throw std::invalid_argument("LuaObject is null");
  return ref;
}

void LuaCompBehaviour::_AddLuaTable(const engine::Value& table) {
  auto entry = std::make_shared<LuaCompObject>(TableOf(table), Name());
  _luaTables.push_back(entry);
  if (IsActiveAndEnabled()) {
    entry->Call(kAwake);
    entry->Call(kOnEnable);  // also runs its Start
    if (_started) entry->Call(kStart);
  }
  _tableName.reset();
}

void LuaCompBehaviour::__RemoveLuaTable(const engine::Value& table) {
  auto ref = TableOf(table);
  lua_State* L = ref->ref.State();
  for (size_t i = 0; L && i < _luaTables.size(); ++i) {
    // This shared pointer keeps the entry alive while its callbacks change the list.
    auto entry = _luaTables[i];
    // Values can be compared only within one Lua state, so entries of another state are passed
    // over.
    if (!entry->luatable || entry->luatable->ref.State() != L) continue;
    entry->luatable->ref.Push();
    ref->ref.Push();
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!same) continue;
    entry->Call(kOnDisable);
    entry->Call(kOnDestroy);
    // The callbacks may have changed the list: remove this entry wherever it is now.
    for (auto it = _luaTables.begin(); it != _luaTables.end(); ++it)
      if (*it == entry) {
        _luaTables.erase(it);
        break;
      }
    _tableName.reset();
    return;
  }
  engine::Debug::LogWarning("Remove luatable failed!!!:" + std::to_string(ref->ref.RefId()));
  _tableName.reset();
}

const std::string& LuaCompBehaviour::tableName() {
  if (!_tableName) {
    _tableName.emplace();
    // A table named A followed by an unnamed one gives "A::".
    for (auto& t : _luaTables) *_tableName += t->Name() + ":";
  }
  return *_tableName;
}

std::vector<engine::Value> LuaCompBehaviour::luaObjects() const {
  std::vector<engine::Value> out;
  out.reserve(_luaTables.size());
  for (const auto& t : _luaTables) out.emplace_back(std::static_pointer_cast<engine::HostObject>(t->luatable));
  return out;
}

void LuaCompBehaviour::Forward(Callback name) {
  if (_luaTables.empty()) return;
  // The copy shares ownership, so an entry removed during the pass stays alive; once marked
  // destroyed, it is skipped by Call.
  auto walk = EntryPool::Request();
  walk->assign(_luaTables.begin(), _luaTables.end());
  for (auto& e : *walk) e->Call(name);
  EntryPool::Release(walk);
}

template <class Push>
void LuaCompBehaviour::ForwardWith(Callback name, Push&& push) {
  if (_luaTables.empty()) return;
  auto walk = EntryPool::Request();
  walk->assign(_luaTables.begin(), _luaTables.end());
  // push is handed on as an lvalue, not forwarded, because the next table needs it again.
  for (auto& e : *walk) e->CallWith(name, push);
  EntryPool::Release(walk);
}

void LuaCompBehaviour::Awake() { Forward(kAwake); }
void LuaCompBehaviour::OnEnable() { Forward(kOnEnable); }
// Tables already started by their first enable ignore this call.
void LuaCompBehaviour::Start() {
  _started = true;
  Forward(kStart);
}
void LuaCompBehaviour::OnDisable() { Forward(kOnDisable); }
void LuaCompBehaviour::OnDestroy() {
  Forward(kOnDestroy);
  // Emptied only after the pass, so OnDestroy functions still find the tables listed.
  _luaTables.clear();
  _tableName.reset();
}
void LuaCompBehaviour::OnBecameVisible() { Forward(kOnBecameVisible); }
void LuaCompBehaviour::OnBecameInvisible() { Forward(kOnBecameInvisible); }
void LuaCompBehaviour::OnParticleSystemStopped() { Forward(kOnParticleSystemStopped); }

void LuaCompBehaviour::OnCollisionEnter(const std::shared_ptr<engine::Collision>& c) {
  ForwardWith(kOnCollisionEnter, [&](luabind::LuaVm& vm) { vm.PushHost(c); });
}
void LuaCompBehaviour::OnCollisionExit(const std::shared_ptr<engine::Collision>& c) {
  ForwardWith(kOnCollisionExit, [&](luabind::LuaVm& vm) { vm.PushHost(c); });
}
void LuaCompBehaviour::OnCollisionEnter2D(const std::shared_ptr<engine::Collision2D>& c) {
  ForwardWith(kOnCollisionEnter2D, [&](luabind::LuaVm& vm) { vm.PushHost(c); });
}
void LuaCompBehaviour::OnCollisionExit2D(const std::shared_ptr<engine::Collision2D>& c) {
  ForwardWith(kOnCollisionExit2D, [&](luabind::LuaVm& vm) { vm.PushHost(c); });
}
void LuaCompBehaviour::OnTriggerEnter(engine::Collider* other) {
  ForwardWith(kOnTriggerEnter, [&](luabind::LuaVm& vm) { vm.PushObject(other); });
}
void LuaCompBehaviour::OnTriggerExit(engine::Collider* other) {
  ForwardWith(kOnTriggerExit, [&](luabind::LuaVm& vm) { vm.PushObject(other); });
}
void LuaCompBehaviour::OnTriggerEnter2D(engine::Collider2D* other) {
  ForwardWith(kOnTriggerEnter2D, [&](luabind::LuaVm& vm) { vm.PushObject(other); });
}
void LuaCompBehaviour::OnTriggerExit2D(engine::Collider2D* other) {
  ForwardWith(kOnTriggerExit2D, [&](luabind::LuaVm& vm) { vm.PushObject(other); });
}
void LuaCompBehaviour::OnApplicationPause(bool paused) {
  ForwardWith(kOnApplicationPause, [&](luabind::LuaVm& vm) { lua_pushboolean(vm.State(), paused ? 1 : 0); });
}
