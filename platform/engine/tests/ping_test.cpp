#include "platform/engine/net/ping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"

namespace engine {
namespace {

class PingTest : public testing::EngineFixture {};

TEST_F(PingTest, StandInAnswersAfterItsFramesOrNever) {
  Ping::SetStandIn(Ping::StandIn{12, 2});
  Ping ping("127.0.0.1");
  EXPECT_FALSE(ping.isDone());
  // -1 is the reading while no answer has arrived.
  EXPECT_EQ(ping.time(), -1);
  Tick(2);
  EXPECT_TRUE(ping.isDone());
  EXPECT_EQ(ping.time(), 12);
  // An empty answer time means no reply ever comes, even long after the one frame given.
  Ping::SetStandIn(Ping::StandIn{std::nullopt, 1});
  Ping silent("127.0.0.1");
  Tick(10);
  EXPECT_FALSE(silent.isDone());
}

TEST_F(PingTest, RefusesWhatIsNoIpv4Address) {
  for (const char* bad : {"", "localhost", "::1", "1.2.3", "127.0.0.1 "}) {
    EXPECT_THROW(Ping{bad}, ArgumentError) << bad;
  }
}

TEST_F(PingTest, LoopbackPingAnswersOrReportsMinusOne) {
  Ping ping("127.0.0.1");
  // Where the system allows unprivileged ICMP sockets the loopback answers; elsewhere -1 at once.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ping.isDone() && std::chrono::steady_clock::now() < limit) {
    Tick();
    std::this_thread::yield();
  }
  ASSERT_TRUE(ping.isDone());
  // Both outcomes pass; only a ping that never finishes within the limit fails.
  if (ping.time() != -1) {
    EXPECT_GE(ping.time(), 0);
  }
}

}  // namespace
}  // namespace engine
