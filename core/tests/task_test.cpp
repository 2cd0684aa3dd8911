/*
 * Drives the Task coroutine type through its completion sources, timers, thread switches and the
 * bridge to frame routines. Typically a test holds a task open with a TaskCompletionSource or a
 * ManualTimer, starts a coroutine that awaits it, then settles it and checks when and on which
 * thread the coroutine went on. Work that a worker thread hands to the main thread runs in a
 * frame, so such tests join the worker first and call Tick afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/async/tarn_thread_context_capture.h"
#include "core/async/task.h"
#include "core/async/task_yield.h"
#include "platform/engine/objects/scene_object.h"
#include "core/async/timer.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"

namespace {

using engine::LogType;
using VK::Async::Delay;
using VK::Async::ManualTimer;
using VK::Async::Task;
using VK::Async::TaskCompletionSource;

class TaskTest : public engine::testing::EngineFixture {
 protected:
  void TearDown() override {
    // A test may install a ManualTimer that lives on its own stack. Clearing the default here,
    // even after a failed assertion, keeps a later Delay from reaching a dead timer.
    VK::Async::SetDefaultTimer(nullptr);
    EngineFixture::TearDown();
  }
};

// Logs on both sides of the await, so the last entry tells whether the coroutine is still
// suspended. `source` is held by value in the coroutine frame, but `log` is a bare pointer and
// must outlive the task.
Task<int> AddOneAfter(Task<int> source, std::vector<std::string>* log) {
  log->push_back("before await");
  int v = co_await source;
  log->push_back("after await");
  co_return v + 1;
}

// Coroutines whose caller's frame ends before they resume take what they need as parameters.
Task<void> RecordResumeThread(Task<int> source, std::atomic<std::thread::id>* resumed_on) {
  co_await source;
  *resumed_on = std::this_thread::get_id();
}

Task<void> SwitchToMain(std::atomic<bool>* on_main) {
  co_await VK::Async::TarnThread();
  *on_main = VK::Async::CompilerServices::TarnThreadContextCapture::IsTarnThread();
}

TEST_F(TaskTest, RunsToFirstSuspensionInsideTheCall) {
  TaskCompletionSource<int> source;
  std::vector<std::string> log;
  Task<int> t = AddOneAfter(source.Task(), &log);
  EXPECT_EQ(log, (std::vector<std::string>{"before await"}));
  EXPECT_FALSE(t.IsCompleted());
  source.SetResult(41);  // on the main thread: resumes inside this call
  EXPECT_EQ(log.back(), "after await");
  // 41 comes out of the await and the coroutine returns 41 + 1.
  EXPECT_EQ(t.Result(), 42);
}

TEST_F(TaskTest, MainThreadAwaitCompletedOnWorkerResumesOnMainInTheNextFrame) {
  TaskCompletionSource<int> source;
  std::atomic<std::thread::id> resumed_on{};
  int resumed_frame = -1;
  // The coroutine reaches its captures through the closure object, so the lambda needs a name that
  // stays in scope until the task has finished. A temporary closure would be gone at the first
  // resume.
  auto body = [&]() -> Task<void> {
    co_await source.Task();
    resumed_on = std::this_thread::get_id();
    resumed_frame = engine::Time::frameCount();
  };
  Task<void> t = body();
  std::thread worker([&] { source.SetResult(1); });
  worker.join();
  // SetResult has already returned on the worker, yet the body is still pending. The default
  // thread id shows that it has resumed nowhere so far.
  EXPECT_FALSE(t.IsCompleted());
  EXPECT_EQ(resumed_on.load(), std::thread::id());
  int frame = engine::Time::frameCount();
  Tick();
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(resumed_on.load(), std::this_thread::get_id());
  // The frame count moves on before the continuation runs, hence exactly one more than the value
  // read before Tick.
  EXPECT_EQ(resumed_frame, frame + 1);
}

TEST_F(TaskTest, WorkerAwaitResumesOnTheCompletingThread) {
  TaskCompletionSource<int> source;
  std::atomic<std::thread::id> resumed_on{};
  std::thread::id completer;
  std::thread waiter([&] { VK::Async::Forget(RecordResumeThread(source.Task(), &resumed_on)); });
  // The waiting thread has ended before the result is set, so it cannot be the one that resumes
  // the coroutine.
  waiter.join();
  std::thread other([&] {
    completer = std::this_thread::get_id();
    source.SetResult(2);
  });
  other.join();
  EXPECT_EQ(resumed_on.load(), completer);
}

TEST_F(TaskTest, OutcomesAndCompletionSourceRules) {
  // `text` is what the awaiting body sees: the result as a string, or the message of the error
  // that co_await throws.
  struct Case {
    const char* name;
    std::function<void(const TaskCompletionSource<int>&)> settle;
    bool faulted;
    bool canceled;
    std::string text;
  };
  const Case cases[] = {
      {"result", [](auto& s) { s.SetResult(3); }, false, false, "3"},
      {"fault", [](auto& s) { s.SetException(std::make_exception_ptr(engine::TimeoutError())); }, true, false,
       "The operation has timed out."},
      {"cancel", [](auto& s) { s.SetCanceled(); }, false, true, "A task was canceled."},
  };
  for (const auto& c : cases) {
    TaskCompletionSource<int> source;
    std::string seen;
    auto body = [&]() -> Task<void> {
      try {
        seen = std::to_string(co_await source.Task());
      } catch (const engine::OperationCanceledError& e) {
        seen = e.what();
      } catch (const std::exception& e) {
        seen = e.what();
      }
    };
    Task<void> t = body();
    c.settle(source);
    EXPECT_EQ(seen, c.text) << c.name;
    EXPECT_EQ(source.Task().IsFaulted(), c.faulted) << c.name;
    EXPECT_EQ(source.Task().IsCanceled(), c.canceled) << c.name;
    // The first outcome is final. A second attempt gets false from TrySetResult and an exception
    // from SetResult.
    EXPECT_FALSE(source.TrySetResult(9)) << c.name;
    EXPECT_THROW(source.SetResult(9), engine::InvalidOperationError) << c.name;
    // The body catches the error, so its own task succeeds even where the source faulted.
    EXPECT_TRUE(t.IsCompletedSuccessfully());
  }
}

TEST_F(TaskTest, ForgottenTaskLogsItsEscapingFault) {
  TaskCompletionSource<void> gate;
  auto body = [&]() -> Task<void> {
    co_await gate.Task();
    throw engine::InvalidOperationError("detached failure");
  };
  VK::Async::Forget(body());
  // Resumes the body inside this call, where it throws with nobody awaiting its task.
  gate.SetResult();
  ExpectLog(LogType::Exception, "detached failure");

  // Already faulted when detached; cancellation is not logged.
  VK::Async::Forget(Task<int>::FromException(std::make_exception_ptr(engine::IOError("early failure"))));
  ExpectLog(LogType::Exception, "early failure");
  TaskCompletionSource<int> canceled;
  VK::Async::Forget(canceled.Task());
  canceled.SetCanceled();
  ExpectNoLog(LogType::Exception, "canceled");
}

TEST_F(TaskTest, ThrowingCompletionCallbackDoesNotStrandTheOthers) {
  TaskCompletionSource<int> source;
  std::vector<std::string> log;
  // Registered ahead of the coroutine and the plain callback, so its exception would cut both off
  // if it ended the loop over the continuations.
  source.Task().State()->OnCompleted([] { throw engine::InvalidOperationError("callback failed"); });
  Task<int> awaiting = AddOneAfter(source.Task(), &log);
  bool later = false;
  source.Task().State()->OnCompleted([&] { later = true; });
  EXPECT_TRUE(source.TrySetResult(1));
  EXPECT_TRUE(later);
  EXPECT_EQ(awaiting.Result(), 2);
  ExpectLog(LogType::Exception, "callback failed");
}

TEST_F(TaskTest, DelayOnManualTimerAndWhenAny) {
  ManualTimer timer;
  VK::Async::SetDefaultTimer(&timer);
  TaskCompletionSource<int> reply;
  // With two tasks the index can be 0 or 1, so 99 shows that nothing has been written yet.
  size_t winner = 99;
  auto body = [&]() -> Task<void> { winner = co_await VK::Async::WhenAny(reply.Task(), Delay(8000)); };
  Task<void> t = body();
  // 7999 ms is one short of the delay. The next 1 ms reaches 8000, and the Delay at index 1 wins.
  timer.Advance(std::chrono::milliseconds(7999));
  EXPECT_FALSE(t.IsCompleted());
  timer.Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(winner, 1u);

  auto second = [&]() -> Task<void> { winner = co_await VK::Async::WhenAny(reply.Task(), Delay(8000)); };
  Task<void> t2 = second();
  // The timer is not advanced this time, so the reply at index 0 decides.
  reply.SetResult(5);
  EXPECT_EQ(winner, 0u);
  EXPECT_TRUE(Delay(0).IsCompleted());
  EXPECT_THROW(Delay(-2), engine::ArgumentOutOfRangeError);
}

TEST_F(TaskTest, DelayOnThreadTimerResumesOnMain) {
  bool done = false;
  auto body = [&]() -> Task<void> {
    co_await Delay(5);
    done = engine::SyncContext::Current()->IsMainThread();
  };
  Task<void> t = body();
  EXPECT_TRUE(TickUntil([&] { return t.IsCompleted(); }, 100000, 0.001f));
  EXPECT_TRUE(done);
}

TEST_F(TaskTest, TarnThreadSwitchesToTheMainThread) {
  std::atomic<bool> on_main{false};
  std::thread worker([&] { VK::Async::Forget(SwitchToMain(&on_main)); });
  worker.join();
  // The worker has finished, but the rest of its coroutine waits for a frame on the main thread.
  EXPECT_FALSE(on_main);
  Tick();
  EXPECT_TRUE(on_main);
}

// Reads the result after the wait has let the routine go on, so it never asks an unfinished task.
// `seen` must outlive the routine.
engine::Routine WaitInRoutine(Task<int> task, int* seen) {
  co_await VK::Async::WaitForTask(task);
  *seen = task.Result();
}

struct Host : engine::Behaviour {};

TEST_F(TaskTest, FrameRoutineWaitsForATask) {
  TaskCompletionSource<int> source;
  int seen = 0;
  engine::SceneObject::Create("host")->AddComponent<Host>()->StartRoutine(WaitInRoutine(source.Task(), &seen));
  // Two frames with the task still pending must not carry the routine past its wait.
  Tick(2);
  EXPECT_EQ(seen, 0);
  source.SetResult(7);
  Tick();
  EXPECT_EQ(seen, 7);
}

}  // namespace
