/*
 * Exercises a queue that takes closures from several threads and runs them on the thread that owns
 * the context, here the one that constructs it. Post or a Poster adds work, and Drain runs what is
 * queued and returns how many closures it ran. Worker threads are joined before their results are
 * read, so plain variables can carry those results. Tests that expect log entries install a local
 * LogConsole as the current one and must clear it before it goes out of scope.
 */
#include "platform/engine/threading/sync_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"

namespace engine {
namespace {

TEST(SyncContextTest, PostsFromFourThreadsAllRunOnTheMainThread) {
  SyncContext ctx;
  constexpr int kThreads = 4, kPerThread = 2000;
  std::atomic<int> ready{0};
  int ran = 0;            // touched only on the main thread
  bool all_on_main = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      ++ready;
      for (int i = 0; i < kPerThread; ++i)
        ctx.Post([&] {
          ++ran;
          all_on_main = all_on_main && ctx.IsMainThread();
        });
    });
  // Drain while the workers post, as frames would.
  int frames = 0;
  // The ready counter keeps the loop going until the four threads have started, and ran must reach
  // 4 * 2000 = 8000. Both conditions are needed, since an early drain can find the queue empty.
  while (ready.load() < kThreads || ran < kThreads * kPerThread) {
    ctx.Drain();
    ++frames;
    // A lost post would hold ran below 8000 for good; the cap keeps the loop finite.
    ASSERT_LT(frames, 10000000);
  }
  for (auto& th : threads) th.join();
  // With the workers joined nothing more can arrive, so a closure queued twice would show here as
  // a count above 8000.
  ctx.Drain();
  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_TRUE(all_on_main);
}

TEST(SyncContextTest, OrderOfOneThreadsPostsIsKept) {
  SyncContext ctx;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) ctx.Post([&order, i] { order.push_back(i); });
  });
  // Joining first puts all 100 posts in the queue before the single drain.
  worker.join();
  ctx.Drain();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(SyncContextTest, MainThreadPostsDuringADrainJoinIt) {
  SyncContext ctx;
  std::vector<std::string> order;
  ctx.Post([&] {
    order.push_back("first");
    ctx.Post([&] {
      order.push_back("nested");
      ctx.Post([&] { order.push_back("nested twice"); });
    });
  });
  EXPECT_EQ(ctx.Drain(), 3);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "nested", "nested twice"}));
}

TEST(SyncContextTest, WorkerPostsDuringADrainWaitForTheNextOne) {
  SyncContext ctx;
  int late = 0;
  ctx.Post([&] {
    // The join inside the callback guarantees that the worker's post is queued while the drain is
    // still running, so the count of 1 below cannot be a matter of timing.
    std::thread worker([&] { ctx.Post([&] { ++late; }); });
    worker.join();
  });
  EXPECT_EQ(ctx.Drain(), 1);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(ctx.PendingCount(), 1u);
  EXPECT_EQ(ctx.Drain(), 1);
  EXPECT_EQ(late, 1);
}

TEST(SyncContextTest, ExceptionsAreLoggedAndTheDrainGoesOn) {
  LogConsole console;
  LogConsole::SetCurrent(&console);
  SyncContext ctx;
  int after = 0;
  ctx.Post([] { throw InvalidOperationError("posted work failed"); });
  // An int is not a std::exception, so this one needs a catch-all; both throwing closures still
  // count towards the 3.
  ctx.Post([] { throw 7; });
  ctx.Post([&] { ++after; });
  EXPECT_EQ(ctx.Drain(), 3);
  EXPECT_EQ(after, 1);
  auto e = console.Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].type, LogType::Exception);
  EXPECT_EQ(e[0].text, "System.InvalidOperationException: posted work failed");
  LogConsole::SetCurrent(nullptr);
}

TEST(SyncContextTest, NestedDrainDoesNothing) {
  SyncContext ctx;
  // Starting at -1 tells a returned 0 apart from a nested drain that never ran.
  int nested = -1, ran = 0;
  ctx.Post([&] { nested = ctx.Drain(); });
  ctx.Post([&] { ++ran; });
  EXPECT_EQ(ctx.Drain(), 2);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(ran, 1);
}

TEST(SyncContextTest, MainThreadAndCurrent) {
  SyncContext ctx;
  EXPECT_TRUE(ctx.IsMainThread());
  bool worker_main = true;
  std::thread([&] { worker_main = ctx.IsMainThread(); }).join();
  EXPECT_FALSE(worker_main);
  SyncContext::SetCurrent(&ctx);
  EXPECT_EQ(SyncContext::Current(), &ctx);
  {
    SyncContext other;
    SyncContext::SetCurrent(&other);
  }
  EXPECT_EQ(SyncContext::Current(), nullptr);  // a destroyed context is never current
  ctx.Post(nullptr);
  EXPECT_EQ(ctx.PendingCount(), 0u);
}

TEST(SyncContextTest, DrainOffTheMainThreadIsRefused) {
  LogConsole console;
  console.SetEchoToStderr(false);
  LogConsole::SetCurrent(&console);
  SyncContext ctx;
  bool ran_on_main = false;
  ctx.Post([&] { ran_on_main = ctx.IsMainThread(); });
  int off_main = -1;
  // The refused drain returns 0, logs one error and leaves the post queued, which is why the later
  // drain still finds 1.
  std::thread([&] { off_main = ctx.Drain(); }).join();
  EXPECT_EQ(off_main, 0);
  ASSERT_EQ(console.EntryCount(), 1u);
  EXPECT_EQ(console.Entries()[0].type, LogType::Error);
  EXPECT_EQ(ctx.Drain(), 1);
  EXPECT_TRUE(ran_on_main);
  LogConsole::SetCurrent(nullptr);
}

TEST(SyncContextTest, PostsThroughAPosterOutliveTheContext) {
  SyncContext::Poster poster;
  EXPECT_FALSE(poster.Post([] {}));
  int ran = 0;
  {
    SyncContext ctx;
    SyncContext::SetCurrent(&ctx);
    poster = SyncContext::CurrentPoster();
    EXPECT_TRUE(poster.Post([&] { ++ran; }));
    EXPECT_TRUE(SyncContext::PostToCurrent([&] { ++ran; }));
    EXPECT_EQ(ctx.Drain(), 2);
  }
  bool posted = true, posted_to_current = true;
  // Both calls come after the context is gone: they report false and drop their closures, so ran
  // stays at 2.
  std::thread([&] {
    posted = poster.Post([&] { ++ran; });
    posted_to_current = SyncContext::PostToCurrent([&] { ++ran; });
  }).join();
  EXPECT_FALSE(posted);
  EXPECT_FALSE(posted_to_current);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace engine
