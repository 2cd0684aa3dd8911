#pragma once
// TarnLoops: the scheduler component on the scene object "TarnLoops", made
// after the first scene has loaded. Its per-frame update runs, in order:
//   queued update actions (ScheduleUpdate: the only entry point safe from any
//     thread; actions queued by running actions on the main thread join the
//     same drain, those from other threads run at the next update; an
//     exception is logged and the drain goes on),
//   due time tasks in due-time order (no guard: an exception ends this
//     frame's update, and the engine logs it),
//   key-input tasks (only in frames with some key or button held),
//   conditional tasks (conditions tested every frame).
// Wait tasks run a frame routine that waits for an engine wait instruction.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/base/value.h"
#include "platform/engine/input/input.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/routines/yield_instruction.h"

namespace VK::Async {

enum class KeyInutType : int32_t { Down = 0, Up = 1, Any = 2 };

class TarnLoops : public engine::Behaviour {
 public:
  using TaskAction = std::function<void(engine::Value)>;
  using TimePoint = std::chrono::system_clock::time_point;

  struct TimeTask {
    TimePoint targetTime;  // local date-time
    TaskAction action;
    engine::Value state;
  };
  struct KeyInputTask {
    engine::KeyCode keyCode{};
    KeyInutType type = KeyInutType::Down;
    TaskAction action;
    engine::Value state;
    // Down: the key went down this frame; Up: it went up this frame; Any: it is held.
    bool IsActive() const;
  };
  struct ConditionalTask {
    std::function<bool()> condition;
    TaskAction action;
    engine::Value state;
  };
  struct YieldTask {
    std::shared_ptr<engine::YieldInstruction> instruction;  // null: one frame
    TaskAction callback;
    engine::Value state;
  };

  // Start-up hook (after the first scene): makes the instance and starts the wait tasks scheduled so far.
  static void Launch();
  static TarnLoops* Instance();

  static void ScheduleUpdate(std::function<void()> action);
  // Runs action(state) at once, on the calling thread, when targetTime has come; else queues it in due order.
  static void ScheduleTimeTask(TimePoint targetTime, TaskAction action, engine::Value state = {});
  static void ScheduleKeyInput(KeyInputTask task);
  static void ScheduleConditionalTask(ConditionalTask task);
  static void ScheduleYieldTask(YieldTask task);

  static int TimeTaskCount();
  static int YieldTaskCount();

  void Update() override;
  void OnDestroy() override;

 private:
  static void InsertTimeTaskOrdered(TimeTask task);
  static size_t FindIndexToInsert(TimePoint time, size_t minIndex, size_t maxIndex);
  static void ExecuteUpdateTasks();
  static void ExecuteTimeTasks();
  static void ExecuteKeyInputTasks();
  static void ExecuteConditionalTasks();
  void StartYieldTask(YieldTask task);
};

}  // namespace VK::Async
