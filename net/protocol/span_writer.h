#pragma once
// A cursor over a writable span: fixed-width integers in a chosen byte order and
// byte copies. Writing past the end throws SpanOutOfRange and writes nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/protocol/byte_order.h"
#include "net/protocol/bytes.h"
#include "net/protocol/span_reader.h"

namespace NetEngine {

class SpanWriter {
 public:
  // isLittleEndian false writes big-endian (network order); true writes little-endian.
  SpanWriter(MutableByteSpan span, bool isLittleEndian) noexcept : span_(span), little_(isLittleEndian) {}

  std::size_t Position() const noexcept { return position_; }
  std::size_t RemainSize() const noexcept { return span_.size() - position_; }
  bool isLittleEndian() const noexcept { return little_; }

  void WriteByte(std::uint8_t value) { *Reserve(1).data() = value; }
  void WriteInt16(std::int16_t value) { byte_order::Store(Reserve(2).data(), value, little_); }
  void WriteInt32(std::int32_t value) { byte_order::Store(Reserve(4).data(), value, little_); }
  void WriteInt64(std::int64_t value) { byte_order::Store(Reserve(8).data(), value, little_); }

  // Copies all of bytes.
  void WriteBytes(ByteSpan bytes) {
    MutableByteSpan out = Reserve(bytes.size());
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  }

  // Reserves the next count bytes for the caller to fill in place and advances past them.
  MutableByteSpan Reserve(std::size_t count) {
    if (count > RemainSize()) {
      detail::ThrowSpanOutOfRange("write", position_, static_cast<std::int64_t>(count), span_.size());
    }
    MutableByteSpan out = span_.subspan(position_, count);
    position_ += count;
    return out;
  }

 private:
  MutableByteSpan span_;
  std::size_t position_ = 0;
  bool little_;
};

}  // namespace NetEngine
