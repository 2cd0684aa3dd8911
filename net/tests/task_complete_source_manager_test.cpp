// The reply-waiter table on its own: results, duplicates, cancellation order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/io/task_complete_source_manager.h"
#include "net/tests/net_test_util.h"

namespace {

using Manager = NetEngine::TaskCompleteSourceManager<std::shared_ptr<int>>;
using VK::Async::Task;

class WaitersTest : public net_test::NetFixture {};

TEST_F(WaitersTest, ResultReachesItsWaiterAndFreesTheId) {
  Manager m;
  Task<std::shared_ptr<int>> wait = m.WaitAsync(3);
  EXPECT_TRUE(m.IsPending(3));
  EXPECT_FALSE(m.TrySetResult(4, std::make_shared<int>(1)));  // nobody waits: dropped
  EXPECT_TRUE(m.TrySetResult(3, std::make_shared<int>(7)));
  ASSERT_TRUE(wait.IsCompleted());
  EXPECT_EQ(*wait.Result(), 7);
  EXPECT_FALSE(m.IsPending(3));
  // The id can be waited for again, and an absent result completes the waiter with nothing.
  Task<std::shared_ptr<int>> again = m.WaitAsync(3);
  EXPECT_TRUE(m.TrySetResult(3, nullptr));
  ASSERT_TRUE(again.IsCompletedSuccessfully());
  EXPECT_EQ(again.Result(), nullptr);
}

// The table keeps nothing of a result once its waiter has it: the receive loop
// decodes into a reply record again only when nobody holds it any more.
TEST_F(WaitersTest, NothingOfAResultStaysBehindOnceItsTaskIsGone) {
  Manager m;
  auto value = std::make_shared<int>(5);
  for (int round = 0; round < 3; ++round) {  // fresh and reused signals alike
    {
      Task<std::shared_ptr<int>> wait = m.WaitAsync(round);
      ASSERT_TRUE(m.TrySetResult(round, value));
      ASSERT_TRUE(wait.IsCompleted());
    }
    EXPECT_EQ(value.use_count(), 1) << round;
  }
  // Many waiters at once, answered out of order, keep their own results.
  std::vector<Task<std::shared_ptr<int>>> waits;
  for (int id = 10; id < 20; ++id) waits.push_back(m.WaitAsync(id));
  for (int id = 19; id >= 10; --id) ASSERT_TRUE(m.TrySetResult(id, std::make_shared<int>(id)));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*waits[static_cast<std::size_t>(i)].Result(), 10 + i);
  EXPECT_EQ(m.Count(), 0);
}

TEST_F(WaitersTest, SetResultWithoutWaiterNamesTheId) {
  Manager m;
  try {
    m.SetResult(15, nullptr);
    FAIL() << "no error";
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "task not exists:15");
  }
}

TEST_F(WaitersTest, SecondWaitFailsAndTheFirstKeepsWaiting) {
  Manager m;
  Task<std::shared_ptr<int>> first = m.WaitAsync(1);
  Task<std::shared_ptr<int>> second = m.WaitAsync(1);
  EXPECT_TRUE(net_test::FailedWith<NetEngine::DuplicateWaitError>(second));
  EXPECT_FALSE(first.IsCompleted());
  EXPECT_TRUE(m.TrySetResult(1, std::make_shared<int>(2)));
  EXPECT_EQ(*first.Result(), 2);
}

TEST_F(WaitersTest, ClearAndCancelAllEmptiesTheTableFirstThenCancelsInOrder) {
  Manager m;
  m.ClearAndCancelAll();  // empty: nothing happens
  std::vector<int> order;
  std::vector<int> pendingSeen;
  auto watch = [&](int id) {
    Task<std::shared_ptr<int>> t = m.WaitAsync(id);
    t.State()->OnCompleted([&, id, t] {
      order.push_back(id);
      pendingSeen.push_back(m.Count());
      EXPECT_TRUE(t.IsCanceled());
      EXPECT_EQ(net_test::ErrorText(t), "The operation was canceled.");
    });
  };
  for (int id : {9, 2, 5}) watch(id);
  m.ClearAndCancelAll();
  EXPECT_EQ(order, (std::vector<int>{9, 2, 5}));
  EXPECT_EQ(pendingSeen, (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(m.IsPending(2));
  EXPECT_FALSE(m.TrySetCanceled(2));
}

TEST_F(WaitersTest, CancelledWaiterIsNoLongerPending) {
  Manager m;
  Task<std::shared_ptr<int>> t = m.WaitAsync(8);
  EXPECT_TRUE(m.TrySetCanceled(8));
  EXPECT_TRUE(t.IsCanceled());
  EXPECT_FALSE(m.IsPending(8));
}

}  // namespace
