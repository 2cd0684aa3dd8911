/*
 * Checks the driver behind each operation: its status changes, hook order, error handling, pooling
 * and tokens. A driver goes from Prepared to Running to Succeed or Cancelled, and returns to the
 * pool as NotPrepared when released, which happens by itself unless autoRelease is off. A handle
 * carries the token it was issued with, so handles to a released or restarted driver read as
 * expired and completed. Faults set through ProbeFaults make a chosen hook throw.
 */
#include "tween/async/tween_action_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/time/time.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;
using Driver = TweenActionDriver<Probe>;

class DriverTest : public TweenFixture {
 public:
  // A driver in each status: NotPrepared (released), Prepared, Running, Succeed, Cancelled (kept).
  ITweenActionDriver* InStatus(TweenStatus status) {
    // The length of 5 leaves room for the Running case, which advances by only 1.
    TweenOperation op = MakeProbe(9, 5.0f);
    ITweenActionDriver* d = Access::Driver(op);
    switch (status) {
      case TweenStatus::NotPrepared:
        // With autoRelease on, cancelling also releases, which brings the driver to NotPrepared.
        // The pointer was taken before that and stays usable because the driver is pooled, not
        // deleted.
        op.Cancel();
        break;
      case TweenStatus::Prepared:
        break;
      case TweenStatus::Running:
        d->set_elapsedTime(1.0f);
        break;
      case TweenStatus::Succeed:
        // Without this the driver would go straight back to the pool and the Succeed status could
        // not be observed.
        d->set_autoRelease(false);
        d->RanToEnd();
        break;
      case TweenStatus::Cancelled:
        d->set_autoRelease(false);
        d->Cancel();
        break;
    }
    EXPECT_EQ(d->status(), status);
    return d;
  }
  // Gives the message of an InvalidOperationError, or an empty string when nothing is thrown.
  // Other exception types pass through and fail the test.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const engine::InvalidOperationError& e) {
      return e.what();
    }
    return "";
  }
};

// Tries each operation in all five statuses. A status listed in a case must fail with that
// message, and one left out must succeed: Cancel, for example, is accepted in Prepared and Running
// only.
TEST_F(DriverTest, TransitionTableAndItsMessages) {
  using S = TweenStatus;
  struct Case {
    const char* op;
    std::function<void(ITweenActionDriver*)> run;
    std::vector<std::pair<S, std::string>> errors;  // statuses that fail, with the message start
  };
  const std::string por = "Prepared or Running Status Required, current is ";
  const std::vector<Case> cases = {
      {"advance", [](ITweenActionDriver* d) { d->set_elapsedTime(0.5f); },
       {{S::NotPrepared, "elapsedTime can only be set at running or prepared action. curret status is NotPrepared"},
        {S::Succeed, "elapsedTime can only be set at running or prepared action. curret status is Succeed"},
        {S::Cancelled, "elapsedTime can only be set at running or prepared action. curret status is Cancelled"}}},
      {"RanToEnd", [](ITweenActionDriver* d) { d->RanToEnd(); },
       {{S::NotPrepared, "Status error. need Running, current is NotPrepared"},
        {S::Succeed, "Status error. need Running, current is Succeed"},
        {S::Cancelled, "Status error. need Running, current is Cancelled"}}},
      {"Cancel", [](ITweenActionDriver* d) { d->Cancel(); },
       {{S::NotPrepared, por + "NotPrepared,hashCode = "}, {S::Succeed, por + "Succeed,hashCode = "},
        {S::Cancelled, por + "Cancelled,hashCode = "}}},
      {"Restart", [](ITweenActionDriver* d) { d->Restart(); },
       {{S::NotPrepared, "status error. Need completed, current is NotPrepared"},
        {S::Prepared, "status error. Need completed, current is Prepared"},
        {S::Running, "status error. Need completed, current is Running"}}},
      {"Release", [](ITweenActionDriver* d) { d->Release(); },
       {{S::NotPrepared, "status error. Need completed, current is NotPrepared"},
        {S::Prepared, "status error. Need completed, current is Prepared"},
        {S::Running, "status error. Need completed, current is Running"}}},
      {"paused", [](ITweenActionDriver* d) { d->set_paused(true); },
       {{S::NotPrepared, "Status error. can not be NotPrepared"}}},
  };
  for (const auto& c : cases) {
    for (S s : {S::NotPrepared, S::Prepared, S::Running, S::Succeed, S::Cancelled}) {
      std::string expected;
      for (const auto& [status, message] : c.errors) {
        if (status == s) expected = message;
      }
      // A fresh driver for each pair, since a successful call changes the status.
      ITweenActionDriver* d = InStatus(s);
      const std::string error = ErrorOf([&] { c.run(d); });
      if (expected.empty()) {
        EXPECT_EQ(error, "") << c.op << " in " << TweenStatusName(s);
      } else {
        // rfind with position 0 tests for a prefix. Cancel's message goes on with a hash code that
        // cannot be predicted, so a full comparison would not work.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << c.op << " in " << TweenStatusName(s) << ": " << error;
      }
    }
  }
}

TEST_F(DriverTest, ZeroDurationCompletesOnAZeroTick) {
  auto op = MakeProbe(1, 0.0f);
  // Creating an operation never completes it, even at zero length; it takes a tick, though that
  // tick may be zero.
  EXPECT_FALSE(op.isCompleted());
  Step(0.0f);
  EXPECT_TRUE(op.isCompleted());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@0", "1:complete:Succeed", "1:release"}));
}

TEST_F(DriverTest, HooksRunInOrderAndTheUpdateSeesTheOvershoot) {
  auto op = MakeProbe(1, 1.0f);
  Step(0.5f);
  EXPECT_TRUE(op.isRunning());
  EXPECT_EQ(op.time(), 0.5f);
  Step(0.75f);
  // 0.5 + 0.75 = 1.25 reaches the update hook unclamped although the duration is 1, so hooks must
  // cope with values past the end.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@0.5", "1:update@1.25", "1:complete:Succeed",
                                               "1:release"}));
  EXPECT_TRUE(op.isCompleted());
  EXPECT_FALSE(op.isRunning());
  // The driver has been released by now: time reads 0 while the duration can still be read.
  EXPECT_EQ(op.time(), 0.0f);
  EXPECT_EQ(op.duration(), 1.0f);
}

TEST_F(DriverTest, RanToEndGivesExactlyTheDuration) {
  auto op = MakeProbe(1, 2.0f);
  op.RanToEnd();
  // Unlike a tick, which can overshoot, this path hands the update hook the duration itself.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@2", "1:complete:Succeed", "1:release"}));
  EXPECT_TRUE(op.isCompleted());
  EXPECT_FALSE(op.isInitialized() == false);
}

TEST_F(DriverTest, CancelBeforeTheFirstAdvanceSkipsTheStart) {
  auto op = MakeProbe(1, 2.0f);
  op.Cancel();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:complete:Cancelled", "1:release"}));
  // Zero is never issued as a token, so no handle can match a released driver.
  EXPECT_EQ(Access::Driver(op)->token(), 0);
  EXPECT_TRUE(op.isCompleted());
}

TEST_F(DriverTest, AThrowingUpdateHookCancelsInTheSameTick) {
  auto op = MakeProbe(1, 2.0f);
  ProbeFaults().onUpdate = [](const ActionState&) { throw std::runtime_error("update failed"); };
  // One tick logs the error and cancels the operation; it is not retried on the next.
  Step(0.1f);
  EXPECT_TRUE(op.isCompleted());
  EXPECT_EQ(CountOf("1:complete:Cancelled"), 1);
  ExpectLog(engine::LogType::Exception, "update failed");
}

TEST_F(DriverTest, CompleteHookAndContinuationFaultsAreLoggedAndSkipped) {
  auto op = MakeProbe(1, 1.0f);
  std::vector<int> ran;
  Access::Driver(op)->AddContinuation([&] { throw std::runtime_error("first continuation"); });
  // Must still run after the continuation before it has thrown.
  Access::Driver(op)->AddContinuation([&] { ran.push_back(2); });
  ProbeFaults().onComplete = [] { throw std::runtime_error("complete failed"); };
  op.RanToEnd();
  EXPECT_EQ(ran, std::vector<int>{2});
  // Neither the failing complete hook nor the failing continuation may keep the driver from being
  // released.
  EXPECT_EQ(CountOf("1:release"), 1);
  ExpectLog(engine::LogType::Exception, "complete failed");
  ExpectLog(engine::LogType::Exception, "first continuation");
}

TEST_F(DriverTest, AThrowingStartHookTravelsAndLeavesItRunning) {
  auto op = MakeProbe(1, 1.0f);
  ProbeFaults().onStart = [] { throw std::runtime_error("start failed"); };
  // A failing start hook is not caught by the driver, unlike a failing update hook: the caller
  // gets the original exception.
  EXPECT_THROW(Access::Driver(op)->set_elapsedTime(0.5f), std::runtime_error);
  EXPECT_TRUE(op.isRunning());
  // The new time was not stored, since the start hook failed first.
  EXPECT_EQ(op.time(), 0.0f);
}

TEST_F(DriverTest, AThrowingPreReleaseHookStopsTheRelease) {
  auto op = MakeProbe(1, 1.0f);
  // Keeps the driver after its end, so that Release can be called by hand and its exception seen
  // here.
  Access::SetAutoRelease(op, false);
  op.RanToEnd();
  ProbeFaults().onPreRelease = [] { throw std::runtime_error("pre-release failed"); };
  const int idle = Driver::PoolCount();
  EXPECT_THROW(Access::Release(op), std::runtime_error);
  EXPECT_FALSE(op.isExpired());
  // A failed release changes nothing: the status remains, the handle stays valid and the driver
  // does not enter the pool.
  EXPECT_EQ(Access::Driver(op)->status(), TweenStatus::Succeed);
  EXPECT_EQ(Driver::PoolCount(), idle);
  // Inside an advance the handler logs it and the cancel that follows raises the status error.
  auto ticking = MakeProbe(2, 0.5f);
  // The pre-release fault is still set. Going from 0 to 1 passes the 0.5 duration, so the probe
  // succeeds and its automatic release then fails.
  EXPECT_THROW(Access::Driver(ticking)->set_elapsedTime(1.0f), engine::InvalidOperationError);
  ExpectLog(engine::LogType::Exception, "pre-release failed");
}

TEST_F(DriverTest, PausedKeepsItsTimeAndResumes) {
  auto op = MakeProbe(1, 2.0f);
  Step(0.5f);
  op.set_paused(true);
  EXPECT_TRUE(op.paused());
  // Pausing takes the driver out of the ticker instead of ticking it with a zero delta.
  EXPECT_FALSE(static_cast<Driver*>(Access::Driver(op))->isTickRegistered());
  Step(0.5f);
  EXPECT_EQ(op.time(), 0.5f);
  op.set_paused(false);
  Step(0.5f);
  // The 0.5 seconds stepped while paused are not made up on resuming: 0.5 + 0.5 = 1.
  EXPECT_EQ(op.time(), 1.0f);
}

TEST_F(DriverTest, RestartMakesOldCopiesStale) {
  auto op = MakeProbe(1, 1.0f);
  // Needed for Restart, which works only on a completed driver that has not gone back to the pool.
  Access::SetAutoRelease(op, false);
  op.set_paused(true);
  // Running to the end works on a paused operation too.
  op.RanToEnd();
  const TweenOperation old = op;
  TweenOperation again = Access::Restart(op);
  EXPECT_NE(Access::Token(again), Access::Token(old));
  EXPECT_TRUE(old.isExpired());
  // A stale handle counts as completed even though the same driver has been restarted and is not
  // finished.
  EXPECT_TRUE(old.isCompleted());
  EXPECT_FALSE(again.isCompleted());
  EXPECT_EQ(old.time(), 0.0f);
  old.RanToEnd();  // ignored
  EXPECT_FALSE(again.isCompleted());
  // Ending through a stale handle is ignored, but restarting or changing autoRelease through one
  // throws.
  EXPECT_THROW(Access::Restart(old), engine::InvalidOperationError);
  EXPECT_THROW(Access::SetAutoRelease(old, true), engine::InvalidOperationError);
  // autoRelease mode cannot restart.
  auto free = MakeProbe(2, 1.0f);
  // The status is checked before the autoRelease mode: this driver fails on both counts and
  // reports the status.
  EXPECT_EQ(DriverTest::ErrorOf([&] { Access::Driver(free)->Restart(); }),
            "status error. Need completed, current is Prepared");
  again.RanToEnd();
  // Switched on only after the end, so the driver is completed but not yet released, and the mode
  // check can be reached.
  Access::SetAutoRelease(again, true);
  EXPECT_EQ(DriverTest::ErrorOf([&] { Access::Driver(again)->Restart(); }), "autoRelease mode tween can not be restarted");
}

TEST_F(DriverTest, AReusedDriverHasAFreshToken) {
  auto first = MakeProbe(1, 1.0f);
  first.Cancel();
  auto second = MakeProbe(2, 1.0f);
  // Both handles point to the same driver; only their tokens tell them apart.
  EXPECT_EQ(Access::Driver(second), Access::Driver(first));
  EXPECT_TRUE(first.isCompleted());
  EXPECT_FALSE(second.isCompleted());
  // Without the token check this would cancel the second operation through the first one's handle.
  first.Cancel();  // ignored: stale
  EXPECT_FALSE(second.isCompleted());
}

TEST_F(DriverTest, ManyEndingInOneTickGoBackAndAreReusedLastFirst) {
  using Delay = TweenActionDriver<TweenUtility::DelayState>;
  constexpr int kCount = 50;
  std::vector<TweenOperation> ops;
  for (int i = 0; i < kCount; ++i) ops.push_back(TweenOperation::Delay(0.5f));
  auto later = TweenOperation::Delay(2.0f);
  // Counted after all 51 delays are made, so the later growth comes only from the 50 that end.
  const int idle = Delay::PoolCount();
  const int made = Delay::CreatedCount();
  Step(1.0f);
  for (const auto& op : ops) {
    EXPECT_TRUE(op.isExpired());
    EXPECT_EQ(op.time(), 0.0f);
  }
  EXPECT_EQ(Delay::PoolCount(), idle + kCount);
  // Only the 2-second delay is still registered.
  EXPECT_EQ(TweenTicker::Count(), 1);
  EXPECT_TRUE(later.isRunning());
  // The last to go back is the first taken again; no driver is made.
  for (int i = kCount - 1; i >= 0; --i) {
    auto again = TweenOperation::Delay(1.0f);
    // The pool works as a stack. Handles do not own their driver, so dropping this one at the end
    // of each round returns nothing, and the next round gets the driver below it.
    EXPECT_EQ(Access::Driver(again), Access::Driver(ops[static_cast<size_t>(i)]));
  }
  EXPECT_EQ(Delay::CreatedCount(), made);
  // All 50 returned drivers have been taken out again.
  EXPECT_EQ(Delay::PoolCount(), idle);
}

TEST_F(DriverTest, ManyEndingInOneTickRunTheirHooksInTickOrder) {
  auto a = MakeProbe(1, 0.5f);
  auto b = MakeProbe(2, 0.25f);
  auto c = MakeProbe(3, 0.5f);
  Calls().clear();
  Step(1.0f);
  // The order is that of creation, not of duration: the 0.25 probe comes second. Each probe runs
  // through to its release before the next one starts.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:start", "1:update@1", "1:complete:Succeed", "1:release", "2:start",
                                               "2:update@1", "2:complete:Succeed", "2:release", "3:start",
                                               "3:update@1", "3:complete:Succeed", "3:release"}));
  EXPECT_TRUE(a.isExpired() && b.isExpired() && c.isExpired());
}

// A state type of its own, whose hook slots this test fills and empties.
struct Plain {
  int id = 0;
};

// Hook slots belong to the state type and are read when a hook is due, not when the operation is
// made. A change therefore also affects operations already in flight.
TEST_F(DriverTest, HooksFilledOrEmptiedLaterAreSeenAtOnce) {
  std::vector<std::string> calls;
  auto make = [](int id) { return TweenAction<Plain>::Prepare(Plain{id}, TweenOptions(0.5f)); };
  auto quiet = make(1);
  Step(1.0f);
  EXPECT_TRUE(quiet.isExpired());  // no hooks at all: back in the pool by itself
  auto early = make(2);            // made before its hooks exist
  TweenAction<Plain>::RegisterComplete([&](ActionState, Plain& p) { calls.push_back("complete " + std::to_string(p.id)); });
  TweenAction<Plain>::RegisterPreRelease([&](ActionState, Plain& p) { calls.push_back("release " + std::to_string(p.id)); });
  Step(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete 2", "release 2"}));
  EXPECT_TRUE(early.isExpired());
  // Empties the slot; completion then goes straight on to the pre-release hook.
  TweenAction<Plain>::RegisterComplete(nullptr);
  calls.clear();
  auto noComplete = make(3);
  Step(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"release 3"});
  EXPECT_TRUE(noComplete.isExpired());
  TweenAction<Plain>::RegisterPreRelease({});
  calls.clear();
  auto awaited = make(4);
  // Continuations belong to the single operation and run even when its type has no hooks.
  Access::Driver(awaited)->AddContinuation([&] { calls.push_back("continued 4"); });
  Step(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"continued 4"});
  EXPECT_TRUE(awaited.isExpired());
  // An engine reset empties the slots: nothing refers to this test's list any more.
  TweenAction<Plain>::RegisterComplete([&](ActionState, Plain&) { calls.push_back("stale"); });
  // The hook registered above refers to a local list, so it must not survive into a relaunched
  // engine.
  Relaunch();
  calls.clear();
  auto afterReset = make(5);
  TweenTicker::Tick(TweenTicker::TickData(1.0f, 1.0f));
  EXPECT_TRUE(afterReset.isExpired());
  EXPECT_TRUE(calls.empty());
}

// Tokens are 16-bit and signed. They count 1, 2, ... 32767, then -32768 up to -1, then skip 0 and
// begin again at 1, which gives 65535 distinct values.
TEST_F(DriverTest, TokensWrapAndSkipZero) {
  int16_t previous = 0;
  bool sawNegative = false;
  for (int i = 0; i < 65536; ++i) {
    auto op = TweenOperation::Delay(1.0f);
    EXPECT_NE(Access::Token(op), 0);
    if (i == 0) {
      EXPECT_EQ(Access::Token(op), 1);
    }
    if (i == 32767) {
      // The 32768th token, the first past the int16_t maximum of 32767.
      EXPECT_EQ(Access::Token(op), -32768);
    }
    if (i == 65535) {
      // The 65536th operation would get 0, which is skipped.
      EXPECT_EQ(Access::Token(op), 1);
    }
    sawNegative |= Access::Token(op) < 0;
    previous = Access::Token(op);
    // Sends the driver back so that the next round reuses it and raises the same counter; without
    // it each round would need another driver.
    op.Cancel();
  }
  EXPECT_TRUE(sawNegative);
  EXPECT_EQ(previous, 1);
}

TEST_F(DriverTest, TimeScaleZeroStopsScaledTweensOnly) {
  auto scaled = MakeProbe(1, 1.0f);
  // The third argument makes this probe follow unscaled time.
  auto unscaled = MakeProbe(2, 1.0f, true);
  auto instant = MakeProbe(3, 0.0f);
  engine::Time::SetTimeScale(0.0f);
  Step(0.25f);
  EXPECT_EQ(scaled.time(), 0.0f);
  EXPECT_EQ(unscaled.time(), 0.25f);
  // Its delta is 0 because of the time scale, but a zero-length probe needs no time to pass.
  EXPECT_TRUE(instant.isCompleted());
  // The scale is engine-wide, so it is put back for whatever runs next.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(DriverTest, NaNDurationCompletesAtOnce) {
  auto op = TweenOperation::Delay(std::numeric_limits<float>::quiet_NaN());
  // NaN is turned into 0. Kept as it is, it would make every comparison with the elapsed time
  // false.
  EXPECT_EQ(op.duration(), 0.0f);
  Step(0.0f);
  EXPECT_TRUE(op.isCompleted());
}

TEST_F(DriverTest, DebugNameIsTheStateTypesSimpleName) {
  auto op = TweenOperation::Sequence(TweenOperation(), TweenOperation());
  // The name is unqualified: TweenSequence::State gives just "State", so composites with nested
  // state types of that name look alike.
  EXPECT_EQ(static_cast<TweenActionDriver<TweenSequence::State>*>(Access::Driver(op))->DebugNameId(), "State");
  EXPECT_EQ(static_cast<Driver*>(Access::Driver(MakeProbe(1, 1.0f)))->DebugNameId(), "Probe");
}

}  // namespace
