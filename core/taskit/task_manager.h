#pragma once
// Numbered scripted tasks through a fixed life cycle (Idle, Pending, Active,
// Completed, Archived). A task waits in Pending until all its dependencies are
// active. Every status change is posted first on the manager's bus (with the
// task id as context), then on the task's own bus (with the task). Statuses
// live in the manager's status store, by task id. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/eventbus/event_bus.h"
#include "core/taskit/dependency.h"
#include "core/taskit/task_status.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"

namespace VK::Taskit {

class TaskManager;

class Task : public engine::HostObject {
 public:
  using Receiver = engine::Delegate<void(std::shared_ptr<Task>)>;

  Task(TaskManager& manager, int32_t taskId);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  int32_t taskId() const { return _taskId; }
  TaskStatus status() const;
  void set_status(TaskStatus value);

  void On(TaskStatus status, Receiver action);
  void Once(TaskStatus status, Receiver action);
  void Off(TaskStatus status, const Receiver& action);

  void AddDependency(std::shared_ptr<IDependency> dep);
  bool RemoveDependency(const std::shared_ptr<IDependency>& dep);
  bool ContainsDependencyWithName(const std::string& name) const;

  bool Start();     // Idle to Pending, then the dependency check
  void Active();    // Pending to Active
  bool Complete();  // Active to Completed
  bool Archive();   // anything but Archived to Archived
  void CheckDependencies();

  std::string ToString() const override { return std::to_string(_taskId); }

 private:
  std::shared_ptr<Task> Self() { return std::static_pointer_cast<Task>(shared_from_this()); }
  TaskManager& Manager() const;
  // Writes the status through the manager, then posts it on the task's own bus.
  void Move(TaskStatus to);

  int32_t _taskId;
  std::vector<std::shared_ptr<IDependency>> _dependencies;
  VK::EventBus::EventBus<TaskStatus> _eventbus;
  std::shared_ptr<TaskManager*> _manager;  // cleared when the manager goes away
};

class TaskManager : public engine::HostObject {
 public:
  using Receiver = engine::Delegate<void(int32_t)>;

  TaskManager(std::string name, std::shared_ptr<ITaskStatusDatabase> statusDB);
  explicit TaskManager(std::string name);
  ~TaskManager() override;
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  // The task of that id, made on first need; throws for an archived id.
  std::shared_ptr<Task> EnsureTask(int32_t taskId);
  std::shared_ptr<Task> TryGetTask(int32_t taskId) const;
  TaskStatus GetTaskStatus(int32_t taskId) const;
  void InternalSetTaskStatus(int32_t taskId, TaskStatus status);

  void On(TaskStatus status, Receiver onTaskChangedTo);
  void Once(TaskStatus status, Receiver onTaskChangedTo);
  void Off(TaskStatus status, const Receiver& onTaskChangedTo);

  void ArchiveTask(int32_t taskId);
  bool IsTaskArchived(int32_t taskId) const;
  void AssertNotArchived(int32_t taskId) const;

  const std::string& name() const { return _name; }

 private:
  friend class Task;

  std::map<int32_t, std::shared_ptr<Task>> _tasks;
  std::string _name;
  std::shared_ptr<ITaskStatusDatabase> _statusDB;
  VK::EventBus::EventBus<TaskStatus> _taskStatusEvents;
  std::shared_ptr<TaskManager*> _self;
};

}  // namespace VK::Taskit
