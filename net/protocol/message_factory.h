#pragma once
// Turns the bytes of one received message (without its length prefix) into the
// message object of its type.

#include <memory>

#include "net/protocol/t_message.h"

namespace NetEngine::session {

class MessageFactory {
 public:
  // Makes the class named by the first byte and decodes the whole span into it.
  // Throws DecodeError: UnknownType for a code without a class, the other
  // faults for bytes that do not form that message. The message owns copies of
  // its bytes; span may be reused as soon as this returns.
  static std::shared_ptr<TMessage> fromMemory(ByteSpan span);

  // A new, empty message of the type, or null for a code without a class.
  static std::shared_ptr<TMessage> Create(MessageType type);
};

}  // namespace NetEngine::session
