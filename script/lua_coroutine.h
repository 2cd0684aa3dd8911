#pragma once
// LuaCoroutine: resumes Lua coroutines after a wait. A script schedules one
// resume of a coroutine id with ExecuteWhen(instruction, id): a null
// instruction resumes in the next frame's late update, WaitForLateUpdate in
// this frame's (or, when asked for during that pass, the next frame's), any
// engine wait object (seconds, end of frame, a promise, an AsyncOp, ...) once
// a frame routine on this component has waited for it. A resume calls the
// bound Lua object's `__luaResume(self, id)`. Call tasks are pooled and the
// resume function is cached, so resumes allocate nothing in the steady state.
//
// AsyncOp: a wait object the script completes by hand.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/routines/yield_instruction.h"
#include "platform/luabind/lua_ref.h"

// The marker of "resume in the late update of this frame".
class WaitForLateUpdate : public engine::HostObject {};

class AsyncOp : public engine::YieldInstruction, public engine::HostObject {
 public:
  bool completed() const { return _completed; }
  // Stores the flag; setting true calls onCompleted once (then clears it).
  void set_completed(bool value);
  void set_onCompleted(std::function<void()> f) { onCompleted = std::move(f); }
  bool KeepWaiting() override { return !_completed; }

  engine::Value value;
  std::function<void()> onCompleted;

 private:
  bool _completed = false;
};

class LuaCoroutine : public engine::Behaviour {
 public:
  struct CallTask {
    int32_t coroutineID = 0;
    int32_t callAtFrameCount = 0;
    bool beUsing = false;
  };

  void __BindLuaObject(const engine::Value& table);
  void ExecuteWhen(const engine::Value& instruction, int32_t coroutineID);
  // Waits for `instruction` once, then resumes the coroutine.
  engine::Routine CreateIEnumerator(engine::Value instruction, int32_t coroutineID);
  // The Lua object's GetTaskCount(self), truncated to int.
  int32_t GetTaskCount();

  // Waiting resumes (for tests and diagnostics).
  size_t PendingLateCalls() const { return _lateCalls.size() - _head; }
  size_t PendingLateUpdateIds() const { return _lateResumeCoroutineIDs.size(); }
  static size_t PooledTaskCount();

  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Resume(int32_t coroutineID);
  void ClearLateCalls(bool toPool);
  static CallTask* TakeTask();
  static void ReturnTask(CallTask* task);

  std::vector<CallTask*> _lateCalls;  // sorted by frame; [_head, end) are waiting
  size_t _head = 0;
  std::vector<int32_t> _lateResumeCoroutineIDs;
  std::vector<int32_t> _walkingIds;  // the ids of the running late-update pass
  std::shared_ptr<luabind::LuaValueRef> _luaObject;
  luabind::LuaRef _luaResume;
};
