// Two ends over the simulated link: loss, reordering, duplication and delay on
// a simulated clock, and the two threads that drive an end in the client.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/kcp/kcp.h"
#include "platform/kcp/testing/sim_link.h"
#include "platform/kcp/tests/test_util.h"

namespace kcp::test {
namespace {

using sim::LinkConfig;
using sim::PairConfig;
using sim::SimPair;

struct Mode {
  const char* name;
  int nodelay, interval, resend, nc;
};
constexpr Mode kSystem{"system defaults", 0, 100, 0, 0};
constexpr Mode kFast{"fast", 1, 10, 2, 1};

constexpr int kMtu = 512;
constexpr std::size_t kMss = kMtu - kOverhead;

void Apply(Kcp& k, const Mode& m) {
  k.SetMtu(kMtu);
  k.NoDelay(m.nodelay, m.interval, m.resend, m.nc);
}

// Message i: 1 byte up to several fragments, its bytes derived from i.
std::string MessageFor(int i) {
  static const std::size_t sizes[] = {1, 2, 17, kMss - 1, kMss, kMss + 1, 3 * kMss + 17, 4 * kMss + 100};
  std::string s(sizes[static_cast<std::size_t>(i) % std::size(sizes)] + static_cast<std::size_t>(i % 5), '\0');
  for (std::size_t j = 0; j < s.size(); ++j) s[j] = static_cast<char>(i * 31 + static_cast<int>(j) * 7);
  return s;
}

std::string Text(const Received& r) {
  return std::string(reinterpret_cast<const char*>(r.buffer.data()), static_cast<std::size_t>(r.length));
}

struct EchoResult {
  int received = 0;
  int wrong = 0;
  std::uint32_t elapsed = 0;
};

// a sends `count` messages; b echoes each; a checks what comes back.
EchoResult Echo(SimPair& p, int count, std::uint32_t max_ms) {
  EchoResult res;
  int sent = 0;
  const std::uint32_t start = p.now();
  while (res.received < count && p.now() - start < max_ms) {
    while (sent < count && p.a().WaitSnd() < 64) p.a().Send(View(MessageFor(sent++)));
    p.Step();
    for (Received r = p.b().TryRecv(); r.length >= 0; r = p.b().TryRecv())
      p.b().Send({r.buffer.data(), static_cast<std::size_t>(r.length)});
    for (Received r = p.a().TryRecv(); r.length >= 0; r = p.a().TryRecv())
      if (Text(r) != MessageFor(res.received++)) ++res.wrong;
  }
  res.elapsed = p.now() - start;
  return res;
}

TEST(KcpLink, ThousandEchoesArriveWholeAndInOrder) {
  struct {
    double loss;
    Mode mode;
  } cases[] = {{0.0, kFast}, {0.1, kFast}, {0.3, kFast}, {0.0, kSystem}, {0.1, kSystem}};
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode.name << ", loss " << c.loss);
    PairConfig cfg;
    LinkConfig link{c.loss, 0.05, 5, 40};  // 5 % doubled; delays overtake each other
    cfg.a_to_b = cfg.b_to_a = link;
    cfg.seed = 42;
    cfg.start = 0xffffffffu - 3000;  // the clock wraps early in the run
    SimPair p(cfg);
    Apply(p.a(), c.mode);
    Apply(p.b(), c.mode);
    EchoResult r = Echo(p, 1000, 3600 * 1000);
    EXPECT_EQ(r.received, 1000);
    EXPECT_EQ(r.wrong, 0);
    EXPECT_FALSE(p.a().IsDeadLink());
    EXPECT_FALSE(p.b().IsDeadLink());
    EXPECT_GT(p.a_to_b().Counters().duplicated, 0u);
    // Every rented block is back, except the datagrams still on the wire.
    EXPECT_EQ(p.pool().Outstanding(), p.a_to_b().InFlight() + p.b_to_a().InFlight());
  }
}

TEST(KcpLink, DeadLinkIsReportedOnceThePeerGoesSilent) {
  for (const Mode& mode : {kFast, kSystem}) {
    SCOPED_TRACE(mode.name);
    PairConfig cfg;
    cfg.a_to_b = cfg.b_to_a = LinkConfig{0.1, 0, 20, 30};
    SimPair p(cfg);
    Apply(p.a(), mode);
    Apply(p.b(), mode);
    ASSERT_EQ(Echo(p, 50, 600000).received, 50);
    ASSERT_TRUE(p.RunUntil([&] { return p.a().WaitSnd() == 0 && p.b().WaitSnd() == 0; }, 600000));
    ASSERT_FALSE(p.a().IsDeadLink());

    p.a_to_b().SetConfig(LinkConfig{1.0, 0, 20, 30});
    p.b_to_a().SetConfig(LinkConfig{1.0, 0, 20, 30});
    p.a().Send(View("anyone there?"));
    const std::uint32_t cut = p.now();
    // With the fast settings the back-off adds half an RTO each time; with
    // the defaults it doubles up to the 60 s cap.
    EXPECT_TRUE(p.RunUntil([&] { return p.a().IsDeadLink(); }, 20 * 60 * 1000));
    EXPECT_GT(p.now() - cut, 10000u);
    EXPECT_FALSE(p.b().IsDeadLink());  // b had nothing unanswered
  }
}

TEST(KcpLink, FragmentCountRefusedAtTheWindowLimit) {
  SimPair p;
  Apply(p.a(), kFast);
  Apply(p.b(), kFast);
  std::string largest(127 * kMss, 'L');
  EXPECT_EQ(p.a().Send(View(largest)), 0);
  EXPECT_EQ(p.a().Send(View(std::string(127 * kMss + 1, 'X'))), -2);
  EXPECT_EQ(p.a().WaitSnd(), 127);  // the refused one queued nothing
  ASSERT_TRUE(p.RunUntil([&] { return p.b().PeekSize() >= 0; }, 10000));
  Received r = p.b().TryRecv();
  EXPECT_EQ(r.length, static_cast<int>(largest.size()));
  EXPECT_EQ(Text(r), largest);

  // A wider window of our own does not allow longer messages: a peer with
  // the default window could never deliver them.
  p.a().SetWindowSize(256, 256);
  const int waiting = p.a().WaitSnd();
  EXPECT_EQ(p.a().Send(View(std::string(200 * kMss, 'W'))), -2);
  EXPECT_EQ(p.a().WaitSnd(), waiting);
}

TEST(KcpLink, SameSeedSameRun) {
  auto run = [](std::uint64_t seed) {
    PairConfig cfg;
    cfg.a_to_b = cfg.b_to_a = LinkConfig{0.2, 0.1, 1, 50};
    cfg.seed = seed;
    SimPair p(cfg);
    Apply(p.a(), kFast);
    Apply(p.b(), kFast);
    Echo(p, 100, 600000);
    auto c = p.a_to_b().Counters();
    return std::vector<std::uint64_t>{c.sent, c.dropped, c.duplicated, c.bytes, p.now()};
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

TEST(KcpLink, UpdateThreadBesideTheMainThread) {
  // As in the client: one thread runs Update and Check while the main thread
  // sends, feeds datagrams in, updates after input and receives.
  PairConfig cfg;
  cfg.a_to_b = cfg.b_to_a = LinkConfig{0.1, 0.05, 1, 15};
  SimPair p(cfg);
  Apply(p.a(), kFast);
  Apply(p.b(), kFast);

  std::atomic<bool> done{false};
  std::thread updater([&] {
    while (!done.load()) {
      std::uint32_t now = p.now();
      p.a().Update(now);
      p.b().Update(now);
      (void)p.a().Check(now);
      std::this_thread::yield();
    }
  });

  const int count = 300;
  int sent = 0, received = 0, wrong = 0;
  for (int ms = 0; ms < 600000 && received < count; ++ms) {
    p.clock().Advance(1);
    while (sent < count && p.a().WaitSnd() < 32) p.a().Send(View(MessageFor(sent++)));
    p.Deliver();
    p.a().Update(p.now());
    for (Received r = p.b().TryRecv(); r.length >= 0; r = p.b().TryRecv())
      p.b().Send({r.buffer.data(), static_cast<std::size_t>(r.length)});
    for (Received r = p.a().TryRecv(); r.length >= 0; r = p.a().TryRecv())
      if (Text(r) != MessageFor(received++)) ++wrong;
  }
  done = true;
  updater.join();
  EXPECT_EQ(received, count);
  EXPECT_EQ(wrong, 0);
}

TEST(KcpLink, SettingsAndQueriesFromTwoThreads) {
  // Every public call, queries included, takes the object's lock.
  Capture out;
  Kcp k(10, out);
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int i = 0; !done.load(); ++i) k.SetWindowSize(128, 128 + i % 2);
  });
  std::size_t limits = 0;
  for (int i = 0; i < 2000; ++i) limits += k.AckLimit() >= 256 ? 1 : 0;
  done = true;
  setter.join();
  EXPECT_EQ(limits, 2000u);
}

}  // namespace
}  // namespace kcp::test
