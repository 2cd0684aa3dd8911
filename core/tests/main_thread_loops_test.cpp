/*
 * Drives the queues that bring work onto the engine's main thread, by posting actions and then
 * stepping frames by hand with Tick. Work goes in from the test thread or from short-lived
 * workers, and the checks look at which frame, thread and order it ran in. The clock, the pressed
 * keys and the frame count are set or read through static engine calls, so a test sets them up
 * before the Tick that should see them. Two fixtures start the engine up front for the loops under
 * test, while another leaves that to the first Tick to cover work scheduled before launch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/async/tarn_loops.h"
#include "core/async/tarn_loops_helper.h"
#include "core/async/tarn_thread_context_capture.h"
#include "core/loops/main_thread_runner.h"
#include "core/loops/thread_name.h"
#include "platform/engine/input/input.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/threading/sync_context.h"
#include "platform/engine/time/time.h"

namespace {

using engine::LogType;
using engine::Value;
using VK::Async::KeyInutType;
using VK::Async::TarnLoops;

class MainThreadRunnerTest : public engine::testing::EngineFixture {};

// Work posted while no instance exists has to be kept, not dropped. Each case makes the instance
// through a different entry point, and the next Tick must then run the kept action on the test
// thread.
TEST_F(MainThreadRunnerTest, RunFromWorkerBeforeAnyInstanceRunsOnceOneExists) {
  struct Case {
    const char* name;
    std::function<void()> make_instance;
  };
  const Case cases[] = {
      {"CheckInstance", [] { MainThreadRunner::CheckInstance(); }},
      {"RunCoroutine", [] { MainThreadRunner::RunCoroutine(engine::Routine()); }},
      {"RunOnNextFrame", [] { MainThreadRunner::RunOnNextFrame([] {}); }},
      {"StopAllCoroutine", [] { MainThreadRunner::StopAllCoroutine(); }},
  };
  for (const auto& c : cases) {
    // The instance left by the case before is destroyed at once, not at the end of a frame, so the
    // null check on the next line holds.
    if (auto* existing = MainThreadRunner::Instance()) engine::DestroyImmediate(existing->GetSceneObject());
    ASSERT_EQ(MainThreadRunner::Instance(), nullptr);
    // A default thread id equals that of no running thread, so it stands for "has not run yet".
    std::atomic<std::thread::id> ran_on{};
    std::thread worker([&] { MainThreadRunner::Run([&] { ran_on = std::this_thread::get_id(); }); });
    worker.join();
    Tick(2);
    EXPECT_EQ(ran_on.load(), std::thread::id()) << c.name;  // no instance, nothing drained
    c.make_instance();
    ASSERT_NE(MainThreadRunner::Instance(), nullptr) << c.name;
    EXPECT_EQ(MainThreadRunner::Instance()->GetSceneObject()->Name(), "MainThreadRunner");
    Tick();
    EXPECT_EQ(ran_on.load(), std::this_thread::get_id()) << c.name;
  }
  EXPECT_EQ(VK::Async::CurrentThreadName(), "UI_Thread");
}

TEST_F(MainThreadRunnerTest, DrainOrderAndNoLockWhileActionsRun) {
  MainThreadRunner::CheckInstance();
  std::vector<std::string> order;
  int frame_of_worker_action = -1;
  MainThreadRunner::Run([&] {
    order.push_back("first");
    MainThreadRunner::Run([&] { order.push_back("main during drain"); });
    // A worker that posts while this action runs: with a lock held for the drain it would never finish.
    std::thread worker([&] {
      // Posting from another thread during a drain puts the action off to the next frame, unlike
      // the post from the main thread above, which still runs in the current Tick.
      MainThreadRunner::Run([&] {
        order.push_back("worker during drain");
        frame_of_worker_action = engine::Time::frameCount();
      });
    });
    worker.join();
  });
  Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "main during drain"}));
  // The frame count still holds the number of the frame just ticked, so the worker's action is
  // expected at exactly one more.
  int drain_frame = engine::Time::frameCount();
  Tick();
  EXPECT_EQ(order.back(), "worker during drain");
  EXPECT_EQ(frame_of_worker_action, drain_frame + 1);
}

TEST_F(MainThreadRunnerTest, ThrowingActionIsLoggedAndDrainGoesOn) {
  MainThreadRunner::CheckInstance();
  bool after = false;
  MainThreadRunner::Run([] { throw engine::InvalidOperationError("runner action failed"); });
  MainThreadRunner::Run([&] { after = true; });
  Tick();
  EXPECT_TRUE(after);
  ExpectLog(LogType::Exception, "runner action failed");
}

TEST_F(MainThreadRunnerTest, RunOnNextFrameNeverRunsInTheSameFrame) {
  int called_in = -1;
  int scheduled_in = engine::Time::frameCount();
  MainThreadRunner::RunOnNextFrame([&] { called_in = engine::Time::frameCount(); });
  EXPECT_EQ(called_in, -1);
  Tick();
  EXPECT_EQ(called_in, scheduled_in + 1);
}

// Checks that posts from one thread keep their order. Nothing is asked of the order between
// threads. Each inner vector is filled by the actions, which run on the ticking thread, so the
// vectors need no lock.
TEST_F(MainThreadRunnerTest, ManyWorkersPostingWhileFramesRun) {
  MainThreadRunner::CheckInstance();
  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) MainThreadRunner::Run([&, t, i] { seen[t].push_back(i); });
      ++done;
    });
  }
  // The finished workers are checked before the queue: once all four have counted themselves, no
  // more posts can come, so a pending count of 0 read after that covers all 2000.
  ASSERT_TRUE(TickUntil([&] { return done == kThreads && MainThreadRunner::PendingCount() == 0; }, 100000));
  for (auto& w : workers) w.join();
  Tick();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

// ---- TarnLoops ----

class TarnLoopsTest : public engine::testing::EngineFixture {
 protected:
  using TimePoint = TarnLoops::TimePoint;
  // Builds a time on one fixed day far from the clock's zero point. Only the distance between two
  // results matters: At(10, 0, 5) lies two seconds after At(10, 0, 3).
  static TimePoint At(int h, int m, int s) {
    return TimePoint{} + std::chrono::hours(24 * 365 * 50) + std::chrono::hours(h) + std::chrono::minutes(m) +
           std::chrono::seconds(s);
  }
};

// The fixture has already started the engine, so the instance is there without a call from the
// test. The same pointer after a scene load shows that the object was kept, not made again.
TEST_F(TarnLoopsTest, LaunchedAfterFirstSceneAndKeptAcrossLoads) {
  ASSERT_NE(TarnLoops::Instance(), nullptr);
  EXPECT_EQ(TarnLoops::Instance()->GetSceneObject()->Name(), "TarnLoops");
  TarnLoops::Launch();  // a second launch changes nothing
  EXPECT_EQ(engine::FindObjectsOfType<TarnLoops>().size(), 1u);
  auto* before = TarnLoops::Instance();
  engine::SceneManager::LoadScene("Other");
  Tick(2);
  EXPECT_EQ(TarnLoops::Instance(), before);
}

// The labels go in as 05, 01, 03a, 03b. At 10:00:03 a task due at that very second counts as due,
// so 01, 03a and 03b run in one Tick, the tie going by order of scheduling, and 05 waits.
TEST_F(TarnLoopsTest, TimeTasksRunInDueOrderFirstScheduledFirst) {
  engine::Clock::SetNow(At(10, 0, 0));
  std::vector<std::string> ran;
  auto add = [&](int s, const char* label) {
    TarnLoops::ScheduleTimeTask(At(10, 0, s), [&ran](Value v) { ran.push_back(v.ToString()); }, Value(label));
  };
  add(5, "05");
  add(1, "01");
  add(3, "03a");
  add(3, "03b");
  EXPECT_EQ(TarnLoops::TimeTaskCount(), 4);
  Tick();
  EXPECT_TRUE(ran.empty());
  engine::Clock::SetNow(At(10, 0, 3));
  Tick();
  EXPECT_EQ(ran, (std::vector<std::string>{"01", "03a", "03b"}));
  engine::Clock::SetNow(At(10, 0, 9));
  Tick();
  EXPECT_EQ(ran.back(), "05");
  EXPECT_EQ(TarnLoops::TimeTaskCount(), 0);
}

// No Tick follows the call: a task whose time has passed runs before ScheduleTimeTask returns and
// leaves nothing in the list.
TEST_F(TarnLoopsTest, PastDueTimeTaskRunsInsideTheCall) {
  engine::Clock::SetNow(At(12, 0, 0));
  bool ran = false;
  TarnLoops::ScheduleTimeTask(At(11, 0, 0), [&](Value) { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(TarnLoops::TimeTaskCount(), 0);
}

TEST_F(TarnLoopsTest, UpdateActionsJoinTheRunningDrainAndComeFromAnyThread) {
  std::vector<std::string> ran;
  TarnLoops::ScheduleUpdate([&] {
    ran.push_back("a");
    TarnLoops::ScheduleUpdate([&] { ran.push_back("b"); });
  });
  std::thread worker([&] { TarnLoops::ScheduleUpdate([&] { ran.push_back("worker"); }); });
  worker.join();
  Tick();
  // "b" was added while "a" ran, so it lands behind the worker's action that was already queued,
  // yet the same Tick still reaches it.
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "worker", "b"}));
}

TEST_F(TarnLoopsTest, ThrowingTimeTaskEndsThatFramesPass) {
  engine::Clock::SetNow(At(8, 0, 0));
  int conditional_checks = 0;
  TarnLoops::ScheduleTimeTask(At(8, 0, 1), [](Value) { throw engine::InvalidOperationError("time task failed"); });
  // The condition stays false, so this task remains scheduled and its counter tells in which
  // frames the pass got as far as the conditional tasks. Its null action is not called.
  TarnLoops::ScheduleConditionalTask({[&] {
                                        ++conditional_checks;
                                        return false;
                                      },
                                      nullptr,
                                      {}});
  Tick();
  EXPECT_EQ(conditional_checks, 1);
  engine::Clock::SetNow(At(8, 0, 2));
  Tick();
  EXPECT_EQ(conditional_checks, 1);  // skipped in the frame that threw
  ExpectLog(LogType::Exception, "time task failed");
  // The throwing task was taken off the list although it failed. Otherwise it would throw again
  // here and the counter would stay at 1.
  Tick();
  EXPECT_EQ(conditional_checks, 2);
  EXPECT_EQ(TarnLoops::TimeTaskCount(), 0);
}

TEST_F(TarnLoopsTest, KeyUpTaskFiresOnlyWhileSomeKeyIsHeld) {
  std::vector<std::string> fired;
  auto schedule = [&](KeyInutType type, const char* label) {
    TarnLoops::ScheduleKeyInput({engine::KeyCode::A, type, [&fired](Value v) { fired.push_back(v.ToString()); },
                                 Value(label)});
  };
  schedule(KeyInutType::Up, "up");
  schedule(KeyInutType::Down, "down");
  // A alone released: no key is held in that frame, so the up task does not fire.
  engine::Input::PressKey(engine::KeyCode::A);
  Tick();
  EXPECT_EQ(fired, (std::vector<std::string>{"down"}));
  engine::Input::ReleaseKey(engine::KeyCode::A);
  Tick();
  EXPECT_EQ(fired.size(), 1u);
  // Released while B is held: it fires.
  engine::Input::PressKey(engine::KeyCode::A);
  engine::Input::PressKey(engine::KeyCode::B);
  Tick();
  engine::Input::ReleaseKey(engine::KeyCode::A);
  Tick();
  // A was pressed twice, but "down" appears once: a key task is gone after it has fired.
  EXPECT_EQ(fired, (std::vector<std::string>{"down", "up"}));
  // B is still held here, so the keys are let go before the test ends.
  engine::Input::ReleaseAll();
}

TEST_F(TarnLoopsTest, ConditionalTaskIsRemovedBeforeItsAction) {
  bool open = false;
  int runs = 0;
  TarnLoops::ScheduleConditionalTask({[&] { return open; },
                                      [&](Value) {
                                        ++runs;
                                        // Scheduling from the action is safe.
                                        TarnLoops::ScheduleConditionalTask({[] { return false; }, nullptr, {}});
                                      },
                                      {}});
  Tick(3);
  EXPECT_EQ(runs, 0);
  open = true;
  // The condition stays true for all three frames, so a count of 1 shows that the task fires once
  // and is then gone.
  Tick(3);
  EXPECT_EQ(runs, 1);
}

struct FramesLeft : engine::YieldInstruction {
  int frames;
  explicit FramesLeft(int n) : frames(n) {}
  // Counts down after the comparison: with 2 it answers true, true, then false, so it holds the
  // wait for two checks and ends it at the third.
  bool KeepWaiting() override { return frames-- > 0; }
};

class TarnLoopsBeforeStartTest : public engine::testing::EngineFixture {
 protected:
  // Leaves the engine unstarted after setup, so a test can schedule work while no loop object
  // exists. The first Tick then starts it.
  bool StartEngine() const override { return false; }
};

TEST_F(TarnLoopsBeforeStartTest, WaitTaskScheduledBeforeLaunchStartsAtLaunch) {
  EXPECT_EQ(TarnLoops::Instance(), nullptr);
  Value got;
  TarnLoops::ScheduleYieldTask({std::make_shared<FramesLeft>(2), [&](Value v) { got = v; }, Value("state")});
  EXPECT_EQ(TarnLoops::YieldTaskCount(), 1);
  Tick();  // starts the engine: the hooks launch TarnLoops
  // The waiting task leaves the count as soon as the launch starts its wait, before its action has
  // run. That is why the result is polled separately below.
  EXPECT_EQ(TarnLoops::YieldTaskCount(), 0);
  EXPECT_TRUE(TickUntil([&] { return !got.IsNull(); }, 10));
  EXPECT_EQ(got, Value("state"));
}

TEST_F(TarnLoopsBeforeStartTest, ContextCaptureBeforeAndAfterLaunch) {
  using VK::Async::CompilerServices::TarnThreadContextCapture;
  try {
    TarnThreadContextCapture::IsTarnThread();
    // Reached only if the call above did not throw.
    ADD_FAILURE();
  } catch (const VK::Async::FieldAccessError& e) {
    EXPECT_EQ(std::string(e.what()),
              "TarnThreadContextCapture has not been initialized. Please call TarnThreadContextCapture.Initialize in "
              "TarnThread first before you use await TarnThread()");
  }
  Tick();
  EXPECT_TRUE(TarnThreadContextCapture::IsTarnThread());
  EXPECT_EQ(TarnThreadContextCapture::Context(), &engine().MainContext());
  bool on_worker = true;
  // The join orders the worker's write before the read below, so a plain bool is enough.
  std::thread([&] { on_worker = TarnThreadContextCapture::IsTarnThread(); }).join();
  EXPECT_FALSE(on_worker);
}

// ---- the light-task loop ----

class LitTaskLoopsTest : public engine::testing::EngineFixture {};

TEST_F(LitTaskLoopsTest, OnceQueueDrainsInLateUpdate) {
  using VK::Async::Utilities::TarnLoopsHelper;
  ASSERT_NE(TarnLoopsHelper::Instance(), nullptr);
  EXPECT_EQ(TarnLoopsHelper::Instance()->GetSceneObject()->Name(), "LitTaskLoops");
  std::vector<int> ran;
  TarnLoopsHelper::OnceUpdate([&] {
    ran.push_back(1);
    TarnLoopsHelper::OnceUpdate([&] { ran.push_back(2); });
  });
  TarnLoopsHelper::OnceUpdate([] { throw engine::InvalidOperationError("late failure"); });
  TarnLoopsHelper::OnceUpdate([&] { ran.push_back(3); });
  Tick();
  // The nested action goes to the end of the queue, behind the throwing one and the one that
  // pushes 3, which gives 1, 3, 2 within a single Tick. The exception is logged and does not end
  // the drain.
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
  ExpectLog(LogType::Exception, "late failure");
  // No Tick comes between this call and the check, so the error has to be logged within the call.
  TarnLoopsHelper::ThrowAsync(engine::TimeoutError());
  ExpectLog(LogType::Exception, "The operation has timed out.");
}

}  // namespace
