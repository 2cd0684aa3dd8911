// TcpConnection against the development server's TCP listener on loopback.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "net/connection/tcp_connection.h"
#include "net/socket/serial_worker.h"
#include "net/tests/net_test_util.h"
#include "net/tkcp/byte_pool.h"
#include "tools/devserver/tcp_listener.h"

namespace {

using NetEngine::TcpConnection;
using VK::Async::Task;

// Starts a listener for each test and stops it afterwards. With no handler set the listener sends
// back what it receives, which the echo tests build on; tests that need a silent peer install an
// empty handler.
class TcpConnectionTest : public net_test::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    port_ = server_.Start();
  }
  void TearDown() override {
    server_.Stop();
    NetFixture::TearDown();
  }
  // Connects and then waits until the server has the connection too, because SendAll and CloseAll
  // act on the server's side and could otherwise come too early. A failed ASSERT in here leaves
  // only this helper, and the test body goes on.
  void Connect(TcpConnection& c) {
    c.setTtl(100);
    Await(c.ConnectAsync("127.0.0.1", port_));
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(server_.WaitForConnections(1, 2000));
  }
  // Takes over the block: the local owner gives it back on return, so the caller must not use the
  // pointer again. The text is copied out before that.
  static std::string Text(kcp::IMemoryOwner* owner, int count) {
    kcp::BufferOwner block(owner);
    return std::string(reinterpret_cast<const char*>(block.data()), static_cast<std::size_t>(count));
  }

  DevServer::TcpListener server_;
  int port_ = 0;
};

TEST_F(TcpConnectionTest, ReadOfFiveServedByTwoAndThreeBytes) {
  server_.SetHandler([](auto&, auto) {});
  TcpConnection c;
  Connect(c);
  Task<kcp::IMemoryOwner*> read = c.ReadAsync(5);
  server_.SendAll(std::vector<std::uint8_t>{'h', 'e'});
  // Two of the five bytes have arrived. The read must stay pending and not complete with a short
  // block.
  EXPECT_FALSE(Until([&] { return read.IsCompleted(); }, 50));
  server_.SendAll(std::vector<std::uint8_t>{'l', 'l', 'o'});
  EXPECT_EQ(Text(Await(read), 5), "hello");
  // A read of 0 bytes completes although the server sends nothing more.
  EXPECT_EQ(Text(Await(c.ReadAsync(0)), 0), "");
  Await(c.CloseAsync());
}

TEST_F(TcpConnectionTest, EchoOfEverySendForm) {
  TcpConnection c;
  Connect(c);
  const std::uint8_t raw[] = {'x', 'a', 'b', 'y'};
  // The arguments are offset and count: (1, 2) sends "ab". Then come "x" from the span, "cde" from
  // the filler and "y" from (3, 1), together the 7 bytes "abxcdey" read back below.
  Await(c.SendAsync(raw, 1, 2));
  Await(c.SendAsync(std::span<const std::uint8_t>(raw, 1)));
  TKCP::MemoryFiller filler(
      3, [](std::span<std::uint8_t> block, void*) { std::memcpy(block.data(), "cde", 3); }, nullptr);
  Await(c.SendAsync(filler));
  c.Send(raw, 3, 1);
  Await(c.SendAsync(std::span<const std::uint8_t>()));  // 0 bytes: only the connection check
  EXPECT_EQ(Text(Await(c.ReadAsync(7)), 7), "abxcdey");
  Await(c.CloseAsync());
}

TEST_F(TcpConnectionTest, ConcurrentSendsNeverInterleave) {
  TcpConnection c;
  Connect(c);
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<Task<void>> sends;
  for (int i = 0; i < 8; ++i) frames.emplace_back(64 * 1024, static_cast<std::uint8_t>('a' + i));
  // The eight sends start without waiting for one another. Each frame is 64 KiB of a single
  // letter, so a piece of another frame inside it would show up in the memcmp, and reading them
  // back in turn also checks that they left in the order of the calls.
  for (auto& f : frames) sends.push_back(c.SendAsync(std::span<const std::uint8_t>(f)));
  for (auto& f : frames) {
    kcp::BufferOwner got(Await(c.ReadAsync(static_cast<int>(f.size()))));
    ASSERT_EQ(std::memcmp(got.data(), f.data(), f.size()), 0) << "frame " << char(f[0]);
  }
  for (auto& s : sends) EXPECT_TRUE(s.IsCompletedSuccessfully());
  Await(c.CloseAsync());
}

TEST_F(TcpConnectionTest, CloseDuringAReadCancelsItAndWaitsForIt) {
  server_.SetHandler([](auto&, auto) {});
  TcpConnection c;
  Connect(c);
  // The pool is shared, so the test compares with the count from before the read and not with
  // zero.
  const auto outstanding = TKCP::BytePool::Shared().Outstanding();
  Task<kcp::IMemoryOwner*> read = c.ReadAsync(4);
  Task<void> close = c.CloseAsync();
  ASSERT_TRUE(Settle(close));
  // Checked without a further wait: once the close has completed, the read must already have
  // ended.
  EXPECT_TRUE(read.IsCompleted());
  EXPECT_EQ(net_test::ErrorText(read), "tcpClient.GetStream().ReadAsync canceled");
  EXPECT_TRUE(net_test::FailedWith<engine::OperationCanceledError>(read));
  EXPECT_EQ(TKCP::BytePool::Shared().Outstanding(), outstanding);  // the failed read gave its block back
  // A read after close fails at once.
  Task<kcp::IMemoryOwner*> late = c.ReadAsync(1);
  // There is no wait before this check, so the error has to be in the task when ReadAsync returns.
  EXPECT_EQ(net_test::ErrorText(late), "connection.receive has been disabled");
  EXPECT_FALSE(c.Connected());
}

TEST_F(TcpConnectionTest, ServerClosingDuringAReadFailsIt) {
  server_.SetHandler([](auto&, auto) {});
  TcpConnection c;
  Connect(c);
  Task<kcp::IMemoryOwner*> read = c.ReadAsync(4);
  server_.CloseAll();
  ASSERT_TRUE(Settle(read));
  // A close by the peer gives a different text from a local close, which reports the read as
  // canceled.
  EXPECT_EQ(net_test::ErrorText(read), "connection disconnected");
  Await(c.CloseAsync());  // nothing in progress: completes at once
}

TEST_F(TcpConnectionTest, CloseEndsWhenThePeerNeverReadsAWriteInFlight) {
  // A peer with a tiny receive window that accepts and never reads.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  const int small = 4096;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is still 0, so the system picks a free one, and getsockname below
  // reads it back for the connect. The small receive buffer was set before this because accepted
  // sockets inherit it from the listener.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  TcpConnection c;
  // Keeps the time that closing grants an unfinished write far below the 5 seconds the test waits.
  c.setCloseFlushTimeoutMs(100);
  Await(c.ConnectAsync("127.0.0.1", ntohs(address.sin_port)));
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  // More than the loopback send and receive buffers together hold.
  std::vector<std::uint8_t> big(12 * 1024 * 1024, 'z');
  Task<void> send = c.SendAsync(std::span<const std::uint8_t>(big));
  // The send must still be stuck here, otherwise the close below would have no write in flight to
  // end.
  EXPECT_FALSE(Until([&] { return send.IsCompleted(); }, 50));
  Task<void> close = c.CloseAsync();
  EXPECT_TRUE(Settle(close, 5000));
  EXPECT_TRUE(Settle(send, 5000));
  // The stuck send ends with an error, so its caller learns that the data did not go out in full.
  EXPECT_TRUE(send.Exception() != nullptr);
  ::close(peer);
  ::close(listener);
}

TEST_F(TcpConnectionTest, StatesBeforeAndWithoutAServer) {
  TcpConnection c;
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(net_test::ErrorText(c.ReadAsync(1)), "connection.receive has been disabled");
  const std::uint8_t one = 1;
  Task<void> send = c.SendAsync(std::span<const std::uint8_t>(&one, 1));
  // Unlike the read above, whose error is there at once, the send is given time to fail.
  ASSERT_TRUE(Settle(send));
  EXPECT_EQ(net_test::SocketCode(send), TKCP::NotConnected);
  Task<void> close = c.CloseAsync();
  EXPECT_TRUE(close.IsCompletedSuccessfully());

  // With the listener stopped, nothing accepts on port_ any more, so the connect is refused.
  // TearDown stops the server once more, so Stop has to accept a second call.
  server_.Stop();
  TcpConnection refused;
  Task<void> connect = refused.ConnectAsync("127.0.0.1", port_);
  ASSERT_TRUE(Settle(connect));
  EXPECT_EQ(net_test::SocketCode(connect), TKCP::ConnectionRefused);
  EXPECT_FALSE(refused.Connected());
}

}  // namespace

namespace {

TEST(SerialWorkerTest, AJobMayDestroyItsOwnWorker) {
  // As when a connection's last owner lets go on the connection's thread: the
  // job queued behind the one that destroys the worker still runs.
  auto* worker = new NetEngine::Sockets::SerialWorker();
  std::promise<void> queued;
  std::promise<void> ranBehind;
  std::shared_future<void> gate = queued.get_future().share();
  // The first job waits at the gate until the second has been posted. Without that it could delete
  // the worker while the test is still calling Post on it.
  ASSERT_TRUE(worker->Post([worker, gate] {
    gate.wait();
    delete worker;
  }));
  ASSERT_TRUE(worker->Post([&] { ranBehind.set_value(); }));
  // From here on the worker may be gone at any moment, so the test no longer touches the pointer
  // and watches only the promise.
  queued.set_value();
  EXPECT_EQ(ranBehind.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
