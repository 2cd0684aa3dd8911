/*
 * Integer counterpart of Vector3, with exact comparison and arithmetic through the Wrap helpers
 * instead of the plain signed operators. It becomes a Vector3 implicitly; coming back from floats
 * needs a choice of floor, ceiling or rounding, made separately for each axis.
 */
#pragma once
// A 3D vector of ints.

#include <cmath>
#include <string>

#include "platform/engine/math/mathf.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector2_int.h"

namespace engine {

struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so an integer vector can be passed where a Vector3 is expected, such as
  // Vector3::Distance. Large components may be rounded to the nearest float.
  constexpr operator Vector3() const {  // NOLINT
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  // Explicit because z is lost.
  constexpr explicit operator Vector2Int() const { return {x, y}; }

  static constexpr Vector3Int Zero() { return {0, 0, 0}; }
  static constexpr Vector3Int One() { return {1, 1, 1}; }
  static constexpr Vector3Int Up() { return {0, 1, 0}; }
  static constexpr Vector3Int Down() { return {0, -1, 0}; }
  static constexpr Vector3Int Left() { return {-1, 0, 0}; }
  static constexpr Vector3Int Right() { return {1, 0, 0}; }
  static constexpr Vector3Int Forward() { return {0, 0, 1}; }
  static constexpr Vector3Int Back() { return {0, 0, -1}; }

  int& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  int operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // The total has to fit an int to be a true squared length: with three equal components that
  // holds up to 26754. Magnitude() starts from the same int.
  int SqrMagnitude() const { return WrapAdd(WrapAdd(WrapMul(x, x), WrapMul(y, y)), WrapMul(z, z)); }
  float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }

  constexpr Vector3Int operator+(Vector3Int o) const { return {WrapAdd(x, o.x), WrapAdd(y, o.y), WrapAdd(z, o.z)}; }
  constexpr Vector3Int operator-(Vector3Int o) const { return {WrapSub(x, o.x), WrapSub(y, o.y), WrapSub(z, o.z)}; }
  constexpr Vector3Int operator-() const { return {WrapNeg(x), WrapNeg(y), WrapNeg(z)}; }
  // The factor is an int, so a float argument is converted first: 1.5f scales by 1. Convert to
  // Vector3 for fractional scaling.
  constexpr Vector3Int operator*(int s) const { return {WrapMul(x, s), WrapMul(y, s), WrapMul(z, s)}; }
  Vector3Int& operator+=(Vector3Int o) { return *this = *this + o; }
  Vector3Int& operator-=(Vector3Int o) { return *this = *this - o; }
  // Every component must match exactly.
  constexpr bool operator==(const Vector3Int&) const = default;

  // Not the same as a cast, which cuts towards zero: (-0.5, 1.5, 2) gives (-1, 1, 2).
  static Vector3Int FloorToInt(Vector3 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int CeilToInt(Vector3 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)}; }
  static Vector3Int RoundToInt(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }

  std::string ToString() const;
};

}  // namespace engine
