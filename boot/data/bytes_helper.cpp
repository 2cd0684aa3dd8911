#include "boot/data/bytes_helper.h"

#include <bit>
#include <string>

#include "platform/engine/base/errors.h"

namespace Corvid {
namespace {

void Store(std::span<std::uint8_t> bytes, int p, std::uint64_t bits, int width) {
  if (p < 0 || static_cast<std::uint64_t>(p) + static_cast<std::uint64_t>(width) > bytes.size())
    throw engine::ArgumentOutOfRangeError(
        "p", "The value of " + std::to_string(width) + " bytes at offset " + std::to_string(p) +
                 " does not fit in an array of " + std::to_string(bytes.size()) + " bytes.");
  for (int i = 0; i < width; ++i) bytes[static_cast<size_t>(p) + static_cast<size_t>(i)] =
      static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::int64_t v) {
  Store(b, p, static_cast<std::uint64_t>(v), 8);
}
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::int32_t v) {
  Store(b, p, static_cast<std::uint32_t>(v), 4);
}
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::uint32_t v) { Store(b, p, v, 4); }
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, float v) {
  Store(b, p, std::bit_cast<std::uint32_t>(v), 4);
}
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, double v) {
  Store(b, p, std::bit_cast<std::uint64_t>(v), 8);
}
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::int16_t v) {
  Store(b, p, static_cast<std::uint16_t>(v), 2);
}
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::uint16_t v) { Store(b, p, v, 2); }
void BytesHelper::MoveToBytes(std::span<std::uint8_t> b, int p, std::int8_t v) {
  Store(b, p, static_cast<std::uint8_t>(v), 1);
}

}  // namespace Corvid
