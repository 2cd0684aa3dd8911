#pragma once
// Loads and stores of fixed-width integers in either byte order, through memcpy
// (no alignment needs, no aliasing questions).

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace NetEngine::byte_order {

template <std::integral T>
constexpr T ByteSwap(T value) noexcept {
  using U = std::make_unsigned_t<T>;
  auto u = static_cast<U>(value);
  if constexpr (sizeof(T) == 1) {
    return value;
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(static_cast<U>(__builtin_bswap16(u)));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(static_cast<U>(__builtin_bswap32(u)));
  } else {
    static_assert(sizeof(T) == 8);
    return static_cast<T>(static_cast<U>(__builtin_bswap64(u)));
  }
}

inline constexpr bool kHostIsLittle = std::endian::native == std::endian::little;

// Converts between the host's order and the requested one (both directions are the same swap).
template <std::integral T>
constexpr T Order(T value, bool littleEndian) noexcept {
  return littleEndian == kHostIsLittle ? value : ByteSwap(value);
}

template <std::integral T>
inline T Load(const std::uint8_t* p, bool littleEndian) noexcept {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return Order(value, littleEndian);
}

template <std::integral T>
inline void Store(std::uint8_t* p, T value, bool littleEndian) noexcept {
  value = Order(value, littleEndian);
  std::memcpy(p, &value, sizeof(T));
}

}  // namespace NetEngine::byte_order
