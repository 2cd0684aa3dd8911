#pragma once
// TcpConnection: IConnection over one TCP client socket (POSIX). Blocking
// socket calls run on two threads of the connection: one read at a time on the
// reader, writes on the writer in issue order, one in flight, each frame
// written whole, so concurrent sends never interleave their bytes.
// Continuations of awaits started on the main thread resume there. Reads take
// whatever has arrived into a read-ahead buffer and serve the following
// exact-count reads from it at once, without another trip to the reader.
//
// One connection per object: created, connected once, read and written, closed.
// Use it from the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/async/manual_singal.h"
#include "net/connection/i_connection.h"

namespace NetEngine {

class TcpConnection : public IConnection {
 public:
  static constexpr int kDefaultConnectTimeoutMs = 10000;
  static constexpr int kDefaultCloseFlushTimeoutMs = 3000;
  // What a write waiting for the writer holds besides its bytes (its block,
  // job and task), counted in PendingSendBytes.
  static constexpr int kWriteOverheadBytes = 512;

  TcpConnection();
  ~TcpConnection() override;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // The IP time-to-live of the socket (the channel sets 100 before connecting).
  void setTtl(std::int16_t ttl);
  // The socket's send buffer in bytes (0 or less: the system's own), set before connecting.
  void setSendBufferBytes(int bytes);
  // How long a connect may take before it fails with socket error 10060.
  void setConnectTimeoutMs(int ms);
  // How long a close waits for the writes issued before it to leave.
  void setCloseFlushTimeoutMs(int ms);

  VK::Async::Task<void> ConnectAsync(const std::string& host, int port) override;
  bool Connected() const override;
  VK::Async::Task<kcp::IMemoryOwner*> ReadAsync(int count) override;
  VK::Async::Task<void> SendAsync(const std::uint8_t* buffer, int offset, int count) override;
  VK::Async::Task<void> SendAsync(std::span<const std::uint8_t> block) override;
  VK::Async::Task<void> SendAsync(const TKCP::MemoryFiller& context) override;
  void Send(const std::uint8_t* buffer, int offset, int count) override;
  VK::Async::Task<void> CloseAsync() override;
  void Abort() override;
  std::int64_t PendingSendBytes() const override;
  void setFrameCounter(LiveFrames::Counter counter) override;

  struct State;  // shared with the awaits in flight; internal

 private:
  std::shared_ptr<State> _state;
};

}  // namespace NetEngine
