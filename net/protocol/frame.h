#pragma once
// The frame around each message on the stream: a signed 32-bit big-endian
// length of the message bytes that follow, then the message.

#include <cstddef>
#include <cstdint>

#include "net/protocol/bytes.h"
#include "net/protocol/t_message.h"

namespace NetEngine::session {

inline constexpr std::size_t kFramePrefixLength = 4;
// The longest message a receiver accepts unless it says otherwise.
inline constexpr std::int32_t kDefaultMaxMessageLength = 16 * 1024 * 1024;

// The frame's size for the message: byteLength() + 4.
inline std::int64_t FrameLength(const TMessage& message) {
  return static_cast<std::int64_t>(message.byteLength()) + static_cast<std::int64_t>(kFramePrefixLength);
}

// Writes the message at offset 4 of block, then its length in front, and returns
// the frame's size. Fails like TMessage::SerializeTo, writing nothing. Allocates nothing.
std::int64_t WriteFrame(TMessage& message, MutableByteSpan block);

// The message length in a 4-byte prefix. Throws DecodeError (BadLength) when it
// is negative or above maxLength, and (Truncated) when fewer than 4 bytes are given.
std::int32_t ReadFrameLength(ByteSpan prefix, std::int32_t maxLength = kDefaultMaxMessageLength);

}  // namespace NetEngine::session
