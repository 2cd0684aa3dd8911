#pragma once
// Thin POSIX socket helpers shared by the transports and the development
// server. Failures throw TKCP::SocketError with the platform's numbering.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace NetEngine::Sockets {

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.Release();
    }
    return *this;
  }
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// IPv4 address of a host name or dotted text; throws SocketError when unknown.
std::uint32_t ResolveIPv4(const std::string& host);

Fd MakeTcpSocket();
Fd MakeUdpSocket();
// Connects a blocking TCP socket, giving up after timeout_ms (SocketError 10060).
void ConnectWithTimeout(int fd, const std::string& host, int port, int timeout_ms);
// Connects a UDP socket to one remote endpoint.
void ConnectUdp(int fd, const std::string& host, int port);
// Binds to 127.0.0.1:port (0: any free port) and returns the port bound.
int BindLoopback(int fd, int port);
int LocalPort(int fd);

// A wake-up handle for poll: Signal from any thread, the waiter sees it readable.
class WakeEvent {
 public:
  WakeEvent();
  int fd() const { return fd_.get(); }
  void Signal();
  void Clear();

 private:
  Fd fd_;
};

// Waits until `fd` is readable (true) or `wake` was signalled (false); timeout_ms < 0 waits forever.
// Returns true also on timeout with *timed_out set.
bool WaitReadable(int fd, const WakeEvent* wake, int timeout_ms, bool* timed_out = nullptr);

}  // namespace NetEngine::Sockets
