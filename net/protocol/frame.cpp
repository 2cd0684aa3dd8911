#include "net/protocol/frame.h"

#include <fmt/format.h>

#include "net/protocol/byte_order.h"

namespace NetEngine::session {

std::int64_t WriteFrame(TMessage& message, MutableByteSpan block) {
  if (block.size() < kFramePrefixLength) {
    detail::ThrowSpanOutOfRange("write", 0, static_cast<std::int64_t>(kFramePrefixLength), block.size());
  }
  const std::int32_t n = message.SerializeTo(block.subspan(kFramePrefixLength));
  byte_order::Store(block.data(), n, false);
  return static_cast<std::int64_t>(n) + static_cast<std::int64_t>(kFramePrefixLength);
}

std::int32_t ReadFrameLength(ByteSpan prefix, std::int32_t maxLength) {
  if (prefix.size() < kFramePrefixLength) {
    throw DecodeError(DecodeFault::Truncated, fmt::format("a frame length needs 4 bytes, got {}", prefix.size()));
  }
  const auto length = byte_order::Load<std::int32_t>(prefix.data(), false);
  if (length < 0) {
    throw DecodeError(DecodeFault::BadLength, fmt::format("frame length {} is negative", length));
  }
  if (length > maxLength) {
    throw DecodeError(DecodeFault::BadLength, fmt::format("frame length {} exceeds the limit of {}", length, maxLength));
  }
  return length;
}

}  // namespace NetEngine::session
