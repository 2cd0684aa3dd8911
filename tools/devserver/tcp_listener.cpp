/*
 * Runs a TCP server with one accept thread and a reader thread per connection. The accept loop
 * wraps a new socket in a Peer, starts its reader and adds it to the list; the reader then passes
 * received chunks to the current handler. One mutex guards the peer list, handler and switches,
 * while sending has its own lock per Peer. Shutdown goes in order: wake and join the accept
 * thread, shut the peers down, join their readers.
 */
#include "tools/devserver/tcp_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>

namespace DevServer {

bool TcpListener::Peer::Send(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(send_mutex_);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may take part of the range, so the loop resumes at the first unsent byte.
    // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of raising
    // SIGPIPE.
    ssize_t n = ::send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void TcpListener::Peer::Close() {
  // Shutdown wakes a reader blocked in recv, which then gets 0 and ends, while the descriptor
  // itself stays open for that thread. The exchange lets just the first call through.
  if (!closed_.exchange(true)) ::shutdown(fd_.get(), SHUT_RDWR);
}

TcpListener::TcpListener(FaultSwitches faults) : faults_(faults) {
  handler_ = std::make_shared<Handler>([](Peer& peer, std::span<const std::uint8_t> bytes) { peer.Send(bytes); });
}

TcpListener::~TcpListener() { Stop(); }

int TcpListener::Start(int port) {
  listen_fd_ = NetEngine::Sockets::MakeTcpSocket();
  port_ = NetEngine::Sockets::BindLoopback(listen_fd_.get(), port);
  ::listen(listen_fd_.get(), 16);
  running_ = true;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  return port_;
}

void TcpListener::Stop() {
  if (!running_.exchange(false)) return;
  stop_.Signal();
  // The accept thread must have ended before the list is taken, or it could add a peer that is
  // neither closed nor joined.
  if (accept_thread_.joinable()) accept_thread_.join();
  std::vector<std::unique_ptr<Peer>> peers;
  {
    // The list is swapped out so that the joins run without the lock: a reader needs mutex_ to
    // fetch its handler, and joining it with the lock held could deadlock.
    std::lock_guard lock(mutex_);
    peers.swap(peers_);
  }
  for (auto& p : peers) p->Close();
  for (auto& p : peers)
    if (p->reader_.joinable()) p->reader_.join();
  listen_fd_.Reset();
}

void TcpListener::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::make_shared<Handler>(std::move(handler));
}

void TcpListener::SetSwitches(const FaultSwitches& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

int TcpListener::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(peers_.size());
}

bool TcpListener::WaitForConnections(int count, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return accepted_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return static_cast<int>(peers_.size()) >= count; });
}

void TcpListener::SendAll(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  for (auto& p : peers_) p->Send(bytes);
}

void TcpListener::CloseAll() {
  std::lock_guard lock(mutex_);
  for (auto& p : peers_) p->Close();
}

void TcpListener::AcceptLoop() {
  while (running_.load()) {
    if (!NetEngine::Sockets::WaitReadable(listen_fd_.get(), &stop_, -1)) return;
    int fd = ::accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto peer = std::make_unique<Peer>(fd);
    Peer* raw = peer.get();
    // Held until the peer is in the list, so its reader cannot look up the handler before then.
    std::lock_guard lock(mutex_);
    if (faults_.close) raw->Close();
    peer->reader_ = std::thread([this, raw] { ReadLoop(raw); });
    peers_.push_back(std::move(peer));
    accepted_.notify_all();
  }
}

void TcpListener::ReadLoop(Peer* peer) {
  std::uint8_t buffer[4096];
  for (;;) {
    ssize_t n = ::recv(peer->fd(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes_received_ += static_cast<std::uint64_t>(n);
    // The shared copy keeps the handler alive if SetHandler replaces it during the call. Calling
    // it after the lock is released lets a handler use methods that take mutex_.
    std::shared_ptr<Handler> handler;
    bool silent;
    {
      std::lock_guard lock(mutex_);
      handler = handler_;
      silent = faults_.silent;
    }
    if (!silent && handler && *handler) (*handler)(*peer, std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace DevServer
