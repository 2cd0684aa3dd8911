/*
 * Holds a four-byte colour value, all zero by default, compared channel by channel; Lerp and
 * ToString live in math.cpp beside the conversions with Color.
 */
#pragma once
// A colour in 8 bits per channel.

#include <cstdint>
#include <string>

namespace engine {

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;

  static Color32 Lerp(Color32 a, Color32 b, float t);
  std::string ToString() const;
};

}  // namespace engine
