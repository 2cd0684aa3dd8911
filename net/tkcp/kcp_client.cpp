/*
 * Runs a KCP object over a connected UDP socket with three threads. Send hands a message to the
 * KCP object and pulses the update thread, whose flush calls the adapter's Output; that queues
 * datagrams for the send thread. ReceiveAsync posts a job that feeds datagrams into the KCP object
 * until a whole message is ready. The flags _canSend and _canReceive steer the threads, and each
 * must be cleared before the thread it governs is woken and joined.
 */
#include "net/tkcp/kcp_client.h"

#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "core/async/timer.h"
#include "net/tkcp/byte_pool.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/socket_error.h"

namespace TKCP {

using VK::Async::Task;
using VK::Async::TaskCompletionSource;

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days. Times are therefore
// compared by signed difference, as UpdateLoop does with TimeDiff.
std::uint32_t KcpNowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

// The close's short yields run on a timer of their own: whatever timer the
// tests install as the default, a close always gets to look again.
VK::Async::ITimer& YieldTimer() {
  // Never deleted, so a close that still yields during static destruction finds its timer alive.
  static auto* timer = new VK::Async::ThreadTimer();
  return *timer;
}

constexpr std::chrono::milliseconds kYield{1};

}  // namespace

// ---- KcpUdpAdapter ----

KcpUdpAdapter::KcpUdpAdapter(int udp_fd) : _client(udp_fd) {}

// Also ends an adapter that was not closed, or whose close gave up waiting. Disposing the queue
// makes Take return false, and the join must follow because destroying a joinable std::thread
// terminates the process.
KcpUdpAdapter::~KcpUdpAdapter() {
  _canSend = false;
  if (!_outputQueue.isDisposed()) {
    try {
      _outputQueue.Dispose();
    } catch (...) {
    }
  }
  if (_sendThread.joinable()) _sendThread.join();
}

kcp::BufferOwner KcpUdpAdapter::RentBuffer(int length) { return BytePool::Shared().Rent(length); }

void KcpUdpAdapter::Output(kcp::BufferOwner buffer, int avalidLength) {
  if (!_canSend.load()) return;  // dropped: the block goes back here
  // Counted before the item is queued and uncounted only after its send, so CloseAsync cannot read
  // zero while a datagram is queued or being sent.
  in_flight_.fetch_add(1);
  Packet packet = Packet::From(std::move(buffer), avalidLength);
  try {
    // Add gets a copy of the packet, so the local one can still release the block if Add throws.
    _outputQueue.Add(packet);
  } catch (...) {
    in_flight_.fetch_sub(1);
    ReleaseQueuedItem(packet);  // the queue closed meanwhile
    return;
  }
  BeginSend();
}

void KcpUdpAdapter::BeginSend() {
  // The exchange lets only the first caller start the thread; an adapter that sends nothing has
  // none.
  if (_sendStarted.exchange(true)) return;
  _sendThread = std::thread([this] { SendLoop(); });
}

void KcpUdpAdapter::SendLoop() {
  ILogger& log = LoggerUtil::defaultLogger();
  Packet packet;
  while (_outputQueue.Take(packet)) {
    kcp::BufferOwner owner = packet.Adopt();
    const int length = packet.length;
    try {
      if (log.isLogEnable()) {
        log.LogF("udp send begin, byte legnth = {0}", length);
        log.Log(Utils::BinUtils::getHex(owner.Memory(), 0, length));
      }
      // MSG_NOSIGNAL turns a broken peer into an error code instead of a SIGPIPE. The error is
      // thrown only as far as the handler below, so a failed datagram is logged and the loop goes
      // on with the next.
      ssize_t n = ::send(_client, owner.data(), static_cast<std::size_t>(length), MSG_NOSIGNAL);
      if (n < 0) throw SocketError(SocketError::FromErrno(errno));
      sent_.fetch_add(1, std::memory_order_relaxed);
      if (log.isLogEnable()) log.LogF("udp send finish, send legnth = {0}", static_cast<int>(n));
    } catch (const std::exception& e) {
      log.ErrorF("udp send exception: {0}", std::string(e.what()));
    }
    // The block goes back before the count drops, so a count of zero means that no block is still
    // with the loop.
    owner.Reset();
    in_flight_.fetch_sub(1);
  }
  if (log.isLogEnable()) log.Log("Udp output task stoped");
  _sendEnded = true;
}

Task<void> KcpUdpAdapter::CloseAsync() {
  ILogger& log = LoggerUtil::defaultLogger();
  if (log.isLogEnable()) log.Log("KcpUdpAdapter start close!");
  // Output must stop first, or new datagrams could keep the count above zero until the deadline.
  _canSend = false;
  // WaitOutputQueueEmpty: while datagrams wait, yield and look again, so the
  // caller's thread goes on with its frames; bounded, so a stuck socket cannot
  // hold the close.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainLimitMs);
  while (in_flight_.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    co_await VK::Async::Delay(kYield, &YieldTimer());
  }
  if (log.isLogEnable()) log.Log("KcpUdpAdapter sending queue already empty!");
  // If the deadline passed first, datagrams still queued are released here unsent.
  if (!_outputQueue.isDisposed()) _outputQueue.Dispose();
  // The send loop ends at its next take; the thread is joined once it has.
  if (_sendStarted.load()) {
    const auto ends = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    while (!_sendEnded.load() && std::chrono::steady_clock::now() < ends) {
      co_await VK::Async::Delay(kYield, &YieldTimer());
    }
    // Joins only a loop that has ended, so the wait is short; otherwise the join is left to the
    // destructor.
    if (_sendEnded.load() && _sendThread.joinable()) _sendThread.join();
  }
  if (log.isLogEnable()) log.Log("KcpUdpAdapter close success!");
}

// ---- KcpClient ----

KcpClient::KcpClient(std::uint32_t conv)
    : _udpClient(NetEngine::Sockets::MakeUdpSocket()),
      _udpAdapter(std::make_unique<KcpUdpAdapter>(_udpClient.get())),
      _kcp(std::make_unique<kcp::Kcp>(conv, *_udpAdapter)) {}

// Both flags go down before the update thread is joined, since its loop runs while either is set.
// The signal ends a receive that waits without a limit. The KCP object goes before the adapter
// because it was built on a reference to it.
KcpClient::~KcpClient() {
  _canSend = false;
  _canReceive = false;
  StopKcpUdpateThread();
  _receiveEnd.Signal();
  _receiver.Stop();
  _kcp.reset();
  _udpAdapter.reset();
}

void KcpClient::SetMTU(int mtu) {
  // _mtu follows only a value the core accepted, since it also sizes the receive buffer.
  if (_kcp->SetMtu(mtu) == 0) _mtu = mtu;
}

void KcpClient::SetTuning(const KcpTuning& tuning) { tuning.ApplyTo(*_kcp); }

void KcpClient::Connect(const std::string& address, int port) {
  if (_isClosed.load()) throw SocketError(ConnectionAborted);
  if (_kcpUpdateThread.joinable()) throw engine::InvalidOperationError("kcp update thread exists");
  NetEngine::Sockets::ConnectUdp(_udpClient.get(), address, port);
  // Both flags are set before the thread starts, or UpdateLoop could find them false and end at
  // once. They come after ConnectUdp, so a throw there leaves the client unconnected.
  _canSend = true;
  _canReceive = true;
  StartKcpUpdateThread();
}

void KcpClient::Send(std::span<const std::uint8_t> data) {
  // The code depends on how far the client got: NotConnected before Connect and while a close is
  // still draining, ConnectionAborted once it has closed.
  if (!_canSend.load()) throw SocketError(_isClosed.load() ? ConnectionAborted : NotConnected);
  int rc = _kcp->Send(data);
  if (rc < 0) {
    LoggerUtil::defaultLogger().ErrorF("send data failed, error code = {0}", rc);
    return;
  }
  PulseKcpUpdate();
}

void KcpClient::StartKcpUpdateThread() {
  _kcpUpdateThread = std::thread([this] { UpdateLoop(); });
}

void KcpClient::UpdateLoop() {
  // Either flag keeps the loop alive, so it goes on while CloseAsync, having cleared only
  // _canSend, drains the output.
  while (_canSend.load() || _canReceive.load()) {
    const std::uint32_t now = KcpNowMs();
    _kcp->Update(now);
    bool flush;
    {
      // The pulse is cleared before the flush, so a send that arrives during the flush sets it
      // again and gets another round.
      std::lock_guard lock(_kcpUpdateLocker);
      flush = std::exchange(_pulsed, false);
    }
    if (flush) _kcp->Flush();
    // Sleeps until the next due time: with now at 1000 and Check at 1040 it waits 40 ms. A time
    // already past gives a negative difference, which becomes 0.
    const std::int32_t wait = std::max(0, kcp::TimeDiff(_kcp->Check(now), now));
    std::unique_lock lock(_kcpUpdateLocker);
    // The predicate is tested before sleeping, so a pulse given since the exchange above is not
    // lost.
    _kcpUpdatePulse.wait_for(lock, std::chrono::milliseconds(wait),
                             [&] { return _pulsed || (!_canSend.load() && !_canReceive.load()); });
    wakeups_.fetch_add(1, std::memory_order_relaxed);
  }
  ILogger& log = LoggerUtil::defaultLogger();
  if (log.isLogEnable()) log.Log("kcp update thread end");
}

void KcpClient::PulseKcpUpdate() {
  std::lock_guard lock(_kcpUpdateLocker);
  _pulsed = true;
  _kcpUpdatePulse.notify_one();
}

// Callers clear both flags first; with either still set, the join would not return.
void KcpClient::StopKcpUdpateThread() {
  PulseKcpUpdate();
  if (_kcpUpdateThread.joinable()) _kcpUpdateThread.join();
  _kcpUpdateThread = std::thread();
}

Task<Packet> KcpClient::ReceiveAsync() {
  // One datagram can complete several messages, so a message may be waiting already. It is
  // returned without a read from the socket, even after receiving has stopped.
  kcp::Received ready = _kcp->TryRecv();
  if (ready.length >= 0) return Task<Packet>::FromResult(Packet::From(std::move(ready.buffer), ready.length));
  if (!_canReceive.load()) {
    return Task<Packet>::FromException(
        std::make_exception_ptr(SocketError(_isClosed.load() ? ConnectionAborted : NotConnected)));
  }
  TaskCompletionSource<Packet> done;
  bool posted = _receiver.Post([this, done] {
    ILogger& log = LoggerUtil::defaultLogger();
    // A whole datagram fits: at least the MTU, and what a peer with a larger one may send.
    thread_local std::vector<std::uint8_t> rx;
    const std::size_t capacity = static_cast<std::size_t>(std::max(_mtu, 1500));
    if (rx.size() < capacity) rx.resize(capacity);
    while (_canReceive.load()) {
      // The timeout of -1 sets no limit, so only a readable socket or _receiveEnd ends the wait.
      if (!NetEngine::Sockets::WaitReadable(_udpClient.get(), &_receiveEnd, -1)) {
        if (log.isLogEnable()) log.Log("kcp client force reveiveAsync end");
        done.TrySetException(std::make_exception_ptr(engine::OperationCanceledError("Canceled by close client")));
        return;
      }
      // MSG_TRUNC reports the datagram's full length even when the buffer is shorter, which is
      // what the size check below relies on. MSG_DONTWAIT keeps a false readiness report from
      // blocking the thread; EAGAIN then just waits again.
      ssize_t n = ::recv(_udpClient.get(), rx.data(), rx.size(), MSG_TRUNC | MSG_DONTWAIT);
      if (n < 0) {
        int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) continue;
        done.TrySetException(std::make_exception_ptr(
            VK::Async::AggregateError(std::make_exception_ptr(SocketError(SocketError::FromErrno(err))))));
        return;
      }
      if (static_cast<std::size_t>(n) > rx.size()) {
        log.ErrorF("udp datagram truncated, length = {0}, buffer = {1}", static_cast<int>(n),
                   static_cast<int>(rx.size()));
        continue;
      }
      auto datagram = std::span<const std::uint8_t>(rx.data(), static_cast<std::size_t>(n));
      if (log.isLogEnable()) {
        log.LogF("receive udp packet:{0}", static_cast<int>(n));
        log.Log(Utils::BinUtils::getHex(datagram));
      }
      _kcp->Input(datagram);
      _kcp->Update(KcpNowMs());
      kcp::Received r = _kcp->TryRecv();
      if (r.length >= 0) {
        done.TrySetResult(Packet::From(std::move(r.buffer), r.length));
        return;
      }
      if (log.isLogEnable()) log.Log("no enough packet. wait for next");
    }
    done.TrySetException(std::make_exception_ptr(SocketError(_isClosed.load() ? ConnectionAborted : NotConnected)));
  });
  // A refused job would never complete the task, so it is failed here and the caller does not wait
  // for good.
  if (!posted) done.TrySetException(std::make_exception_ptr(SocketError(ConnectionAborted)));
  return done.Task();
}

std::int64_t KcpClient::PendingSendBytes() const { return _kcp->WaitSndBytes(); }

// The order matters. The flush must reach the adapter before it stops taking datagrams, and the
// flags must be down before the threads are joined. The socket is closed last because the send and
// receive threads use its descriptor.
Task<void> KcpClient::CloseAsync() {
  _canSend = false;
  _kcp->Flush();
  co_await _udpAdapter->CloseAsync();
  _canReceive = false;
  _isClosed = true;
  StopKcpUdpateThread();
  LoggerUtil::defaultLogger().Log("start end kcp client receive loop");
  _receiveEnd.Signal();
  _receiver.Stop();
  _udpClient.Reset();
}

}  // namespace TKCP
