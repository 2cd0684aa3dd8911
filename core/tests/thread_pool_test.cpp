/*
 * Checks that the pool runs its items on its own threads, finishes the queue before it is gone and
 * goes on after an item throws.
 */
#include "core/async/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>

namespace {

TEST(ThreadPoolTest, RunsEveryItemOffTheCallingThreadAndDrainsOnDestroy) {
  std::atomic<int> done{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    VK::Async::ThreadPool pool(2);
    EXPECT_EQ(pool.ThreadCount(), 2u);
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(pool.QueueUserWorkItem([&] {
        {
          std::lock_guard lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        done.fetch_add(1);
      }));
    }
    EXPECT_FALSE(pool.QueueUserWorkItem(nullptr));
  }
  // The pool's scope has ended, so its destructor must have waited for the 50 items, which also
  // use locals of this test.
  EXPECT_EQ(done.load(), 50);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  // One worker may take every item before the other gets a turn.
  EXPECT_LE(threads.size(), 2u);
}

TEST(ThreadPoolTest, SharedPoolSurvivesAThrowingItem) {
  std::promise<void> ran;
  auto& pool = VK::Async::ThreadPool::Shared();
  pool.QueueUserWorkItem([] { throw std::runtime_error("item failed"); });
  pool.QueueUserWorkItem([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
