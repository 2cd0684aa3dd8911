#include "net/connection/tcp_connection.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>
#include <algorithm>

#include "core/async/timer.h"
#include "net/io/live_frames.h"
#include "net/socket/posix_socket.h"
#include "net/socket/serial_worker.h"
#include "net/tkcp/byte_pool.h"
#include "net/tkcp/socket_error.h"

namespace NetEngine {

using TKCP::SocketError;
using VK::Async::Task;
using VK::Async::TaskCompletionSource;

struct TcpConnection::State {
  VK::Async::ManualSingal<bool> _readingSingal;
  Sockets::Fd fd = Sockets::MakeTcpSocket();
  std::atomic<bool> connected{false};
  std::atomic<bool> disposed{false};
  bool _receiveOpen = false;
  bool _sendOpen = false;
  int connect_timeout_ms = kDefaultConnectTimeoutMs;
  int close_flush_timeout_ms = kDefaultCloseFlushTimeoutMs;
  Sockets::SerialWorker reader;
  Sockets::SerialWorker writer;
  // Read-ahead: one socket read takes whatever has arrived (up to the buffer),
  // and later exact-count reads are served from it without a thread hop, so a
  // burst of frames in one segment is read within one main-thread turn.
  static constexpr int kReadAhead = 64 * 1024;
  std::vector<std::uint8_t> rx = std::vector<std::uint8_t>(kReadAhead);
  int rxBegin = 0;
  int rxEnd = 0;
  // Writes handed to the writer and not yet done, and the bytes they hold.
  std::atomic<int> pendingWrites{0};
  std::atomic<std::int64_t> pendingBytes{0};
  LiveFrames::Counter frames = LiveFrames::Make();

  // Moves up to `count` buffered bytes to `into`; returns how many.
  int TakeBuffered(std::uint8_t* into, int count) {
    const int n = std::min(count, rxEnd - rxBegin);
    if (n > 0) {
      std::memcpy(into, rx.data() + rxBegin, static_cast<std::size_t>(n));
      rxBegin += n;
      if (rxBegin == rxEnd) rxBegin = rxEnd = 0;
    }
    return n;
  }

  State() { _readingSingal.SetResult(true); }
  ~State() {
    Shutdown();
    reader.Stop();
    writer.Stop();
  }
  void Shutdown() {
    if (fd) ::shutdown(fd.get(), SHUT_RDWR);
  }
  // Closes both ways at once: ends a blocked read, a blocked write and a connect under way alike.
  void Abort() {
    _receiveOpen = false;
    _sendOpen = false;
    disposed = true;
    connected = false;
    Shutdown();
  }

  // Reads what has already arrived, here and without waiting: the count, 0
  // when the peer closed, -1 when nothing is there yet (the reader waits then).
  int ReadReady(std::uint8_t* into, int count) {
    if (disposed.load() || !connected.load()) return -1;  // the reader reports how it ended
    for (;;) {
      ssize_t n = ::recv(fd.get(), into, static_cast<std::size_t>(count), MSG_DONTWAIT);
      if (n > 0) return static_cast<int>(n);
      if (n == 0) {
        connected = false;
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
      const int err = errno;
      connected = false;
      throw SocketError(SocketError::FromErrno(err));
    }
  }

  // Reads some bytes on the reader thread: the count, 0 when the peer closed.
  Task<int> ReadSome(std::uint8_t* into, int count) {
    TaskCompletionSource<int> done;
    bool posted = reader.Post([this, into, count, done] {
      ssize_t n;
      do {
        n = ::recv(fd.get(), into, static_cast<std::size_t>(count), 0);
      } while (n < 0 && errno == EINTR);
      if (disposed.load()) {
        done.TrySetException(std::make_exception_ptr(engine::OperationCanceledError(
            "tcpClient.GetStream().ReadAsync canceled",
            std::make_exception_ptr(TKCP::ObjectDisposedError("System.Net.Sockets.NetworkStream")))));
      } else if (n < 0) {
        int err = errno;
        connected = false;
        done.TrySetException(std::make_exception_ptr(SocketError(SocketError::FromErrno(err))));
      } else {
        if (n == 0) connected = false;
        done.TrySetResult(static_cast<int>(n));
      }
    });
    if (!posted) done.TrySetResult(0);
    return done.Task();
  }

  // Writes a whole block on the writer thread, after every write issued before it.
  Task<void> WriteAll(kcp::BufferOwner block, int count) {
    int already = 0;
    if (count > 0 && pendingWrites.load() == 0 && connected.load() && !disposed.load()) {
      // Nothing queued ahead of it: what the socket takes now leaves from here,
      // without a trip to the writer; only a rest it cannot take yet goes there.
      for (;;) {
        ssize_t n = ::send(fd.get(), block.data() + already, static_cast<std::size_t>(count - already),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          already += static_cast<int>(n);
          if (already == count) return Task<void>::CompletedTask();
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        const int err = errno;
        connected = false;
        return Task<void>::FromException(std::make_exception_ptr(SocketError(SocketError::FromErrno(err))));
      }
    }
    TaskCompletionSource<void> done;
    auto* raw = block.Release();
    const bool issuedOpen = _sendOpen;  // main thread
    const std::int64_t held = static_cast<std::int64_t>(count - already) + kWriteOverheadBytes;
    pendingWrites.fetch_add(1);
    pendingBytes.fetch_add(held);
    bool posted = writer.Post([this, raw, count, already, done, issuedOpen, held] {
      kcp::BufferOwner owner(raw);
      std::exception_ptr failure;
      try {
        WriteNow(owner.data() + already, count - already, issuedOpen);
      } catch (...) {
        failure = std::current_exception();
      }
      owner.Reset();
      pendingBytes.fetch_sub(held);
      pendingWrites.fetch_sub(1);
      if (failure) {
        done.TrySetException(failure);
      } else {
        done.TrySetResult();
      }
    });
    if (!posted) {
      pendingBytes.fetch_sub(held);
      pendingWrites.fetch_sub(1);
      kcp::BufferOwner dropped(raw);
      done.TrySetException(std::make_exception_ptr(SocketError(TKCP::NotConnected)));
    }
    return done.Task();
  }

  // A write issued while the connection was open still leaves after a local
  // close (disposed); one issued later, or after the peer went, fails.
  void WriteNow(const std::uint8_t* data, int count, bool issuedOpen) {
    const bool flushing = issuedOpen && disposed.load();
    if (!connected.load() && !flushing && count > 0) throw SocketError(TKCP::NotConnected);
    std::size_t sent = 0;
    while (sent < static_cast<std::size_t>(count)) {
      ssize_t n = ::send(fd.get(), data + sent, static_cast<std::size_t>(count) - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        connected = false;
        throw SocketError(SocketError::FromErrno(err));
      }
      sent += static_cast<std::size_t>(n);
    }
  }

  void ThrowOperationCanceledIfNotConnected() const {
    if (!connected.load()) throw engine::OperationCanceledError("connection disconnected");
  }
};

TcpConnection::TcpConnection() : _state(std::make_shared<State>()) {}

TcpConnection::~TcpConnection() {
  _state->disposed = true;
  _state->connected = false;
  _state->Shutdown();
}

void TcpConnection::setTtl(std::int16_t ttl) {
  int v = ttl;
  ::setsockopt(_state->fd.get(), IPPROTO_IP, IP_TTL, &v, sizeof v);
}

void TcpConnection::setSendBufferBytes(int bytes) {
  if (bytes > 0) ::setsockopt(_state->fd.get(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void TcpConnection::setConnectTimeoutMs(int ms) { _state->connect_timeout_ms = ms; }

void TcpConnection::setCloseFlushTimeoutMs(int ms) { _state->close_flush_timeout_ms = ms; }

Task<void> TcpConnection::ConnectAsync(const std::string& host, int port) {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  if (s->disposed.load()) throw TKCP::ObjectDisposedError("System.Net.Sockets.Socket");
  if (s->connected.load()) throw SocketError(TKCP::IsConnected);
  std::weak_ptr<State> weak = s;
  LiveFrames::Watch(s->frames, weak, [weak] {
    if (auto state = weak.lock()) state->Abort();
  });
  TaskCompletionSource<void> done;
  s->writer.Post([raw = s.get(), host, port, done] {
    try {
      Sockets::ConnectWithTimeout(raw->fd.get(), host, port, raw->connect_timeout_ms);
      raw->connected = true;
      done.TrySetResult();
    } catch (...) {
      done.TrySetException(std::current_exception());
    }
  });
  co_await done.Task();
  s->_receiveOpen = true;
  s->_sendOpen = true;
}

bool TcpConnection::Connected() const { return _state->connected.load(); }

Task<kcp::IMemoryOwner*> TcpConnection::ReadAsync(int count) {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  if (!s->_receiveOpen) throw engine::OperationCanceledError("connection.receive has been disabled");
  s->_readingSingal.Reset();
  struct Done {
    State* s;
    ~Done() {
      try {
        s->_readingSingal.SetResult(true);
      } catch (...) {
      }
    }
  } done{s.get()};
  kcp::BufferOwner block = TKCP::BytePool::Shared().Rent(count);
  int readCount = s->TakeBuffered(block.data(), count);
  while (readCount < count) {
    const int want = count - readCount;
    if (want >= State::kReadAhead) {
      // A large body goes straight into its block.
      int n = s->ReadReady(block.data() + readCount, want);
      if (n < 0) n = co_await s->ReadSome(block.data() + readCount, want);
      if (n == 0 || !s->connected.load()) throw engine::OperationCanceledError("connection disconnected");
      readCount += n;
      continue;
    }
    int n = s->ReadReady(s->rx.data(), State::kReadAhead);
    if (n < 0) n = co_await s->ReadSome(s->rx.data(), State::kReadAhead);
    if (n == 0 || !s->connected.load()) throw engine::OperationCanceledError("connection disconnected");
    s->rxBegin = 0;
    s->rxEnd = n;
    readCount += s->TakeBuffered(block.data() + readCount, want);
  }
  co_return block.Release();
}

Task<void> TcpConnection::SendAsync(const std::uint8_t* buffer, int offset, int count) {
  return SendAsync(std::span<const std::uint8_t>(buffer + offset, static_cast<std::size_t>(count)));
}

Task<void> TcpConnection::SendAsync(std::span<const std::uint8_t> block) {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  const int count = static_cast<int>(block.size());
  kcp::BufferOwner copy = TKCP::BytePool::Shared().Rent(count);
  if (count > 0) std::memcpy(copy.data(), block.data(), block.size());
  co_await s->WriteAll(std::move(copy), count);
  s->ThrowOperationCanceledIfNotConnected();
}

Task<void> TcpConnection::SendAsync(const TKCP::MemoryFiller& context) {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  const int count = context.size();
  kcp::BufferOwner block = TKCP::BytePool::Shared().Rent(count);
  context.Fill(block.Memory());
  co_await s->WriteAll(std::move(block), count);
  s->ThrowOperationCanceledIfNotConnected();
}

void TcpConnection::Send(const std::uint8_t* buffer, int offset, int count) {
  // Goes through the writer too, so it keeps its place among the async sends.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::exception_ptr error;
  kcp::BufferOwner copy = TKCP::BytePool::Shared().Rent(count);
  if (count > 0) std::memcpy(copy.data(), buffer + offset, static_cast<std::size_t>(count));
  Task<void> write = _state->WriteAll(std::move(copy), count);
  write.State()->OnCompleted([&] {
    std::lock_guard lock(m);
    finished = true;
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return finished; });
  write.Result();
}

Task<void> TcpConnection::CloseAsync() {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  s->_receiveOpen = false;
  s->_sendOpen = false;
  s->disposed = true;
  // Writes issued before the close still leave: with writes in flight the
  // socket is shut on the writer, after them, and the close waits for that;
  // otherwise it is shut at once. Sends made from now on fail.
  s->connected = false;
  if (s->pendingWrites.load() == 0) {
    s->Shutdown();
  } else {
    TaskCompletionSource<void> flushed;
    if (s->writer.Post([raw = s.get(), flushed] {
          raw->Shutdown();
          flushed.TrySetResult();
        })) {
      // A peer that stops reading keeps a write blocked for ever: past the
      // flush time the socket is shut from here, which fails that write.
      std::weak_ptr<State> weak = s;
      VK::Async::DefaultTimer().Schedule(std::chrono::milliseconds(std::max(0, s->close_flush_timeout_ms)),
                                         [weak, flushed] {
                                           if (auto state = weak.lock()) state->Shutdown();
                                           flushed.TrySetResult();
                                         });
      co_await flushed.Task();
    } else {
      s->Shutdown();
    }
  }
  co_await s->_readingSingal;
}

}  // namespace NetEngine

namespace NetEngine {

void TcpConnection::Abort() { _state->Abort(); }

std::int64_t TcpConnection::PendingSendBytes() const { return _state->pendingBytes.load(); }

void TcpConnection::setFrameCounter(LiveFrames::Counter counter) { _state->frames = std::move(counter); }

}  // namespace NetEngine
