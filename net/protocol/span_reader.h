#pragma once
// A cursor over a read-only span: fixed-width integers in a chosen byte order,
// views and copies of the bytes that follow. Reading past the end throws
// SpanOutOfRange and leaves the position unchanged.

#include <cstddef>
#include <cstdint>

#include "net/protocol/byte_order.h"
#include "net/protocol/bytes.h"
#include "net/protocol/codec_errors.h"

namespace NetEngine {

namespace detail {
[[noreturn, gnu::cold]] void ThrowSpanOutOfRange(const char* what, std::size_t position, std::int64_t count,
                                                  std::size_t size);
}  // namespace detail

class SpanReader {
 public:
  // isLittleEndian false reads big-endian (network order); true reads little-endian.
  SpanReader(ByteSpan span, bool isLittleEndian) noexcept : span_(span), little_(isLittleEndian) {}
  // Reads in the host's order.
  explicit SpanReader(ByteSpan span) noexcept : SpanReader(span, byte_order::kHostIsLittle) {}

  std::size_t Position() const noexcept { return position_; }
  std::size_t RemainSize() const noexcept { return span_.size() - position_; }
  bool isLittleEndian() const noexcept { return little_; }

  std::uint8_t ReadByte() { return *Take(1); }
  std::int16_t ReadInt16() { return byte_order::Load<std::int16_t>(Take(2), little_); }
  std::int32_t ReadInt32() { return byte_order::Load<std::int32_t>(Take(4), little_); }
  std::int64_t ReadInt64() { return byte_order::Load<std::int64_t>(Take(8), little_); }

  // A view of the next count bytes, without a copy. A negative count is out of range.
  ByteSpan ReadSpan(std::int64_t count) {
    if (count < 0 || static_cast<std::uint64_t>(count) > RemainSize()) {
      detail::ThrowSpanOutOfRange("read", position_, count, span_.size());
    }
    ByteSpan out = span_.subspan(position_, static_cast<std::size_t>(count));
    position_ += static_cast<std::size_t>(count);
    return out;
  }

  // A copy of all remaining bytes; the position moves to the end.
  Bytes ReadRemainBytes() {
    Bytes out = GetRemainBytes();
    position_ = span_.size();
    return out;
  }
  // A copy of all remaining bytes; the position stays.
  Bytes GetRemainBytes() const { return Bytes(span_.data() + position_, span_.data() + span_.size()); }

 private:
  const std::uint8_t* Take(std::size_t count) {
    if (count > RemainSize()) {
      detail::ThrowSpanOutOfRange("read", position_, static_cast<std::int64_t>(count), span_.size());
    }
    const std::uint8_t* p = span_.data() + position_;
    position_ += count;
    return p;
  }

  ByteSpan span_;
  std::size_t position_ = 0;
  bool little_;
};

}  // namespace NetEngine
