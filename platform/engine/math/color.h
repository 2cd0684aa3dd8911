/*
 * Holds a colour as four unclamped floats, so arithmetic may leave 0..1 and only the conversion to
 * Color32 clamps and rounds. The operators treat alpha like the other channels, while the
 * brightness helpers ignore it.
 */
#pragma once
// A colour in floating-point RGBA, each channel nominally 0..1.

#include <string>

#include "platform/engine/math/color32.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/math/vector4.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // A default colour is transparent black, with alpha 0, whereas the constructor below makes a
  // colour opaque when alpha is left out.
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  // 0..255 channels to 0..1.
  Color(Color32 c);  // NOLINT: implicit like the engine's conversion
  // Each channel clamped to 0..1 and rounded to 0..255.
  Color32 ToColor32() const;
  // This implicit conversion loses precision and range: a channel of 1.5 becomes 255, which
  // converts back to 1.
  operator Color32() const { return ToColor32(); }  // NOLINT
  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  // Not pure yellow: green is 235/255 and blue is 4/255.
  static constexpr Color Yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // No range check: any index other than 0, 1 or 2 reaches alpha.
  float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled too, so opaque white times 0.5 is half-transparent grey.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  friend constexpr Color operator*(float s, Color c) { return c * s; }
  Color& operator*=(Color o) { return *this = *this * o; }
  // Approximate equality, channel differences within about 1e-5.
  bool operator==(Color o) const { return (Vector4(*this) - Vector4(o)).SqrMagnitude() < 1e-10f; }
  // Shares the tolerance of ==, so colours differing by a tiny rounding error are not reported as
  // different.
  bool operator!=(Color o) const { return !(*this == o); }

  // The weights add up to 1, so white gives 1 and pure green 0.587.
  float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

  // Clamping t keeps the result between a and b. LerpUnclamped extrapolates instead: from 0 to 1
  // with t 1.5, a channel reaches 1.5.
  static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Color LerpUnclamped(Color a, Color b, float t) { return a + (b - a) * t; }
  // Hue, saturation and value each in 0..1.
  static void RGBToHSV(Color c, float& h, float& s, float& v);
  static Color HSVToRGB(float h, float s, float v);

  std::string ToString() const;
};

}  // namespace engine
