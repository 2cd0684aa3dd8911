/*
 * Runs TCP pings against a local echo server, and checks the task runner that delivers their
 * results and the UPing entry points. A TCPing's worker waits on the socket in its own thread and
 * queues the outcome with TarnPingBehaviour, which runs it during a frame, so a test has to tick
 * to see a result. Time-outs are tasks of the same runner, due by the engine clock, while RunUntil
 * is bounded by wall time. Tests that expect exactly one result therefore call Settle before
 * counting again.
 */
#include <gtest/gtest.h>

#include <thread>

#include "net/ping/tarn_ping_behaviour.h"
#include "net/ping/tcping.h"
#include "net/ping/u_ping.h"
#include "net/tests/net_fixture.h"
#include "platform/engine/net/ping.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/tcp_echo_server.h"
#include "platform/engine/time/time.h"

namespace {

using namespace std::chrono_literals;
using engine::testing::TcpEchoServer;
using LB::Net::PingResult;
using LB::Net::TarnPingBehaviour;
using LB::Net::TCPing;
using LB::Net::UPing;

class PingTest : public net_testing::NetFixture {
 protected:
  // The hooks go in before the engine starts, because the runner is expected to exist from
  // start-up. UTC is pinned to a fixed moment.
  void BeforeStart() override {
    TarnPingBehaviour::RegisterStartupHooks();
    engine::Clock::SetUtcNow(engine::Clock::TimePoint(std::chrono::seconds(1700000000)));
  }
  void TearDown() override {
    // The clock setting is static and would otherwise carry over into later tests.
    engine::Clock::UseSystemClock();
    NetFixture::TearDown();
  }

 public:
  // Waits until the ping's worker has nothing left, so no late result is missed.
  void Settle() {
    // Scheduled time-outs count as pending too, so this also waits until they have come due.
    RunUntil([] { return TarnPingBehaviour::PendingCount() == 0; });
    Tick(2);
  }
  std::vector<std::shared_ptr<PingResult>> results;
  // The callback captures the fixture and appends in order of arrival, so an index in results is
  // not a request id.
  LB::Net::PingPending::Callback Collect() {
    return [this](std::shared_ptr<PingResult> r) { results.push_back(std::move(r)); };
  }
};

TEST_F(PingTest, RunnerExistsFromStartUp) {
  auto* object = engine::SceneObject::Find("TarnPingBehaviour");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(TarnPingBehaviour::Get(), object->GetComponent<TarnPingBehaviour>());
}

TEST_F(PingTest, IdsCountUpAndTheEchoGivesTheRoundTrip) {
  TcpEchoServer server;
  TCPing ping("127.0.0.1", server.Port());
  // A time-out of 0 means none. Ids start at 0 for each TCPing, so the three results carry 0, 1
  // and 2.
  for (int i = 0; i < 3; ++i) ping.SendAsync(Collect(), 0);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 3; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[static_cast<size_t>(i)]->requestId(), i);
    EXPECT_FALSE(results[static_cast<size_t>(i)]->error().has_value());
    EXPECT_GE(results[static_cast<size_t>(i)]->rrt(), 0);
  }
  EXPECT_EQ(server.ConnectionCount(), 1u);  // one kept connection
  ExpectLog(engine::LogType::Log, "DNS 127.0.0.1 => 127.0.0.1");
}

TEST_F(PingTest, AChangedIdStillCompletesThePingBeingServed) {
  TcpEchoServer server;
  server.SetMode(TcpEchoServer::Mode::ChangeId);
  // The ping goes out with id 0 and the reply says 777; the result reports the id that came back.
  server.SetChangedId(777);
  TCPing ping("127.0.0.1", server.Port());
  ping.SendAsync(Collect(), 5);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0]->requestId(), 777);
  EXPECT_FALSE(results[0]->error().has_value());
  Settle();
  EXPECT_EQ(results.size(), 1u);  // the time-out that comes later is dropped
}

TEST_F(PingTest, SilentServerTimesOutOnceAndDoesNotHoldLaterPings) {
  TcpEchoServer server;
  server.SetMode(TcpEchoServer::Mode::Silent);
  TCPing ping("127.0.0.1", server.Port());
  ping.SendAsync(Collect(), 0.3f);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0]->error(), "Timeout");
  EXPECT_EQ(results[0]->rrt(), -1);
  // The time-out may be reported before the server has counted the packet, so the count is
  // awaited, not checked at once.
  ASSERT_TRUE(RunUntil([&] { return server.PacketCount() == 1; }));  // swallowed, never answered
  Settle();
  EXPECT_EQ(results.size(), 1u);
  server.SetMode(TcpEchoServer::Mode::Echo);
  ping.SendAsync(Collect(), 5);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
  // The message is evaluated only when the expectation fails, which is exactly when error() holds
  // a value to dereference.
  EXPECT_FALSE(results[1]->error().has_value()) << *results[1]->error();
  EXPECT_EQ(server.ConnectionCount(), 2u);  // the silent connection was dropped
}

// The worker's bounded read ends at the same deadline as the time-out: when
// its failure reaches the main thread first, it still reads as the time-out.
TEST_F(PingTest, AFailureAtTheDeadlineIsTheTimeOut) {
  TcpEchoServer server;
  server.SetMode(TcpEchoServer::Mode::Silent);
  TCPing ping("127.0.0.1", server.Port());
  ping.SendAsync(Collect(), 0.2f);
  // No frame runs meanwhile: the engine-clock time-out is not due yet when the
  // worker has given up and queued its own result (another thread's work).
  const auto until = std::chrono::steady_clock::now() + 10s;
  // One pending entry is the scheduled time-out; the second is the worker's own result. Ticking
  // here could let the time-out win and hide the case under test.
  while (TarnPingBehaviour::PendingCount() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(TarnPingBehaviour::PendingCount(), 2u);
  Tick();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->error(), "Timeout");
  EXPECT_EQ(results[0]->rrt(), -1);
  // Lets the scheduled time-out come due as well; it must not add a second result.
  Settle();
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(PingTest, ClosedConnectionFailsThePingAndTheNextOneConnectsAgain) {
  TcpEchoServer server;
  server.SetMode(TcpEchoServer::Mode::Close);
  TCPing ping("127.0.0.1", server.Port());
  ping.SendAsync(Collect(), 0);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0]->error(), "The ping server closed the connection");
  EXPECT_EQ(results[0]->rrt(), -1);
  server.SetMode(TcpEchoServer::Mode::Echo);
  ping.SendAsync(Collect(), 0);
  ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
  EXPECT_FALSE(results[1]->error().has_value());
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST_F(PingTest, RefusedConnectionAndCloseWhileTheWorkerWaits) {
  int port = 0;
  {
    // The server is destroyed at the end of this scope, leaving a port number on which nothing
    // listens.
    TcpEchoServer gone;
    port = gone.Port();
  }
  TCPing refused("127.0.0.1", port);
  refused.SendAsync(Collect(), 0);  // no engine-clock time-out racing the refusal on a loaded machine
  ASSERT_TRUE(RunUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0]->error(), "Connection refused");
  EXPECT_EQ(results[0]->rrt(), -1);
  Settle();

  TcpEchoServer silent;
  silent.SetMode(TcpEchoServer::Mode::Silent);
  TCPing ping("127.0.0.1", silent.Port());
  ping.SendAsync(Collect(), 0);  // no time-out: only Close ends its wait
  // Waits for the packet to arrive, so that Close finds the ping already sent and awaiting its
  // reply.
  ASSERT_TRUE(RunUntil([&] { return silent.PacketCount() == 1; }));
  ping.Close();
  ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(results[1]->error(), "The ping connection was closed");
}

TEST_F(PingTest, RunnerRunsDueTasksInOrderAndGoesOnPastErrors) {
  std::vector<int> order;
  // Queued first but due only after 2 seconds, so it runs last.
  TarnPingBehaviour::RunAfter([&] { order.push_back(3); }, 2.0f);
  TarnPingBehaviour::Run([&] {
    order.push_back(1);
    TarnPingBehaviour::Run([&] { order.push_back(2); });  // joins the running walk
  });
  TarnPingBehaviour::Run([] { throw std::runtime_error("task failed"); });
  std::thread other([&] { TarnPingBehaviour::Run([&] { order.push_back(10); }); });
  // Joining before the tick makes sure 10 is queued ahead of 2, which is added only while the walk
  // runs. One frame then gives 1, the exception, 10 and 2.
  other.join();
  Tick();
  ExpectLog(engine::LogType::Exception, "task failed");
  EXPECT_EQ(order, (std::vector<int>{1, 10, 2}));
  // The earlier frame plus 1.9 s stays short of 2 s, so there are still three entries; another 0.2
  // s passes it and adds 3.
  TickSeconds(1.9f);
  EXPECT_EQ(order.size(), 3u);
  TickSeconds(0.2f);
  EXPECT_EQ(order, (std::vector<int>{1, 10, 2, 3}));
}

TEST_F(PingTest, IcmpPingReportsTheEnginePing) {
  std::vector<std::pair<bool, int64_t>> calls;
  auto collect = [&](bool ok, int64_t ms) { calls.emplace_back(ok, ms); };
  engine::Ping::SetStandIn(engine::Ping::StandIn{12, 2});
  UPing::Send("127.0.0.1", 1000, collect);
  Tick(3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(true, int64_t{12}));
  ExpectLog(engine::LogType::Log, "Ping 127.0.0.1:12");

  // A bad address is answered before Send returns, with no frame in between: false and -1, plus a
  // logged exception.
  UPing::Send("not-an-address", 1000, collect);
  ASSERT_EQ(calls.size(), 2u);  // at once
  EXPECT_EQ(calls[1], std::make_pair(false, int64_t{-1}));
  ExpectLog(engine::LogType::Exception, "IPv4");

  engine::Ping::SetStandIn(engine::Ping::StandIn{std::nullopt, 1});
  UPing::Send("127.0.0.1", 1000, collect);
  TickSeconds(0.9f);
  EXPECT_EQ(calls.size(), 2u);
  TickSeconds(0.2f);
  ASSERT_EQ(calls.size(), 3u);  // a ping that never answers still ends
  EXPECT_EQ(calls[2], std::make_pair(false, int64_t{-1}));
  EXPECT_THROW(UPing::Send("127.0.0.1", 1, nullptr), engine::ArgumentNullError);
}

TEST_F(PingTest, SendTcpCompletesItsOperationOnceOrNotAtAllWhenCancelled) {
  TcpEchoServer server;
  std::vector<std::pair<bool, int32_t>> calls;
  auto op = UPing::SendTCP("127.0.0.1", server.Port(), 1500);
  // Assigned before any frame runs here, as the operation reports only once.
  op->callback = [&](bool ok, int32_t rtt) { calls.emplace_back(ok, rtt); };
  ASSERT_TRUE(RunUntil([&] { return calls.size() == 1; }));
  EXPECT_TRUE(calls[0].first);
  EXPECT_GE(calls[0].second, 0);
  ExpectLog(engine::LogType::Log, "ping host = 127.0.0.1,rrt = ");
  // Waits out the 1500 ms time-out, which must not complete the operation again.
  Settle();
  EXPECT_EQ(calls.size(), 1u);

  auto cancelled = UPing::SendTCP("127.0.0.1", server.Port(), 0);
  cancelled->callback = [&](bool ok, int32_t rtt) { calls.emplace_back(ok, rtt); };
  cancelled->Cancel();
  // A cancelled ping still runs and logs its line. The first ping logged one, so a count of 2
  // shows this one has finished while calls stays at 1.
  ASSERT_TRUE(RunUntil([&] { return CountLogs(engine::LogType::Log, "ping host = ") == 2; }));
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
