#include "net/io/message_sender.h"

#include "net/protocol/frame.h"
#include "net/tkcp/socket_error.h"

namespace NetEngine::io {

using VK::Async::Task;

Task<void> MessageSender::SendRequestAsync(session::TMessage& message) {
  message.msgIdx = static_cast<std::int32_t>(_msgIndex);
  _msgIndex += 1u;
  message.userId = _uid;
  return SendAsyncV2(shared_from_this(), message);
}

Task<void> MessageSender::SendInfoAsync(session::TMessage& message) {
  message.userId = _uid;
  return SendAsyncV2(shared_from_this(), message);
}

void MessageSender::_sendMessageBuilder(std::span<std::uint8_t> block, void* state) {
  session::WriteFrame(*static_cast<session::TMessage*>(state), block);
}

Task<void> MessageSender::SendAsyncV2(std::shared_ptr<MessageSender> self, session::TMessage& message) {
  try {
    if (self->_disposed) throw TKCP::ObjectDisposedError("MessageSender");
    const std::int32_t size = message.byteLength() + static_cast<std::int32_t>(session::kFramePrefixLength);
    // The transport fills its block before this call returns; the message is not read after it.
    Task<void> send = self->_client->SendAsync(TKCP::MemoryFiller(size, &_sendMessageBuilder, &message));
    // A plain completion callback rather than an awaiting frame: a send whose
    // completion never comes back leaves nothing behind.
    send.State()->OnCompleted([counter = self->_totalSendBytes, size, state = send.State().get()] {
      if (!state->Error()) counter->fetch_add(static_cast<std::uint32_t>(size));
    });
    return send;
  } catch (...) {
    return Task<void>::FromException(std::current_exception());
  }
}

}  // namespace NetEngine::io
