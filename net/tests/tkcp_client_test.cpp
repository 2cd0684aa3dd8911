// TKcpClient and KcpConnection against the development server's reliable-UDP
// listener on loopback.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/async/timer.h"
#include "logging/log4tarn/log_factory.h"
#include "net/connection/kcp_connection.h"
#include "net/tests/net_test_util.h"
#include "net/tkcp/byte_pool.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/tkcp_client.h"
#include "platform/engine/time/time.h"
#include "tools/devserver/kcp_listener.h"

namespace {

using DevServer::KcpListener;
using TKCP::Packet;
using TKCP::TKcpClient;
using VK::Async::Task;
using Bytes = std::vector<std::uint8_t>;

// The span borrows the vector, so one built from a temporary is good only until the end of the
// full expression that makes the call.
std::span<const std::uint8_t> S(const Bytes& b) { return std::span<const std::uint8_t>(b); }

// Holds one listener, a hand-driven timer and the client options for each test. options_ points at
// timer_, so whatever the client schedules through its options moves on only when a test calls
// Advance.
class TkcpTest : public net_test::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    // The client's lines go through this process-wide default logger, and the ExpectLog checks
    // below rely on it.
    TKCP::LoggerUtil::setDefaultLogger(std::make_shared<TKCP::LoggerUtil::TarnLogger>());
    options_.timer = &timer_;
  }
  void TearDown() override {
    // LoggerPassesOnlyErrors starts no listener, so this goes through the holder's null check
    // rather than the arrow.
    server_.Stop();
    NetFixture::TearDown();
  }
  // Sets port_, so it has to run before any connect.
  void StartServer(DevServer::KcpListenerOptions o = {}) {
    server_ = std::make_unique<KcpListener>(o);
    port_ = server_->Start();
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on after it.
  void Connect(TKcpClient& c) {
    Task<void> connect = c.ConnectAsync("127.0.0.1", port_);
    Await(connect);
    ASSERT_TRUE(c.Connected());
  }
  // The adopted owner keeps the block alive while the string copies it, and lets go of it on
  // return. The packet's length decides how many bytes count.
  std::string Read(TKcpClient& c, int limit_ms = 5000) {
    Task<Packet> read = c.ReadAsync();
    Packet p = Await(read, limit_ms);
    kcp::BufferOwner owner = p.Adopt();
    return std::string(reinterpret_cast<const char*>(owner.data()), static_cast<std::size_t>(p.length));
  }

  // The arrow forwards without a check and needs a started listener; Stop with a dot accepts an
  // empty holder.
  struct ServerHolder {
    std::unique_ptr<KcpListener> p;
    KcpListener* operator->() { return p.get(); }
    ServerHolder& operator=(std::unique_ptr<KcpListener> n) {
      p = std::move(n);
      return *this;
    }
    // The pointer stays set, so a second Stop reaches the same listener: the loss test stops its
    // last one and TearDown then stops it again.
    void Stop() {
      if (p) p->Stop();
    }
  } server_;
  int port_ = 0;
  VK::Async::ManualTimer timer_;
  TKCP::TkcpOptions options_;
};

// Takes one client through its whole life, then checks that the ended client refuses to connect,
// read and send.
TEST_F(TkcpTest, ConnectSendReadDisconnect) {
  StartServer();
  TKcpClient c(options_);
  Connect(c);
  ExpectLog(engine::LogType::Log, "ConnectAsync 127.0.0.1:");
  ExpectLog(engine::LogType::Log, "TKcpClient connect success!");
  // No handler is set, so the listener echoes the data, and Read gets the text without its control
  // byte.
  c.Send(S(Bytes{'h', 'i'}));
  EXPECT_EQ(Read(c), "hi");
  // The filler names its size, 3, up front, and the callback writes that many bytes straight into
  // the block it is given.
  TKCP::MemoryFiller filler(
      3, [](std::span<std::uint8_t> block, void*) { std::memcpy(block.data(), "abc", 3); }, nullptr);
  c.Send(filler);
  EXPECT_EQ(Read(c), "abc");
  c.Send(std::span<const std::uint8_t>());  // only the control byte
  EXPECT_EQ(Read(c), "");

  // This read must be pending before the disconnect starts: it is then canceled, while a read
  // begun afterwards fails with NotConnected.
  Task<Packet> waiting = c.ReadAsync();
  Task<void> disconnect = c.DisconnectAsync();
  Await(disconnect);
  EXPECT_EQ(c.status(), TKcpClient::Status::Disconnected);
  EXPECT_TRUE(net_test::FailedWith<engine::OperationCanceledError>(waiting));
  // The disconnect byte still went out before the socket closed.
  EXPECT_TRUE(server_->WaitForReceived(2, 1, 2000));
  ExpectLog(engine::LogType::Log, "start end kcp client receive loop");

  // Connect after disconnect fails and sends nothing.
  const auto syn = server_->Received(0);
  // The count of control byte 0 was taken just before this call. Finding it unchanged afterwards
  // shows that the refusal came from the client itself.
  Task<void> again = c.ConnectAsync("127.0.0.1", port_);
  EXPECT_EQ(net_test::SocketCode(again), TKCP::ConnectionAborted);
  EXPECT_EQ(server_->Received(0), syn);
  EXPECT_EQ(net_test::SocketCode(c.ReadAsync()), TKCP::NotConnected);
  // Send has no task to carry an error, so its refusal is thrown to the caller.
  EXPECT_THROW(c.Send(S(Bytes{1})), TKCP::SocketError);
}

TEST_F(TkcpTest, DisconnectWhileConnectingAborts) {
  DevServer::KcpListenerOptions o;
  // A silent listener leaves the connect pending, which holds the client in Connecting for the
  // checks below.
  o.faults.silent = true;
  StartServer(o);
  TKcpClient c(options_);
  Task<void> connect = c.ConnectAsync("127.0.0.1", port_);
  EXPECT_EQ(c.status(), TKcpClient::Status::Connecting);
  // The second connect fails on the current status and leaves the first one pending, so the
  // disconnect still has a connect to abort.
  Task<void> second = c.ConnectAsync("127.0.0.1", port_);
  EXPECT_EQ(net_test::ErrorText(second), "status = Connecting");
  Await(c.DisconnectAsync());
  ASSERT_TRUE(Settle(connect));
  EXPECT_EQ(net_test::SocketCode(connect), TKCP::ConnectionAborted);
  EXPECT_EQ(net_test::SocketCode(c.DisconnectAsync()), TKCP::NotConnected);
}

TEST_F(TkcpTest, NoAnswerWithinTheConnectWaitTimesOut) {
  DevServer::KcpListenerOptions o;
  o.faults.silent = true;
  StartServer(o);
  TKcpClient c(options_);
  Task<void> connect = c.ConnectAsync("127.0.0.1", port_);
  // Manual time stops 1 ms short of the limit and then reaches it: at 7999 ms the connect is still
  // pending, at 7999 + 1 = 8000 ms it fails. No real time has to pass for this.
  timer_.Advance(std::chrono::milliseconds(7999));
  EXPECT_FALSE(connect.IsCompleted());
  timer_.Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(Settle(connect));
  EXPECT_TRUE(net_test::FailedWith<engine::TimeoutError>(connect));
  EXPECT_EQ(c.status(), TKcpClient::Status::Disconnected);
}

TEST_F(TkcpTest, ControlBytesFromTheServer) {
  StartServer();
  // On connect the server first sends data (too early), then accepts; on data it
  // answers a second accept, an ignored 3, an unknown 7, two data messages that
  // share one datagram.
  server_->SetHandler([](KcpListener::Session& s, std::span<const std::uint8_t> m) {
    // An empty message has no control byte, so m[0] may be read only after this check.
    if (m.empty()) return;
    if (m[0] == 0) {
      // This data arrives before the accept, so the client discards it; otherwise the first Read
      // below would return "early" instead of "one".
      s.SendMessage(S(Bytes{4, 'e', 'a', 'r', 'l', 'y'}));
      s.SendMessage(S(Bytes{1}));
    } else if (m[0] == 4) {
      // The connect has already completed, so this accept finds no waiting source and leaves only
      // a log line.
      s.SendMessage(S(Bytes{1}));
      s.SendMessage(S(Bytes{3, 9}));
      s.SendMessage(S(Bytes{7}));
      // Queue holds both messages until Flush. KcpClient::ReceiveAsync copes with such a pair by
      // asking the KCP object first: one receive feeds in the datagram and returns "one", the next
      // finds "two" without touching the socket.
      s.Queue(S(Bytes{4, 'o', 'n', 'e'}));
      s.Queue(S(Bytes{4, 't', 'w', 'o'}));
      s.Flush();
    }
  });
  TKcpClient c(options_);
  Connect(c);
  c.Send(S(Bytes{'g', 'o'}));
  EXPECT_EQ(Read(c), "one");
  EXPECT_EQ(Read(c), "two");
  // KCP delivers in order, so once "two" has been read the bytes 1, 3 and 7 sent before it have
  // been handled too.
  ExpectLog(engine::LogType::Log, "not connected. discard data message");
  ExpectLog(engine::LogType::Log, "ConnectCompleteSource is null. maybe canceled during connecting?");
  ExpectLog(engine::LogType::Error, "unknown SYN:7");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "unknown SYN:3"), 0);
  EXPECT_TRUE(c.Connected());
  Await(c.DisconnectAsync());
}

// The last reply is stamped t0 + 1 s, so the checks at 10, 20 and 30 s see ages of 9, 19 and 29 s.
// The first two pass and the third disconnects.
TEST_F(TkcpTest, KeepAliveBreaksAtTheThirdMissedCheck) {
  StartServer();
  // Pings are never answered; a data message asks for one keep-alive reply.
  server_->SetHandler([&](KcpListener::Session& s, std::span<const std::uint8_t> m) {
    // Swallowing pings leaves the test in charge of when a reply arrives; connects still reach
    // Answer below and are accepted.
    if (!m.empty() && m[0] == 5) return;
    if (!m.empty() && m[0] == 4) {
      s.SendMessage(S(Bytes{6}));
      return;
    }
    KcpListener::Answer(s, m);
  });
  using namespace std::chrono;
  const auto t0 = engine::Clock::TimePoint(hours(24 * 365 * 50));
  // The clock is pinned before the connect so that the accept is stamped exactly t0.
  engine::Clock::SetNow(t0);
  // Has to be set before the client is built from these options.
  options_.keepAlive = true;
  TKcpClient c(options_);
  Connect(c);  // accepted at t0; the first check passes and the first ping goes out
  ASSERT_TRUE(server_->WaitForReceived(5, 1, 2000));
  // The clock moves before the send, so the reply cannot be stamped earlier than t0 + 1 s.
  engine::Clock::SetNow(t0 + seconds(1));
  c.Send(S(Bytes{'?'}));  // the reply to the first ping comes 1 s after it
  // The reply must be taken in before the clock moves again. Stamped at 10 s instead, it would
  // make the age at the third check 20 s rather than 29 s.
  ASSERT_TRUE(Until([&] { return c.lastAlivePacketReceivedTime() >= t0 + seconds(1); }));
  for (int check = 1; check <= 2; ++check) {
    // Two clocks are at work: engine::Clock supplies the time the check compares, and timer_ fires
    // the check. The first is set before Advance so that the check sees the new time.
    engine::Clock::SetNow(t0 + seconds(10 * check));
    timer_.Advance(seconds(10));
    EXPECT_TRUE(c.Connected()) << "check " << check;
  }
  engine::Clock::SetNow(t0 + seconds(30));
  timer_.Advance(seconds(10));
  EXPECT_EQ(c.status(), TKcpClient::Status::Disconnected);
  EXPECT_EQ(net_test::SocketCode(c.ReadAsync()), TKCP::NotConnected);
  // The ping sent on connect and those of the two checks that passed make three.
  EXPECT_TRUE(server_->WaitForReceived(5, 3, 2000));
  // The pinned time is global state and would otherwise carry over into later tests.
  engine::Clock::UseSystemClock();
}

// Runs the same exchange with default and with fast settings on both ends. All twelve messages are
// sent before the first read, so the reads check order as well as delivery.
TEST_F(TkcpTest, EchoesSurviveLossDuplicationAndReordering) {
  for (bool fast : {false, true}) {
    DevServer::KcpListenerOptions o;
    o.fast = fast;
    o.faults.drop = 0.1;
    o.faults.duplicate = 0.05;
    o.faults.reorder = 0.1;
    o.faults.max_delay_ms = 3;
    // A fixed seed gives the fault generator the same starting point on each run.
    o.faults.seed = 42;
    StartServer(o);
    // A copy, so the fast tuning stays out of the fixture's options.
    TKCP::TkcpOptions options = options_;
    if (fast) options.tuning = TKCP::KcpTuning::Fast();
    TKcpClient c(options);
    // The connect itself may lose datagrams: KCP retransmits them.
    Await(c.ConnectAsync("127.0.0.1", port_), 10000);
    for (int i = 0; i < 12; ++i) {
      std::string text = "message " + std::to_string(i);
      c.Send(S(Bytes(text.begin(), text.end())));
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Read(c, 10000), "message " + std::to_string(i));
    // The client disconnects while its listener still runs; the listener is stopped before the
    // next round replaces it.
    Await(c.DisconnectAsync());
    server_.Stop();
  }
}

// Keeps the fixture unchanged and gives the connection tests a suite name of their own.
class KcpConnectionTest : public TkcpTest {};

// ReadAsync(n) treats the messages as one byte stream. They hold 3, 10, 13 and 2 bytes: the read
// of 4 takes "abc" and "0", the read of 9 takes the other digits, and 4 + 9 use up the 13 letters.
TEST_F(KcpConnectionTest, ReadsSpanMessageBoundaries) {
  StartServer();
  server_->SetHandler([](KcpListener::Session& s, std::span<const std::uint8_t> m) {
    // The size test comes first because m[1] exists only in messages of two bytes or more.
    // Anything but the 's' request, the connect included, gets the normal answer.
    if (m.size() > 1 && m[0] == 4 && m[1] == 's') {
      s.SendMessage(S(Bytes{4, 'a', 'b', 'c'}));
      s.SendMessage(S(Bytes{4, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
      s.SendMessage(S(Bytes{4, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}));
      s.SendMessage(S(Bytes{4, 'z', 'z'}));
      return;
    }
    KcpListener::Answer(s, m);
  });
  NetEngine::KcpConnection c(options_);
  Await(c.ConnectAsync("127.0.0.1", port_));
  ASSERT_TRUE(c.Connected());
  // The result carries no length of its own here, so the string takes the n bytes asked for.
  auto read = [&](int n) {
    kcp::BufferOwner owner(Await(c.ReadAsync(n)));
    return std::string(reinterpret_cast<const char*>(owner.data()), static_cast<std::size_t>(n));
  };
  Await(c.SendAsync(S(Bytes{'s'})));
  EXPECT_EQ(read(4), "abc0");
  EXPECT_EQ(read(9), "123456789");
  // A read of zero bytes completes with nothing and consumes nothing: the next read starts at "A".
  EXPECT_EQ(read(0), "");
  EXPECT_EQ(read(4), "ABCD");  // one 13-byte message serves two reads
  EXPECT_EQ(read(9), "EFGHIJKLM");
  EXPECT_EQ(read(1), "z");  // half of a message stays held
  // The second "z" is still held at this point, and the close has to complete regardless.
  Await(c.CloseAsync());
  EXPECT_FALSE(c.Connected());
  Task<void> send = c.SendAsync(S(Bytes{1}));
  EXPECT_EQ(net_test::SocketCode(send), TKCP::NotConnected);
}

TEST_F(KcpConnectionTest, LoggerPassesOnlyErrors) {
  ASSERT_TRUE(VK::Log4Tarn::LogFactory::Configurate(R"({"appenders": {"c": {"type": "TarnLogAppender"}},
      "catagories": [{"name": "NetEngine.KcpConnection", "level": "Error", "appenders": ["c"]}]})"));
  NetEngine::KcpConnection::KcpConnectionLogger logger;
  auto* inner = NetEngine::KcpConnection::KcpConnectionLogger::logger().innerLogger();
  // At level Error the log and warn switches read as off and the error switch as on.
  inner->set_level(VK::Log4Tarn::LogLevel::Error);
  EXPECT_FALSE(logger.isLogEnable());
  EXPECT_FALSE(logger.isWarnEnable());
  EXPECT_TRUE(logger.isErrorEnable());
  // The setter ignores its argument: even false lowers the level far enough for warnings to read
  // as enabled.
  logger.setIsWarnEnable(false);  // whatever is assigned
  EXPECT_TRUE(logger.isWarnEnable());
  logger.setIsLogEnable(false);
  EXPECT_EQ(inner->level(), VK::Log4Tarn::LogLevel::All);
  logger.setIsErrorEnable(false);  // All is above Error: unchanged
  EXPECT_EQ(inner->level(), VK::Log4Tarn::LogLevel::All);
  // The level is All by now, yet neither line may appear, so Log and LogF have to drop their text
  // whatever the level is.
  logger.LogF("quiet {0}", 1);
  logger.Log("quiet");
  logger.ErrorF("send data failed, error code = {0}", -2);
  EXPECT_EQ(CountLogs(engine::LogType::Log, "quiet"), 0);
  ExpectLog(engine::LogType::Error, "send data failed, error code = -2");
}

}  // namespace

namespace {

class AdapterTest : public net_test::NetFixture {};

// The adapter's close waits for its queue to drain without holding the
// calling thread: it yields and looks again, and the frames go on meanwhile.
TEST_F(AdapterTest, CloseYieldsWhileDatagramsWait) {
  TKCP::LoggerUtil::setDefaultLogger(std::make_shared<TKCP::LoggerUtil::TarnLogger>());
  int fds[2];
  // A datagram pair lets the adapter run without a listener: it sends on fds[0] and the reader
  // takes from fds[1]. While the peer's queue is full a send blocks, which keeps datagrams
  // waiting.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds), 0);
  constexpr int kDatagrams = 40;  // far more than the peer's queue takes unread
  std::atomic<bool> drain{false};
  std::atomic<int> got{0};
  std::thread reader([&] {
    // Reads once told to, or after a safety bound (a close that blocked its caller).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!drain.load() && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::uint8_t buffer[256];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.load() < kDatagrams && std::chrono::steady_clock::now() < until) {
      // The read does not block, so the loop can keep checking its time limit.
      if (::recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        ++got;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  });
  {
    TKCP::KcpUdpAdapter adapter(fds[0]);
    // Output takes over each rented block, and the first call starts the send thread.
    for (int i = 0; i < kDatagrams; ++i) adapter.Output(TKCP::BytePool::Shared().Rent(100), 100);
    Task<void> close = adapter.CloseAsync();
    // Nothing is being read yet, so in_flight_ is above zero and the close must come back at its
    // first yield.
    EXPECT_FALSE(close.IsCompleted()) << "the close held its caller until the queue had drained";
    // Reading starts only after the check above, and has to empty the queue within the adapter's
    // drain limit of 1000 ms.
    drain = true;
    EXPECT_TRUE(Settle(close));
    EXPECT_EQ(adapter.SentCount(), static_cast<std::uint64_t>(kDatagrams));
  }
  // The reader uses fds[1], so it has to end before the descriptors are closed.
  reader.join();
  EXPECT_EQ(got.load(), kDatagrams);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
