#pragma once
// A 4x4 float matrix for affine and projective transforms, column vectors
// (a point p maps to M * p). Stored column by column.

#include <string>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector4.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {0.0f};  // m[col * 4 + row]

  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4x4 Zero() { return Matrix4x4(); }
  static Matrix4x4 Identity();
  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 v);
  // Translation * rotation * scale.
  static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  bool operator==(const Matrix4x4& o) const;
  bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

  // A point through the full matrix, divided by w.
  Vector3 MultiplyPoint(Vector3 p) const;
  // A point through the affine part only (faster; for TRS matrices).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // A direction: no translation.
  Vector3 MultiplyVector(Vector3 v) const;

  // The inverse; the zero matrix when the matrix is singular.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;
  bool IsIdentity() const { return *this == Identity(); }

  Vector4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
  Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
  void SetColumn(int i, Vector4 v);
  void SetRow(int i, Vector4 v);
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

  std::string ToString() const;
};

}  // namespace engine
