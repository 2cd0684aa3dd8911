#include "core/taskit/task_manager.h"

#include <exception>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"

namespace VK::Taskit {

std::string ToString(TaskStatus status) {
  switch (status) {
    case TaskStatus::Idle: return "Idle";
    case TaskStatus::Pending: return "Pending";
    case TaskStatus::Active: return "Active";
    case TaskStatus::Completed: return "Completed";
    case TaskStatus::Archived: return "Archived";
  }
  return std::to_string(static_cast<int32_t>(status));
}

// ---- Task ----

Task::Task(TaskManager& manager, int32_t taskId) : _taskId(taskId), _manager(manager._self) {}

TaskManager& Task::Manager() const {
  if (!*_manager) throw engine::InvalidOperationError("the task manager of task " + ToString() + " is gone");
  return **_manager;
}

TaskStatus Task::status() const { return Manager().GetTaskStatus(_taskId); }
void Task::set_status(TaskStatus value) { Manager().InternalSetTaskStatus(_taskId, value); }

void Task::On(TaskStatus status, Receiver action) { _eventbus.On<std::shared_ptr<Task>>(status, std::move(action)); }
void Task::Once(TaskStatus status, Receiver action) {
  _eventbus.Once<std::shared_ptr<Task>>(status, std::move(action));
}
void Task::Off(TaskStatus status, const Receiver& action) { _eventbus.Off<std::shared_ptr<Task>>(status, action); }

void Task::AddDependency(std::shared_ptr<IDependency> dep) { _dependencies.push_back(std::move(dep)); }

bool Task::RemoveDependency(const std::shared_ptr<IDependency>& dep) {
  for (size_t i = 0; i < _dependencies.size(); ++i) {
    if (_dependencies[i] == dep) {
      _dependencies.erase(_dependencies.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

bool Task::ContainsDependencyWithName(const std::string& name) const {
  for (const auto& dep : _dependencies) {
    if (dep && dep->name() == name) return true;
  }
  return false;
}

void Task::Move(TaskStatus to) {
  auto self = Self();  // archiving drops the manager's reference
  Manager().InternalSetTaskStatus(_taskId, to);
  _eventbus.Post<std::shared_ptr<Task>>(to, self);
}

bool Task::Start() {
  if (status() != TaskStatus::Idle) {
    engine::Debug::LogWarning("only idle task can be started");
    return false;
  }
  auto self = Self();
  Move(TaskStatus::Pending);
  CheckDependencies();
  return true;
}

void Task::Active() {
  if (status() != TaskStatus::Pending) {
    engine::Debug::LogWarning("only pending task can be actived");
    return;
  }
  Move(TaskStatus::Active);
}

bool Task::Complete() {
  TaskStatus current = status();
  if (current != TaskStatus::Active) {
    engine::Debug::LogWarning(engine::Format("only actived task can be completed,current status is {0}, taskId = {1}",
                                             VK::Taskit::ToString(current), _taskId));
    return false;
  }
  Move(TaskStatus::Completed);
  return true;
}

bool Task::Archive() {
  if (status() == TaskStatus::Archived) return false;
  Move(TaskStatus::Archived);
  return true;
}

void Task::CheckDependencies() {
  if (status() != TaskStatus::Pending) return;
  for (const auto& dep : _dependencies) {
    if (!dep->IsActive()) {
      // Held weakly: a task nobody keeps any more has nothing left to check.
      dep->OnceActive(engine::Delegate<void()>::Bind(Self(), &Task::CheckDependencies));
      return;
    }
  }
  Active();
}

// ---- TaskManager ----

TaskManager::TaskManager(std::string name, std::shared_ptr<ITaskStatusDatabase> statusDB)
    : _name(std::move(name)), _statusDB(std::move(statusDB)), _self(std::make_shared<TaskManager*>(this)) {
  if (!_statusDB) throw engine::ArgumentNullError("statusDB");
}

TaskManager::TaskManager(std::string name) : TaskManager(std::move(name), std::make_shared<MemoryTaskStatusDB>()) {}

TaskManager::~TaskManager() { *_self = nullptr; }

std::shared_ptr<Task> TaskManager::EnsureTask(int32_t taskId) {
  AssertNotArchived(taskId);
  auto& slot = _tasks[taskId];
  if (!slot) slot = std::make_shared<Task>(*this, taskId);
  return slot;
}

std::shared_ptr<Task> TaskManager::TryGetTask(int32_t taskId) const {
  auto it = _tasks.find(taskId);
  return it == _tasks.end() ? nullptr : it->second;
}

TaskStatus TaskManager::GetTaskStatus(int32_t taskId) const { return _statusDB->GetStatus(taskId); }

void TaskManager::InternalSetTaskStatus(int32_t taskId, TaskStatus status) {
  if (status == GetTaskStatus(taskId)) return;
  _statusDB->SetStatus(taskId, status);
  std::exception_ptr error;
  try {
    _taskStatusEvents.Post<int32_t>(status, taskId);
  } catch (...) {
    error = std::current_exception();
  }
  if (status == TaskStatus::Archived) _tasks.erase(taskId);
  if (error) std::rethrow_exception(error);
}

void TaskManager::On(TaskStatus status, Receiver onTaskChangedTo) {
  _taskStatusEvents.On<int32_t>(status, std::move(onTaskChangedTo));
}
void TaskManager::Once(TaskStatus status, Receiver onTaskChangedTo) {
  _taskStatusEvents.Once<int32_t>(status, std::move(onTaskChangedTo));
}
void TaskManager::Off(TaskStatus status, const Receiver& onTaskChangedTo) {
  _taskStatusEvents.Off<int32_t>(status, onTaskChangedTo);
}

void TaskManager::ArchiveTask(int32_t taskId) {
  if (auto task = TryGetTask(taskId)) {
    task->Archive();
  } else {
    InternalSetTaskStatus(taskId, TaskStatus::Archived);
  }
}

bool TaskManager::IsTaskArchived(int32_t taskId) const { return GetTaskStatus(taskId) == TaskStatus::Archived; }

void TaskManager::AssertNotArchived(int32_t taskId) const {
  if (IsTaskArchived(taskId)) throw engine::InvalidOperationError(engine::Format("task {0} has been archived", taskId));
}

}  // namespace VK::Taskit
