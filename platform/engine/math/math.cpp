// Out-of-line parts of the math types: rotations, matrix inversion, text forms.

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/math/bounds.h"
#include "platform/engine/math/color.h"
#include "platform/engine/math/color32.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/rect_int.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector2_int.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector3_int.h"
#include "platform/engine/math/vector4.h"

namespace engine {

// ---- text forms: two decimals for floats, as a debugger would show them ----

std::string Vector2::ToString() const { return fmt::format("({:.2f}, {:.2f})", x, y); }
std::string Vector3::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z); }
std::string Vector4::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", x, y, z, w); }
std::string Vector2Int::ToString() const { return fmt::format("({}, {})", x, y); }
std::string Vector3Int::ToString() const { return fmt::format("({}, {}, {})", x, y, z); }
std::string Quaternion::ToString() const { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", x, y, z, w); }
std::string Color::ToString() const { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a); }
// fmt prints a uint8_t as a number, not as a character, so the channels need no cast.
std::string Color32::ToString() const { return fmt::format("RGBA({}, {}, {}, {})", r, g, b, a); }
std::string Rect::ToString() const {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", x, y, width, height);
}
std::string RectInt::ToString() const { return fmt::format("(x:{}, y:{}, width:{}, height:{})", x, y, width, height); }
std::string Bounds::ToString() const {
  return fmt::format("Center: {}, Extents: {}", center.ToString(), extents.ToString());
}
std::string Matrix4x4::ToString() const {
  std::string s;
  // Prints row by row through operator(), although m is stored by column, so the text reads like
  // the matrix on paper.
  for (int r = 0; r < 4; ++r)
    s += fmt::format("{:.5f}\t{:.5f}\t{:.5f}\t{:.5f}\n", (*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3));
  return s;
}

// ---- Rect ----

bool Rect::Contains(Vector2 p) const {
  // A negative width puts xMax() left of xMin(), so the edges are sorted first: x = 10 with width
  // = -4 covers 6 up to but not including 10.
  float x0 = Mathf::Min(xMin(), xMax()), x1 = Mathf::Max(xMin(), xMax());
  float y0 = Mathf::Min(yMin(), yMax()), y1 = Mathf::Max(yMin(), yMax());
  return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool Rect::Overlaps(const Rect& o) const {
  auto norm = [](const Rect& r) {
    return Rect::MinMaxRect(Mathf::Min(r.xMin(), r.xMax()), Mathf::Min(r.yMin(), r.yMax()),
                            Mathf::Max(r.xMin(), r.xMax()), Mathf::Max(r.yMin(), r.yMax()));
  };
  Rect a = norm(*this), b = norm(o);
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::PointToNormalized(Vector2 p) const {
  // InverseLerp clamps, so points outside the rectangle land on 0 or 1, and a zero width or height
  // gives 0 on that axis.
  return {Mathf::InverseLerp(x, xMax(), p.x), Mathf::InverseLerp(y, yMax(), p.y)};
}

// ---- colours ----

namespace {
// Clamping comes before scaling so the cast cannot wrap round. It rounds where Color32::Lerp
// truncates: 0.5 becomes 127.5 and then 128. Rounding also lets a byte survive the trip through
// Color and back.
uint8_t ToByte(float v) { return static_cast<uint8_t>(RoundToInt(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

Color::Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

// Works on each channel in float, since q - p may be negative, and drops the fraction: from 0 to
// 255 at t = 0.5 gives 127.5, stored as 127.
Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
  t = Mathf::Clamp01(t);
  auto ch = [t](uint8_t p, uint8_t q) {
    return static_cast<uint8_t>(TruncToInt(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t));
  };
  return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float mx = c.MaxColorComponent();
  float mn = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
  float d = mx - mn;
  v = mx;
  s = mx > 0.0f ? d / mx : 0.0f;
  // A grey has no hue, so h is set to 0 here, which also keeps the divisions by d below from
  // dividing by zero.
  if (d <= 0.0f) {
    h = 0.0f;
    return;
  }
  // The largest channel picks a third of the colour wheel (offset 0, 2 or 4 out of 6), and the
  // difference of the other two moves the hue within it.
  float hh;
  if (mx == c.r) {
    hh = (c.g - c.b) / d;
  } else if (mx == c.g) {
    hh = 2.0f + (c.b - c.r) / d;
  } else {
    hh = 4.0f + (c.r - c.g) / d;
  }
  hh /= 6.0f;
  // Only the red case can go below zero: (1, 0, 0.5) gives -0.5, then -0.083 after the division,
  // and wraps to 0.917.
  if (hh < 0.0f) hh += 1.0f;
  h = hh;
}

Color Color::HSVToRGB(float h, float s, float v) {
  if (s <= 0.0f) return {v, v, v, 1.0f};
  // Splits the wheel into six sectors, with f the position inside one. With h = 0.5 and s = v = 1,
  // hh is 3 and f is 0, so case 3 returns (0, 1, 1).
  float hh = Mathf::Repeat(h, 1.0f) * 6.0f;
  int sector = Mathf::FloorToInt(hh);
  float f = hh - static_cast<float>(sector);
  float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
  // Repeat can return exactly 1 through rounding, which makes the sector 6; the remainder brings
  // that back to sector 0.
  switch (sector % 6) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

// ---- Quaternion ----

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x,
          w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * inverse(q) into two cross products, which is cheaper than two quaternion
// products. It holds for unit quaternions only, and nothing here normalises.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u(x, y, z);
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  // A zero axis names no direction, so the result is no rotation.
  if (n.SqrMagnitude() == 0.0f) return Identity();
  // A quaternion acts on a vector from both sides, so it stores half the angle: 90 degrees about
  // (0, 1, 0) gives (0, 0.7071, 0, 0.7071).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x_deg, float y_deg, float z_deg) {
  // Rotation about z, then x, then y: q = qy * qx * qz.
  return AngleAxis(y_deg, Vector3::Up()) * AngleAxis(x_deg, Vector3::Right()) * AngleAxis(z_deg, Vector3::Forward());
}

namespace {
float Wrap360(float deg) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  // Tiny negative values rounded to 360 above; clean the noise close to 0 and 360.
  if (std::fabs(r) < 1e-4f || std::fabs(r - 360.0f) < 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalize(*this);
  // Entries of the rotation matrix R = Ry * Rx * Rz that the angles come from.
  float r02 = 2.0f * (q.x * q.z + q.w * q.y);
  float r12 = 2.0f * (q.y * q.z - q.w * q.x);
  float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float r10 = 2.0f * (q.x * q.y + q.w * q.z);
  float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  float r20 = 2.0f * (q.x * q.z - q.w * q.y);
  // For this order r12 is -sin(x). Rounding can push it just past 1, where asin would return NaN,
  // hence the clamp.
  float sx = Mathf::Clamp(-r12, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  // The entries used for y and z all carry a factor cos(x), which vanishes near 90 degrees. The
  // limit is reached about 0.26 degrees short of it. Past it, Euler(90, 30, 10) reads back as (90,
  // 20, 0), which is the same rotation.
  if (std::fabs(sx) < 0.99999f) {
    ay = std::atan2(r02, r22);
    az = std::atan2(r10, r11);
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    ay = std::atan2(-r20, r00);
    az = 0.0f;
  }
  return {Wrap360(ax * Mathf::Rad2Deg), Wrap360(ay * Mathf::Rad2Deg), Wrap360(az * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  // q and -q are the same rotation; choosing the one with w >= 0 keeps the angle within 0 to 180
  // degrees. With w = 0.5 the angle is 120.
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
  // s is the sine of the half angle. Near zero rotation the axis is undefined and dividing would
  // blow up noise, so a fixed axis is returned.
  axis = s > 1e-6f ? Vector3(q.x / s, q.y / s, q.z / s) : Vector3::Right();
}

// The conjugate divided by the squared length, so it also inverts quaternions that are not unit
// length. A zero quaternion gives the identity.
Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n <= 0.0f) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float n = std::sqrt(Dot(q, q));
  if (n < 1e-12f) return Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, and the upper bound keeps rounding from taking
  // acos out of its domain.
  float d = Mathf::Min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
  // Angles under about 0.16 degrees are reported as exactly 0, which RotateTowards tests for.
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = Normalize(a);
  b = Normalize(b);
  float d = Dot(a, b);
  // Of the two signs that describe b's rotation, take the one nearer to a, so that the path is the
  // shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) approaches 0 and the weights lose precision, so blend
  // linearly and normalise instead.
  if (d > 0.9995f) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  // The weights give a constant turning speed. A t outside 0 to 1 carries on along the same arc.
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float max_degrees) {
  float angle = Angle(from, to);
  // Returns the target itself and avoids dividing by zero below.
  if (angle == 0.0f) return to;
  // Turns the step into a fraction of the way: 30 degrees out of 90 gives t = 1/3. The cap at 1
  // stops it passing the target, while a negative max_degrees turns away from it.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, max_degrees / angle));
}

namespace {
// The rotation whose matrix has the orthonormal columns x, y, z.
Quaternion FromBasis(Vector3 x, Vector3 y, Vector3 z) {
  // The trace shows whether w is large enough to divide by; if not, the largest diagonal entry
  // picks x, y or z. This keeps s well away from 0. A half turn about y has the diagonal (-1, 1,
  // -1), so the third branch gets s = 4 and q = (0, 1, 0, 0).
  float m00 = x.x, m11 = y.y, m22 = z.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
  }
  return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 z = forward.Normalized();
  if (z.SqrMagnitude() == 0.0f) return Identity();
  Vector3 x = Vector3::Cross(up, z);
  // A zero up vector ends up here too, since its cross product is also zero.
  if (x.SqrMagnitude() < 1e-12f) {
    // Up is parallel to forward: any perpendicular will do.
    x = Vector3::Cross(std::fabs(z.y) < 0.9f ? Vector3::Up() : Vector3::Right(), z);
  }
  // up need not be unit length or perpendicular to z, so x has to be normalised. y then comes out
  // as unit length by itself, and the order of the cross products keeps the basis a rotation, not
  // a mirror image.
  x.Normalize();
  Vector3 y = Vector3::Cross(z, x);
  return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  // Opposite vectors have a zero cross product and 1 + d near 0, so the general formula has no
  // axis. Any axis perpendicular to a will do, and the second try covers a lying along the first
  // one.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The sine and 1 + cosine of the full angle stand in the ratio of the half angle's sine and
  // cosine, so normalising yields the half-angle quaternion without trigonometry.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

// ---- Matrix4x4 ----

Matrix4x4 Matrix4x4::Identity() {
  Matrix4x4 r;
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
  Matrix4x4 r = Identity();
  r.m[12] = v.x;
  r.m[13] = v.y;
  r.m[14] = v.z;
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
  Matrix4x4 r;
  r.m[0] = v.x;
  r.m[5] = v.y;
  r.m[10] = v.z;
  r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  // Without this, a quaternion that is not unit length would distort the matrix.
  q = Quaternion::Normalize(q);
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r = Identity();
  r(0, 0) = 1.0f - 2.0f * (yy + zz);
  r(0, 1) = 2.0f * (xy - wz);
  r(0, 2) = 2.0f * (xz + wy);
  r(1, 0) = 2.0f * (xy + wz);
  r(1, 1) = 1.0f - 2.0f * (xx + zz);
  r(1, 2) = 2.0f * (yz - wx);
  r(2, 0) = 2.0f * (xz - wy);
  r(2, 1) = 2.0f * (yz + wx);
  r(2, 2) = 1.0f - 2.0f * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion rot, Vector3 scale) {
  Matrix4x4 r = Rotate(rot);
  // Scaling the columns of the rotation equals multiplying by Scale on the right, so this matches
  // Translate * Rotate * Scale without two full products.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r(0, 3) = pos.x;
  r(1, 3) = pos.y;
  r(2, 3) = pos.z;
  return r;
}

// With column vectors, a * b applies b to a point first and then a.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
      r(row, c) = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  Vector4 r;
  for (int row = 0; row < 4; ++row)
    r[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z + (*this)(row, 3) * v.w;
  return r;
}

// The tolerance is absolute for each element, so IsIdentity also accepts a matrix that is slightly
// off.
bool Matrix4x4::operator==(const Matrix4x4& o) const {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m[i] - o.m[i]) > 1e-5f) return false;
  return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
  // A point with w = 0 has no finite position; its x, y and z are returned undivided.
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Agrees with MultiplyPoint only when the bottom row is (0, 0, 0, 1), since that row is not read.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r(row, c) = (*this)(c, row);
  return r;
}

namespace {
// Cofactor expansion over the 2x2 sub-determinants, in double for stability.
struct Inv {
  // The adjugate, not yet divided by det; Inverse does the division.
  double inv[16];
  double det;
};
Inv Invert(const float* a) {
  Inv r{};
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a[i];
  double* inv = r.inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Row 0 of the adjugate times column 0 of the matrix. For Scale((2, 4, 5)) inv[0] is 20 and det
  // is 40, so the inverse's first entry becomes 0.5.
  r.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  return r;
}
}  // namespace

float Matrix4x4::Determinant() const { return static_cast<float>(Invert(m).det); }

Matrix4x4 Matrix4x4::Inverse() const {
  Inv r = Invert(m);
  Matrix4x4 out;
  // out is still all zeros here. Only an exact zero or a non-finite determinant counts as
  // singular; a very small one is divided by.
  if (r.det == 0.0 || !std::isfinite(r.det)) return out;
  for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(r.inv[i] / r.det);
  return out;
}

// A column is four neighbouring floats, while a row in SetRow takes every fourth one: row 1 is
// m[1], m[5], m[9] and m[13]. The caller must keep i within 0 to 3.
void Matrix4x4::SetColumn(int i, Vector4 v) {
  m[i * 4] = v.x;
  m[i * 4 + 1] = v.y;
  m[i * 4 + 2] = v.z;
  m[i * 4 + 3] = v.w;
}

void Matrix4x4::SetRow(int i, Vector4 v) {
  m[i] = v.x;
  m[4 + i] = v.y;
  m[8 + i] = v.z;
  m[12 + i] = v.w;
}

}  // namespace engine
