/*
 * Checks how tasks move from Idle through Pending to Active, and on to Completed or Archived, and
 * what the manager and the task post on the way. Start makes a task Pending, and it becomes Active
 * once its dependencies have been met. Each change is stored first, then posted to the manager's
 * receivers, then to the task's own. The manager hands out one object per id and remembers
 * archived ids after it has let go of the object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/taskit/task_manager.h"
#include "core/tests/log_capture.h"

namespace {

using VK::Taskit::DefaultDependency;
using VK::Taskit::Task;
using VK::Taskit::TaskManager;
using VK::Taskit::TaskStatus;

class TaskManagerTest : public ::testing::Test {
 protected:
  // Records every post of the manager and of one task, in order.
  void Watch(const std::shared_ptr<Task>& task) {
    // The static's address serves as a stable identity for the receivers, and the number beside it
    // separates them. The task's keys start at 10 so that they differ from the manager's.
    static int anchor;
    for (auto s : {TaskStatus::Pending, TaskStatus::Active, TaskStatus::Completed, TaskStatus::Archived}) {
      manager.On(s, TaskManager::Receiver::Keyed(&anchor, static_cast<uint64_t>(s), [this, s](int32_t id) {
        posts.push_back("manager " + VK::Taskit::ToString(s) + " " + std::to_string(id));
      }));
      task->On(s, Task::Receiver::Keyed(&anchor, 10 + static_cast<uint64_t>(s), [this, s](std::shared_ptr<Task> t) {
        posts.push_back("task " + VK::Taskit::ToString(s) + " " + t->ToString());
      }));
    }
  }

  // Declared before manager, so it's built first and destroyed last, and captures logs for the
  // manager's whole life.
  core_test::LogCapture logs;
  TaskManager manager{"quests"};
  std::vector<std::string> posts;
};

TEST_F(TaskManagerTest, StartWithoutDependenciesEndsActiveWithPostsInOrder) {
  auto task = manager.EnsureTask(3);
  Watch(task);
  EXPECT_TRUE(task->Start());
  EXPECT_EQ(task->status(), TaskStatus::Active);
  // With nothing to wait for, a single Start passes through Pending and reaches Active, so both
  // changes are posted before it returns.
  EXPECT_EQ(posts, (std::vector<std::string>{"manager Pending 3", "task Pending 3", "manager Active 3", "task Active 3"}));
  EXPECT_FALSE(task->Start());
  EXPECT_TRUE(logs.Has(engine::LogType::Warning, "only idle task can be started"));
}

TEST_F(TaskManagerTest, WaitsForEachDependencyInTurn) {
  struct Case {
    const char* name;
    std::vector<int> activation_order;  // indexes of D1, D2
    std::vector<TaskStatus> after_each;
  };
  // The final status doesn't depend on the order. In the second row D2 is already active when D1
  // follows, so the task passes both at that step.
  const Case cases[] = {
      {"D1 then D2", {0, 1}, {TaskStatus::Pending, TaskStatus::Active}},
      {"D2 then D1", {1, 0}, {TaskStatus::Pending, TaskStatus::Active}},
  };
  // Each case needs an id of its own, because EnsureTask would return the task already started
  // under a used one.
  int id = 10;
  for (const auto& c : cases) {
    auto d1 = std::make_shared<DefaultDependency>("D1");
    auto d2 = std::make_shared<DefaultDependency>("D2");
    std::shared_ptr<DefaultDependency> deps[] = {d1, d2};
    auto task = manager.EnsureTask(++id);
    task->AddDependency(d1);
    task->AddDependency(d2);
    EXPECT_TRUE(task->ContainsDependencyWithName("D2"));
    EXPECT_FALSE(task->ContainsDependencyWithName("D3"));
    task->Start();
    EXPECT_EQ(task->status(), TaskStatus::Pending) << c.name;
    for (size_t i = 0; i < c.activation_order.size(); ++i) {
      deps[c.activation_order[i]]->SetActive(true);
      EXPECT_EQ(task->status(), c.after_each[i]) << c.name << " step " << i;
    }
  }
}

TEST_F(TaskManagerTest, DependencyCallbackIsUsedUp) {
  auto dep = std::make_shared<DefaultDependency>("gate");
  auto task = manager.EnsureTask(1);
  task->AddDependency(dep);
  task->Start();
  dep->SetActive(true);
  EXPECT_EQ(task->status(), TaskStatus::Active);
  // Watching starts after the task is Active, so an empty list means that toggling the dependency
  // neither moved the task nor posted again.
  Watch(task);
  dep->SetActive(true);
  dep->SetActive(false);
  dep->SetActive(true);
  EXPECT_TRUE(posts.empty());
  EXPECT_TRUE(task->RemoveDependency(dep));
  EXPECT_FALSE(task->RemoveDependency(dep));
}

TEST_F(TaskManagerTest, CompleteOfPendingTaskWarnsWithStatusAndId) {
  auto dep = std::make_shared<DefaultDependency>("gate");
  auto task = manager.EnsureTask(7);
  task->AddDependency(dep);
  task->Start();
  EXPECT_FALSE(task->Complete());
  EXPECT_TRUE(logs.Has(engine::LogType::Warning, "only actived task can be completed,current status is Pending, taskId = 7"));
}

TEST_F(TaskManagerTest, ArchiveIdlePostsOnceAndForgetsTheTask) {
  auto task = manager.EnsureTask(5);
  EXPECT_EQ(manager.EnsureTask(5), task);
  Watch(task);
  EXPECT_TRUE(task->Archive());
  // An idle task can be archived directly, without posts for the statuses in between.
  EXPECT_EQ(posts, (std::vector<std::string>{"manager Archived 5", "task Archived 5"}));
  EXPECT_FALSE(task->Archive());
  EXPECT_EQ(posts.size(), 2u);
  // The manager drops the object but keeps the id as archived, so EnsureTask throws instead of
  // creating a fresh task. The local pointer keeps the old object usable.
  EXPECT_EQ(manager.TryGetTask(5), nullptr);
  EXPECT_EQ(task->status(), TaskStatus::Archived);
  EXPECT_FALSE(task->Start());
  try {
    manager.EnsureTask(5);
    ADD_FAILURE();
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "task 5 has been archived");
  }
}

TEST_F(TaskManagerTest, ArchiveTaskWithoutObjectPostsOnlyManagerEvent) {
  static int anchor;
  std::vector<int32_t> ids;
  manager.On(TaskStatus::Archived, TaskManager::Receiver::Keyed(&anchor, 1, [&](int32_t id) { ids.push_back(id); }));
  // No object was ever made for id 9, so there is no task to post. The second call finds the id
  // archived and posts nothing, which leaves a single entry.
  manager.ArchiveTask(9);
  manager.ArchiveTask(9);
  EXPECT_EQ(ids, (std::vector<int32_t>{9}));
  EXPECT_TRUE(manager.IsTaskArchived(9));
  // An id that was never used reads as Idle.
  EXPECT_EQ(manager.GetTaskStatus(1234), TaskStatus::Idle);
}

TEST_F(TaskManagerTest, ManagerOnceReceiverRunsAtFirstChangeOnly) {
  static int anchor;
  std::vector<int32_t> ids;
  // Task 1's activation uses the receiver up, so task 2 adds nothing.
  manager.Once(TaskStatus::Active, TaskManager::Receiver::Keyed(&anchor, 2, [&](int32_t id) { ids.push_back(id); }));
  manager.EnsureTask(1)->Start();
  manager.EnsureTask(2)->Start();
  EXPECT_EQ(ids, (std::vector<int32_t>{1}));
}

TEST_F(TaskManagerTest, ManagerReceiverErrorReachesCallerAfterStatusChanged) {
  static int anchor;
  auto task = manager.EnsureTask(4);
  // Watch comes before the throwing receiver is added, so the recording receiver runs first and
  // its post is kept.
  Watch(task);
  manager.On(TaskStatus::Archived,
             TaskManager::Receiver::Keyed(&anchor, 3, [](int32_t) { throw std::runtime_error("receiver failed"); }));
  // The throw cuts the posting short but doesn't undo the change: the status is stored and the
  // task forgotten by then.
  EXPECT_THROW(task->Archive(), std::runtime_error);
  EXPECT_EQ(task->status(), TaskStatus::Archived);
  EXPECT_EQ(manager.TryGetTask(4), nullptr);
  EXPECT_EQ(posts, (std::vector<std::string>{"manager Archived 4"}));  // the task's own post did not happen
}

TEST_F(TaskManagerTest, NewTaskObjectStartsInStoredStatus) {
  auto db = std::make_shared<VK::Taskit::MemoryTaskStatusDB>();
  // The status is stored before the manager exists, so the new object must read it from the
  // database instead of starting at Idle.
  db->SetStatus(8, TaskStatus::Completed);
  TaskManager other("other", db);
  EXPECT_EQ(other.EnsureTask(8)->status(), TaskStatus::Completed);
  EXPECT_EQ(other.name(), "other");
}

}  // namespace
