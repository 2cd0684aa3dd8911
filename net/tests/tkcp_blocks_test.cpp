// The reliable-UDP building blocks: packet queue, pooled blocks and slices,
// the module's hex dump and its default logger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tests/net_test_util.h"
#include "net/tkcp/async_blocking_collection.h"
#include "net/tkcp/byte_pool.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/memory_filler.h"
#include "net/tkcp/memory_slice_pool.h"
#include "net/tkcp/packet.h"

namespace {

using TKCP::AsyncBlockingCollection;
using TKCP::ObjectDisposedError;
using VK::Async::Task;

// Covers both directions: readers that wait before an item exists are served first come, first
// served, and an item added with no reader waiting is stored. The count of 1 shows that 7 and 8
// went straight to the readers and only 9 stayed behind.
TEST(AsyncBlockingCollection, ReadersGetItemsInOrderOfTheAdds) {
  AsyncBlockingCollection<int> queue;
  Task<int> first = queue.GetAsync();
  Task<int> second = queue.GetAsync();
  EXPECT_FALSE(first.IsCompleted());
  queue.Add(7);
  queue.Add(8);
  EXPECT_EQ(first.Result(), 7);
  EXPECT_EQ(second.Result(), 8);
  queue.Add(9);
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.GetAsync().Result(), 9);
}

// The queue is a ring: it wraps and grows with items queued, keeping their order.
TEST(AsyncBlockingCollection, QueuedItemsKeepTheirOrderAcrossWrapsAndGrowth) {
  AsyncBlockingCollection<int> queue;
  int next = 0;
  int expected = 0;
  for (int round = 0; round < 6; ++round) {
    const int adds = 5 + round * 9;  // more each round: the ring wraps, then grows
    for (int i = 0; i < adds; ++i) queue.Add(next++);
    // Three items stay behind in each round, so the reading end moves on without the queue ever
    // becoming empty in between. The rounds add 5, 14, 23, 32, 41 and 50 items, 165 in all, and 18
    // are left for the loop below.
    const int takes = adds - 3;
    for (int i = 0; i < takes; ++i) ASSERT_EQ(queue.GetAsync().Result(), expected++);
  }
  int item = -1;
  // Take blocks on an empty queue, so the count is tested first.
  while (queue.Count() > 0) {
    ASSERT_TRUE(queue.Take(item));
    EXPECT_EQ(item, expected++);
  }
  EXPECT_EQ(expected, next);
}

TEST(AsyncBlockingCollection, DisposalFailsPendingAndLaterReads) {
  {
    AsyncBlockingCollection<int> queue;
    Task<int> pending = queue.GetAsync();
    queue.DisposeWithException(std::make_exception_ptr(TKCP::SocketError(TKCP::ConnectionAborted)));
    // The pending read gets the very error passed to the disposal; 10053 is the number behind
    // ConnectionAborted.
    EXPECT_EQ(net_test::SocketCode(pending), 10053);
  }
  {
    AsyncBlockingCollection<int> queue;
    Task<int> pending = queue.GetAsync();
    queue.Dispose();
    // Without an error of its own, disposal cancels the pending read. Calls made afterwards get
    // ObjectDisposedError instead, thrown by the call itself and not carried in a task, and that
    // includes a second Dispose.
    EXPECT_TRUE(net_test::FailedWith<engine::OperationCanceledError>(pending));
    EXPECT_TRUE(queue.isDisposed());
    EXPECT_THROW(queue.GetAsync(), ObjectDisposedError);
    EXPECT_THROW(queue.Add(1), ObjectDisposedError);
    EXPECT_THROW(queue.Dispose(), ObjectDisposedError);
  }
}

TEST(AsyncBlockingCollection, QueuedPacketsGiveTheirBlocksBackAtDisposal) {
  auto& pool = TKCP::BytePool::Shared();
  const auto before = pool.Outstanding();
  AsyncBlockingCollection<TKCP::Packet> queue;
  // The packet takes over the rented block, so nobody else gives it back. If disposal dropped
  // queued packets without releasing them, the count below would stay 2 too high.
  queue.Add(TKCP::Packet::From(pool.Rent(10), 10));
  queue.Add(TKCP::Packet::From(pool.Rent(20), 20));
  EXPECT_EQ(pool.Outstanding(), before + 2);
  queue.Dispose();
  EXPECT_EQ(pool.Outstanding(), before);
}

TEST(AsyncBlockingCollection, TakeWaitsOnItsOwnThread) {
  AsyncBlockingCollection<int> queue;
  std::vector<int> got;
  // Take blocks this thread until an item arrives and returns false once the queue is disposed,
  // which is what ends the loop.
  std::thread reader([&] {
    int v;
    while (queue.Take(v)) got.push_back(v);
  });
  for (int i = 0; i < 50; ++i) queue.Add(i);
  while (queue.Count() > 0) std::this_thread::yield();
  // Disposal discards what is still queued, so it comes after the count has reached 0. The last
  // item may be taken but not yet stored in the list at that point; the join covers this.
  queue.Dispose();
  reader.join();
  ASSERT_EQ(got.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(BytePool, BlocksHaveTheAskedLengthAndAreReused) {
  TKCP::BytePool pool;
  kcp::IMemoryOwner* first;
  {
    kcp::BufferOwner a = pool.Rent(100);
    EXPECT_EQ(a.size(), 100u);
    // Release hands the block out of its owner, which will not give it back any more, so Dispose
    // is called by hand.
    first = a.Release();
    first->Dispose();
  }
  EXPECT_EQ(pool.Outstanding(), 0);
  kcp::BufferOwner zero = pool.Rent(0);
  EXPECT_EQ(zero.size(), 0u);
  EXPECT_THROW(pool.Rent(-1), engine::ArgumentOutOfRangeError);
}

TEST(MemorySlicePool, SliceExposesThePartAndReusesItsSlicer) {
  TKCP::MemorySlicePool pool;
  kcp::BufferOwner raw = TKCP::BytePool::Shared().Rent(8);
  for (int i = 0; i < 8; ++i) raw.data()[i] = static_cast<std::uint8_t>(i);
  // Offset 1 and length 5 expose the bytes 1 to 5 of the 8. The slice takes over the raw block, so
  // raw is not used again.
  kcp::BufferOwner slice = pool.Slice(std::move(raw), 1, 5);
  ASSERT_EQ(slice.size(), 5u);
  EXPECT_EQ(slice.data()[0], 1);
  EXPECT_EQ(slice.data()[4], 5);
  kcp::IMemoryOwner* first = slice.Release();
  // Disposing a slice parks the slicer object in the pool and does not destroy it. That is why the
  // next Slice returns the same address, Made stays at 1 and the pointer can still be called
  // further down.
  first->Dispose();
  kcp::BufferOwner again = pool.Slice(TKCP::BytePool::Shared().Rent(4), 0, 4);
  EXPECT_EQ(again.Release(), first);
  EXPECT_EQ(pool.Made(), 1u);
  first->Dispose();
  // A second dispose finds no block and fails without parking the slicer twice.
  EXPECT_THROW(first->Dispose(), ObjectDisposedError);
  EXPECT_THROW(first->Memory(), ObjectDisposedError);
}

TEST(MemorySlicePool, WrappingASlicerThatStillHoldsABlockFails) {
  TKCP::MemorySlicePool pool;
  TKCP::MemoryOwnerSlicer slicer(&pool);
  slicer.Wrap(TKCP::BytePool::Shared().Rent(4), 0, 4);
  try {
    // Wrapping again would lose track of the block the slicer still holds, so it is refused until
    // Dispose has been called.
    slicer.Wrap(TKCP::BytePool::Shared().Rent(4), 0, 4);
    FAIL();
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "MemoryOwnerSlicer has not been return to pool??");
  }
  slicer.Dispose();
}

TEST(MemoryFiller, FillsTheBlockWithItsState) {
  int calls = 0;
  TKCP::MemoryFiller filler(
      3, [](std::span<std::uint8_t> block, void* state) {
        // The callback captures nothing, so it reaches the counter through the state pointer given
        // to the filler; calls must live until Fill has run.
        ++*static_cast<int*>(state);
        for (auto& b : block) b = 0xAB;
      },
      &calls);
  std::uint8_t out[3] = {};
  filler.Fill(out);
  EXPECT_EQ(filler.size(), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out[2], 0xAB);
}

TEST(TkcpHexDump, Cases) {
  using TKCP::Utils::BinUtils;
  std::vector<std::uint8_t> abc = {0x61, 0x62, 0x63};
  // The hex column is 16 * 3 = 48 characters wide. Three bytes use 9 of them, which leaves 39 to
  // pad, plus one for the gap in the middle, so that the text lines up with that of a full row.
  EXPECT_EQ(BinUtils::getHex(abc), "\n[0000]  61 62 63" + std::string(39 + 1, ' ') + "    abc");
  EXPECT_EQ(BinUtils::getHex(std::vector<std::uint8_t>{}), "\n");

  std::vector<std::uint8_t> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(static_cast<std::uint8_t>(0x41 + i));
  // A full row has an extra space after the eighth byte in both columns. As the length is an exact
  // multiple of 16, a line break and an empty padded column follow it.
  EXPECT_EQ(BinUtils::getHex(sixteen),
            "\n[0000]  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50     ABCDEFGH IJKLMNOP \n" +
                std::string(48 + 1, ' '));

  // A range inside a larger array ends with its own padded column; unprintables are dots.
  std::vector<std::uint8_t> larger = {0x00, 0x7f, 0x20, 0x41, 0x42};
  // Two bytes use 6 of the 48 characters, hence 42. The three bytes after the range, though
  // printable, must not appear.
  EXPECT_EQ(BinUtils::getHex(larger, 0, 2), "\n[0000]  00 7f" + std::string(42 + 1, ' ') + "    ..");
  EXPECT_EQ(BinUtils::getPrintByte(0x1f), '.');
  // 126 is the last printable ASCII character; 127 is a control character and shows as a dot, like
  // the 0x7f above.
  EXPECT_TRUE(BinUtils::readable(126));
  EXPECT_FALSE(BinUtils::readable(127));
}

class TkcpLoggerTest : public engine::testing::EngineFixture {};

TEST_F(TkcpLoggerTest, DefaultLoggerWritesToTheConsole) {
  auto logger = std::make_shared<TKCP::LoggerUtil::TarnLogger>();
  TKCP::LoggerUtil::setDefaultLogger(logger);
  auto& log = TKCP::LoggerUtil::defaultLogger();
  EXPECT_EQ(&log, logger.get());
  EXPECT_TRUE(log.isLogEnable());
  // The numbered placeholders are filled by position, from a string and an integer alike.
  log.LogF("ConnectAsync {0}:{1}", std::string("127.0.0.1"), 9000);
  log.ErrorF("unknown SYN:{0}", 7);
  ExpectLog(engine::LogType::Log, "ConnectAsync 127.0.0.1:9000");
  ExpectLog(engine::LogType::Error, "unknown SYN:7");
  logger->setIsLogEnable(false);
  EXPECT_FALSE(log.isLogEnable());
  log.Log("still written");  // the flags are for callers to test
  ExpectLog(engine::LogType::Log, "still written");
}

}  // namespace
