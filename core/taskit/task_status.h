#pragma once
// Statuses of a scripted task and the store that keeps them by task id.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace VK::Taskit {

enum class TaskStatus : int32_t { Idle = 0, Pending = 1, Active = 2, Completed = 3, Archived = 4 };

// The enumeration name ("Pending"); the number for any other value.
std::string ToString(TaskStatus status);

class ITaskStatusDatabase {
 public:
  virtual ~ITaskStatusDatabase() = default;
  virtual TaskStatus GetStatus(int32_t taskId) = 0;
  virtual void SetStatus(int32_t taskId, TaskStatus status) = 0;
};

// Statuses in memory; an id never stored reads as Idle.
class MemoryTaskStatusDB : public ITaskStatusDatabase {
 public:
  TaskStatus GetStatus(int32_t taskId) override {
    auto it = _statusDict.find(taskId);
    return it == _statusDict.end() ? TaskStatus::Idle : it->second;
  }
  void SetStatus(int32_t taskId, TaskStatus status) override { _statusDict[taskId] = status; }

 private:
  std::unordered_map<int32_t, TaskStatus> _statusDict;
};

}  // namespace VK::Taskit
