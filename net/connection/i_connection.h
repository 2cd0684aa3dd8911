#pragma once
// IConnection: the byte-stream transport of the game-server channel, over TCP
// (TcpConnection) or reliable UDP (KcpConnection).
//
// ReadAsync(count) completes when exactly count bytes have arrived, with a
// pooled block that holds them at its start; the awaiting caller owns the
// block and adopts it (kcp::BufferOwner(ptr)), which gives it back when dropped.
// A closed or disabled transport fails reads with operation-canceled errors.

#include <cstdint>
#include <span>
#include <string>

#include "core/async/task.h"
#include "net/io/live_frames.h"
#include "net/tkcp/memory_filler.h"
#include "platform/kcp/buffer_owner.h"

namespace NetEngine {

class IConnection {
 public:
  virtual ~IConnection() = default;
  virtual VK::Async::Task<void> ConnectAsync(const std::string& host, int port) = 0;
  virtual bool Connected() const = 0;
  virtual VK::Async::Task<kcp::IMemoryOwner*> ReadAsync(int count) = 0;
  virtual VK::Async::Task<void> SendAsync(const std::uint8_t* buffer, int offset, int count) = 0;
  virtual VK::Async::Task<void> SendAsync(std::span<const std::uint8_t> block) = 0;
  virtual VK::Async::Task<void> SendAsync(const TKCP::MemoryFiller& context) = 0;
  virtual void Send(const std::uint8_t* buffer, int offset, int count) = 0;
  virtual VK::Async::Task<void> CloseAsync() = 0;

  // Ends every blocking operation at once, without waiting for writes still
  // queued to leave (engine teardown). A close under way then finishes promptly.
  virtual void Abort() {}
  // Bytes handed to the transport that have not left yet, with what each
  // waiting write holds besides its bytes.
  virtual std::int64_t PendingSendBytes() const { return 0; }
  // The count the transport's coroutine frames join (its owner's), set before connecting.
  virtual void setFrameCounter(LiveFrames::Counter) {}
};

}  // namespace NetEngine
