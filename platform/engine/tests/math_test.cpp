// The math types: vectors, rotations, matrices, colours, rectangles, bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/math/bounds.h"
#include "platform/engine/math/color.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/rect_int.h"
#include "platform/engine/math/vector2_int.h"
#include "platform/engine/math/vector3_int.h"
#include "platform/engine/math/vector4.h"

namespace {

using namespace engine;

// The operands are small whole numbers wherever possible, so expected results can be worked out by
// hand and compared without a tolerance of the test's own.
TEST(MathTest, VectorOperations) {
  Vector3 a{1.0f, 2.0f, 3.0f}, b{4.0f, -5.0f, 6.0f};
  EXPECT_EQ(a + b, Vector3(5.0f, -3.0f, 9.0f));
  EXPECT_EQ(a - b, Vector3(-3.0f, 7.0f, -3.0f));
  EXPECT_EQ(a * 2.0f, Vector3(2.0f, 4.0f, 6.0f));
  EXPECT_EQ(2.0f * a / 2.0f, a);
  // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 12.0f);
  // Pins the axis convention: Right cross Up gives Forward, and swapping the two operands would
  // flip the sign.
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_FLOAT_EQ(Vector3(3.0f, 4.0f, 0.0f).Magnitude(), 5.0f);
  EXPECT_EQ(Vector3(3.0f, 4.0f, 0.0f).Normalized(), Vector3(0.6f, 0.8f, 0.0f));
  // A length of 1e-7 is too short to give a dependable direction, so the result is the zero vector
  // and not (1, 0, 0). Callers that need a unit vector must allow for this.
  EXPECT_EQ(Vector3(1e-7f, 0.0f, 0.0f).Normalized(), Vector3::Zero());
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);  // clamped
  // Without the clamp a factor of 2 extrapolates past the end point: 0 + (1 - 0) * 2 = 2 in each
  // component.
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::Zero(), Vector3::One(), 2.0f), Vector3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), {10.0f, 0.0f, 0.0f}, 3.0f), Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90.0f);
  EXPECT_EQ(Vector3::Project({2.0f, 3.0f, 0.0f}, Vector3::Right()), Vector3(2.0f, 0.0f, 0.0f));
  // The normal component is reversed: the dot product with Up is -1, so (1, -1, 0) - 2 * (-1) *
  // (0, 1, 0) = (1, 1, 0).
  EXPECT_EQ(Vector3::Reflect({1.0f, -1.0f, 0.0f}, Vector3::Up()), Vector3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(Vector3(Vector2(1.0f, 2.0f)), Vector3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(Vector2::Perpendicular({1.0f, 0.0f}), Vector2(0.0f, 1.0f));
  EXPECT_FLOAT_EQ(Vector4::Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
  EXPECT_EQ(a.ToString(), "(1.00, 2.00, 3.00)");
}

TEST(MathTest, IntegerVectorsConvertBySaturation) {
  struct Case {
    float v;
    int floor, ceil, round;
  };
  // A plain C++ cast of NaN or of a float outside the int range is undefined, so NaN must become 0
  // and large values must stop at the int limits. -1.5 lies between -2 and -1 and rounds to -2,
  // the even one.
  const Case cases[] = {{1.5f, 1, 2, 2},
                        {2.5f, 2, 3, 2},  // halves go to the even neighbour
                        {-1.5f, -2, -1, -2},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
                        {1e30f, INT32_MAX, INT32_MAX, INT32_MAX},
                        {-1e30f, INT32_MIN, INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // Floor and ceil go through Vector2Int and rounding through Vector3Int, so one table exercises
    // both types. Only x carries the probe value.
    EXPECT_EQ(Vector2Int::FloorToInt({c.v, 0.0f}).x, c.floor);
    EXPECT_EQ(Vector2Int::CeilToInt({c.v, 0.0f}).x, c.ceil);
    EXPECT_EQ(Vector3Int::RoundToInt({c.v, 0.0f, 0.0f}).x, c.round);
  }
  EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
  EXPECT_EQ(Vector3Int(1, 2, 3) * 2, Vector3Int(2, 4, 6));
  EXPECT_EQ(Vector2(Vector2Int(3, 4)).Magnitude(), 5.0f);
  // Overflow wraps as the scripts' ints do, instead of being undefined.
  EXPECT_EQ(Vector2Int(INT32_MAX, 0) + Vector2Int(1, 0), Vector2Int(INT32_MIN, 0));
  // INT32_MIN has no positive counterpart in 32 bits, so its negation wraps back to itself.
  EXPECT_EQ(-Vector3Int(INT32_MIN, 0, 0), Vector3Int(INT32_MIN, 0, 0));
  // 65536 squared is 2^32, whose low 32 bits are all zero. A squared length of 0 therefore does
  // not prove that the vector is zero.
  EXPECT_EQ(Vector2Int(65536, 0).SqrMagnitude(), 0);
  EXPECT_EQ(Vector3Int(65536, 0, 0).SqrMagnitude(), 0);
  EXPECT_EQ(RectInt(INT32_MAX, 0, 1, 1).xMax(), INT32_MIN);
}

TEST(MathTest, EulerAnglesRoundTrip) {
  // No x lies between 90 and 270: a pitch of 100 is the same rotation as 80 with y and z turned by
  // 180, so such a triple need not come back as written. The 300 and 350 entries require angles
  // read back as 0 to 360, not as negatives.
  const Vector3 cases[] = {{0, 0, 0},     {30, 0, 0},   {0, 45, 0},    {0, 0, 60},
                           {10, 20, 30},  {80, 190, 5}, {300, 45, 270}, {45, 350, 120}};
  for (const Vector3& e : cases) {
    SCOPED_TRACE(e.ToString());
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.EulerAngles();
    // The rotation is compared first, because it must match whichever angles describe it; the
    // angles themselves are then allowed 0.002 degrees of rounding.
    EXPECT_EQ(Quaternion::Euler(back), q) << back.ToString();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], e[i], 2e-3f);
  }
  // Straight down: y and z merge; the rotation still matches.
  Quaternion down = Quaternion::Euler(90.0f, 30.0f, 20.0f);
  EXPECT_EQ(Quaternion::Euler(down.EulerAngles()), down);
}

TEST(MathTest, Rotations) {
  Quaternion y90 = Quaternion::AngleAxis(90.0f, Vector3::Up());
  // Fixes the direction of a positive turn: 90 degrees about Up carries Forward to Right, not to
  // its opposite.
  EXPECT_EQ(y90 * Vector3::Forward(), Vector3::Right());
  EXPECT_EQ(y90 * Quaternion::Inverse(y90), Quaternion::Identity());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), y90), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::Slerp(Quaternion::Identity(), y90, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::Up()));
  EXPECT_EQ(Quaternion::RotateTowards(Quaternion::Identity(), y90, 30.0f), Quaternion::AngleAxis(30.0f, Vector3::Up()));
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Right()) * Vector3::Forward(), Vector3::Right());
  // The direction is parallel to Up here, so the cross product of the two is zero and cannot
  // supply a sideways axis. The result must still turn Forward onto Up.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  Vector3 from{1.0f, 2.0f, 0.5f}, to{-3.0f, 0.1f, 2.0f};
  // A rotation keeps length and these two vectors differ in length, so only their directions are
  // compared.
  EXPECT_EQ(Quaternion::FromToRotation(from, to) * from.Normalized(), to.Normalized());
  // Opposite vectors have no single rotation axis; any perpendicular one will do, so only the
  // image of Up is checked.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Up(), Vector3::Down()) * Vector3::Up(), Vector3::Down());
  float angle;
  Vector3 axis;
  Quaternion::AngleAxis(70.0f, Vector3(0.0f, 0.0f, 1.0f)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-3f);
  EXPECT_EQ(axis, Vector3::Forward());
}

TEST(MathTest, Matrices) {
  Vector3 pos{1.0f, 2.0f, 3.0f}, scale{2.0f, 3.0f, 4.0f};
  Quaternion rot = Quaternion::Euler(10.0f, 20.0f, 30.0f);
  Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
  // The rightmost matrix acts first: a point is scaled, then rotated, then moved.
  EXPECT_EQ(trs, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale));
  Vector3 p{0.5f, -1.0f, 2.0f};
  EXPECT_EQ(trs.MultiplyPoint3x4(p), pos + rot * Vector3::Scale(scale, p));
  EXPECT_EQ(trs.MultiplyPoint(p), trs.MultiplyPoint3x4(p));
  // A direction is scaled and rotated but not translated, so pos is missing from the expected
  // value.
  EXPECT_EQ(trs.MultiplyVector(p), rot * Vector3::Scale(scale, p));
  EXPECT_TRUE((trs * trs.Inverse()).IsIdentity());
  // Only scale changes volume: 2 * 3 * 4 = 24.
  EXPECT_NEAR(trs.Determinant(), 24.0f, 1e-3f);
  EXPECT_EQ(trs.GetPosition(), pos);
  EXPECT_EQ(trs.Transpose().Transpose(), trs);
  EXPECT_EQ(Matrix4x4::Scale({1.0f, 0.0f, 1.0f}).Inverse(), Matrix4x4::Zero());  // singular
  Matrix4x4 m = Matrix4x4::Identity();
  m.SetRow(3, {0.0f, 0.0f, 1.0f, 0.0f});  // perspective divide by z
  // The new bottom row makes w equal to z, here 2, so (2, 4, 2) is divided by 2 and gives (1, 2,
  // 1).
  EXPECT_EQ(m.MultiplyPoint({2.0f, 4.0f, 2.0f}), Vector3(1.0f, 2.0f, 1.0f));
  EXPECT_EQ(m.GetRow(3), Vector4(0.0f, 0.0f, 1.0f, 0.0f));
}

TEST(MathTest, Colours) {
  // 0.5 * 255 = 127.5 becomes 128, so channels are rounded and not cut off.
  EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 1.0f).ToColor32(), Color32(255, 128, 0, 255));
  EXPECT_EQ(Color(2.0f, -1.0f, 0.0f, 1.0f).ToColor32(), Color32(255, 0, 0, 255));
  EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1.0f, 0.0f, 0.2f, 1.0f));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 250}, 0.5f), Color32(100, 50, 25, 125));
  // Scaling covers alpha too, which drops from 1 to 0.5.
  EXPECT_EQ(Color::Red() * 0.5f, Color(0.5f, 0.0f, 0.0f, 0.5f));
  const Color samples[] = {Color::Red(), Color::Green(), Color::Blue(), Color(0.2f, 0.4f, 0.6f), Color::Gray()};
  for (const Color& c : samples) {
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), c) << c.ToString();
  }
  float h, s, v;
  Color::RGBToHSV(Color::Blue(), h, s, v);
  // Hue runs from 0 to 1 instead of in degrees: blue at 240 of 360 is 2/3.
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-5f);
}

TEST(MathTest, RectanglesAndBounds) {
  Rect r(0.0f, 0.0f, 10.0f, 5.0f);
  struct Probe {
    Vector2 p;
    bool inside;
  };
  // The minimum edges belong to the rectangle and the maximum edges do not, so adjoining
  // rectangles never both claim a point.
  const Probe probes[] = {{{0, 0}, true}, {{9.99f, 4.99f}, true}, {{10, 2}, false}, {{5, 5}, false}, {{-0.01f, 1}, false}};
  for (const Probe& pr : probes) EXPECT_EQ(r.Contains(pr.p), pr.inside) << pr.p.ToString();
  EXPECT_TRUE(r.Overlaps(Rect(9.0f, 4.0f, 5.0f, 5.0f)));
  EXPECT_FALSE(r.Overlaps(Rect(10.0f, 0.0f, 5.0f, 5.0f)));  // touching edges do not overlap
  EXPECT_EQ(r.Center(), Vector2(5.0f, 2.5f));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
  Rect edit = r;
  // Moving the left edge keeps the right edge at 10, so the width shrinks from 10 to 8.
  edit.SetXMin(2.0f);
  EXPECT_EQ(edit, Rect(2.0f, 0.0f, 8.0f, 5.0f));
  EXPECT_EQ(r.PointToNormalized({5.0f, 5.0f}), Vector2(0.5f, 1.0f));

  RectInt ri(0, 0, 3, 2);
  EXPECT_TRUE(ri.Contains({2, 1}));
  EXPECT_FALSE(ri.Contains({3, 1}));
  EXPECT_TRUE(ri.Overlaps(RectInt(2, 1, 5, 5)));
  // A negative size extends backwards from the position: 5 + (-2) = 3 is the smaller corner.
  EXPECT_EQ(RectInt(5, 5, -2, -2).Min(), Vector2Int(3, 3));

  // The second argument is the full size, so the box runs from -1 to 1. Unlike Rect, a point on
  // the maximum face is inside.
  Bounds b(Vector3::Zero(), {2.0f, 2.0f, 2.0f});
  EXPECT_TRUE(b.Contains({1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(b.Contains({1.1f, 0.0f, 0.0f}));
  b.Encapsulate(Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.Min(), Vector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(b.Max(), Vector3(3.0f, 1.0f, 1.0f));
  // The other box spans x from 3 to 5 and only touches this one at x = 3; touching boxes count as
  // intersecting.
  EXPECT_TRUE(b.Intersects(Bounds({4.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f})));
  EXPECT_EQ(b.ClosestPoint({10.0f, 0.0f, 0.0f}), Vector3(3.0f, 0.0f, 0.0f));
  // Expand adds to the whole size, not to each side: (4, 2, 2) grows to (6, 4, 4).
  b.Expand(2.0f);
  EXPECT_EQ(b.Size(), Vector3(6.0f, 4.0f, 4.0f));
}

TEST(MathTest, ScalarHelpers) {
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
  // Equal ends would divide by zero, so the result is defined as 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(1.0f, 1.0f, 5.0f), 0.0f);
  // The result stays in range for negative input: -1 + 3 = 2, where fmod would give -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  // The value climbs to 3 and then turns back by the remaining 1, giving 2.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
  // The shorter way round passes through 360, so the answer is +20 and not -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -5.0f, 2.0f), -2.0f);
}

}  // namespace
