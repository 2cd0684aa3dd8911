#pragma once
// Byte buffers and views shared by the codec.

#include <cstdint>
#include <span>
#include <vector>

namespace NetEngine {

// An owned byte array. Message fields that may be absent hold std::optional<Bytes>.
using Bytes = std::vector<std::uint8_t>;
// A read-only view of bytes (no ownership).
using ByteSpan = std::span<const std::uint8_t>;
// A writable view of bytes (no ownership).
using MutableByteSpan = std::span<std::uint8_t>;

}  // namespace NetEngine
