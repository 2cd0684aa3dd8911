/*
 * Exercises a resettable completion signal, the 16-bit token counter and the pooled task builders
 * that take such tokens. A signal moves from pending to a result or a cancel, which runs the
 * waiting continuations inside the completing call. Reset starts a new cycle with a new token, so
 * an awaiter taken earlier fails with "Token expired". The tests reach the signal through plain
 * callbacks, through awaiters, and through a small coroutine that writes its outcome to a string,
 * and two of them race a producer thread against the waiting side.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <coroutine>
#include <set>
#include <string>
#include <thread>

#include "core/async/async_errors.h"
#include "core/async/async_lit_task_method_builder.h"
#include "core/async/manual_singal.h"
#include "core/async/token_allocator.h"

namespace {

using VK::Async::ManualSingal;
using VK::Async::CompilerServices::SourceStatus;
using VK::Async::CompilerServices::TokenAllocator;

// A bare coroutine that runs at once and records what its await produced.
struct Probe {
  // Neither end suspends, so the body starts inside the call and the frame frees itself when the
  // body finishes. That is why Probe needs no handle. An exception that left the body would be
  // dropped silently, so AwaitInto turns errors into text itself.
  struct promise_type {
    Probe get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
};

// Both parameters are references kept in the coroutine frame, so the signal and the string must
// outlive a suspended call. outcome stays untouched until the await produces something.
template <class T>
Probe AwaitInto(ManualSingal<T>& signal, std::string& outcome) {
  try {
    T value = co_await signal.GetAwaiter();
    outcome = "value:" + std::to_string(value);
  } catch (const std::exception& e) {
    outcome = std::string("error:") + e.what();
  }
}

TEST(TokenAllocatorTest, CountsThroughEverySixteenBitValueButZero) {
  TokenAllocator tokens;
  EXPECT_EQ(tokens.Next(), 1);
  std::set<int> seen{1};
  int16_t last = 1;
  // The loop makes 65534 calls after the first one, which gives 65535 values: every 16-bit pattern
  // except 0. They run 1 to 32767, then -32768 to -1, and the next call starts again at 1.
  for (int i = 1; i < 65535; ++i) {
    int16_t t = tokens.Next();
    ASSERT_NE(t, 0);
    if (last == 32767) {
      EXPECT_EQ(t, -32768);
    }
    seen.insert(t);
    last = t;
  }
  EXPECT_EQ(last, -1);
  EXPECT_EQ(seen.size(), 65535u);
  EXPECT_EQ(tokens.Next(), 1);  // wraps past 0
}

TEST(ManualSingalTest, AwaiterSeesResultThenTokenExpiredAfterReset) {
  ManualSingal<bool> signal;
  auto awaiter = signal.GetAwaiter();
  EXPECT_FALSE(awaiter.IsCompleted());
  signal.SetResult(true);
  EXPECT_TRUE(awaiter.IsCompleted());
  EXPECT_TRUE(awaiter.GetResult());
  signal.Reset();
  // One access per pass, because the first throw leaves the try block and would hide the others.
  for (auto access : {0, 1, 2}) {
    try {
      if (access == 0) (void)awaiter.IsCompleted();
      if (access == 1) (void)awaiter.GetResult();
      if (access == 2) awaiter.OnCompleted([] {});
      ADD_FAILURE() << "no error for access " << access;
    } catch (const engine::InvalidOperationError& e) {
      EXPECT_STREQ(e.what(), "Token expired");
    }
  }
}

TEST(ManualSingalTest, ContinuationRunsOnceInsideSetResult) {
  ManualSingal<int> signal;
  int runs = 0;
  signal.OnComplete([&] { ++runs; });
  signal.SetResult(3);
  EXPECT_EQ(runs, 1);
  // Registered after completion: waits for the next completion or reset.
  int late = 0;
  signal.OnComplete([&] { ++late; });
  EXPECT_EQ(late, 0);
  signal.Reset();
  EXPECT_EQ(late, 1);
  // Reset ran the late continuation but not the first one, which was used up by SetResult.
  EXPECT_EQ(runs, 1);
}

TEST(ManualSingalTest, SecondSetFailsAndKeepsFirstResult) {
  ManualSingal<int> signal;
  signal.SetResult(1);
  EXPECT_THROW(signal.SetResult(2), engine::InvalidOperationError);
  EXPECT_THROW(signal.SetCanceled(), engine::InvalidOperationError);
  // Neither refused call changed the value or the status.
  EXPECT_EQ(signal.GetResult(), 1);
  EXPECT_EQ(signal.GetStatus(), SourceStatus::Succeeded);
}

TEST(ManualSingalTest, TokensDifferPerSignalAndResetAndCountPerType) {
  ManualSingal<int> a, b;
  EXPECT_NE(a.Token(), b.Token());
  EXPECT_NE(a.Token(), 0u);
  uint32_t before = a.Token();
  // A new token on Reset is what lets an old awaiter notice that its cycle is over.
  a.Reset();
  EXPECT_NE(a.Token(), before);
  // Another result type has a counter of its own.
  struct Other {};
  ManualSingal<Other*> c;
  EXPECT_NE(c.Token(), 0u);
}

TEST(ManualSingalTest, CoAwaitOutcomes) {
  struct Case {
    const char* name;
    int action;  // 0 result, 1 cancel, 2 reset
    std::string expected;
  };
  const Case cases[] = {
      {"result", 0, "value:7"},
      {"cancel", 1, "error:The operation was canceled."},
      {"reset", 2, "error:Token expired"},
  };
  for (const auto& c : cases) {
    ManualSingal<int> signal;
    std::string outcome;
    AwaitInto(signal, outcome);
    // An empty outcome shows that the coroutine is suspended at its co_await. The action below
    // resumes it on this thread, so the outcome is filled in before that call returns.
    EXPECT_EQ(outcome, "") << c.name;
    if (c.action == 0) signal.SetResult(7);
    if (c.action == 1) signal.SetCanceled();
    if (c.action == 2) signal.Reset();
    EXPECT_EQ(outcome, c.expected) << c.name;
  }
}

TEST(ManualSingalTest, AwaiterRegistrationAfterACompletionIsNotLost) {
  struct Case {
    const char* name;
    bool reset;  // reset (a new cycle) instead of completing
    int runs;
    bool expired;
  };
  const Case cases[] = {{"completed meanwhile", false, 1, false}, {"reset meanwhile", true, 0, true}};
  for (const auto& c : cases) {
    ManualSingal<int> signal;
    auto awaiter = signal.GetAwaiter();
    ASSERT_FALSE(awaiter.IsCompleted());
    // What another thread may do between the awaiting code's IsCompleted and its OnCompleted.
    if (c.reset) {
      signal.Reset();
    } else {
      signal.SetResult(4);
    }
    int runs = 0;
    bool expired = false;
    try {
      // After a completion the awaiter runs the continuation at once, so runs is 1 although
      // SetResult is already over. After a reset its token is stale, so it throws and registers
      // nothing.
      awaiter.OnCompleted([&] { ++runs; });
    } catch (const engine::InvalidOperationError& e) {
      expired = std::string(e.what()) == "Token expired";
    }
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_EQ(expired, c.expired) << c.name;
    // The plain OnComplete still appends whatever the status.
    int plain = 0;
    signal.OnComplete([&] { ++plain; });
    EXPECT_EQ(plain, 0) << c.name;
    // Reset releases the plain continuation, while the awaiter's must not run a second time.
    signal.Reset();
    EXPECT_EQ(plain, 1) << c.name;
    EXPECT_EQ(runs, c.runs) << c.name;
  }
}

TEST(ManualSingalTest, OnCompletedRacingCompletionOnAnotherThreadRunsOnce) {
  for (int round = 0; round < 300; ++round) {
    ManualSingal<int> signal;
    auto awaiter = signal.GetAwaiter();
    std::atomic<int> runs{0};
    bool registered = false;
    std::thread producer([&] { signal.SetResult(round); });
    // If the producer wins before this check, nothing is registered and 0 runs are expected. If it
    // wins between the check and OnCompleted, the continuation must still run once.
    if (!awaiter.IsCompleted()) {
      registered = true;
      awaiter.OnCompleted([&] { ++runs; });
    }
    // The continuation may run on the producer thread, so the count is final only after the join.
    // The join also keeps signal and runs alive for that thread.
    producer.join();
    // A continuation registered for this cycle runs exactly once, however the threads interleave.
    EXPECT_EQ(runs.load(), registered ? 1 : 0) << round;
  }
}

TEST(ManualSingalTest, AwaitOfCompletedSignalDoesNotSuspend) {
  ManualSingal<int> signal;
  signal.SetResult(5);
  std::string outcome;
  AwaitInto(signal, outcome);
  EXPECT_EQ(outcome, "value:5");
}

TEST(ManualSingalTest, ThrowingContinuationDropsTheRestAndReachesProducer) {
  ManualSingal<int> signal;
  int after = 0;
  signal.OnComplete([] { throw std::runtime_error("boom"); });
  signal.OnComplete([&] { ++after; });
  // The error passes through SetResult to its caller, and the second continuation is skipped.
  EXPECT_THROW(signal.SetResult(1), std::runtime_error);
  EXPECT_EQ(after, 0);
  signal.Reset();  // the dropped continuation does not come back
  EXPECT_EQ(after, 0);
}

TEST(ManualSingalTest, ContinuationMayDestroyTheSignal) {
  auto* signal = new ManualSingal<int>();
  signal->OnComplete([&] { delete signal; });
  signal->SetResult(1);  // must not touch the freed signal afterwards (ASan)
}

TEST(ManualSingalTest, AwaitRacingCompletionOnAnotherThreadIsNeverLost) {
  for (int round = 0; round < 300; ++round) {
    ManualSingal<int> signal;
    std::string outcome;
    std::thread producer([&] { signal.SetResult(round); });
    // This may return with the coroutine still suspended. The producer thread then resumes it and
    // writes outcome, so the string can't be read until after the join.
    AwaitInto(signal, outcome);
    producer.join();
    EXPECT_EQ(outcome, "value:" + std::to_string(round));
  }
}

TEST(LitTaskBuilderTest, PooledBuildersTakeFreshTokens) {
  using VK::Async::CompilerServices::AsyncLitTaskMethodBuilder;
  auto* a = AsyncLitTaskMethodBuilder::Create();
  int16_t first = a->Token();
  EXPECT_NE(first, 0);
  AsyncLitTaskMethodBuilder::Return(a);
  // 0 marks a builder that lies idle in the pool; the counter skips that value, so it can't match
  // a live token.
  EXPECT_EQ(a->Token(), 0);
  auto* b = AsyncLitTaskMethodBuilder::Create();
  EXPECT_EQ(a, b);  // reused from the pool
  // The same object comes back with another token, which tells a task of the earlier use from one
  // of the current use.
  EXPECT_NE(b->Token(), first);
  EXPECT_EQ(b->Task(nullptr).Token(), b->Token());
  AsyncLitTaskMethodBuilder::Return(b);
  // A second return is refused: the pool would hand the same builder out twice.
  int idle = AsyncLitTaskMethodBuilder::PoolCount();
  EXPECT_THROW(AsyncLitTaskMethodBuilder::Return(b), engine::InvalidOperationError);
  EXPECT_EQ(AsyncLitTaskMethodBuilder::PoolCount(), idle);
}

}  // namespace
