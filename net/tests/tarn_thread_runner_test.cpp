// The network main-thread runner: what runs at once, what waits for a drain,
// what a pause holds back, and tasks from worker threads.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/tarn_thread_runner.h"
#include "net/tests/net_test_util.h"
#include "platform/engine/objects/scene_object.h"

namespace {

using Task = TarnThreadRunner::TarnTask;

// Runs with the runner initialised on the test's own thread, so that thread counts as the main one
// and Run can execute a task at once.
class RunnerTest : public net_test::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    // This has to come before the tests call Run: in RunnerStartTest, which leaves it out, even a
    // task from the test's own thread waits for a drain.
    TarnThreadRunner::InitilizeInstance();
    runner = TarnThreadRunner::Instance();
  }
  // Makes a task that records its name when it runs. The name is copied into the task, but the
  // list is reached through the fixture, so the task must not outlive the test. With the default
  // id of -1 a test can still remove it through RemoveTasks(-1).
  Task Note(const std::string& name, int id = -1) {
    return Task(id, [this, name] { order.push_back(name); });
  }

 public:
  TarnThreadRunner* runner = nullptr;
  std::vector<std::string> order;
};

TEST_F(RunnerTest, OrderTable) {
  struct Case {
    const char* name;
    bool paused;
    bool fromWorker;
    bool resumeBeforeTick;
    std::vector<std::string> afterRun;   // right after Run returned
    std::vector<std::string> afterTick;  // after the next frame
  };
  // Each row gives the expected list at two moments. In the worker row, Run only queues, so the
  // list is empty after Run and holds "a" after the frame; in the paused rows without a resume it
  // stays empty at both.
  const std::vector<Case> cases = {
      {"main thread, running", false, false, false, {"a"}, {"a"}},
      {"worker thread, running", false, true, false, {}, {"a"}},
      {"main thread, paused", true, false, false, {}, {}},
      {"worker thread, paused", true, true, false, {}, {}},
      {"paused, resumed before the frame", true, false, true, {}, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    order.clear();
    runner->resumeTask();
    // The paused rows leave their "a" in the queue. Without this removal it would run in a later
    // row's frame and add a second "a". No frame passes between the resume and the removal, so the
    // leftover cannot run here.
    runner->RemoveTasks(-1);
    if (c.paused) runner->pauseTask();
    if (c.fromWorker) {
      std::thread worker([&] { runner->Run(Note("a")); });
      // The join makes sure the worker's Run has returned before the list is compared.
      worker.join();
    } else {
      runner->Run(Note("a"));
    }
    EXPECT_EQ(order, c.afterRun);
    if (c.resumeBeforeTick) runner->resumeTask();
    Tick();
    EXPECT_EQ(order, c.afterTick);
  }
  runner->resumeTask();
}

TEST_F(RunnerTest, ResumeLetsTheNextFrameRunTheQueueInOrderAndNewMainEventsRunFirst) {
  runner->pauseTask();
  for (const char* n : {"1", "2", "3"}) runner->Run(Note(n));
  // Two frames pass while paused, and neither may run or lose a queued task.
  Tick(2);
  EXPECT_TRUE(order.empty());
  runner->resumeTask();
  runner->Run(Note("now"));  // main thread, not paused: at once, before the older ones
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"now", "1", "2", "3"}));
}

TEST_F(RunnerTest, TaskThatPausesStopsTheDrainAfterItself) {
  runner->pauseTask();
  runner->Run(Note("1"));
  runner->Run(Task(-1, [this] {
    order.push_back("pause");
    // The pause comes from inside the drain. The task that asked for it finishes, but "3" stays
    // queued, which gives the count of 1 below, and it waits through the next frame until the
    // resume.
    runner->pauseTask();
  }));
  runner->Run(Note("3"));
  runner->resumeTask();
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"1", "pause"}));
  EXPECT_EQ(runner->QueuedCount(), 1);
  Tick();
  EXPECT_EQ(order.size(), 2u);
  runner->resumeTask();
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"1", "pause", "3"}));
}

TEST_F(RunnerTest, CancelledRemovedAndFailingTasks) {
  runner->pauseTask();
  Task cancelled = Note("cancelled");
  cancelled.Cancel();
  runner->Run(std::move(cancelled));
  // The drain has to catch this exception, log it and go on, otherwise "kept" behind it would not
  // run.
  runner->Run(Task(-1, [] { throw engine::InvalidOperationError("task failed"); }));
  runner->Run(Note("kept", 4));
  runner->Run(Note("removed", 7));
  runner->Run(Note("removed too", 7));
  EXPECT_TRUE(runner->RemoveTasks(7));
  // False means that no queued task had this id; for 7 above, one call removes both tasks.
  EXPECT_FALSE(runner->RemoveTasks(12));
  runner->resumeTask();
  Tick();
  ExpectLog(engine::LogType::Exception, "task failed");
  EXPECT_EQ(order, (std::vector<std::string>{"kept"}));
  // The cancelled and the failed task have left the queue too, although neither added to the list.
  EXPECT_EQ(runner->QueuedCount(), 0);
}

TEST_F(RunnerTest, ATaskRemovesTasksTheDrainHasNotReachedYet) {
  runner->pauseTask();
  runner->Run(Task(-1, [this] {
    order.push_back("remover");
    // The drain is already under way here, yet the removal still reaches the task with id 5
    // waiting behind this one. A drain that ran from a private copy of the queue would run "gone"
    // as well.
    EXPECT_TRUE(runner->RemoveTasks(5));
  }));
  runner->Run(Note("gone", 5));
  runner->Run(Note("stays", 6));
  runner->resumeTask();
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"remover", "stays"}));
}

TEST_F(RunnerTest, ATaskMayWaitForAWorkerThatQueuesWork) {
  // The drain holds no lock while a task runs, so the worker's Run never blocks.
  runner->pauseTask();
  runner->Run(Task(-1, [this] {
    std::thread worker([this] { runner->Run(Note("from worker")); });
    worker.join();
    order.push_back("waited");
  }));
  runner->resumeTask();
  Tick();
  // The worker queued its task during this drain, yet it has not run: a drain does not pick up
  // what is added while it runs, so the task waits for the next frame.
  EXPECT_EQ(order, (std::vector<std::string>{"waited"}));
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"waited", "from worker"}));
}

TEST_F(RunnerTest, WorkersQueueWhileTheMainThreadDrains) {
  std::atomic<int> ran{0};
  constexpr int kPerWorker = 200;
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < kPerWorker; ++i) runner->Run(Task(-1, [&] { ran.fetch_add(1); }));
    });
  }
  // Tasks from workers run only in a drain, so this wait has to let frames pass while the workers
  // are still adding; 3 workers with 200 tasks each make 600.
  EXPECT_TRUE(Until([&] { return ran.load() == 3 * kPerWorker; }));
  for (auto& w : workers) w.join();
  // One more frame shows that nothing is left over that would push the count past 600.
  Tick();
  EXPECT_EQ(ran.load(), 3 * kPerWorker);
}

// Leaves out InitilizeInstance, so these tests see the runner before a main thread is known.
class RunnerStartTest : public net_test::NetFixture {};

TEST_F(RunnerStartTest, BeforeTheStartUpHookEveryTaskWaitsForADrain) {
  std::vector<int> order;
  TarnThreadRunner* runner = TarnThreadRunner::Instance();
  // False even though the test runs on the thread that drives the frames. Run therefore treats the
  // caller like a worker and queues the task, and the next frame still drains it.
  EXPECT_FALSE(TarnThreadRunner::IsTarnThread());
  runner->Run(Task(-1, [&] { order.push_back(1); }));
  EXPECT_TRUE(order.empty());
  Tick();
  EXPECT_EQ(order, std::vector<int>{1});
}

TEST_F(RunnerStartTest, TheRunnerMadeLastIsRecorded) {
  auto* first = engine::SceneObject::Create("A")->AddComponent<TarnThreadRunner>();
  auto* second = engine::SceneObject::Create("B")->AddComponent<TarnThreadRunner>();
  EXPECT_NE(first, second);
  EXPECT_TRUE(TarnThreadRunner::HasInstance());
  // A second runner replaces the first as the instance without an error, so whoever asks for the
  // instance gets the one added last.
  EXPECT_EQ(TarnThreadRunner::Instance(), second);
}

}  // namespace
