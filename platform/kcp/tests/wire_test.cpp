// The segment format on the wire: hand-written datagrams for each command, what
// the core emits, and what it takes back.

#include <gtest/gtest.h>

#include "platform/kcp/kcp.h"
#include "platform/kcp/segment_header.h"
#include "platform/kcp/tests/test_util.h"

namespace kcp::test {
namespace {

constexpr std::uint32_t kConv = 0x11223344;

TEST(KcpWire, HeaderRoundTripForEachCommand) {
  for (std::uint8_t cmd : {kCmdPush, kCmdAck, kCmdWask, kCmdWins}) {
    SegmentHeader h{0xdeadbeef, cmd, 7, 0xa1b2, 0x01020304, 0xfffffffe, 0x80000000, 9};
    std::uint8_t raw[kOverhead];
    EncodeHeader(h, raw);
    Bytes expected = Seg(0xdeadbeef, cmd, 7, 0xa1b2, 0x01020304, 0xfffffffe, 0x80000000);
    expected[20] = 9;  // len, without the data
    EXPECT_EQ(Bytes(raw, raw + kOverhead), expected) << int(cmd);
    EXPECT_EQ(DecodeHeader(raw), h) << int(cmd);
  }
}

TEST(KcpWire, PushIsTheGoldenBytes) {
  Capture out;
  Kcp k(kConv, out);
  k.NoDelay(-1, -1, -1, 1);  // no congestion window: the first flush sends
  ASSERT_EQ(k.Send(View("abc")), 0);
  k.Update(1000);
  const Bytes golden = {0x44, 0x33, 0x22, 0x11, 81, 0, 0x80, 0x00, 0xe8, 0x03, 0, 0, 0, 0, 0, 0,
                        0,    0,    0,    0,    3,  0, 0,    0,    'a',  'b',  'c'};
  ASSERT_EQ(out.datagrams.size(), 1u);
  EXPECT_EQ(out.datagrams[0], golden);
}

TEST(KcpWire, FirstFlushWaitsForTheCongestionWindow) {
  // The congestion window starts at 0 and opens to 1 at the end of a flush.
  Capture out;
  Kcp k(kConv, out);
  ASSERT_EQ(k.Send(View("abc")), 0);
  k.Update(1000);
  EXPECT_TRUE(out.datagrams.empty());
  k.Update(1100);
  ASSERT_EQ(out.datagrams.size(), 1u);
  EXPECT_EQ(out.datagrams[0], Seg(kConv, kCmdPush, 0, 128, 1100, 0, 0, "abc"));
}

TEST(KcpWire, AckAnswersPushAndEmptiesTheSender) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(5000);
  ASSERT_EQ(k.Input(View(Seg(kConv, kCmdPush, 0, 128, 1000, 0, 0, "abc"))), 0);
  k.Flush();
  ASSERT_EQ(out.datagrams.size(), 1u);
  // wnd 127: the message waits unread; una 1: sn 0 is in.
  EXPECT_EQ(out.datagrams[0], Seg(kConv, kCmdAck, 0, 127, 1000, 0, 1));
  EXPECT_EQ(RecvString(k), "abc");

  // The other side of the round trip: the sender takes the ack and forgets sn 0.
  Capture sender_out;
  Kcp sender(kConv, sender_out);
  sender.NoDelay(-1, -1, -1, 1);
  sender.Send(View("abc"));
  sender.Update(1000);
  ASSERT_EQ(sender.WaitSnd(), 1);
  sender.Update(1040);
  ASSERT_EQ(sender.Input(View(out.datagrams[0])), 0);
  EXPECT_EQ(sender.WaitSnd(), 0);
  EXPECT_EQ(sender.Stats().srtt, 40);
}

TEST(KcpWire, WaskProbesAClosedWindow) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  ASSERT_EQ(k.Input(View(Seg(kConv, kCmdWins, 0, 0, 0, 0, 0))), 0);  // peer's window: 0
  std::vector<std::uint32_t> probes;
  for (std::uint32_t t = 100; t <= 30000; t += 100) {
    k.Update(t);
    for (const SegmentHeader& h : Headers(out.datagrams))
      if (h.cmd == kCmdWask) probes.push_back(t);
    if (!out.datagrams.empty() && probes.size() == 1) {
      EXPECT_EQ(out.datagrams[0], Seg(kConv, kCmdWask, 0, 128, 0, 0, 0));
    }
    out.datagrams.clear();
  }
  // First probe 7 s after the window was seen closed, then 1.5 times longer.
  EXPECT_EQ(probes, (std::vector<std::uint32_t>{7100, 17600}));
}

TEST(KcpWire, WinsAnswersWask) {
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  ASSERT_EQ(k.Input(View(Seg(kConv, kCmdWask, 0, 128, 0, 0, 0))), 0);
  k.Flush();
  ASSERT_EQ(out.datagrams.size(), 1u);
  EXPECT_EQ(out.datagrams[0], Seg(kConv, kCmdWins, 0, 128, 0, 0, 0));
}

TEST(KcpWire, ProbeAfterAcksCarriesTheLastAck) {
  // Acks and the window answer share one header in a flush.
  Capture out;
  Kcp k(kConv, out);
  k.Update(0);
  Bytes in = Cat({Seg(kConv, kCmdPush, 0, 128, 77, 0, 0, "x"), Seg(kConv, kCmdWask, 0, 128, 0, 0, 0)});
  ASSERT_EQ(k.Input(View(in)), 0);
  k.Flush();
  ASSERT_EQ(out.datagrams.size(), 1u);
  EXPECT_EQ(out.datagrams[0],
            Cat({Seg(kConv, kCmdAck, 0, 127, 77, 0, 1), Seg(kConv, kCmdWins, 0, 127, 77, 0, 1)}));
}

TEST(KcpWire, FragmentsCountDownAndPackIntoMtu) {
  Capture out;
  Kcp k(kConv, out);
  ASSERT_EQ(k.SetMtu(100), 0);  // mss 76: 3 segments of 100 bytes each fill a datagram
  k.NoDelay(-1, -1, -1, 1);
  std::string msg(200, 'm');
  ASSERT_EQ(k.Send(View(msg)), 0);
  k.Update(0);
  std::vector<SegmentHeader> hs = Headers(out.datagrams);
  ASSERT_EQ(hs.size(), 3u);
  EXPECT_EQ(out.datagrams.size(), 3u);
  std::vector<int> frg, len;
  for (auto& h : hs) {
    frg.push_back(h.frg);
    len.push_back(static_cast<int>(h.len));
  }
  EXPECT_EQ(frg, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(len, (std::vector<int>{76, 76, 48}));
  for (auto& d : out.datagrams) EXPECT_LE(d.size(), 100u);

  // Small segments share a datagram.
  out.datagrams.clear();
  for (int i = 0; i < 5; ++i) k.Send(View("hi"));
  k.Flush();
  EXPECT_EQ(Headers(out.datagrams).size(), 5u);
  EXPECT_EQ(out.datagrams.size(), 2u);  // 26 bytes each: three fit in 100
}

TEST(KcpWire, ReadConv) {
  EXPECT_EQ(Kcp::ReadConv(View(Seg(kConv, kCmdAck, 0, 0, 0, 0, 0))), kConv);
  EXPECT_EQ(Kcp::ReadConv(View(Bytes{1, 2, 3})), 0u);
}

}  // namespace
}  // namespace kcp::test
