/*
 * Drives tween handles through their public calls, with Step moving time on by the given seconds.
 * The tests cover the empty handle, progress, pausing, and awaiting a tween through the task it
 * hands out. The await tests also follow the pooled source behind a task, which is reused once its
 * tween has ended.
 */
#include "tween/async/tween_operation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/async/task.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;

class HandleTest : public TweenFixture {};

TEST_F(HandleTest, TheEmptyHandle) {
  TweenOperation op;
  EXPECT_FALSE(op.isInitialized());
  EXPECT_TRUE(op.isCompleted());
  EXPECT_FALSE(op.isRunning());
  EXPECT_EQ(op.time(), 0.0f);
  EXPECT_FALSE(op.paused());
  // Nothing is compared for these calls; they pass by not throwing on an empty handle.
  op.RanToEnd();
  op.Cancel();
  op.set_paused(true);
  Access::SetAutoRelease(op, false);
  Access::Release(op);
  EXPECT_EQ(Access::Restart(op), TweenOperation());
  EXPECT_EQ(op.Task(), VK::Async::LitTask());
  EXPECT_EQ(op.normalizedTime(), 1.0f);
}

TEST_F(HandleTest, NormalizedTime) {
  auto op = MakeProbe(1, 2.0f);
  Step(0.5f);
  EXPECT_EQ(op.normalizedTime(), 0.25f);
  auto zero = TweenOperation::Delay(0.0f);
  // A zero duration reads 0 until the first step and 1 after it, even when that step is zero
  // seconds long.
  EXPECT_EQ(zero.normalizedTime(), 0.0f);
  Step(0.0f);
  EXPECT_EQ(zero.normalizedTime(), 1.0f);
}

TEST_F(HandleTest, PausedWriteTakesItOffTheTicker) {
  auto op = MakeProbe(1, 2.0f);
  const int before = TweenTicker::Count();
  op.set_paused(true);
  EXPECT_EQ(TweenTicker::Count(), before - 1);
  op.set_paused(false);
  EXPECT_EQ(TweenTicker::Count(), before);
}

VK::Async::Task<int> AwaitTwice(TweenOperation op, std::vector<std::thread::id>* threads, int* resumes) {
  co_await op.Task();
  threads->push_back(std::this_thread::get_id());
  ++*resumes;
  co_return 7;
}

TEST_F(HandleTest, AwaitingASequenceResumesOnceOnTheMainThread) {
  auto seq = TweenOperation::Sequence(TweenOperation::Delay(0.5f), TweenOperation::Delay(0.5f));
  std::vector<std::thread::id> threads;
  int resumes = 0;
  // Read before the await takes a source: an empty pool ends with the one newly made, any other
  // returns to this count.
  const int idleBefore = TweenSource::PoolCount();
  auto task = AwaitTwice(seq, &threads, &resumes);
  EXPECT_FALSE(task.IsCompleted());
  // 0.6 of 1.0 seconds leaves the second delay running; the next step reaches 1.2 and ends the
  // sequence.
  Step(0.6f);
  EXPECT_EQ(resumes, 0);
  Step(0.6f);
  EXPECT_EQ(resumes, 1);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  Step(1.0f);
  EXPECT_EQ(resumes, 1);
  // The source went back to its pool after the awaiter resumed.
  EXPECT_EQ(TweenSource::PoolCount(), idleBefore == 0 ? 1 : idleBefore);
}

TEST_F(HandleTest, AwaitingACompletedOrCancelledTween) {
  std::vector<std::thread::id> threads;
  int resumes = 0;
  auto done = TweenOperation::Delay(1.0f);
  auto task = done.Task();
  done.Cancel();
  EXPECT_TRUE(task.IsCompleted());  // the cycle is over: its source is back in the pool
  auto t1 = AwaitTwice(done, &threads, &resumes);
  // The tween was already over, so the coroutine ran through without a step.
  EXPECT_EQ(resumes, 1);
  auto cancelled = TweenOperation::Delay(1.0f);
  auto t2 = AwaitTwice(cancelled, &threads, &resumes);
  // Cancel resumes the awaiter inside the call, and the code after its co_await still runs.
  cancelled.Cancel();
  EXPECT_EQ(resumes, 2);
}

TEST_F(HandleTest, AnUnawaitedTaskGoesBackToThePool) {
  auto op = TweenOperation::Delay(0.1f);
  auto task = op.Task();
  EXPECT_FALSE(task.IsCompleted());
  Step(0.2f);
  EXPECT_TRUE(task.IsCompleted());
  auto again = TweenOperation::Delay(0.1f).Task();
  EXPECT_EQ(again.ValueSource(), task.ValueSource());
  // The source is shared but the token is new, so the old task still reads as completed while the
  // new one is pending.
  EXPECT_NE(again.Token(), task.Token());
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(again.IsCompleted());
}

}  // namespace
