/*
 * Resumes Lua coroutines by id once the wait they asked for is over. ExecuteWhen sorts a wait into
 * one of three paths: a queue of pooled tasks for the next frame, a list of ids for the late
 * update, or an engine routine for the rest. All three end in Resume, which calls the bound
 * table's __luaResume. LateUpdate serves the first two, the id list before the queue.
 * __BindLuaObject has to come first, since without a table Resume only logs an error.
 */
#include "script/lua_coroutine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/routines/routine.h"
#include "platform/engine/time/time.h"
#include "platform/luabind/lua_vm.h"

namespace {

struct TaskStore {
  std::vector<std::unique_ptr<LuaCoroutine::CallTask>> owned;
  std::vector<LuaCoroutine::CallTask*> free;  // last in, first out
};
TaskStore& Store() {
  static TaskStore store;
  return store;
}
[[maybe_unused]] const bool kResetRegistered = (engine::RegisterReset([] {
                                                  Store().free.clear();
                                                  Store().owned.clear();
                                                }),
                                                true);

luabind::LuaVm* VmOf(const luabind::LuaRef& ref) {
  const auto& life = ref.Life();
  return life && life->L ? life->vm : nullptr;
}

}  // namespace

// ---- AsyncOp ----

void AsyncOp::set_completed(bool value) {
  _completed = value;
  if (value && onCompleted) {
    // Moved out and cleared before the call, so a handler runs once and may itself set a new one.
    auto f = std::move(onCompleted);
    onCompleted = nullptr;
    f();
  }
}

// ---- tasks ----

LuaCoroutine::CallTask* LuaCoroutine::TakeTask() {
  auto& s = Store();
  CallTask* t;
  if (!s.free.empty()) {
    t = s.free.back();
    s.free.pop_back();
  } else {
    s.owned.push_back(std::make_unique<CallTask>());
    t = s.owned.back().get();
  }
  t->beUsing = true;
  return t;
}

// Wipes the task, so callers copy what they need first. Returning a task twice would put the same
// pointer on the free list twice.
void LuaCoroutine::ReturnTask(CallTask* task) {
  *task = CallTask{};
  Store().free.push_back(task);
}

size_t LuaCoroutine::PooledTaskCount() { return Store().free.size(); }

// ---- scheduling ----

void LuaCoroutine::__BindLuaObject(const engine::Value& table) {
  _luaObject = table.AsHost<luabind::LuaValueRef>();
  // The cached function belongs to the former table; the next Resume looks it up again.
  _luaResume.Reset();
}

void LuaCoroutine::ExecuteWhen(const engine::Value& instruction, int32_t coroutineID) {
  if (instruction.IsNull()) {
    CallTask* t = TakeTask();
    t->coroutineID = coroutineID;
    t->callAtFrameCount = engine::Time::frameCount() + 1;
    // After every task of the same frame: search from the back (new tasks are mostly the latest).
    auto pos = _lateCalls.end();
    // The search stops at _head because the slots before it hold tasks already returned to the
    // pool. At frame 10 a new task gets 11 and, in a queue of 11, 11, 12, lands before the 12.
    while (pos != _lateCalls.begin() + static_cast<std::ptrdiff_t>(_head) &&
           (*(pos - 1))->callAtFrameCount > t->callAtFrameCount)
      --pos;
    _lateCalls.insert(pos, t);
    return;
  }
  if (instruction.AsHost<WaitForLateUpdate>()) {
    _lateResumeCoroutineIDs.push_back(coroutineID);
    return;
  }
  StartRoutine(CreateIEnumerator(instruction, coroutineID));
}

// The instruction is taken by value so that it lives in the coroutine's frame across the wait;
// self is tested afterwards because the component may be gone by then.
engine::Routine LuaCoroutine::CreateIEnumerator(engine::Value instruction, int32_t coroutineID) {
  engine::Ref<LuaCoroutine> self(this);
  if (auto w = instruction.AsHost<engine::Boxed<engine::WaitForSeconds>>()) {
    co_await engine::WaitForSeconds(w->Get());
  } else if (auto r = instruction.AsHost<engine::Boxed<engine::WaitForSecondsRealtime>>()) {
    co_await engine::WaitForSecondsRealtime(r->Get());
  } else if (instruction.AsHost<engine::Boxed<engine::EndOfFrame>>()) {
    co_await engine::EndOfFrame();
  } else if (instruction.AsHost<engine::Boxed<engine::NextFrame>>()) {
    co_await engine::NextFrame();
  } else if (auto host = instruction.AsHost<engine::HostObject>();
             host && std::dynamic_pointer_cast<engine::YieldInstruction>(host)) {
    co_await std::dynamic_pointer_cast<engine::YieldInstruction>(host);
  } else {
    // Anything else is not a wait: like the engine, wait one frame.
    co_await engine::NextFrame();
  }
  if (!self) co_return;
  try {
    self->Resume(coroutineID);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

int32_t LuaCoroutine::GetTaskCount() {
  luabind::LuaVm* vm = _luaObject ? VmOf(_luaObject->ref) : nullptr;
  if (!vm) throw std::runtime_error("LuaCoroutine: no Lua object bound");
  lua_State* L = vm->State();
  const int top = lua_gettop(L);
  vm->PushErrorHandler();
  _luaObject->ref.Push();
  lua_getfield(L, -1, "GetTaskCount");
  lua_insert(L, -2);
  double n = 0;
  if (lua_pcall(L, 1, 1, top + 1) != 0) {
    const char* msg = lua_tostring(L, -1);
    luabind::LuaVm::ReportError(msg ? msg : "(error object is not a string)");
  } else {
    n = lua_tonumber(L, -1);
  }
  lua_settop(L, top);
  // Casting a double outside the int32_t range is undefined, so such values give 0, as does NaN,
  // which fails both comparisons; 3.7 gives 3.
  if (!(n > -2147483648.0 && n < 2147483648.0)) return 0;
  return static_cast<int32_t>(n);
}

void LuaCoroutine::Resume(int32_t coroutineID) {
  luabind::LuaVm* vm = _luaObject ? VmOf(_luaObject->ref) : nullptr;
  if (!vm) {
    engine::Debug::LogError("LuaCoroutine: resume of " + std::to_string(coroutineID) + " without a bound Lua object");
    return;
  }
  lua_State* L = vm->State();
  const int top = lua_gettop(L);
  // Looked up on the first resume and kept until another bind or OnDestroy. A failed lookup is not
  // remembered, so the next resume tries again.
  if (!_luaResume.IsValid()) {
    _luaObject->ref.Push();
    lua_getfield(L, -1, "__luaResume");
    if (lua_isfunction(L, -1)) _luaResume = luabind::LuaRef(*vm, -1);
    lua_settop(L, top);
    if (!_luaResume.IsValid()) {
      engine::Debug::LogError("LuaCoroutine: the Lua object has no function __luaResume");
      return;
    }
  }
  vm->PushErrorHandler();
  _luaResume.Push();
  _luaObject->ref.Push();
  lua_pushnumber(L, coroutineID);
  if (lua_pcall(L, 2, 0, top + 1) != 0) {
    const char* msg = lua_tostring(L, -1);
    luabind::LuaVm::ReportError(msg ? msg : "(error object is not a string)");
  }
  lua_settop(L, top);
}

void LuaCoroutine::LateUpdate() {
  if (!_lateResumeCoroutineIDs.empty()) {
    // Ids asked for while this pass runs wait for the next frame's pass.
    std::swap(_walkingIds, _lateResumeCoroutineIDs);
    for (size_t i = 0; i < _walkingIds.size(); ++i) Resume(_walkingIds[i]);
    _walkingIds.clear();
  }
  const int frame = engine::Time::frameCount();
  // The bounds are read again on each turn, since Resume may insert tasks or, through OnDisable,
  // clear the queue.
  while (_head < _lateCalls.size() && _lateCalls[_head]->callAtFrameCount <= frame) {
    CallTask* t = _lateCalls[_head++];
    // The id is copied because ReturnTask wipes the task, which goes back first so that a
    // coroutine waiting again can reuse it.
    const int32_t id = t->coroutineID;
    ReturnTask(t);
    Resume(id);
  }
  if (_head == _lateCalls.size()) {
    _lateCalls.clear();
    _head = 0;
  } else if (_head > 64 && _head * 2 > _lateCalls.size()) {
    // Removes the used slots only when they outnumber the rest: 65 used of 100 are erased, 65 of
    // 200 stay.
    _lateCalls.erase(_lateCalls.begin(), _lateCalls.begin() + static_cast<std::ptrdiff_t>(_head));
    _head = 0;
  }
}

void LuaCoroutine::ClearLateCalls(bool toPool) {
  // Starts at _head, as LateUpdate has already returned the earlier tasks.
  if (toPool)
    for (size_t i = _head; i < _lateCalls.size(); ++i) ReturnTask(_lateCalls[i]);
  _lateCalls.clear();
  _head = 0;
}

void LuaCoroutine::OnDisable() { ClearLateCalls(true); }

void LuaCoroutine::OnDestroy() {
  _luaObject.reset();
  _luaResume.Reset();
  _lateResumeCoroutineIDs.clear();
  ClearLateCalls(false);
}
