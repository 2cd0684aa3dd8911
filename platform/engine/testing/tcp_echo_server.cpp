/*
 * Runs one thread that accepts loopback connections and one more per connection, which answers
 * 16-byte packets until the peer leaves, the mode closes it or Stop() sets the shared flag.
 * Sockets are non-blocking and waits are short polls, so the loops notice the flag within about
 * one slice. Mode and counters are atomics, usable by the test while threads run; the mutex guards
 * just the worker list.
 */
#include "platform/engine/testing/tcp_echo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace engine::testing {

namespace {
constexpr int kPollSliceMs = 20;
}

TcpEchoServer::TcpEchoServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) throw std::runtime_error("TcpEchoServer: socket failed");
  const int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The zero port in addr lets the kernel pick a free one, which getsockname reads back. A
  // throwing constructor never reaches the destructor, so the failure path closes the socket
  // itself.
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("TcpEchoServer: could not listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TcpEchoServer::~TcpEchoServer() { Stop(); }

void TcpEchoServer::Stop() {
  stop_.store(true);
  // The acceptor is joined first, so no worker can be added once the list is taken below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
}

void TcpEchoServer::AcceptLoop() {
  while (!stop_.load()) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kPollSliceMs) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    connections_.fetch_add(1);
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void TcpEchoServer::Serve(int fd) {
  uint8_t packet[16];
  size_t have = 0;
  while (!stop_.load()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollSliceMs) <= 0) continue;
    // TCP may deliver a packet in pieces, so `have` counts the bytes kept so far. It stays below
    // 16 here, so the room asked for is never zero and a result of 0 means the peer closed.
    const ssize_t n = ::recv(fd, packet + have, sizeof packet - have, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (n < 0) continue;
    have += static_cast<size_t>(n);
    if (have < sizeof packet) continue;
    have = 0;
    packets_.fetch_add(1);
    const Mode mode = mode_.load();
    if (mode == Mode::Close) break;
    if (mode == Mode::Silent) continue;
    if (mode == Mode::ChangeId) {
      const auto id = static_cast<uint32_t>(changed_id_.load());
      // Most significant byte first: 12345 is 0x3039, so bytes 4..7 become 00 00 30 39.
      for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<uint8_t>(id >> (24 - 8 * i));
    }
    if (::send(fd, packet, sizeof packet, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof packet)) break;
  }
  ::close(fd);
}

}  // namespace engine::testing
