#pragma once
// Lets a frame routine wait for a Task: `co_await VK::Async::WaitForTask(task);`
// resumes in the first frame in which the task has completed (its outcome
// stays on the task).

#include <memory>

#include "core/async/task.h"
#include "platform/engine/routines/yield_instruction.h"

namespace VK::Async {

template <class T>
class TaskYieldInstruction : public engine::YieldInstruction {
 public:
  explicit TaskYieldInstruction(Task<T> task) : task_(std::move(task)) {}
  bool KeepWaiting() override { return task_.IsValid() && !task_.IsCompleted(); }
  const Task<T>& task() const { return task_; }

 private:
  Task<T> task_;
};

template <class T>
std::shared_ptr<TaskYieldInstruction<T>> WaitForTask(Task<T> task) {
  return std::make_shared<TaskYieldInstruction<T>>(std::move(task));
}

}  // namespace VK::Async
