#include "net/protocol/message_factory.h"

#include <fmt/format.h>

#include "net/protocol/messages.h"

namespace NetEngine::session {

std::shared_ptr<TMessage> MessageFactory::Create(MessageType type) {
  switch (type) {
    case MessageType::LogonRequest: return std::make_shared<LogonRequest>();
    case MessageType::LogonReply: return std::make_shared<LogonReply>();
    case MessageType::LogoutRequest: return std::make_shared<LogoutRequest>();
    case MessageType::LogoutReply: return std::make_shared<LogoutReply>();
    case MessageType::Request: return std::make_shared<Request>();
    case MessageType::Response: return std::make_shared<Response>();
    case MessageType::Subscribe: return std::make_shared<Subscribe>();
    case MessageType::Publish: return std::make_shared<Publish>();
    case MessageType::Unsubscribe: return std::make_shared<Unsubscribe>();
    case MessageType::ResendRequest: return std::make_shared<ResendRequest>();
    case MessageType::ResendResponse: return std::make_shared<ResendResponse>();
    case MessageType::RoomMsg: return std::make_shared<RoomMsg>();
    case MessageType::Ping: return std::make_shared<Ping>();
    case MessageType::Pong: return std::make_shared<Pong>();
  }
  return nullptr;
}

std::shared_ptr<TMessage> MessageFactory::fromMemory(ByteSpan span) {
  if (span.empty()) {
    throw DecodeError(DecodeFault::Truncated, "an empty message has no type byte");
  }
  std::shared_ptr<TMessage> message = Create(static_cast<MessageType>(span[0]));
  if (!message) {
    throw DecodeError(DecodeFault::UnknownType, fmt::format("unknown message type 0x{:02x}", span[0]));
  }
  message->DeserializeFrom(span);
  return message;
}

}  // namespace NetEngine::session
