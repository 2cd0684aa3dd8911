#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/async/frame_pool.h"
#include "core/async/inline_function.h"
#include "core/async/task.h"

namespace {

using VK::Async::InlineFunction;
using VK::Async::Task;
using VK::Async::TaskCompletionSource;
using VK::Async::detail::FramePool;

TEST(FramePoolTest, SizeClasses) {
  struct Case {
    std::size_t size;
    int klass;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {64, 0}, {65, 1}, {128, 1}, {129, 2}, {1000, 4}, {4096, 6}, {4097, -1}};
  for (const auto& c : cases) EXPECT_EQ(FramePool::ClassOf(c.size), c.klass) << c.size;
}

TEST(FramePoolTest, FreedBlockIsReusedOnTheSameThread) {
  void* a = FramePool::Allocate(200);
  std::memset(a, 0xAB, 200);
  FramePool::Free(a, 200);
  // The same class, the same thread: the block just freed comes back first.
  void* b = FramePool::Allocate(256);
  EXPECT_EQ(a, b);
  FramePool::Free(b, 256);
  // Sizes past the classes go to the heap and back.
  void* big = FramePool::Allocate(10000);
  std::memset(big, 1, 10000);
  FramePool::Free(big, 10000);
}

TEST(FramePoolTest, BlocksFreedOnOtherThreadsComeBack) {
  // Blocks made here and freed on a worker, in amounts past a thread's cache,
  // travel through the shared list; taking as many again makes few new ones.
  constexpr int kBlocks = 2000;
  std::vector<void*> blocks;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kBlocks; ++i) {
      auto* p = static_cast<int*>(FramePool::Allocate(96));
      *p = i;
      blocks.push_back(p);
    }
    std::thread([&] {
      for (void* p : blocks) FramePool::Free(p, 96);
    }).join();
    blocks.clear();
  }
  const std::uint64_t before = FramePool::HeapBlocks();
  for (int i = 0; i < kBlocks; ++i) blocks.push_back(FramePool::Allocate(96));
  // The worker's cache went back to the shared list when it ended.
  EXPECT_EQ(FramePool::HeapBlocks(), before);
  for (void* p : blocks) FramePool::Free(p, 96);
}

TEST(FramePoolTest, ConcurrentAllocateAndFreeAcrossThreads) {
  // Producers allocate, a consumer frees, so blocks cross threads both ways.
  constexpr int kPerThread = 20000;
  std::atomic<int> sum{0};
  auto work = [&](int seed) {
    std::vector<std::pair<int*, std::size_t>> mine;
    for (int i = 0; i < kPerThread; ++i) {
      const std::size_t size = 64 + static_cast<std::size_t>((i + seed) % 3) * 64;
      auto* p = static_cast<int*>(FramePool::Allocate(size));
      *p = 1;
      mine.emplace_back(p, size);
      if (mine.size() == 50) {
        for (auto& [block, n] : mine) {
          sum.fetch_add(*block, std::memory_order_relaxed);
          FramePool::Free(block, n);
        }
        mine.clear();
      }
    }
    for (auto& [block, n] : mine) {
      sum.fetch_add(*block, std::memory_order_relaxed);
      FramePool::Free(block, n);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
  for (auto& t : threads) t.join();
  EXPECT_EQ(sum.load(), 4 * kPerThread);
}

TEST(FramePoolTest, PooledSharedObjectsDestroyTheirValue) {
  auto text = VK::Async::detail::MakePooledShared<std::string>(100, 'x');
  std::weak_ptr<std::string> weak = text;
  EXPECT_EQ(text->size(), 100u);
  std::thread([t = std::move(text)] {}).join();  // last owner gone on another thread
  EXPECT_TRUE(weak.expired());
}

// A coroutine completed on a worker frees its frame there; awaiting it again
// from the test thread runs the frames through both threads' caches.
Task<int> Echo(Task<int> source) {
  int v = co_await source;
  co_return v;
}

TEST(FramePoolTest, TaskFramesFinishedOnWorkersAreReused) {
  for (int round = 0; round < 300; ++round) {
    TaskCompletionSource<int> source;
    Task<int> echo = Echo(source.Task());
    std::thread([source, round] { source.TrySetResult(round); }).join();
    ASSERT_TRUE(echo.IsCompleted());
    EXPECT_EQ(echo.Result(), round);
  }
}

TEST(InlineFunctionTest, SmallAndLargeCallablesMoveAndDestroy) {
  auto owned = std::make_shared<int>(5);
  std::weak_ptr<int> weak = owned;
  {
    InlineFunction<int(int)> small = [owned](int x) { return *owned + x; };
    EXPECT_EQ(small(1), 6);
    InlineFunction<int(int)> moved = std::move(small);
    EXPECT_FALSE(small);  // NOLINT: checked on purpose
    EXPECT_EQ(moved(2), 7);
    std::array<char, 200> big{};
    big[0] = 3;
    InlineFunction<int(int)> large = [big, owned](int x) { return big[0] + x + *owned; };
    InlineFunction<int(int)> taken = std::move(large);
    EXPECT_EQ(taken(1), 9);
    owned.reset();
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
}

TEST(InlineFunctionTest, EmptySourcesStayEmpty) {
  std::function<void()> none;
  InlineFunction<void()> fromEmpty = none;
  EXPECT_FALSE(fromEmpty);
  void (*noPointer)() = nullptr;
  InlineFunction<void()> fromNull = noPointer;
  EXPECT_FALSE(fromNull);
  InlineFunction<void()> plain = nullptr;
  EXPECT_FALSE(plain);
  int calls = 0;
  std::function<void()> some = [&] { ++calls; };
  InlineFunction<void()> wrapped = some;
  wrapped();
  EXPECT_EQ(calls, 1);
  wrapped = nullptr;
  EXPECT_FALSE(wrapped);
}

TEST(InlineFunctionTest, HoldsMoveOnlyCaptures) {
  auto box = std::make_unique<int>(41);
  InlineFunction<int()> f = [box = std::move(box)] { return *box + 1; };
  EXPECT_EQ(f(), 42);
}

TEST(TaskContinuationTest, ManyContinuationsRunInOrder) {
  TaskCompletionSource<int> source;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) source.Task().State()->OnCompleted([&order, i] { order.push_back(i); });
  source.TrySetResult(1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  // On a completed task the callback runs at once.
  source.Task().State()->OnCompleted([&order] { order.push_back(9); });
  EXPECT_EQ(order.back(), 9);
}

}  // namespace
