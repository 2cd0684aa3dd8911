/*
 * Wraps creating, connecting, binding and polling IPv4 sockets, and turns the failures it checks
 * into SocketError. New sockets are returned in an Fd that owns them, while the connect, bind and
 * wait functions borrow a raw descriptor and leave it open. To release a blocked reader,
 * WaitReadable polls the socket together with a WakeEvent, which Signal makes readable until Clear
 * drains it.
 */
#include "net/socket/posix_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/tkcp/socket_error.h"

namespace NetEngine::Sockets {

using TKCP::SocketError;

void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the object empty, so a second Reset or the destructor does not close a number the system
  // may have handed out again.
  fd_ = -1;
}

namespace {
[[noreturn]] void ThrowErrno(int err) { throw SocketError(SocketError::FromErrno(err)); }

sockaddr_in Address(const std::string& host, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = ResolveIPv4(host);
  return a;
}
}  // namespace

std::uint32_t ResolveIPv4(const std::string& host) {
  in_addr addr{};
  // Dotted text is converted without a lookup. Either path returns the address in network byte
  // order, as sin_addr needs it, so callers must not swap it again.
  if (::inet_pton(AF_INET, host.c_str(), &addr) == 1) return addr.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
    throw SocketError(11001, "No such host is known.");
  // Copies the first address out before the list that holds it is freed.
  std::uint32_t ip = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return ip;
}

Fd MakeTcpSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) ThrowErrno(errno);
  return Fd(fd);
}

Fd MakeUdpSocket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) ThrowErrno(errno);
  return Fd(fd);
}

void ConnectWithTimeout(int fd, const std::string& host, int port, int timeout_ms) {
  sockaddr_in a = Address(host, port);
  // The descriptor is non-blocking only while connecting, so that poll can bound the wait. The
  // saved flags are put back before an error is thrown.
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int err = rc == 0 ? 0 : errno;
  if (rc != 0 && err == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int n;
    do {
      n = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
      err = ETIMEDOUT;
    } else {
      // A failed connect also ends the poll, so SO_ERROR is read to learn the outcome; it is 0 on
      // success.
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  if (err != 0) ThrowErrno(err);
}

void ConnectUdp(int fd, const std::string& host, int port) {
  sockaddr_in a = Address(host, port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ThrowErrno(errno);
}

int BindLoopback(int fd, int port) {
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ThrowErrno(errno);
  // Asks for the port again because binding to port 0 lets the system choose one.
  return LocalPort(fd);
}

int LocalPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Non-blocking, so Clear on an event nobody signalled returns at once.
WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
void WakeEvent::Signal() {
  // Adds to the event's counter. Several signals before a Clear merge into one wake-up, since a
  // single read takes the whole count.
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(fd_.get(), &one, sizeof one);
}
void WakeEvent::Clear() {
  std::uint64_t v;
  [[maybe_unused]] auto n = ::read(fd_.get(), &v, sizeof v);
}

bool WaitReadable(int fd, const WakeEvent* wake, int timeout_ms, bool* timed_out) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
  int n;
  do {
    n = ::poll(p, wake ? 2 : 1, timeout_ms);
  } while (n < 0 && errno == EINTR);
  if (timed_out) *timed_out = n == 0;
  // The wake event wins when both are ready, and it stays signalled until Clear is called.
  if (wake && (p[1].revents & POLLIN)) return false;
  // A hang-up or socket error also comes out as true, as does a timeout, which a caller passing no
  // timed_out cannot tell apart.
  return true;
}

}  // namespace NetEngine::Sockets
