#pragma once
// The type byte that opens every game-server message.

#include <cstdint>
#include <string>

namespace NetEngine::session {

enum class MessageType : std::uint8_t {
  LogonRequest = 0x00,
  LogonReply = 0x01,
  LogoutRequest = 0x02,
  LogoutReply = 0x03,
  Request = 0x10,
  Response = 0x11,
  Subscribe = 0x20,
  Publish = 0x21,
  Unsubscribe = 0x22,
  ResendRequest = 0x23,
  ResendResponse = 0x24,
  RoomMsg = 0x30,
  Ping = 0x40,
  Pong = 0x41,
};

// The value's name ("Request"), or null for a code without a name.
const char* MessageTypeName(MessageType type) noexcept;
// The value's name, or its number in decimal for a code without a name.
std::string ToString(MessageType type);

}  // namespace NetEngine::session
