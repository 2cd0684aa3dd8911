#pragma once
// Host-order integer conversions over spans, with explicit failure on short spans.

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "net/protocol/byte_order.h"
#include "net/protocol/bytes.h"

namespace NetEngine {

class BitConverterSpan {
 public:
  // Writes value in the host's order; false, writing nothing, when destination is too short.
  static bool TryWriteBytes(MutableByteSpan destination, std::int16_t value) noexcept { return Put(destination, value); }
  static bool TryWriteBytes(MutableByteSpan destination, std::uint16_t value) noexcept { return Put(destination, value); }
  static bool TryWriteBytes(MutableByteSpan destination, std::int32_t value) noexcept { return Put(destination, value); }
  static bool TryWriteBytes(MutableByteSpan destination, std::uint32_t value) noexcept { return Put(destination, value); }
  static bool TryWriteBytes(MutableByteSpan destination, std::int64_t value) noexcept { return Put(destination, value); }

  // Reads a host-order value from the first bytes; IndexOutOfRange when the span is shorter.
  static std::int16_t ToInt16(ByteSpan value) { return Get<std::int16_t>(value); }
  static std::int32_t ToInt32(ByteSpan value) { return Get<std::int32_t>(value); }
  static std::int64_t ToInt64(ByteSpan value) { return Get<std::int64_t>(value); }

  class IndexOutOfRange : public std::out_of_range {
   public:
    IndexOutOfRange() : std::out_of_range("Index was outside the bounds of the array.") {}
  };

 private:
  template <class T>
  static bool Put(MutableByteSpan destination, T value) noexcept {
    if (destination.size() < sizeof(T)) return false;
    std::memcpy(destination.data(), &value, sizeof(T));
    return true;
  }
  template <class T>
  static T Get(ByteSpan value) {
    if (value.size() < sizeof(T)) throw IndexOutOfRange();
    T out;
    std::memcpy(&out, value.data(), sizeof(T));
    return out;
  }
};

}  // namespace NetEngine
