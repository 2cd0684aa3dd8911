#pragma once
// TKcpClient: the client end of a reliable-UDP connection. Over KcpClient it
// keeps a small protocol of its own: the first byte of every KCP message says
// what it is.
//
//   0 connect request (client)   1 accepted (server)   2 disconnect (client)
//   3 ignored (server)           4 data, both ways     5 keep-alive ping (client)
//   6 keep-alive reply (server)  anything else arriving: logged and dropped
//
// One connection per object: once it disconnected or broke, its KCP client is
// closed and a new ConnectAsync fails. Use it from the main thread; its loops
// (read, keep-alive) resume there. The keep-alive and the connect wait read the
// timer in the options (the default timer when none) and the engine's wall clock.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/async/task.h"
#include "core/async/timer.h"
#include "net/io/live_frames.h"
#include "net/tkcp/kcp_client.h"
#include "net/tkcp/memory_filler.h"
#include "net/tkcp/packet.h"

namespace TKCP {

class TkcpOptions {
 public:
  bool keepAlive = false;
  std::uint32_t conv = 10;
  std::int32_t mtu = 512;
  std::uint32_t alivePingInternalSeconds = 10;
  std::uint32_t alivePingTimeoutInSeconds = 10;
  // KCP settings beyond conv and mtu; the default leaves the core's own.
  KcpTuning tuning;
  // Where the connect wait and the keep-alive delays run (null: the default timer).
  VK::Async::ITimer* timer = nullptr;
};

class TKcpClient {
 public:
  enum class Status { Disconnected = 0, Disconnecting = 1, Connecting = 2, Connected = 3 };
  static constexpr std::uint8_t SYN_PACKET = 0;
  static constexpr std::uint8_t FIN_PACKET = 2;
  static constexpr std::uint8_t PING_PACKET = 5;
  static constexpr int kConnectWaitMs = 8000;

  TKcpClient() : TKcpClient(TkcpOptions()) {}
  explicit TKcpClient(TkcpOptions options);
  // A connection still up is broken (its threads stop).
  ~TKcpClient();
  TKcpClient(const TKcpClient&) = delete;
  TKcpClient& operator=(const TKcpClient&) = delete;

  VK::Async::Task<void> ConnectAsync(const std::string& address, int port);
  bool Connected() const;
  Status status() const;
  void Send(const MemoryFiller& context);
  void Send(std::span<const std::uint8_t> data);
  // The next data message: exactly its payload; the awaiting caller owns it.
  VK::Async::Task<Packet> ReadAsync();
  VK::Async::Task<void> DisconnectAsync();
  // The count the client's coroutine frames join (its owner's), set before connecting.
  void setFrameCounter(NetEngine::LiveFrames::Counter counter);

  // The KCP client beneath (measurements and tests).
  KcpClient& kcpClient();
  // When the last connect-accepted message or keep-alive reply arrived (engine wall clock).
  std::chrono::system_clock::time_point lastAlivePacketReceivedTime() const;

  struct Impl;  // shared with the loops in flight; internal

 private:
  std::shared_ptr<Impl> _impl;
};

const char* StatusName(TKcpClient::Status status);

}  // namespace TKCP
