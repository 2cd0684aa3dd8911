/*
 * Float arithmetic on x, y, z, held and passed by value. A Vector2 widens into it implicitly with
 * z = 0, so 2D values can be passed to its functions; narrowing has to be spelled out because it
 * drops z. Lerp, ProjectOnPlane and the in-place operators rest on the more basic operations, so
 * changes there carry over. Degenerate input such as a zero normal is caught before dividing.
 */
#pragma once
// A 3D vector of floats: positions, directions, scales, Euler angles.

#include <cmath>
#include <string>

#include "platform/engine/math/mathf.h"
#include "platform/engine/math/vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Being implicit one way only, this lets Vector3 + Vector2 compile, while Vector2 + Vector3 does
  // not.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: widening like the engine does
  constexpr explicit operator Vector2() const { return {x, y}; }
  constexpr Vector2 XY() const { return {x, y}; }

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

  // 0 is x, 1 is y, and every other index is z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    // At a length of 1e-5 or less the direction is mostly rounding noise, so the result is zero;
    // callers that need a unit vector must allow for that.
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Zero();
  }
  void Normalize() { *this = Normalized(); }
  void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // Approximate equality: the difference is shorter than about 1e-5.
  bool operator==(Vector3 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
  // Differences are judged over all three axes together, not axis by axis.
  bool operator!=(Vector3 o) const { return !(*this == o); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    // Right x Up gives (0, 0, 1), which is Forward. Swapping the arguments flips the sign, and
    // parallel vectors give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  // The limit on t keeps the result between a and b; LerpUnclamped extrapolates.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float max_delta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // Within reach, the exact target is returned, so repeated calls with a positive step do arrive
    // and a later == against target holds.
    if (m <= max_delta || m == 0.0f) return target;
    return current + d / m * max_delta;
  }
  static Vector3 ClampMagnitude(Vector3 v, float max_length) {
    // Comparing squares saves a root for vectors already short enough. (0, 6, 8) with limit 5: 100
    // > 25, so it becomes (0, 3, 4).
    return v.SqrMagnitude() > max_length * max_length ? v.Normalized() * max_length : v;
  }
  static float Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    // With a zero vector there is no angle to measure, and dividing would give NaN; 0 is returned
    // instead.
    if (denom < 1e-15f) return 0.0f;
    // Unsigned, 0 to 180 degrees: Right and Up have dot 0 and give 90.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  static Vector3 Project(Vector3 v, Vector3 on_normal) {
    float sq = on_normal.SqrMagnitude();
    if (sq < 1e-15f) return Zero();
    // Dividing by the squared length means on_normal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 = 1.5 times it, (3, 0, 0).
    return on_normal * (Dot(v, on_normal) / sq);
  }
  // Removes the part along the normal. With a zero normal the projection is zero, so v comes back
  // unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 plane_normal) { return v - Project(v, plane_normal); }
  // Unlike Project, this does not divide by the normal's length, so the normal must be a unit
  // vector.
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }

  std::string ToString() const;
};

}  // namespace engine
