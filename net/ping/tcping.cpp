#include "net/ping/tcping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/async/thread_pool.h"
#include "net/ping/tarn_ping_behaviour.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/time/time.h"

namespace LB::Net {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kSliceMs = 50;

// Ends a blocking step: the connection was closed, the time-out passed, or the socket failed.
struct PingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

struct TCPing::State {
  std::string host;
  int32_t port = 0;

  std::mutex _pendingMutex;  // guards the three below
  std::map<int32_t, std::shared_ptr<PingPending>> _pendingDict;
  std::deque<int32_t> _pendingRequestIds;
  bool _isPendingQueueRunning = false;

  std::mutex socket_mutex;  // guards fd and in_use
  int fd = -1;
  bool in_use = false;
  std::atomic<uint64_t> close_generation{0};

  // The worker; one at a time.
  static void Work(const std::shared_ptr<State>& self);
  std::shared_ptr<PingResult> SendSync(int32_t id, float timeout);
  void DropConnection();
};

int64_t TCPing::GetUnixTime() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(engine::Clock::UtcNow().time_since_epoch()).count();
}

std::shared_ptr<PingResult> PingResult::FromError(std::string error, int32_t requestId) {
  auto r = std::make_shared<PingResult>();
  r->_error = std::move(error);
  r->_requestId = requestId;
  return r;
}

std::shared_ptr<PingResult> PingResult::FromBinary(std::span<const uint8_t> b) {
  if (b.size() < 16) throw std::invalid_argument("A ping reply has 16 bytes");
  auto r = std::make_shared<PingResult>();
  uint32_t id = 0;
  for (int i = 4; i < 8; ++i) id = id << 8 | b[static_cast<size_t>(i)];
  uint64_t sent = 0;
  for (int i = 8; i < 16; ++i) sent = sent << 8 | b[static_cast<size_t>(i)];
  r->_requestId = static_cast<int32_t>(id);
  // Wraps as a 32-bit difference would.
  r->_rrt = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TCPing::GetUnixTime()) - sent));
  return r;
}

void PingPending::Complete(std::shared_ptr<PingResult> result) {
  if (_isCompleted) return;
  _isCompleted = true;
  Callback callback = std::move(_callback);
  _callback = nullptr;
  if (callback) callback(std::move(result));
}

TCPing::TCPing(std::string host, int32_t port) : _state(std::make_shared<State>()) {
  _state->host = std::move(host);
  _state->port = port;
}

TCPing::~TCPing() { Close(); }

void TCPing::SendAsync(PingPending::Callback callback, float timeout) {
  const int32_t id = _requestId++;
  auto pending = std::make_shared<PingPending>(id, std::move(callback), timeout);
  bool start = false;
  {
    std::lock_guard lock(_state->_pendingMutex);
    _state->_pendingDict[id] = pending;
    _state->_pendingRequestIds.push_back(id);
    if (!_state->_isPendingQueueRunning) start = _state->_isPendingQueueRunning = true;
  }
  if (start) {
    std::shared_ptr<State> state = _state;
    if (!VK::Async::ThreadPool::Shared().QueueUserWorkItem([state] { State::Work(state); })) {
      std::lock_guard lock(_state->_pendingMutex);
      _state->_isPendingQueueRunning = false;
    }
  }
}

void TCPing::Close() {
  State& s = *_state;
  s.close_generation.fetch_add(1);
  std::lock_guard lock(s.socket_mutex);
  // While the worker uses the socket it sees the new generation within a poll slice and drops it.
  if (!s.in_use && s.fd >= 0) {
    if (::close(s.fd) != 0) engine::Debug::LogException(std::runtime_error(std::strerror(errno)));
    s.fd = -1;
  }
}

void TCPing::State::Work(const std::shared_ptr<State>& self) {
  State& s = *self;
  try {
    for (;;) {
      std::shared_ptr<PingPending> pending;
      {
        std::lock_guard lock(s._pendingMutex);
        if (s._pendingRequestIds.empty()) {
          s._isPendingQueueRunning = false;
          return;
        }
        const int32_t id = s._pendingRequestIds.front();
        s._pendingRequestIds.pop_front();
        auto it = s._pendingDict.find(id);
        pending = it->second;
        s._pendingDict.erase(it);
      }
      const int32_t id = pending->requestId();
      if (pending->timeout() > 0) {
        TarnPingBehaviour::RunAfter([pending, id] { pending->Complete(PingResult::FromError("Timeout", id)); },
                                    pending->timeout());
      }
      std::shared_ptr<PingResult> result = s.SendSync(id, pending->timeout());
      TarnPingBehaviour::Run([pending, result] { pending->Complete(result); });
    }
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
  }
  std::lock_guard lock(s._pendingMutex);
  s._isPendingQueueRunning = false;
}

void TCPing::State::DropConnection() {
  std::lock_guard lock(socket_mutex);
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::shared_ptr<PingResult> TCPing::State::SendSync(int32_t id, float timeout) {
  const uint64_t generation = close_generation.load();
  const bool bounded = timeout > 0;
  const SteadyClock::time_point deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
  int sock = -1;
  {
    std::lock_guard lock(socket_mutex);
    in_use = true;
    sock = fd;
  }
  // Waits for the socket in slices; throws when closed meanwhile or past the deadline.
  auto wait = [&](int s, short events, const char* what) {
    for (;;) {
      if (close_generation.load() != generation) throw PingError("The ping connection was closed");
      int slice = kSliceMs;
      if (bounded) {
        // Rounded up: the wait never gives up before the deadline itself.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) throw PingError(std::string(what) + " timed out");
        slice = static_cast<int>(std::min<int64_t>(left, kSliceMs));
      }
      pollfd p{s, events, 0};
      const int r = ::poll(&p, 1, slice);
      if (r > 0) return;
      if (r < 0 && errno != EINTR) throw PingError(std::strerror(errno));
    }
  };
  std::shared_ptr<PingResult> result;
  bool drop = false;
  try {
    if (sock < 0) {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      const std::string port_text = std::to_string(port);
      const int gai = ::getaddrinfo(host.c_str(), port_text.c_str(), &hints, &found);
      if (gai != 0) throw PingError(::gai_strerror(gai));
      std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);
      char text[INET6_ADDRSTRLEN] = {};
      const void* addr = found->ai_family == AF_INET
                             ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr)
                             : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
      ::inet_ntop(found->ai_family, addr, text, sizeof text);
      engine::Debug::Log(engine::Format("DNS {0} => {1}", host, std::string(text)));
      std::string last_error;
      for (addrinfo* a = found; a && sock < 0; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) {
          last_error = std::strerror(errno);
          continue;
        }
        if (::connect(s, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
          last_error = std::strerror(errno);
          ::close(s);
          continue;
        }
        try {
          wait(s, POLLOUT, "connect");
        } catch (...) {
          ::close(s);
          throw;
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
          last_error = std::strerror(err);
          ::close(s);
          continue;
        }
        sock = s;
      }
      if (sock < 0) throw PingError(last_error.empty() ? "connect failed" : last_error);
      std::lock_guard lock(socket_mutex);
      fd = sock;
    }
    uint8_t packet[16] = {};
    const uint32_t fields[2] = {12u, static_cast<uint32_t>(id)};
    for (int f = 0; f < 2; ++f) {
      for (int i = 0; i < 4; ++i) packet[f * 4 + i] = static_cast<uint8_t>(fields[f] >> (24 - 8 * i));
    }
    const auto now = static_cast<uint64_t>(TCPing::GetUnixTime());
    for (int i = 0; i < 8; ++i) packet[8 + i] = static_cast<uint8_t>(now >> (56 - 8 * i));
    size_t sent = 0;
    while (sent < sizeof packet) {
      const ssize_t n = ::send(sock, packet + sent, sizeof packet - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        wait(sock, POLLOUT, "send");
      } else {
        throw PingError(std::strerror(errno));
      }
    }
    size_t got = 0;
    while (got < sizeof packet) {
      wait(sock, POLLIN, "read");
      const ssize_t n = ::recv(sock, packet + got, sizeof packet - got, 0);
      if (n == 0) throw PingError("The ping server closed the connection");
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        throw PingError(std::strerror(errno));
      }
      got += static_cast<size_t>(n);
    }
    result = PingResult::FromBinary(packet);
  } catch (const std::exception& e) {
    // A failure at or after the deadline is the time-out, whichever of the two
    // results reaches the main thread first.
    const bool late = bounded && SteadyClock::now() >= deadline;
    result = PingResult::FromError(late ? "Timeout" : e.what(), id);
    drop = true;
  }
  {
    std::lock_guard lock(socket_mutex);
    in_use = false;
  }
  if (drop || close_generation.load() != generation) DropConnection();
  return result;
}

}  // namespace LB::Net
