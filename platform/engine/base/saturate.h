#pragma once
// Float-to-integer conversions that are defined for every input: NaN gives 0,
// values beyond the integer's range (infinities included) give its limits.
// Converting such values with a plain cast is undefined behaviour in C++.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace engine {

// Truncates toward zero, saturating.
template <std::integral Int, std::floating_point F>
constexpr Int SaturatingCast(F v) {
  if (v != v) return 0;  // NaN
  // The limits as floating values: min is exact (a power of two, or 0); max+1 is exact too.
  constexpr long double lo = static_cast<long double>(std::numeric_limits<Int>::min());
  constexpr long double hi_excl = static_cast<long double>(std::numeric_limits<Int>::max()) + 1.0L;
  const long double x = static_cast<long double>(v);
  if (x <= lo) return std::numeric_limits<Int>::min();
  if (x >= hi_excl) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

// Rounds to the nearest integer, halves to the even neighbour (as the engine's
// RoundToInt does), saturating.
template <std::integral Int = int32_t, std::floating_point F>
Int SaturatingRound(F v) {
  return SaturatingCast<Int>(std::nearbyint(static_cast<long double>(v)));
}

// Rounds halves away from zero, saturating.
template <std::integral Int = int32_t, std::floating_point F>
Int SaturatingRoundAwayFromZero(F v) {
  return SaturatingCast<Int>(std::round(static_cast<long double>(v)));
}

inline int32_t RoundToInt(float v) { return SaturatingRound<int32_t>(v); }
inline int32_t FloorToInt(float v) { return SaturatingCast<int32_t>(std::floor(v)); }
inline int32_t CeilToInt(float v) { return SaturatingCast<int32_t>(std::ceil(v)); }
inline int32_t TruncToInt(float v) { return SaturatingCast<int32_t>(v); }

}  // namespace engine
