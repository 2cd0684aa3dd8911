// Protocol behaviour of one Kcp end, driven by hand-written datagrams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kcp/kcp.h"
#include "platform/kcp/tests/test_util.h"

namespace kcp::test {
namespace {

// Tests run a Kcp end against a Capture that stands in for the network: Seg builds a segment's
// bytes, Input feeds them in, and Headers decodes what the end put into out.datagrams. Time is
// whatever number a test passes to Update, so nothing sleeps and a run repeats exactly. Order
// matters: Send and Input only queue work, and a segment leaves on a later Update or Flush. Tests
// therefore clear out.datagrams before the step they want to observe. The two-ended tests carry
// datagrams from one Capture to the other Kcp by hand.
constexpr std::uint32_t kConv = 10;

TEST(Kcp, Defaults) {
  Capture out;
  Kcp k(kConv, out);
  KcpStats s = k.Stats();
  EXPECT_EQ(s.snd_wnd, 128u);
  EXPECT_EQ(s.rcv_wnd, 128u);
  EXPECT_EQ(s.interval, 100u);
  EXPECT_EQ(s.mtu, 1400u);
  // The largest payload of one segment is the MTU less the 24-byte header: 1400 - 24 = 1376.
  EXPECT_EQ(s.mss, 1376u);
  EXPECT_EQ(s.minrto, 100);
  EXPECT_EQ(s.rto, 200);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(k.PeekSize(), -1);
  EXPECT_EQ(k.Check(1234), 1234u);  // before the first update: due at once
  // Negative arguments leave their settings alone, so only no-delay mode changes here; it lowers
  // the minimum RTO from 100 to 30.
  k.NoDelay(1, -1, -1, -1);
  EXPECT_EQ(k.Stats().minrto, 30);
}

TEST(Kcp, SettingsAreRangeChecked) {
  Capture out;
  Kcp k(kConv, out);
  struct {
    int mtu;
    int result;
    std::uint32_t mss;
  } mtus[] = {{49, -1, 1376}, {0, -1, 1376}, {-5, -1, 1376}, {50, 0, 26}, {512, 0, 488}};
  // An accepted MTU gives mss = mtu - 24, so 50 gives 26 and 512 gives 488. A refused one returns
  // -1 and must leave the old mss of 1376 in place. Going back to 1400 after a row keeps the rows
  // independent of each other.
  for (auto c : mtus) {
    EXPECT_EQ(k.SetMtu(c.mtu), c.result) << c.mtu;
    EXPECT_EQ(k.Stats().mss, c.mss) << c.mtu;
    k.SetMtu(1400);
  }
  struct {
    int set;
    std::uint32_t got;
  } intervals[] = {{1, 10}, {10, 10}, {77, 77}, {5000, 5000}, {9999, 5000}};
  // The interval is clamped to 10..5000 rather than refused: 1 becomes 10 and 9999 becomes 5000.
  for (auto c : intervals) {
    k.SetInterval(c.set);
    EXPECT_EQ(k.Stats().interval, c.got) << c.set;
  }
  k.SetWindowSize(16, 32);  // the receive window never drops below the default
  EXPECT_EQ(k.Stats().snd_wnd, 16u);
  EXPECT_EQ(k.Stats().rcv_wnd, 128u);
  // Zero means "leave this window as it is": the send window stays 16 while the receive window
  // grows to 512.
  k.SetWindowSize(0, 512);
  EXPECT_EQ(k.Stats().snd_wnd, 16u);
  EXPECT_EQ(k.Stats().rcv_wnd, 512u);
}

TEST(Kcp, SendFragmentLimit) {
  // mss 76: up to 127 fragments per message, whatever our own receive window
  // (a peer with the default window could never deliver more).
  struct {
    std::size_t len;
    int result;
    std::size_t segments;
  } cases[] = {{0, 0, 1},         {1, 0, 1},          {76, 0, 1},       {77, 0, 2},
               {76 * 127, 0, 127}, {76 * 127 + 1, -2, 0}, {76 * 128, -2, 0}, {76 * 300, -2, 0}};
  // With mss 76, 77 bytes need 2 segments and 76 * 127 = 9652 bytes need exactly 127. One byte
  // more would need 128 and is refused with -2, leaving the queue empty. An empty message still
  // takes one segment. A new Kcp per case makes snd_queue count that message alone.
  for (int window : {128, 1024}) {
    for (auto c : cases) {
      Capture out;
      Kcp k(kConv, out);
      k.SetMtu(100);
      k.SetWindowSize(window, window);
      std::string msg(c.len, 'z');
      EXPECT_EQ(k.Send(View(msg)), c.result) << c.len << " window " << window;
      EXPECT_EQ(k.Stats().snd_queue, c.segments) << c.len << " window " << window;
    }
  }
}

TEST(Kcp, ARefusedStreamSendQueuesNothing) {
  Capture out;
  Kcp k(kConv, out);
  k.SetMtu(100);  // mss 76
  k.SetStreamMode(true);
  // The last argument turns the congestion window off, so the first Update can already send.
  k.NoDelay(-1, -1, -1, 1);
  ASSERT_EQ(k.Send(View("ab")), 0);
  // The queued "ab" leaves 74 bytes free in its segment. Even after filling those, 9738 - 74 =
  // 9664 bytes remain, which is over 127 * 76 = 9652, so the send is too long either way.
  const std::string huge(76 * 128 + 10, 'z');
  EXPECT_EQ(k.Send(View(huge)), -2);
  EXPECT_EQ(k.Stats().snd_queue, 1u);
  k.Update(0);
  std::vector<SegmentHeader> hs = Headers(out.datagrams);
  ASSERT_EQ(hs.size(), 1u);
  // The length is still 2: the refusal has to come before any byte of the new data is appended to
  // the waiting segment, or the peer would receive part of a send that was reported as failed.
  EXPECT_EQ(hs[0].len, 2u);
}

// A duplicate ack of something sent before a segment's last resend says
// nothing about that resend: it does not count towards a fast resend.
TEST(Kcp, FastResendCountsOnlyAcksOfLaterSends) {
  Capture out;
  Kcp k(kConv, out);
  // The arguments are no-delay mode, flush interval, fast-resend threshold and congestion window
  // off. A threshold of 1 means a single counted ack that skips a segment is enough to resend it.
  k.NoDelay(1, 10, 1, 1);
  k.Send(View("a"));
  k.Send(View("b"));
  k.Update(0);  // sn 0 and 1 sent at 0
  // Acknowledges sn 1 with una still 0, so sn 0 has been skipped once and is due for a fast resend
  // at the next flush.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 0, 1, 0)));
  k.Send(View("c"));
  out.datagrams.clear();
  k.Update(10);  // sn 0 fast-resent at 10, sn 2 first sent at 10
  // Clears the capture after counting, so the next call sees only what was sent since this one.
  auto resends_of_sn0 = [&] {
    int n = 0;
    for (const SegmentHeader& h : Headers(out.datagrams)) n += h.cmd == kCmdPush && h.sn == 0;
    out.datagrams.clear();
    return n;
  };
  ASSERT_EQ(resends_of_sn0(), 1);
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 0, 1, 0)));  // sn 1 again, sent at 0: before the resend
  k.Flush();
  EXPECT_EQ(resends_of_sn0(), 0);
  // Within one input the ack echoing the latest send time drives the count.
  k.Input(View(Cat({Seg(kConv, kCmdAck, 0, 128, 10, 2, 0), Seg(kConv, kCmdAck, 0, 128, 0, 1, 0)})));
  // The ack of sn 2 echoes 10, which is not before the resend of sn 0 at 10, so it counts. The
  // older ack of sn 1 that follows it in the same datagram must not take its place.
  k.Flush();
  EXPECT_EQ(resends_of_sn0(), 1);
}

// Within one datagram, the acknowledgement that drives fast resends changes
// only to one whose sn is higher and whose echoed send time is later.
TEST(Kcp, FastAckFollowsOnlyAHigherAndLaterAck) {
  struct Ack {
    std::uint32_t sn, ts;
  };
  struct {
    const char* name;
    Ack first, second;
    std::vector<std::uint32_t> resent;
  } cases[] = {
      {"lower sn, later ts: the first stays", {3, 0}, {1, 5}, {0, 2}},
      {"higher sn, same ts: the first stays", {1, 0}, {3, 0}, {0}},
      {"higher sn, earlier ts: the first stays", {1, 5}, {3, 0}, {0}},
      {"higher sn, later ts: the second drives", {1, 0}, {3, 5}, {0, 2}},
  };
  // The driving ack decides which unacknowledged segments count as skipped: those with a lower sn.
  // In the first row sn 3 drives and sn 1 is acknowledged, leaving 0 and 2 to resend. In the
  // second row sn 1 stays the driver, so only sn 0 lies below it, although sn 3 was acknowledged
  // too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.NoDelay(1, 10, 1, 1);
    for (const char* m : {"a", "b", "c", "d"}) k.Send(View(m));
    k.Update(0);  // sn 0 to 3 sent at 0
    out.datagrams.clear();
    // Both acks must share one datagram, because the driving ack is chosen once per Input; two
    // Input calls would count separately.
    k.Input(View(Cat({Seg(kConv, kCmdAck, 0, 128, c.first.ts, c.first.sn, 0),
                      Seg(kConv, kCmdAck, 0, 128, c.second.ts, c.second.sn, 0)})));
    k.Flush();  // same time: no time-out, only fast resends
    std::vector<std::uint32_t> resent;
    for (const SegmentHeader& h : Headers(out.datagrams))
      if (h.cmd == kCmdPush) resent.push_back(h.sn);
    EXPECT_EQ(resent, c.resent);
  }
}

// What waits to be acknowledged, in bytes: the payloads queued and in flight,
// plus each segment's record; acknowledged segments leave the count.
TEST(Kcp, WaitSndBytesFollowsTheQueueAndTheAcks) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(1, 10, 0, 1);
  // The per-segment record size is taken from Kcp itself, so the sums below hold if that record
  // changes size.
  const auto per = static_cast<std::int64_t>(Kcp::kSegmentOverheadBytes);
  EXPECT_EQ(k.WaitSndBytes(), 0);
  k.Send(View("abc"));
  k.Send(View("defgh"));
  EXPECT_EQ(k.WaitSndBytes(), 8 + 2 * per);
  // 1376 + 10 bytes split into segments of 1376 and 10, so this message adds two records to the
  // two already queued.
  const std::string big(static_cast<std::size_t>(k.Stats().mss) + 10, 'x');  // two segments
  k.Send(View(big));
  EXPECT_EQ(k.WaitSndBytes(), 8 + static_cast<std::int64_t>(big.size()) + 4 * per);
  k.Update(0);  // all in flight: still waiting
  EXPECT_EQ(k.WaitSndBytes(), 8 + static_cast<std::int64_t>(big.size()) + 4 * per);
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 0, 1, 1)));  // una 1 takes sn 0, the ack sn 1
  EXPECT_EQ(k.WaitSndBytes(), static_cast<std::int64_t>(big.size()) + 2 * per);
  // una 4 acknowledges everything below sn 4, which covers both segments of the long message, so
  // the count must return to exactly zero.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 0, 3, 4)));
  EXPECT_EQ(k.WaitSndBytes(), 0);
}

TEST(Kcp, IdleUpdatesOnlyMoveTheClock) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(0, 10, 0, 0);
  // The first update flushes at once, which sets the next flush to 110 and opens the congestion
  // window so that the message can leave then.
  k.Update(100);
  k.Send(View("x"));
  k.Update(105);  // before the next flush (110): nothing sent
  EXPECT_TRUE(out.datagrams.empty());
  // The clock still moved: an ack echoing 110 read at 115 measures 5 ms.
  k.Update(110);
  ASSERT_EQ(out.datagrams.size(), 1u);
  k.Update(115);
  // The update at 115 falls between the flushes at 110 and 120. If it did not move the clock, the
  // sample would be 110 - 110 = 0 instead of 5.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 110, 0, 1)));
  EXPECT_EQ(k.Stats().srtt, 5);
}

TEST(Kcp, EmptyMessageTravelsAsOneEmptySegment) {
  Capture out_a, out_b;
  Kcp a(kConv, out_a), b(kConv, out_b);
  a.NoDelay(-1, -1, -1, 1);
  ASSERT_EQ(a.Send({}), 0);
  a.Update(0);
  ASSERT_EQ(out_a.datagrams.size(), 1u);
  EXPECT_EQ(out_a.datagrams[0], Seg(kConv, kCmdPush, 0, 128, 0, 0, 0));
  b.Update(0);
  b.Input(View(out_a.datagrams[0]));
  EXPECT_EQ(b.PeekSize(), 0);
  Received r = b.TryRecv();
  EXPECT_EQ(r.length, 0);
  // A received empty message has length 0 and a real buffer, which sets it apart from "nothing to
  // read", where the length is negative.
  EXPECT_TRUE(r.buffer);
  EXPECT_EQ(b.PeekSize(), -1);
}

TEST(Kcp, BadDatagramsEndTheParseHarmlessly) {
  Bytes good = Seg(kConv, kCmdPush, 0, 128, 5, 0, 0, "ok");
  Bytes len_beyond = Seg(kConv, kCmdPush, 0, 128, 5, 1, 0, "abcd");
  len_beyond.pop_back();  // len says 4, 3 are present
  Bytes huge_len = Seg(kConv, kCmdPush, 0, 128, 5, 1, 0);
  // Bytes 20 to 23 hold len. At 0xffffffff, adding the 24 header bytes in 32-bit arithmetic would
  // wrap to 23 and look as if it fitted, so this row checks that the comparison does not overflow.
  huge_len[20] = huge_len[21] = huge_len[22] = huge_len[23] = 0xff;
  Bytes short_one = Seg(kConv, kCmdAck, 0, 128, 5, 1, 0);
  short_one.pop_back();
  struct {
    const char* name;
    Bytes datagram;
    int result;
    bool first_taken;
  } cases[] = {
      {"empty", {}, -1, false},
      {"shorter than a header", short_one, -1, false},
      {"wrong conv", Seg(kConv + 1, kCmdPush, 0, 0, 5, 0, 0, "x"), -1, false},
      {"len beyond the data", len_beyond, -2, false},
      {"len near 2^32", huge_len, -2, false},
      {"unknown cmd 85", Seg(kConv, 85, 0, 0, 5, 0, 0), -3, false},
      {"unknown cmd 0", Seg(kConv, 0, 0, 0, 5, 0, 0), -3, false},
      {"good then wrong conv", Cat({good, Seg(kConv + 1, kCmdPush, 0, 0, 5, 1, 0, "x")}), -1, true},
      {"good then unknown cmd", Cat({good, Seg(kConv, 99, 0, 0, 5, 1, 0)}), -3, true},
      {"good then a short tail", Cat({good, Bytes(10, 0xff)}), 0, true},
  };
  // The results tell the reasons apart: -1 for too few bytes or a foreign conv, -2 for a len
  // beyond the data, -3 for an unknown command. Segments ahead of the bad one keep their effect,
  // and a tail too short for a header after a good segment is ignored with result 0.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.Update(100);
    EXPECT_EQ(k.Input(View(c.datagram)), c.result);
    KcpStats s = k.Stats();
    // The rows with a foreign conv or an unknown command carry wnd 0 in the bad segment, so a
    // window read before those checks would show up here as 0.
    EXPECT_EQ(s.rmt_wnd, 128u);  // a refused segment changes nothing
    EXPECT_EQ(s.rcv_queue, c.first_taken ? 1u : 0u);
    EXPECT_EQ(s.rcv_buf, 0u);
    EXPECT_EQ(s.acks, c.first_taken ? 1u : 0u);
    EXPECT_EQ(RecvString(k), c.first_taken ? "ok" : "<none>");
  }
}

TEST(Kcp, WhatIsStoredAndWhatIsAcknowledged) {
  // rcv_nxt is 1 (sn 0 taken and read), the window 128 wide: [1, 129).
  struct {
    const char* name;
    std::uint32_t sn;
    std::uint8_t frg;
    bool acked;
    std::size_t stored;
  } cases[] = {
      {"next in order", 1, 0, true, 1},
      {"last in the window", 128, 0, true, 1},
      {"just past the window", 129, 0, false, 0},
      {"far past the window", 0x7fffffff, 0, false, 0},
      {"already taken: acked again, not stored", 0, 0, true, 0},
      {"long before rcv_nxt", 0x90000000u, 0, true, 0},
      {"frg just inside the window", 5, 127, true, 1},
      {"frg at the window: refused", 5, 128, false, 0},
      {"frg 255: refused", 5, 255, false, 0},
  };
  // Sequence numbers compare by signed 32-bit difference from rcv_nxt. 0x7fffffff - 1 is positive,
  // so that sn is ahead and beyond the window; 0x90000000 - 1 is negative as a signed value, so
  // that sn is behind and counts as already received.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.Update(0);
    k.Input(View(Seg(kConv, kCmdPush, 0, 128, 1, 0, 0, "a")));
    ASSERT_EQ(RecvString(k), "a");
    // Sends the ack of sn 0 now, so that the check below sees only the ack of the segment under
    // test.
    k.Flush();
    out.datagrams.clear();

    // Input returns 0 even when the segment is not stored: a sn or frg outside the window is
    // dropped, not treated as a malformed datagram.
    ASSERT_EQ(k.Input(View(Seg(kConv, kCmdPush, c.frg, 128, 9, c.sn, 0, "b"))), 0);
    KcpStats s = k.Stats();
    // An in-order segment moves on to rcv_queue while one after a gap waits in rcv_buf, so only
    // the sum fits both kinds of row.
    EXPECT_EQ(s.rcv_buf + s.rcv_queue, c.stored);
    k.Flush();
    std::vector<SegmentHeader> hs = Headers(out.datagrams);
    if (c.acked) {
      ASSERT_EQ(hs.size(), 1u);
      EXPECT_EQ(hs[0].cmd, kCmdAck);
      // A segment received before is acknowledged again because its first ack may have been lost,
      // and the peer would otherwise keep resending it. The ack echoes the segment's own ts, from
      // which the sender measures its round trip.
      EXPECT_EQ(hs[0].sn, c.sn);
      EXPECT_EQ(hs[0].ts, 9u);
    } else {
      EXPECT_TRUE(hs.empty());
    }
  }
}

TEST(Kcp, OutOfOrderSegmentsAreReassembled) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  // A 3-fragment message and a 1-fragment one, arriving shuffled and doubled.
  Bytes s0 = Seg(kConv, kCmdPush, 2, 128, 0, 0, 0, "he");
  Bytes s1 = Seg(kConv, kCmdPush, 1, 128, 0, 1, 0, "ll");
  Bytes s2 = Seg(kConv, kCmdPush, 0, 128, 0, 2, 0, "o");
  Bytes s3 = Seg(kConv, kCmdPush, 0, 128, 0, 3, 0, "!");
  // Four arrivals but three distinct segments: the second s3 is dropped, and nothing can be read
  // while sn 0 is absent.
  for (const Bytes* d : {&s3, &s1, &s3, &s2}) k.Input(View(*d));
  EXPECT_EQ(k.PeekSize(), -1);
  EXPECT_EQ(k.Stats().rcv_buf, 3u);
  // Filling the gap releases sn 0 to 3 together. The s1 that follows is now behind rcv_nxt and
  // must not be added a second time.
  k.Input(View(s0));
  k.Input(View(s1));
  EXPECT_EQ(k.PeekSize(), 5);
  EXPECT_EQ(RecvString(k), "hello");
  EXPECT_EQ(RecvString(k), "!");
  EXPECT_EQ(RecvString(k), "<none>");
  EXPECT_EQ(k.Stats().rcv_nxt, 4u);
}

TEST(Kcp, AMessageEndsAtItsFirstFragmentCount) {
  // A peer whose fragments never reach frg 0: each message takes at most the
  // first segment's frg + 1 segments, so no message can swallow the queue.
  struct {
    const char* name;
    std::vector<std::uint8_t> frgs;
    std::vector<std::string> messages;
  } cases[] = {
      {"counting down", {2, 1, 0, 0}, {"abc", "d"}},
      {"no frg 0 within the count", {1, 3, 0}, {"ab", "c"}},
      {"frg 0 before the count", {3, 0, 0, 0}, {"ab", "c", "d"}},
      {"never frg 0", {1, 1, 1, 1}, {"ab", "cd"}},
  };
  // With frgs {1, 3, 0} the first message may take 1 + 1 = 2 segments and ends there although no
  // frg 0 came, leaving "c" on its own. With {3, 0, 0, 0} it might take 4, but the frg 0 in second
  // place ends it at "ab".
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.Update(0);
    for (std::uint32_t sn = 0; sn < c.frgs.size(); ++sn) {
      const std::string data(1, static_cast<char>('a' + sn));
      k.Input(View(Seg(kConv, kCmdPush, c.frgs[sn], 128, 0, sn, 0, data)));
    }
    std::vector<std::string> got;
    for (std::string m = RecvString(k); m != "<none>"; m = RecvString(k)) got.push_back(m);
    EXPECT_EQ(got, c.messages);
  }
}

TEST(Kcp, RecvIntoTooSmallABufferKeepsTheMessage) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  k.Input(View(Seg(kConv, kCmdPush, 0, 128, 0, 0, 0, "abcdef")));
  std::uint8_t small[3];
  // The size is checked before anything is copied or removed, so the caller can come back with a
  // larger buffer.
  EXPECT_EQ(k.Recv(small), -2);
  EXPECT_EQ(k.PeekSize(), 6);
}

TEST(Kcp, TryRecvHandsOverARentedBuffer) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  k.Input(View(Cat({Seg(kConv, kCmdPush, 1, 128, 0, 0, 0, "whole "), Seg(kConv, kCmdPush, 0, 128, 0, 1, 0, "msg")})));

  // The buffer has to be rented before the fragments leave the queue; the other order would lose
  // the message when the rent fails.
  out.refuse_rent = true;  // no memory: nothing taken, the message stays
  EXPECT_LT(k.TryRecv().length, 0);
  EXPECT_EQ(k.PeekSize(), 9);
  out.refuse_rent = false;

  {
    // The inner scope ends the life of r, and with it the loan: one block is out while r lives and
    // none after.
    Received r = k.TryRecv();
    ASSERT_EQ(r.length, 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.buffer.data()), 9), "whole msg");
    EXPECT_EQ(out.pool.Outstanding(), 1u);
  }
  EXPECT_EQ(out.pool.Outstanding(), 0u);  // the caller's drop gave it back
  EXPECT_LT(k.TryRecv().length, 0);
}

TEST(Kcp, RttAndRto) {
  struct {
    const char* name;
    int nodelay, interval;
    std::vector<std::uint32_t> rtts;  // one ack per sample
    std::int32_t srtt, rttval, rto;
  } cases[] = {
      {"first sample, interval dominates", 0, 100, {10}, 10, 5, 110},
      {"raised to the minimum RTO", 0, 10, {10}, 10, 5, 100},
      {"no-delay minimum", 1, 10, {10}, 10, 5, 30},
      {"no-delay, small rtt", 1, 10, {5}, 5, 2, 30},
      {"capped at 60 s", 0, 100, {40000}, 40000, 20000, 60000},
      {"smoothed second sample", 1, 10, {100, 200}, 112, 62, 360},
  };
  // A first sample sets srtt = rtt and rttval = rtt / 2; then rto = srtt + max(interval, 4 *
  // rttval), held between the minimum RTO and 60000. Row one: 10 + max(100, 20) = 110. In the last
  // row, 200 follows srtt 100 and rttval 50: rttval = (3 * 50 + 100) / 4 = 62, srtt = (7 * 100 +
  // 200) / 8 = 112, and rto = 112 + 248 = 360. Divisions round down.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.NoDelay(c.nodelay, c.interval, 0, 1);
    for (std::size_t i = 0; i < c.rtts.size(); ++i) k.Send(View("x"));
    const std::uint32_t t0 = 0xfffffff0;  // the samples cross the clock's wrap
    k.Update(t0);
    for (std::size_t i = 0; i < c.rtts.size(); ++i) {
      k.Update(t0 + c.rtts[i]);
      k.Input(View(Seg(kConv, kCmdAck, 0, 128, t0, static_cast<std::uint32_t>(i), 0)));
    }
    KcpStats s = k.Stats();
    EXPECT_EQ(s.srtt, c.srtt);
    EXPECT_EQ(s.rttval, c.rttval);
    EXPECT_EQ(s.rto, c.rto);
  }
}

TEST(Kcp, HostileAckTimestamps) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(1000);
  // A ts from the future is no sample; one from 2^31 - 1 ms ago is capped.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 5000, 0, 0)));
  EXPECT_EQ(k.Stats().srtt, 0);
  // The difference from the clock is 0x7fffffff, the largest that still counts as the past.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 1000u - 0x7fffffffu, 0, 0)));
  EXPECT_EQ(k.Stats().srtt, 0x7fffffff);
  EXPECT_EQ(k.Stats().rto, 60000);
  // A second sample of this size goes through the smoothing step, where 7 * srtt no longer fits in
  // 32 bits; the RTO must still come out at its cap.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 1000u - 0x7fffffffu, 0, 0)));
  EXPECT_EQ(k.Stats().rto, 60000);
}

TEST(Kcp, RetransmissionBackOff) {
  // One unanswered segment, flushed every 10 ms: the gaps between its sends.
  struct {
    int nodelay;
    std::vector<std::uint32_t> gaps;
  } cases[] = {
      {0, {230, 400, 800, 1600}},  // 200 + 200/8 first, then doubling
      {1, {200, 300, 450, 680}},   // times 1.5
      {2, {200, 300, 400, 500}},   // plus half the RTO estimate
  };
  // Resends happen only on the 10 ms flush grid, so due times round up: 225 becomes 230 in mode 0,
  // and in mode 1 the fourth wait of 675 becomes 680. Mode 2 adds 200 / 2 = 100 to the wait after
  // each resend.
  for (auto& c : cases) {
    SCOPED_TRACE(c.nodelay);
    Capture out;
    Kcp k(kConv, out);
    k.NoDelay(c.nodelay, 10, 0, 1);
    k.Send(View("x"));
    std::vector<std::uint32_t> sends;
    const std::uint32_t t0 = 0xffffff00;
    // The start lies 256 ms before the clock wraps, so the loop ends on the number of sends;
    // comparing t with an end time would fail across the wrap.
    for (std::uint32_t t = t0; sends.size() <= c.gaps.size(); ++t) {
      k.Update(t);
      if (!out.datagrams.empty()) sends.push_back(t - t0);
      out.datagrams.clear();
    }
    std::vector<std::uint32_t> gaps;
    for (std::size_t i = 1; i < sends.size(); ++i) gaps.push_back(sends[i] - sends[i - 1]);
    EXPECT_EQ(gaps, c.gaps);
    // xmit counts resends only: five sends make four gaps and four retransmissions.
    EXPECT_EQ(k.Stats().xmit, c.gaps.size());
  }
}

TEST(Kcp, RetransmissionTimeoutIsCapped) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(0, 10, 0, 1);
  k.Send(View("x"));
  std::uint32_t last = 0, gap = 0;
  // Doubling from 400 reaches 51200 about 102 s in, and the next wait would be 102400. A run of
  // 1000 s therefore ends well inside the capped stretch, and gap holds the last wait seen.
  for (std::uint32_t t = 0; t < 1000000; t += 10) {
    k.Update(t);
    if (!out.datagrams.empty()) {
      gap = t - last;
      last = t;
    }
    out.datagrams.clear();
  }
  EXPECT_EQ(gap, 60000u);
}

TEST(Kcp, FastRetransmitAndItsLimit) {
  struct {
    int resend;
    int dup_acks;
    int retransmits;
  } cases[] = {{0, 10, 0}, {1, 1, 1}, {1, 10, 5}, {2, 1, 0}, {2, 4, 2}, {2, 20, 5}};
  // A segment is resent once per `resend` skipping acks, so 4 acks at threshold 2 give 2 resends.
  // It is fast-resent at most 5 times: 20 acks at threshold 2 would allow 10 but give 5. A
  // threshold of 0 turns fast resend off.
  for (auto c : cases) {
    SCOPED_TRACE(::testing::Message() << "resend " << c.resend << ", acks " << c.dup_acks);
    Capture out;
    Kcp k(kConv, out);
    k.NoDelay(1, 10, c.resend, 1);
    k.Send(View("a"));
    k.Send(View("b"));
    k.Update(0);
    out.datagrams.clear();
    int count = 0;
    // The clock stays at 0, so the repeated ack echoes a time no earlier than the last resend and
    // goes on counting.
    for (int i = 0; i < c.dup_acks; ++i) {
      k.Input(View(Seg(kConv, kCmdAck, 0, 128, 0, 1, 0)));  // sn 1 seen, sn 0 skipped
      k.Flush();                                            // same time: no timeout
      for (const SegmentHeader& h : Headers(out.datagrams))
        if (h.cmd == kCmdPush && h.sn == 0) ++count;
      out.datagrams.clear();
    }
    EXPECT_EQ(count, c.retransmits);
  }
}

TEST(Kcp, SendWindow) {
  // Ten one-segment messages: how many go out in the first flush that sends.
  struct {
    const char* name;
    int nc;
    std::uint16_t peer_wnd;
    int snd_wnd;
    std::size_t in_flight;
  } cases[] = {
      {"congestion window opens at 1", 0, 128, 128, 1},
      {"no congestion window", 1, 128, 128, 10},
      {"peer's window", 1, 3, 128, 3},
      {"own send window", 1, 128, 4, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Kcp k(kConv, out);
    k.NoDelay(0, 10, 0, c.nc);
    k.SetWindowSize(c.snd_wnd, 0);
    k.Update(0);  // opens the congestion window
    // A window tell is the simplest way to set the peer's window: it carries wnd and acknowledges
    // nothing.
    k.Input(View(Seg(kConv, kCmdWins, 0, c.peer_wnd, 0, 0, 0)));
    for (int i = 0; i < 10; ++i) k.Send(View("m"));
    k.Flush();
    // The smallest window in force decides: a peer window of 3 against an own window of 128 lets 3
    // of the 10 messages out, and the rest stay queued.
    EXPECT_EQ(k.Stats().snd_buf, c.in_flight);
    EXPECT_EQ(Headers(out.datagrams).size(), c.in_flight);
  }
}

TEST(Kcp, SlowStartAndLoss) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(0, 10, 0, 0);
  for (int i = 0; i < 20; ++i) k.Send(View("m"));
  k.Update(0);
  // The update at 0 sends nothing, as the congestion window only opens in that flush; sn 0 leaves
  // here, alone.
  k.Update(10);
  EXPECT_EQ(k.Stats().cwnd, 1u);
  EXPECT_EQ(k.Stats().snd_buf, 1u);
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 10, 0, 1)));
  EXPECT_EQ(k.Stats().cwnd, 2u);  // below ssthresh 2: one more per advance
  k.Update(20);
  EXPECT_EQ(k.Stats().snd_buf, 2u);
  // una 3 clears both segments in flight, but cwnd has reached ssthresh, so this advance no longer
  // adds a whole segment.
  k.Input(View(Seg(kConv, kCmdAck, 0, 128, 20, 2, 3)));
  EXPECT_EQ(k.Stats().cwnd, 2u);  // congestion avoidance: grows by a fraction
  for (std::uint32_t t = 30; t < 1000; t += 10) k.Update(t);  // nothing acked: timeout
  EXPECT_EQ(k.Stats().cwnd, 1u);
  // Half of the window of 2 would be 1, but ssthresh never falls below 2.
  EXPECT_EQ(k.Stats().ssthresh, 2u);
}

TEST(Kcp, ReadingAFullQueueTellsThePeerTheWindow) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  // 128 unread one-segment messages fill the default receive window exactly.
  for (std::uint32_t sn = 0; sn < 128; ++sn) k.Input(View(Seg(kConv, kCmdPush, 0, 128, 0, sn, 0, "q")));
  k.Flush();
  std::vector<SegmentHeader> acks = Headers(out.datagrams);
  ASSERT_EQ(acks.size(), 128u);
  EXPECT_EQ(acks.back().wnd, 0);  // window closed
  out.datagrams.clear();
  EXPECT_EQ(RecvString(k), "q");
  k.Flush();
  std::vector<SegmentHeader> hs = Headers(out.datagrams);
  // Taking one message from a full queue makes this end announce its window unasked; a peer that
  // saw 0 would otherwise have to probe before sending again. The new window is 128 - 127 = 1.
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_EQ(hs[0].cmd, kCmdWins);
  EXPECT_EQ(hs[0].wnd, 1);
}

TEST(Kcp, CheckOnAWrappingClock) {
  // The starts cover zero, a crossing of 2^31 where a signed reading changes sign, and the wrap
  // itself, where 0xfffffff0 + 100 is 84.
  for (std::uint32_t t0 : {0u, 0x7ffffff0u, 0xfffffff0u}) {
    SCOPED_TRACE(t0);
    Capture out;
    Kcp k(kConv, out);
    k.Update(t0);
    EXPECT_EQ(k.Check(t0), t0 + 100);  // next flush
    EXPECT_EQ(k.Check(t0 + 60), t0 + 100);
    EXPECT_EQ(k.Check(t0 + 100), t0 + 100);
    EXPECT_EQ(k.Check(t0 + 20000), t0 + 20000);  // a clock jump: due at once
    // The longer interval moves the flush after t0 + 100 far away, so the next Check results come
    // from the segment's resend time and not from the flush.
    k.SetInterval(1000);
    k.NoDelay(-1, -1, -1, 1);
    k.Send(View("x"));
    k.Update(t0 + 100);  // sent; resend due at +200 + 200/8
    EXPECT_EQ(k.Check(t0 + 100), t0 + 100 + 225);
    k.Update(t0 + 300);  // not yet a flush
    EXPECT_EQ(k.Check(t0 + 300), t0 + 325);
    EXPECT_EQ(k.Check(t0 + 400), t0 + 400);  // overdue
  }
}

TEST(Kcp, UpdateFlushesOncePerInterval) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(-1, 10, -1, -1);
  std::vector<std::uint32_t> flushes;
  // The loop tests for inequality because t starts just below the wrap; `t < 41` would be false at
  // once. Flushes keep their 10 ms step across it: 0xfffffffb + 10 is 5.
  for (std::uint32_t t = 0xfffffffb; t != 41; ++t) {
    k.Input(View(Seg(kConv, kCmdPush, 0, 128, 0, 0, 0, "p")));  // gives every flush an ack
    k.Update(t);
    if (!out.datagrams.empty()) flushes.push_back(t);
    out.datagrams.clear();
  }
  EXPECT_EQ(flushes, (std::vector<std::uint32_t>{0xfffffffb, 5, 15, 25, 35}));
}

TEST(Kcp, AckListIsBounded) {
  Capture out;
  Kcp k(kConv, out);
  // Before the first update nothing can be sent: acks beyond the bound are dropped.
  for (int i = 0; i < 5000; ++i) k.Input(View(Seg(kConv, kCmdPush, 0, 128, 1, 0, 0, "d")));
  EXPECT_EQ(k.Stats().acks, k.AckLimit());
  EXPECT_TRUE(out.datagrams.empty());
  // After it, a full list is flushed on the spot.
  k.Update(0);
  out.datagrams.clear();
  const Bytes many = [] {
    Bytes b;
    for (int i = 0; i < 50; ++i) b = Cat({b, Seg(kConv, kCmdPush, 0, 128, 1, 0, 0)});
    return b;
  }();
  // 200 datagrams of 50 segments make 10000 acks. Those already sent plus those still pending must
  // add up to that, which shows that a full list is sent and not cut off once the clock runs.
  for (int i = 0; i < 200; ++i) k.Input(View(many));
  EXPECT_LE(k.Stats().acks, k.AckLimit());
  std::size_t acks = Headers(out.datagrams).size() + k.Stats().acks;
  EXPECT_EQ(acks, 10000u);  // none lost
  for (const Bytes& d : out.datagrams) EXPECT_LE(d.size(), 1400u);
}

TEST(Kcp, InputCannotGrowMemoryWithoutBound) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  // The fixed seed makes a failing run repeatable.
  sim::SimRng rng(7);
  Bytes payload(1400 - 24, 0x5a);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t sn = static_cast<std::uint32_t>(rng.Next());
    // Four in five numbers fall from 0 to 300 past rcv_nxt, on both sides of the 128-wide window,
    // so that many segments are stored; purely random ones would nearly all be refused.
    if (rng.Chance(0.8)) sn = k.Stats().rcv_nxt + rng.Range(0, 300);
    Bytes d = Seg(kConv, kCmdPush, static_cast<std::uint8_t>(rng.Range(0, 255)), 128, 0, sn, 0);
    std::uint32_t len = rng.Range(0, static_cast<std::uint32_t>(payload.size()));
    // Seg wrote len 0, as it was given no data. This patches the little-endian len field at offset
    // 20 to match the payload appended next.
    for (int b = 0; b < 4; ++b) d[20 + b] = static_cast<std::uint8_t>(len >> (8 * b));
    d.insert(d.end(), payload.begin(), payload.begin() + len);
    k.Input(View(d));
    if (rng.Chance(0.01)) k.Update(static_cast<std::uint32_t>(i));
    if (rng.Chance(0.05)) RecvString(k);
  }
  KcpStats s = k.Stats();
  EXPECT_LE(s.rcv_buf, 128u);
  EXPECT_LE(s.rcv_queue, 128u);
  // At most 128 segments wait out of order and 128 wait to be read, hence 256.
  EXPECT_LE(s.segments, 256u);
  EXPECT_LE(s.acks, k.AckLimit());
  EXPECT_LE(out.pool.Blocks(), 1u);  // one datagram block at a time
}

TEST(Kcp, StreamModeCoalesces) {
  Capture out_a, out_b;
  Kcp a(kConv, out_a), b(kConv, out_b);
  a.SetStreamMode(true);
  b.SetStreamMode(true);
  a.NoDelay(-1, -1, -1, 1);
  a.Send(View("ab"));
  a.Send(View("cd"));
  a.Send({});
  // Both short sends share one segment, and the empty one adds nothing: a stream has no message
  // boundaries to keep, unlike message mode, where an empty send takes a segment of its own.
  EXPECT_EQ(a.Stats().snd_queue, 1u);
  a.Update(0);
  std::vector<SegmentHeader> hs = Headers(out_a.datagrams);
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_EQ(hs[0].len, 4u);
  b.Update(0);
  b.Input(View(out_a.datagrams[0]));
  EXPECT_EQ(RecvString(b), "abcd");
}

TEST(Kcp, DeadLinkAfterTooManyTransmissions) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(2, 10, 0, 1);
  k.SetDeadLink(4);
  k.Send(View("x"));
  std::uint32_t t = 0;
  // The link is declared dead at the fourth send, at 900. The loop adds 10 before it tests again,
  // so t ends at 910.
  for (; t < 100000 && !k.IsDeadLink(); t += 10) k.Update(t);
  EXPECT_TRUE(k.IsDeadLink());
  EXPECT_EQ(t, 910u);  // sends at 0, 200, 500, 900
}

TEST(Kcp, NoMemoryForADatagramLosesOnlyThatDatagram) {
  Capture out_a, out_b;
  Kcp a(kConv, out_a), b(kConv, out_b);
  a.NoDelay(1, 10, 0, 1);
  a.Send(View("later"));
  out_a.refuse_rent = true;
  // The segment counts as sent although no datagram came out, so it is the retransmission timer
  // that brings it back and no new Send is needed.
  a.Update(0);
  EXPECT_TRUE(out_a.datagrams.empty());
  out_a.refuse_rent = false;
  for (std::uint32_t t = 10; out_a.datagrams.empty(); t += 10) a.Update(t);  // the resend
  b.Update(0);
  b.Input(View(out_a.datagrams[0]));
  EXPECT_EQ(RecvString(b), "later");
}

}  // namespace
}  // namespace kcp::test
