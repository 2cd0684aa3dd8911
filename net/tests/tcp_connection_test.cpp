// TcpConnection against the development server's TCP listener on loopback.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/connection/tcp_connection.h"
#include "net/tests/net_test_util.h"
#include "net/tkcp/byte_pool.h"
#include "tools/devserver/tcp_listener.h"

namespace {

using NetEngine::TcpConnection;
using VK::Async::Task;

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
  void Connect(TcpConnection& c) {
    c.setTtl(100);
    Await(c.ConnectAsync("127.0.0.1", port_));
    ASSERT_TRUE(c.Connected());
    ASSERT_TRUE(server_.WaitForConnections(1, 2000));
  }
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
  EXPECT_FALSE(Until([&] { return read.IsCompleted(); }, 50));
  server_.SendAll(std::vector<std::uint8_t>{'l', 'l', 'o'});
  EXPECT_EQ(Text(Await(read), 5), "hello");
  EXPECT_EQ(Text(Await(c.ReadAsync(0)), 0), "");
  Await(c.CloseAsync());
}

TEST_F(TcpConnectionTest, EchoOfEverySendForm) {
  TcpConnection c;
  Connect(c);
  const std::uint8_t raw[] = {'x', 'a', 'b', 'y'};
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
  const auto outstanding = TKCP::BytePool::Shared().Outstanding();
  Task<kcp::IMemoryOwner*> read = c.ReadAsync(4);
  Task<void> close = c.CloseAsync();
  ASSERT_TRUE(Settle(close));
  EXPECT_TRUE(read.IsCompleted());
  EXPECT_EQ(net_test::ErrorText(read), "tcpClient.GetStream().ReadAsync canceled");
  EXPECT_TRUE(net_test::FailedWith<engine::OperationCanceledError>(read));
  EXPECT_EQ(TKCP::BytePool::Shared().Outstanding(), outstanding);  // the failed read gave its block back
  // A read after close fails at once.
  Task<kcp::IMemoryOwner*> late = c.ReadAsync(1);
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
  EXPECT_EQ(net_test::ErrorText(read), "connection disconnected");
  Await(c.CloseAsync());  // nothing in progress: completes at once
}

TEST_F(TcpConnectionTest, StatesBeforeAndWithoutAServer) {
  TcpConnection c;
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(net_test::ErrorText(c.ReadAsync(1)), "connection.receive has been disabled");
  const std::uint8_t one = 1;
  Task<void> send = c.SendAsync(std::span<const std::uint8_t>(&one, 1));
  ASSERT_TRUE(Settle(send));
  EXPECT_EQ(net_test::SocketCode(send), TKCP::NotConnected);
  Task<void> close = c.CloseAsync();
  EXPECT_TRUE(close.IsCompletedSuccessfully());

  server_.Stop();
  TcpConnection refused;
  Task<void> connect = refused.ConnectAsync("127.0.0.1", port_);
  ASSERT_TRUE(Settle(connect));
  EXPECT_EQ(net_test::SocketCode(connect), TKCP::ConnectionRefused);
  EXPECT_FALSE(refused.Connected());
}

}  // namespace
