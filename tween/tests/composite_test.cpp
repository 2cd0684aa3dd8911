/*
 * Checks operations built from others: sequences, parallels, repeats and callbacks. Probes log
 * their start, update, complete and release hooks, so most tests compare which hooks ran and how
 * often after steps of chosen sizes. Children stay unreleased until the composite around them
 * ends, which is why release entries come last. Some tests cast a composite's driver to the type
 * for its state to read the repeat index.
 */
#include "tween/async/tween_composites.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pool/list_pool.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;

class CompositeTest : public TweenFixture {};

TEST_F(CompositeTest, SequenceRunsTheCallbackAtTheBoundary) {
  int called = 0;
  auto seq = TweenOperation::Sequence(TweenOperation::Delay(1.0f), TweenOperation::Callback([&] { ++called; }),
                                      TweenOperation::Delay(1.0f));
  // The callback has no length of its own: 1 + 0 + 1 = 2.
  EXPECT_EQ(seq.duration(), 2.0f);
  Step(0.5f);
  EXPECT_EQ(called, 0);
  Step(0.5f);
  // Elapsed time is exactly 1 here, so reaching the boundary is enough; it need not be passed.
  EXPECT_EQ(called, 1);
  Step(0.9f);
  EXPECT_FALSE(seq.isCompleted());
  Step(0.1f);
  EXPECT_TRUE(seq.isCompleted());
  EXPECT_EQ(called, 1);
}

TEST_F(CompositeTest, SequenceDrivesChildrenInTheirWindows) {
  auto seq = TweenOperation::Sequence(MakeProbe(1, 1.0f), MakeProbe(2, 1.0f));
  Step(1.5f);
  // One step of 1.5 is split: the first child is updated at its full length of 1 and completed,
  // and the remaining 0.5 goes to the second.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@1", "1:complete:Succeed", "2:start", "2:update@0.5"}));
  Calls().clear();
  Step(1.0f);
  // Total time is 2.5, yet the second child sees 1, not 1.5: children are held to their own
  // duration.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"2:update@1", "2:complete:Succeed", "1:release", "2:release"}));
  EXPECT_TRUE(seq.isCompleted());
}

TEST_F(CompositeTest, CancelledSequenceNeverStartsLaterChildren) {
  auto seq = TweenOperation::Sequence(MakeProbe(1, 1.0f), MakeProbe(2, 1.0f), MakeProbe(3, 1.0f));
  Step(0.5f);
  seq.Cancel();
  EXPECT_EQ(CountOf("2:start"), 0);
  EXPECT_EQ(CountOf("3:start"), 0);
  EXPECT_EQ(CountOf("1:complete:Cancelled"), 1);
  // Children that never started still get their complete and release hooks, so those hooks cannot
  // assume that start has run.
  EXPECT_EQ(CountOf("2:complete:Cancelled"), 1);
  EXPECT_EQ(CountOf("3:complete:Cancelled"), 1);
  EXPECT_EQ(CountOf("3:release"), 1);
}

TEST_F(CompositeTest, RanToEndOfASequenceFinishesEveryChildInOrder) {
  auto seq = TweenOperation::Sequence(MakeProbe(1, 1.0f), MakeProbe(2, 1.0f));
  seq.RanToEnd();
  // The second child starts only after the first has completed, the same order as with normal
  // stepping.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@1", "1:complete:Succeed", "2:start", "2:update@1",
                                               "2:complete:Succeed", "1:release", "2:release"}));
}

TEST_F(CompositeTest, ParallelCompletesWithItsLongestChild) {
  auto shortOne = MakeProbe(1, 0.5f);
  auto par = TweenOperation::Parallel(shortOne, MakeProbe(2, 1.0f));
  EXPECT_EQ(par.duration(), 1.0f);
  Step(0.6f);
  EXPECT_EQ(CountOf("1:complete:Succeed"), 1);
  EXPECT_TRUE(shortOne.isCompleted());
  // Finished but still held by the parallel, so the handle is valid; it goes stale only when the
  // parallel itself ends at 1.0.
  EXPECT_FALSE(shortOne.isExpired());
  EXPECT_FALSE(par.isCompleted());
  Step(0.4f);
  EXPECT_TRUE(par.isCompleted());
  EXPECT_TRUE(shortOne.isExpired());
}

TEST_F(CompositeTest, EmptyCompositesAndEmptyChildren) {
  auto emptySeq = TweenOperation::Sequence(std::vector<TweenOperation>{});
  auto emptyPar = TweenOperation::Parallel(std::vector<TweenOperation>{});
  // A default-constructed operation is accepted as a child and adds no length.
  auto withEmpty = TweenOperation::Sequence(TweenOperation(), TweenOperation::Delay(1.0f));
  EXPECT_EQ(emptySeq.duration(), 0.0f);
  EXPECT_EQ(withEmpty.duration(), 1.0f);
  Step(0.0f);
  EXPECT_TRUE(emptySeq.isCompleted());
  EXPECT_TRUE(emptyPar.isCompleted());
  Step(1.0f);
  EXPECT_TRUE(withEmpty.isCompleted());
}

TEST_F(CompositeTest, NegativeSequenceAndStaleChildrenAreRefused) {
  auto before = VK::CommonUtils::ListPool<TweenOperation>::IdleCount();
  try {
    // The lengths add up to -2 + 1 = -1, and a negative total is refused.
    TweenOperation::Sequence(TweenOperation::Delay(-2.0f), TweenOperation::Delay(1.0f));
    ADD_FAILURE();
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "duration of tweens out of bounds");
  }
  // If the pool was empty, the call made a list and returned it, leaving one idle; otherwise it
  // borrowed one and the count is unchanged. A list lost on the error path would break either
  // case.
  EXPECT_EQ(VK::CommonUtils::ListPool<TweenOperation>::IdleCount(), before == 0 ? 1 : before);  // the list went back
  auto stale = TweenOperation::Delay(1.0f);
  // Cancelling releases the driver, so this handle no longer refers to a live operation.
  stale.Cancel();
  try {
    TweenOperation::Parallel(stale, TweenOperation::Delay(1.0f));
    ADD_FAILURE();
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "The operation has beed disposed. You should not use it anymore.");
  }
}

TEST_F(CompositeTest, RepeatThreeTimesWithALargeStep) {
  auto rep = TweenOperation::Repeat(MakeProbe(1, 1.0f), 3);
  EXPECT_EQ(rep.duration(), 3.0f);
  Step(2.5f);
  auto* driver = static_cast<TweenActionDriver<TweenRepeat::State>*>(Access::Driver(rep));
  // 2.5 seconds over a 1-second source is index 2 (counted from 0) with 0.5 left in that pass.
  EXPECT_EQ(driver->userState().repeatIndex, 2);
  EXPECT_EQ(driver->userState().source.time(), 0.5f);
  // Two starts, not three: the pass that lies wholly inside the step is skipped, not played.
  EXPECT_EQ(CountOf("1:start"), 2);
  Step(0.5f);
  EXPECT_TRUE(rep.isCompleted());
}

TEST_F(CompositeTest, RepeatStartsItsSourceEveryTime) {
  auto rep = TweenOperation::Repeat(MakeProbe(1, 1.0f), 3);
  // Steps equal to the source's length skip no pass, hence three starts below, but still a single
  // release.
  for (int i = 0; i < 3; ++i) Step(1.0f);
  EXPECT_TRUE(rep.isCompleted());
  EXPECT_EQ(CountOf("1:start"), 3);
  EXPECT_EQ(CountOf("1:release"), 1);
}

TEST_F(CompositeTest, RepeatOfCountZeroAndOfAZeroLengthSource) {
  auto none = TweenOperation::Repeat(MakeProbe(1, 1.0f), 0);
  auto instant = TweenOperation::Repeat(TweenOperation::Callback([] {}), 5);
  EXPECT_EQ(none.duration(), 0.0f);
  Step(0.0f);
  EXPECT_TRUE(none.isCompleted());
  // Even a count of 0 runs the source once, to its end, on the zero step.
  EXPECT_EQ(CountOf("1:start"), 1);
  EXPECT_EQ(CountOf("1:complete:Succeed"), 1);
  EXPECT_TRUE(instant.isCompleted());
}

TEST_F(CompositeTest, EndlessRepeat) {
  // A source of zero length could never use up any time, so an endless repeat refuses it.
  EXPECT_THROW(TweenOperation::RepeatForever(TweenOperation::Delay(0.0f)), engine::ArgumentError);
  auto forever = TweenOperation::RepeatForever(MakeProbe(1, 1.0f));
  // The largest finite float stands in for an endless length.
  EXPECT_EQ(forever.duration(), 3.4028235e38f);
  for (int i = 0; i < 10; ++i) Step(0.5f);
  EXPECT_FALSE(forever.isCompleted());
  // Ten steps of 0.5 make 5 seconds, just at the start of the pass with index 5: six starts in
  // all.
  EXPECT_EQ(CountOf("1:start"), 6);
  auto* driver = static_cast<TweenActionDriver<TweenRepeatForever::State>*>(Access::Driver(forever));
  EXPECT_EQ(driver->userState().repeatIndex, 5);
  Calls().clear();
  forever.RanToEnd();  // the index saturates; the source restarts once more and runs to its end
  EXPECT_EQ(CountOf("1:start"), 1);
  // One success is the pass that was under way, the other the extra pass.
  EXPECT_EQ(CountOf("1:complete:Succeed"), 2);
  EXPECT_TRUE(forever.isCompleted());

  auto cancelled = TweenOperation::RepeatForever(MakeProbe(2, 1.0f));
  Step(0.5f);
  cancelled.Cancel();
  EXPECT_EQ(CountOf("2:complete:Cancelled"), 1);
}

TEST_F(CompositeTest, HugeStepsSaturateTheRepeatIndex) {
  auto forever = TweenOperation::RepeatForever(TweenOperation::Delay(1e-30f));
  Step(1.0f);
  auto* driver = static_cast<TweenActionDriver<TweenRepeatForever::State>*>(Access::Driver(forever));
  // 1 / 1e-30 is about 1e30 passes, far beyond int32_t, so the index stops at its maximum instead
  // of overflowing.
  EXPECT_EQ(driver->userState().repeatIndex, std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(forever.isCompleted());
  auto rep = TweenOperation::Repeat(TweenOperation::Delay(1e-30f), std::numeric_limits<int32_t>::max());
  Step(1.0f);
  // A further step must leave the index at the maximum.
  EXPECT_EQ(static_cast<TweenActionDriver<TweenRepeatForever::State>*>(Access::Driver(forever))->userState().repeatIndex,
            std::numeric_limits<int32_t>::max());
  // Even with the highest count the total is only about 2e-21 seconds, so one step finishes it.
  EXPECT_TRUE(rep.isCompleted());
  forever.Cancel();
}

TEST_F(CompositeTest, ACallbackThatThrowsRunsOnce) {
  int called = 0;
  auto cb = TweenOperation::Callback([&] {
    ++called;
    throw std::runtime_error("callback failed");
  });
  Step(0.0f);
  ExpectLog(engine::LogType::Exception, "callback failed");
  // The error is logged and the operation stays running; the next tick completes it without
  // calling the function again.
  EXPECT_TRUE(cb.isRunning());
  Step(0.0f);
  EXPECT_TRUE(cb.isCompleted());
  EXPECT_EQ(called, 1);
}

TEST_F(CompositeTest, NestedCompositeRestartsItsFinishedChildren) {
  auto inner = TweenOperation::Sequence(MakeProbe(1, 0.5f), MakeProbe(2, 0.5f));
  auto rep = TweenOperation::Repeat(inner, 2);
  Step(1.0f);  // the inner sequence ends, restarts and restarts its children
  // The first pass of the inner sequence ends exactly at this step, and its second pass begins in
  // the same step.
  EXPECT_EQ(CountOf("1:start"), 2);
  EXPECT_EQ(CountOf("2:complete:Succeed"), 1);
  Step(1.0f);
  EXPECT_TRUE(rep.isCompleted());
  EXPECT_EQ(CountOf("1:start"), 2);
  EXPECT_EQ(CountOf("2:complete:Succeed"), 2);
  EXPECT_EQ(CountOf("1:release"), 1);
}

TEST_F(CompositeTest, CreatingAndRunningIsPooled) {
  auto once = [&] {
    auto seq = TweenOperation::Sequence(TweenOperation::Delay(0.0f), TweenOperation::Callback([] {}));
    Step(0.0f);
    EXPECT_TRUE(seq.isCompleted());
  };
  // The first run fills the pools, so the counts taken after it are the baseline for the runs that
  // follow.
  once();
  const int made = TweenActionDriver<TweenSequence::State>::CreatedCount();
  const int delays = TweenActionDriver<TweenUtility::DelayState>::CreatedCount();
  for (int i = 0; i < 5; ++i) once();
  EXPECT_EQ(TweenActionDriver<TweenSequence::State>::CreatedCount(), made);
  EXPECT_EQ(TweenActionDriver<TweenUtility::DelayState>::CreatedCount(), delays);
}

}  // namespace
