/*
 * Runs the client side of the connection: connecting, reading, keep-alive and teardown, all on one
 * shared Impl. Connect() starts the read loop, sends the connect request and waits for the loop to
 * settle _connectCompleteSource or for the time limit. After acceptance the loop moves data
 * messages into _dataBufferQueue, from which ReadAsync() serves the caller. A failure goes through
 * BreakConnectionWithException(), an orderly end through Disconnect(). Both change _status first,
 * because the loops and the public methods decide by it.
 */
#include "net/tkcp/tkcp_client.h"

#include <cstring>
#include <optional>
#include <vector>

#include "core/async/async_errors.h"
#include "net/io/live_frames.h"
#include "net/tkcp/async_blocking_collection.h"
#include "net/tkcp/byte_pool.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/memory_slice_pool.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/base/format.h"
#include "platform/engine/time/time.h"

namespace TKCP {

using Status = TKcpClient::Status;
using VK::Async::Task;
using VK::Async::TaskCompletionSource;
using Clock = engine::Clock;

const char* StatusName(Status status) {
  switch (status) {
    case Status::Disconnected: return "Disconnected";
    case Status::Disconnecting: return "Disconnecting";
    case Status::Connecting: return "Connecting";
    case Status::Connected: return "Connected";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "?";
}

// The coroutines hold a shared_ptr to this state, so it can outlive the TKcpClient while they
// finish.
struct TKcpClient::Impl {
  Clock::TimePoint _lastAlivePacketSendTime{};
  Clock::TimePoint _lastAlivePacketReceivedTime{};
  Status _status = Status::Disconnected;
  // Set only while a connect waits for its answer. Whoever settles it empties the field first, so
  // it is settled once.
  std::optional<TaskCompletionSource<bool>> _connectCompleteSource;
  std::unique_ptr<KcpClient> _kcpClient;
  AsyncBlockingCollection<Packet> _dataBufferQueue;
  TkcpOptions _options;
  // Never cleared once set, so a second break does nothing.
  bool _isConnectionBroken = false;
  // Wake the keep-alive loops waiting for their next check, once the connection ends.
  std::vector<TaskCompletionSource<void>> _aliveWakes;
  NetEngine::LiveFrames::Counter _frames = NetEngine::LiveFrames::Make();

  explicit Impl(TkcpOptions options) : _options(options) {
    _kcpClient = std::make_unique<KcpClient>(_options.conv);
    _kcpClient->SetMTU(_options.mtu);
    _kcpClient->SetTuning(_options.tuning);
  }

  void SendControl(std::uint8_t byte) { _kcpClient->Send(std::span<const std::uint8_t>(&byte, 1)); }

  void OnAliveResponseFromServer() { _lastAlivePacketReceivedTime = Clock::Now(); }

  // Compares the last ping sent with the last sign of life, not with the present time. With a 10 s
  // interval and timeout and a last reply at 0.1 s, the check at 20 s sees the ping of 10 s (9.9
  // s, alive), and the check at 30 s sees that of 20 s (19.9 s, dead).
  bool CheckAlive() const {
    if (_status != Status::Connected) return false;
    return _lastAlivePacketSendTime - _lastAlivePacketReceivedTime <
           std::chrono::seconds(_options.alivePingTimeoutInSeconds);
  }

  void CancelConnecting() {
    if (!_connectCompleteSource) return;
    // Moved out and cleared before completion, so code that runs because of the completion finds
    // no connect pending.
    auto source = std::move(*_connectCompleteSource);
    _connectCompleteSource.reset();
    source.TrySetCanceled();
  }
  void CancelConnectingWithException(std::exception_ptr error) {
    if (!_connectCompleteSource) return;
    auto source = std::move(*_connectCompleteSource);
    _connectCompleteSource.reset();
    source.TrySetException(std::move(error));
  }
  void DisposeDataBufferQueue(std::exception_ptr error) {
    // The first disposal decides which error the queue carries; later calls leave it alone.
    if (_dataBufferQueue.isDisposed()) return;
    if (error) {
      _dataBufferQueue.DisposeWithException(std::move(error));
    } else {
      _dataBufferQueue.Dispose();
    }
  }

  void WakeAlivePings() {
    // The list is emptied before any wake completes, so a loop that resumes and registers again
    // cannot change the vector being walked.
    auto wakes = std::move(_aliveWakes);
    _aliveWakes.clear();
    for (auto& wake : wakes) wake.TrySetResult();
  }

  // Nobody awaits this task, so a failing close has no one to tell and is swallowed. The by-value
  // `self` keeps the KCP client alive until the close finishes.
  static Task<void> CloseQuietly(std::shared_ptr<Impl> self) {
    NetEngine::LiveFrames::Scope live(self->_frames);
    try {
      co_await self->_kcpClient->CloseAsync();
    } catch (...) {
    }
  }

  static void BreakConnectionWithException(const std::shared_ptr<Impl>& self, std::exception_ptr error) {
    // Also stops re-entry: closing makes the read loop fail and call this again, and by then the
    // status or the flag turns it back.
    if (self->_status == Status::Disconnected || self->_status == Status::Disconnecting ||
        self->_isConnectionBroken)
      return;
    self->_isConnectionBroken = true;
    self->_status = Status::Disconnecting;
    if (error) {
      self->CancelConnectingWithException(error);
    } else {
      self->CancelConnecting();
    }
    // `error` reaches only a pending connect; the queue is given ConnectionAborted whatever the
    // cause.
    self->DisposeDataBufferQueue(std::make_exception_ptr(SocketError(ConnectionAborted)));
    VK::Async::Forget(CloseQuietly(self));
    self->_status = Status::Disconnected;
    // Comes after the status change, so a woken keep-alive loop sees that it is no longer
    // connected and ends.
    self->WakeAlivePings();
  }

  static void OnConnectSuccess(const std::shared_ptr<Impl>& self) {
    ILogger& log = LoggerUtil::defaultLogger();
    if (log.isLogEnable()) log.Log("TKcpClient connect success!");
    // Acceptance counts as the first sign of life. Without it, the check after the first ping
    // would measure from the clock's epoch unless a reply had already come.
    self->OnAliveResponseFromServer();
    if (self->_connectCompleteSource) {
      auto source = std::move(*self->_connectCompleteSource);
      self->_connectCompleteSource.reset();
      // Set before the result, so that the code awaiting the connect can send and read at once.
      self->_status = Status::Connected;
      source.TrySetResult(true);
    } else {
      log.Log("ConnectCompleteSource is null. maybe canceled during connecting?");
    }
    if (self->_options.keepAlive) VK::Async::Forget(StartAlivePing(self));
  }

  // Each round checks for life, sends a ping and sleeps until the timer or WakeAlivePings()
  // completes its wake. The status is tested again after the sleep, because the connection may
  // have ended meanwhile.
  static Task<void> StartAlivePing(std::shared_ptr<Impl> self) {
    NetEngine::LiveFrames::Scope live(self->_frames);
    while (self->_status == Status::Connected) {
      if (!self->CheckAlive()) {
        BreakConnectionWithException(self, nullptr);
        co_return;
      }
      self->_lastAlivePacketSendTime = Clock::Now();
      self->SendControl(PING_PACKET);
      // The next check comes after the interval, or at once when the connection
      // ends meanwhile: the loop never outlives its connection by an interval.
      TaskCompletionSource<void> wake;
      // Drops the wakes of earlier rounds, or the list would grow by one with each ping.
      std::erase_if(self->_aliveWakes, [](const auto& w) { return w.Task().IsCompleted(); });
      self->_aliveWakes.push_back(wake);
      VK::Async::ITimer& timer = self->_options.timer ? *self->_options.timer : VK::Async::DefaultTimer();
      // The 1000ll makes the product 64-bit, so a large interval in seconds does not wrap. The
      // callback holds only the wake, so a pending timer does not keep the Impl alive, and a wake
      // already completed is left as it is.
      timer.Schedule(std::chrono::milliseconds(self->_options.alivePingInternalSeconds * 1000ll),
                     [wake] { wake.TrySetResult(); });
      co_await wake.Task();
    }
  }

  static Task<void> KeepReadKcpPackets(std::shared_ptr<Impl> self) {
    NetEngine::LiveFrames::Scope live(self->_frames);
    ILogger& log = LoggerUtil::defaultLogger();
    while (self->_status != Status::Disconnected) {
      Packet packet;
      std::exception_ptr failure;
      try {
        packet = co_await self->_kcpClient->ReceiveAsync();
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        // After a deliberate disconnect this returns at once, so the failed receive merely ends
        // the loop.
        BreakConnectionWithException(self, failure);
        break;
      }
      // Adopted before any check, so each path that discards the message also gives its block
      // back.
      kcp::BufferOwner owner = packet.Adopt();
      const int length = packet.length;
      if (length < 0) {
        log.ErrorF("impossible error??");
        continue;
      }
      if (length == 0) {
        // No control byte to read: a peer fault, not ours to read past.
        log.ErrorF("empty kcp message, no control byte. discard it");
        continue;
      }
      const std::uint8_t control = owner.data()[0];
      switch (control) {
        case 1: OnConnectSuccess(self); break;
        case 3: break;
        case 6: self->OnAliveResponseFromServer(); break;
        case 4:
          if (self->_status != Status::Connected) {
            log.Log("not connected. discard data message");
            break;
          } else {
            // Skips the control byte without copying: a 6-byte message becomes a slice of 5 bytes
            // starting at 1. A message of the control byte alone gives a valid packet of length 0.
            kcp::BufferOwner slice = MemorySlicePool::Share().Slice(std::move(owner), 1, length - 1);
            Packet item = Packet::From(std::move(slice), length - 1);
            try {
              self->_dataBufferQueue.Add(item);
            } catch (...) {
              // The packet holds a plain pointer that nothing frees by itself, so a refused item,
              // as with a disposed queue, has to be released by hand.
              ReleaseQueuedItem(item);
            }
          }
          break;
        default: log.ErrorF("unknown SYN:{0}", static_cast<int>(control)); break;
      }
    }
    if (log.isLogEnable()) log.Log("Read Kcp packets loop end");
  }

  static Task<void> Connect(std::shared_ptr<Impl> self, std::string address, int port) {
    NetEngine::LiveFrames::Scope live(self->_frames);
    if (self->_status != Status::Disconnected)
      throw engine::InvalidOperationError(engine::Format("status = {0}", StatusName(self->_status)));
    // Done before the status changes, so a throw here leaves the object Disconnected.
    self->_kcpClient->Connect(address, port);
    // The engine's teardown breaks a connection still up, so its loops end with it.
    std::weak_ptr<Impl> weak = self;
    // The callback holds a weak pointer so that the watch does not keep the Impl alive.
    NetEngine::LiveFrames::Watch(self->_frames, weak, [weak] {
      if (auto impl = weak.lock()) BreakConnectionWithException(impl, nullptr);
    });
    self->_status = Status::Connecting;
    VK::Async::Forget(KeepReadKcpPackets(self));
    self->_connectCompleteSource.emplace();
    Task<bool> accepted = self->_connectCompleteSource->Task();
    ILogger& log = LoggerUtil::defaultLogger();
    if (log.isLogEnable()) log.LogF("ConnectAsync {0}:{1}", address, port);
    self->SendControl(SYN_PACKET);
    Task<void> wait = VK::Async::Delay(std::chrono::milliseconds(kConnectWaitMs), self->_options.timer);
    std::size_t first = co_await VK::Async::WhenAny(accepted, wait);
    // Index 1 is the delay. An answer that arrived before this coroutine resumed still counts, so
    // the limit applies only if `accepted` is unfinished.
    if (first == 1 && !accepted.IsCompleted()) {
      BreakConnectionWithException(self, nullptr);
      throw engine::TimeoutError();
    }
    // Canceled means that the connection was ended without a cause, for instance by
    // DisconnectAsync() during the wait. A receive failure arrives as a fault and is wrapped
    // below.
    if (accepted.IsCanceled()) throw SocketError(ConnectionAborted);
    if (accepted.IsFaulted()) throw VK::Async::AggregateError(accepted.Exception());
  }

  static Task<void> Disconnect(std::shared_ptr<Impl> self) {
    NetEngine::LiveFrames::Scope live(self->_frames);
    if (self->_status != Status::Connecting && self->_status != Status::Connected) throw SocketError(NotConnected);
    // Set first, so that the read loop's failure during the close is not handled as a broken
    // connection.
    self->_status = Status::Disconnecting;
    self->WakeAlivePings();
    self->CancelConnecting();
    self->DisposeDataBufferQueue(nullptr);
    // The disconnect message has to go out while the KCP client is still open.
    self->SendControl(FIN_PACKET);
    co_await self->_kcpClient->CloseAsync();
    self->_status = Status::Disconnected;
  }
};

TKcpClient::TKcpClient(TkcpOptions options) : _impl(std::make_shared<Impl>(options)) {}

// The loops own the state too and would keep running; breaking the connection makes them end.
TKcpClient::~TKcpClient() { Impl::BreakConnectionWithException(_impl, nullptr); }

Task<void> TKcpClient::ConnectAsync(const std::string& address, int port) {
  return Impl::Connect(_impl, address, port);
}

bool TKcpClient::Connected() const { return _impl->_status == Status::Connected; }
Status TKcpClient::status() const { return _impl->_status; }
KcpClient& TKcpClient::kcpClient() { return *_impl->_kcpClient; }
std::chrono::system_clock::time_point TKcpClient::lastAlivePacketReceivedTime() const {
  return _impl->_lastAlivePacketReceivedTime;
}

void TKcpClient::Send(const MemoryFiller& context) {
  if (_impl->_status != Status::Connected) throw SocketError(NotConnected);
  const int size = context.size();
  // One extra byte for the control code: a 5-byte payload makes a 6-byte message, with 4 at index
  // 0 and the payload from index 1. The filler sees only its own `size` bytes.
  kcp::BufferOwner buffer = BytePool::Shared().Rent(size + 1);
  buffer.data()[0] = 4;
  context.Fill(buffer.Memory().subspan(1, static_cast<std::size_t>(size)));
  _impl->_kcpClient->Send(buffer.Memory().first(static_cast<std::size_t>(size) + 1));
}

void TKcpClient::Send(std::span<const std::uint8_t> data) {
  if (_impl->_status != Status::Connected) throw SocketError(NotConnected);
  kcp::BufferOwner buffer = BytePool::Shared().Rent(static_cast<int>(data.size()) + 1);
  buffer.data()[0] = 4;
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!data.empty()) std::memcpy(buffer.data() + 1, data.data(), data.size());
  _impl->_kcpClient->Send(buffer.Memory().first(data.size() + 1));
}

// Unlike Send(), which throws directly, this reports a wrong state through the returned task, so
// the error appears when it is awaited.
Task<Packet> TKcpClient::ReadAsync() {
  if (_impl->_status != Status::Connected)
    return Task<Packet>::FromException(std::make_exception_ptr(SocketError(NotConnected)));
  if (_impl->_isConnectionBroken)
    return Task<Packet>::FromException(std::make_exception_ptr(SocketError(ConnectionAborted)));
  return _impl->_dataBufferQueue.GetAsync();
}

Task<void> TKcpClient::DisconnectAsync() { return Impl::Disconnect(_impl); }

void TKcpClient::setFrameCounter(NetEngine::LiveFrames::Counter counter) { _impl->_frames = std::move(counter); }

}  // namespace TKCP
