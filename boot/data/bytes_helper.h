#pragma once
// Stores numbers into a byte array for the binding layer's byte buffer: the
// value's bytes, least significant first (floats in their IEEE 754 form), at a
// byte offset with no alignment requirement.

#include <cstdint>
#include <span>

namespace Corvid {

class BytesHelper {
 public:
  // Each form throws engine::ArgumentOutOfRangeError ("p") unless
  // 0 <= p and p + the value's width <= bytes.size(); nothing is written then.
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::int64_t v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::int32_t v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::uint32_t v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, float v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, double v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::int16_t v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::uint16_t v);
  static void MoveToBytes(std::span<std::uint8_t> bytes, int p, std::int8_t v);
};

}  // namespace Corvid
