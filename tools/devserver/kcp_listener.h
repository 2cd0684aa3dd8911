#pragma once
// KcpListener: the development server's reliable-UDP side on 127.0.0.1. One
// thread reads the UDP socket, keeps one KCP session per client address (same
// conversation number as the clients) and answers the control protocol: a
// connect request (0) with accepted (1), a ping (5) with a pong (6), a
// disconnect (2) by dropping the session, and data (4) through the handler
// (the default echoes the payload back as data).
//
// Fault switches apply to every datagram in both directions (drop, duplicate,
// reorder, delay) by a seeded generator; silent answers nothing; close drops
// each session as soon as it is made.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "net/socket/posix_socket.h"
#include "platform/kcp/kcp.h"
#include "tools/devserver/fault_gate.h"

namespace DevServer {

struct KcpListenerOptions {
  std::uint32_t conv = 10;
  int mtu = 512;
  bool fast = false;  // the KCP core's low-latency settings
  FaultSwitches faults;
};

class KcpListener {
 public:
  class Session;
  // One whole KCP message of a session, control byte first. Runs on the server thread.
  using Handler = std::function<void(Session& session, std::span<const std::uint8_t> message)>;

  explicit KcpListener(KcpListenerOptions options = {});
  ~KcpListener();

  int Start(int port = 0);
  void Stop();
  int Port() const { return port_; }

  // Replaces the default answers for every message (call Answer for the default).
  void SetHandler(Handler handler);
  void SetSwitches(const FaultSwitches& faults);
  FaultSwitches Switches() const { return gate_.Switches(); }

  // The default answer to one message.
  static void Answer(Session& session, std::span<const std::uint8_t> message);

  int SessionCount() const;
  // Control bytes received so far, by value.
  std::uint64_t Received(std::uint8_t control) const { return received_[control].load(); }
  // Waits (at most timeout_ms) until `control` was received `count` times.
  bool WaitForReceived(std::uint8_t control, std::uint64_t count, int timeout_ms) const;

 private:
  friend class Session;
  void Loop();
  void SendDatagram(const sockaddr_in& to, const std::uint8_t* data, std::size_t length);

  KcpListenerOptions options_;
  NetEngine::Sockets::Fd fd_;
  NetEngine::Sockets::WakeEvent stop_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  std::shared_ptr<Handler> handler_;
  std::map<std::uint64_t, std::unique_ptr<Session>> sessions_;
  FaultGate<sockaddr_in> in_gate_;
  FaultGate<sockaddr_in> gate_;
  std::atomic<std::uint64_t> received_[256]{};
  int port_ = 0;
};

class KcpListener::Session final : public kcp::IKcpCallback {
 public:
  Session(KcpListener& server, const sockaddr_in& peer);
  // Sends one whole message (control byte first).
  void SendMessage(std::span<const std::uint8_t> message);
  // Queues a message without flushing, so several can share one datagram.
  void Queue(std::span<const std::uint8_t> message) { kcp_.Send(message); }
  void Flush() { kcp_.Flush(); }
  // Sends a data message: 4, then the payload.
  void SendData(std::span<const std::uint8_t> payload);
  // Drops this session after the current message.
  void Close() { closed_ = true; }

  kcp::BufferOwner RentBuffer(int length) override;
  void Output(kcp::BufferOwner buffer, int avalidLength) override;

 private:
  friend class KcpListener;
  KcpListener& server_;
  sockaddr_in peer_;
  kcp::Kcp kcp_;
  bool closed_ = false;
};

}  // namespace DevServer
