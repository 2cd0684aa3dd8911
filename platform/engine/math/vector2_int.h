/*
 * Integer counterpart of Vector2, with arithmetic per component and exact comparison. It turns
 * into a Vector2 implicitly, while the way back goes through a named rounding choice. Arithmetic
 * uses the Wrap helpers because overflow of the plain signed operators is undefined in C++.
 */
#pragma once
// A 2D vector of ints: grid cells, pixel sizes.

#include <cmath>
#include <string>

#include "platform/engine/math/mathf.h"
#include "platform/engine/math/vector2.h"

namespace engine {

struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
  // Floats hold every integer only up to 16777216, so 16777217 arrives as 16777216.
  constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }  // NOLINT

  static constexpr Vector2Int Zero() { return {0, 0}; }
  static constexpr Vector2Int One() { return {1, 1}; }
  static constexpr Vector2Int Up() { return {0, 1}; }
  static constexpr Vector2Int Down() { return {0, -1}; }
  static constexpr Vector2Int Left() { return {-1, 0}; }
  static constexpr Vector2Int Right() { return {1, 0}; }

  int& operator[](int i) { return i == 0 ? x : y; }
  int operator[](int i) const { return i == 0 ? x : y; }
  // The sum is an int: a single component of 46341 already has a square beyond the int range.
  int SqrMagnitude() const { return WrapAdd(WrapMul(x, x), WrapMul(y, y)); }
  float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }

  constexpr Vector2Int operator+(Vector2Int o) const { return {WrapAdd(x, o.x), WrapAdd(y, o.y)}; }
  constexpr Vector2Int operator-(Vector2Int o) const { return {WrapSub(x, o.x), WrapSub(y, o.y)}; }
  // The lowest int has no positive counterpart, so even negation can overflow.
  constexpr Vector2Int operator-() const { return {WrapNeg(x), WrapNeg(y)}; }
  constexpr Vector2Int operator*(int s) const { return {WrapMul(x, s), WrapMul(y, s)}; }
  // Component by component, not a dot product: (2, 3) * (4, 5) is (8, 15).
  constexpr Vector2Int operator*(Vector2Int o) const { return {WrapMul(x, o.x), WrapMul(y, o.y)}; }
  Vector2Int& operator+=(Vector2Int o) { return *this = *this + o; }
  Vector2Int& operator-=(Vector2Int o) { return *this = *this - o; }
  // Exact, unlike the tolerant Vector2 comparison; the compiler derives != from it.
  constexpr bool operator==(const Vector2Int&) const = default;

  static Vector2Int Min(Vector2Int a, Vector2Int b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static Vector2Int Max(Vector2Int a, Vector2Int b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  // Floors towards negative infinity, so cells stay even across zero: -0.5 falls in cell -1, not
  // 0.
  static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
  static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }

  std::string ToString() const;
};

}  // namespace engine
