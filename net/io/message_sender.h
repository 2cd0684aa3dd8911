#pragma once
// MessageSender: numbers, stamps and frames the outgoing messages of one
// connection. Each frame is built in place in the transport's block by the
// fill callback (WriteFrame), so no intermediate array is made. The message
// is read only while SendRequestAsync / SendInfoAsync run: the transports fill
// their block before the call returns, so the caller may reuse the message at
// once. Main thread only; made as a shared object (the sends in flight keep it).

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/async/task.h"
#include "net/connection/i_connection.h"
#include "net/protocol/t_message.h"

namespace NetEngine::io {

class MessageSender : public std::enable_shared_from_this<MessageSender> {
 public:
  explicit MessageSender(std::shared_ptr<IConnection> client) : _client(std::move(client)) {}

  std::int32_t uid() const { return _uid; }
  void uid(std::int32_t value) { _uid = value; }

  // Stamps the next message index (wrapping after the largest int32) and the
  // user id, then sends.
  VK::Async::Task<void> SendRequestAsync(session::TMessage& message);
  // Stamps the user id (the index stays as it is), then sends.
  VK::Async::Task<void> SendInfoAsync(session::TMessage& message);

  void Dispose() { _disposed = true; }
  bool isDisposed() const { return _disposed; }
  // Bytes handed to the transport, length prefixes included (wrapping).
  std::int32_t totalSendBytes() const { return static_cast<std::int32_t>(_totalSendBytes->load()); }
  // The index the next request gets.
  std::int32_t nextIndex() const { return static_cast<std::int32_t>(_msgIndex); }

 private:
  static VK::Async::Task<void> SendAsyncV2(std::shared_ptr<MessageSender> self, session::TMessage& message);
  static void _sendMessageBuilder(std::span<std::uint8_t> block, void* state);

  std::shared_ptr<IConnection> _client;
  std::uint32_t _msgIndex = 0;
  bool _disposed = false;
  std::int32_t _uid = 0;
  // Shared with the completion callbacks of the sends in flight, which run on
  // the transport's threads and must not keep the sender (or its transport) alive.
  std::shared_ptr<std::atomic<std::uint32_t>> _totalSendBytes = std::make_shared<std::atomic<std::uint32_t>>(0);
};

}  // namespace NetEngine::io
