#pragma once
// KcpClient binds one KCP protocol object to one UDP socket and keeps it
// running: an update thread drives the protocol's timers (it sleeps until the
// next due time and every send wakes it and flushes at once), a receive thread
// feeds datagrams in while ReceiveAsync waits, and KcpUdpAdapter queues the
// outgoing datagrams for its send thread.
//
// Lifecycle: created -> Connect -> CloseAsync (sends stop, pending output
// drains within a bound, receiving stops). A closed client cannot connect again.
//
// Threads: Connect, Send, ReceiveAsync and CloseAsync are called from one
// thread (the main thread); the KCP object serialises its own calls. The
// update thread's monitor guards nothing but its wait, and the KCP lock is
// never held while a thread is joined.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "core/async/task.h"
#include "net/socket/posix_socket.h"
#include "net/socket/serial_worker.h"
#include "net/tkcp/async_blocking_collection.h"
#include "net/tkcp/packet.h"
#include "platform/kcp/kcp.h"
#include "platform/kcp/kcp_callback.h"

namespace TKCP {

// The KCP settings a client applies beside conv and mtu. The defaults leave the
// core's own (windows 128, interval 100 ms, no-delay off); Fast() is the core's
// usual low-latency set.
struct KcpTuning {
  int nodelay = -1, interval = -1, resend = -1, nc = -1;
  int sndwnd = 0, rcvwnd = 0;
  static KcpTuning Fast() { return KcpTuning{1, 10, 2, 1, 0, 0}; }
  void ApplyTo(kcp::Kcp& k) const {
    if (nodelay >= 0 || interval >= 0 || resend >= 0 || nc >= 0) k.NoDelay(nodelay, interval, resend, nc);
    if (sndwnd > 0 || rcvwnd > 0) k.SetWindowSize(sndwnd, rcvwnd);
  }
};

class KcpUdpAdapter final : public kcp::IKcpCallback {
 public:
  static constexpr int kDrainLimitMs = 1000;

  explicit KcpUdpAdapter(int udp_fd);
  ~KcpUdpAdapter();

  void Output(kcp::BufferOwner buffer, int avalidLength) override;
  kcp::BufferOwner RentBuffer(int length) override;

  // Stops taking datagrams, lets the queue drain (at most kDrainLimitMs),
  // then ends the send thread. It never blocks its caller: while datagrams
  // wait it yields and looks again.
  VK::Async::Task<void> CloseAsync();

  // Datagrams handed to the socket so far.
  std::uint64_t SentCount() const { return sent_.load(std::memory_order_relaxed); }

 private:
  void BeginSend();
  void SendLoop();

  int _client;
  std::atomic<bool> _canSend{true};
  std::atomic<bool> _sendStarted{false};
  std::thread _sendThread;
  AsyncBlockingCollection<Packet> _outputQueue;
  std::atomic<bool> _sendEnded{false};
  std::atomic<int> in_flight_{0};
  std::atomic<std::uint64_t> sent_{0};
};

class KcpClient {
 public:
  explicit KcpClient(std::uint32_t conv);
  ~KcpClient();
  KcpClient(const KcpClient&) = delete;
  KcpClient& operator=(const KcpClient&) = delete;

  void SetMTU(int mtu);
  // Applied before Connect.
  void SetTuning(const KcpTuning& tuning);
  void Connect(const std::string& address, int port);
  // One whole message; a refusal of the KCP core is logged, not reported.
  void Send(std::span<const std::uint8_t> data);
  // The next whole KCP message; the awaiting caller owns the packet.
  VK::Async::Task<Packet> ReceiveAsync();
  VK::Async::Task<void> CloseAsync();

  // Message bytes queued or in flight and not yet acknowledged, with what
  // each segment holds besides.
  std::int64_t PendingSendBytes() const;
  // Update-thread wake-ups so far (for measurements).
  std::uint64_t UpdateWakeups() const { return wakeups_.load(std::memory_order_relaxed); }
  bool IsClosed() const { return _isClosed.load(); }

  struct Shared;  // internal

 private:
  void StartKcpUpdateThread();
  void PulseKcpUpdate();
  void StopKcpUdpateThread();
  void UpdateLoop();

  NetEngine::Sockets::Fd _udpClient;
  std::unique_ptr<KcpUdpAdapter> _udpAdapter;
  std::unique_ptr<kcp::Kcp> _kcp;
  std::thread _kcpUpdateThread;
  std::mutex _kcpUpdateLocker;
  std::condition_variable _kcpUpdatePulse;
  bool _pulsed = false;
  std::atomic<bool> _isClosed{false};
  std::atomic<bool> _canSend{false};
  std::atomic<bool> _canReceive{false};
  NetEngine::Sockets::WakeEvent _receiveEnd;
  NetEngine::Sockets::SerialWorker _receiver;
  int _mtu = static_cast<int>(kcp::kMtuDefault);
  std::atomic<std::uint64_t> wakeups_{0};
};

// Milliseconds on the monotonic clock, as the KCP core counts them.
std::uint32_t KcpNowMs();

}  // namespace TKCP
