// The transform actions, the curve helpers and the shortcuts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "object_tween_support.h"
#include "tween/object/bezier.h"

namespace {

using namespace object_tween_test;
using engine::Quaternion;

using TweenActionsTest = ObjectTweenFixture;

// Evaluates `tween` at normalised time t (Clamp: it stays evaluable at its end).
void At(Tween& tween, float t) { tween.Mode(TweenMode::Clamp).SetNormalizedTime(t); }
// An ease that overshoots to 1.5 at every time.
float Overshoot(float) { return 1.5f; }
// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. The bound assumes unit quaternions and accepts rotations up to about half a degree
// apart.
bool SameRotation(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) > 0.99999f; }

TEST_F(TweenActionsTest, MoveAddsItsDeltaInLocalOrWorldUnits) {
  auto* o = SceneObject::Create("Mover");
  o->GetTransform()->SetLocalPosition({5, 5, 0});
  auto tween = Tween::Make(o);
  // Without a matrix call the delta is added in local units: x goes from 5 to 5 + 10 = 15 and y
  // keeps its 5.
  TweenExt::Move(*tween, {10, 0, 0}).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(15, 5, 0));

  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalScale({2, 2, 2});
  auto* child = SceneObject::Create("Child", parent);
  auto world = Tween::Make(child);
  // The delta is now measured in world units, so the parent's scale of 2 has to be divided out: 10
  // world units become 5 local ones.
  TweenExt::Move(*world, {10, 0, 0}).SetMatrixWorld().Prepare();
  At(*world, 1.0f);
  EXPECT_EQ(child->GetTransform()->LocalPosition(), Vector3(5, 0, 0));
}

TEST_F(TweenActionsTest, MoveUnderAScaledAndRotatedParentWithTheSpaceMatrix) {
  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({100, 0, 0});
  parent->GetTransform()->SetLocalScale({2, 2, 2});
  // With this turn, world +x is local -y for the child. The +10 world delta therefore needs a
  // local move of (0, -5, 0), which catches code that undoes the scale but not the rotation.
  parent->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  auto* child = SceneObject::Create("Child", parent);
  auto* space = SceneObject::Create("Space");
  space->GetTransform()->SetLocalPosition({0, 50, 0});
  space->GetTransform()->SetLocalScale({3, 3, 3});

  // A world-space delta: +10 along world x.
  auto tween = Tween::Make(child);
  TweenExt::Move(*tween, {10, 0, 0}).SetMatrixWorld().Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(child->GetTransform()->Position(), Vector3(110, 0, 0));

  // MoveTo a point given in the coordinates of `space`.
  auto to = Tween::Make(child, true);
  // The target passes through the matrix of `space`: 2 * 3 = 6 along x, then the offset of 50
  // along y, giving world (6, 50, 0). The child's own parent must not affect that world result.
  TweenExt::MoveTo(*to, Vector3(2, 0, 0)).SetMatrixSpace(space->GetTransform()).Prepare();
  At(*to, 1.0f);
  EXPECT_EQ(child->GetTransform()->Position(), Vector3(6, 50, 0));
  // The start is where the first tween left the child, world (110, 0, 0), so this check depends on
  // the tween above having run to its end.
  At(*to, 0.0f);
  EXPECT_EQ(child->GetTransform()->Position(), Vector3(110, 0, 0)) << "from where it stood";
}

TEST_F(TweenActionsTest, MoveToStartsFromTheCurrentPositionOrAnObject) {
  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  auto* o = SceneObject::Create("Mover", parent);
  o->GetTransform()->SetLocalPosition({1, 1, 1});
  auto* source = SceneObject::Create("Source");
  source->GetTransform()->SetLocalPosition({20, 5, 0});

  auto tween = Tween::Make(o);
  // The target is in local coordinates, so halfway from (1, 1, 1) to the origin is 0.5 on each
  // axis. Read as a world point it would be local (-10, 0, 0), and x would come out as -4.5.
  TweenExt::MoveTo(*tween, Vector3(0, 0, 0)).Prepare();
  At(*tween, 0.5f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(0.5f, 0.5f, 0.5f));

  auto fromObject = Tween::Make(o, true);
  // The source's world position is converted into the mover's parent space: (20, 5, 0) less the
  // parent's (10, 0, 0) gives the local start (10, 5, 0).
  fromObject->GetAction<MoveTo>().FromObject(source->GetTransform()).To({0, 0, 0});
  fromObject->Prepare();
  At(*fromObject, 0.0f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(10, 5, 0));

  // ToX / ToY read the other coordinates now; overshoot is followed.
  o->GetTransform()->SetLocalPosition({1, 2, 3});
  auto axis = Tween::Make(o, true);
  // The position has to be set before these calls because they capture it. At an eased 1.5, x is 1
  // + 4 * 1.5 = 7, y is 0 + 2 * 1.5 = 3, and z stays 3 because both ends share it.
  axis->GetAction<MoveTo>().ToX(5).FromY(0);
  axis->Ease(Overshoot).Prepare();
  At(*axis, 1.0f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(7, 3, 3)) << "from (1, 0, 3) to (5, 2, 3), overshooting";
}

TEST_F(TweenActionsTest, ScaleFromTheCurrentScale) {
  auto* o = SceneObject::Create("Scaled");
  o->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
  auto tween = Tween::Make(o);
  // Go leaves the scale untouched until a frame runs. No duration is set here, so the test also
  // relies on the default being finished after a one-second frame.
  TweenExt::ScaleTo(*tween, {1.1f, 1.1f, 1}).Go();
  EXPECT_EQ(o->GetTransform()->LocalScale(), Vector3(0.5f, 0.5f, 1));
  Step(1.0f);
  EXPECT_EQ(o->GetTransform()->LocalScale(), Vector3(1.1f, 1.1f, 1));
}

TEST_F(TweenActionsTest, RotateByTurnsAndRotateToInterpolates) {
  auto* o = SceneObject::Create("Turned");
  auto by = Tween::Make(o);
  by->GetAction<RotateBy>().Delta({0, 0, 360});
  by->Prepare();
  // Half of 360 degrees must give a 180-degree turn. The delta therefore has to be scaled as
  // angles, since as a quaternion a full turn equals no turn and the object would stand still.
  At(*by, 0.5f);
  EXPECT_NEAR(std::fabs(Quaternion::Dot(o->GetTransform()->LocalRotation(), Quaternion::Euler(0, 0, 180))), 1.0f, 1e-5f);
  At(*by, 1.0f);
  EXPECT_TRUE(SameRotation(o->GetTransform()->LocalRotation(), Quaternion::Identity()));

  auto to = Tween::Make(o, true);
  // RotateTo blends between two rotations, not between angles. 0 and 360 degrees are the same
  // rotation, so unlike RotateBy there is no movement in between.
  TweenExt::RotateTo(*to, Vector3(0, 0, 0), Vector3(0, 0, 360)).Prepare();
  At(*to, 0.5f);
  EXPECT_TRUE(SameRotation(o->GetTransform()->LocalRotation(), Quaternion::Identity())) << "two equal rotations: no turn";
  TweenExt::RotateTo(*to, Vector3(0, 0, 0), Vector3(0, 0, 90)).Prepare();
  At(*to, 0.5f);
  EXPECT_NEAR(o->GetTransform()->LocalEulerAngles().z, 45.0f, 1e-3f);
}

TEST_F(TweenActionsTest, RectSizeIsClampedAndRespectsItsRestriction) {
  auto* o = SceneObject::CreateUI("Rect");
  o->GetRectTransform()->SetSizeDelta({100, 100});
  auto tween = Tween::Make(o);
  // An eased 1.5 would give 100 + 100 * 1.5 = 250 by 100 + 200 * 1.5 = 400. The size is held at
  // the target of 200 by 300 instead.
  TweenExt::RectSize(*tween, {200, 300}).Ease(Overshoot).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(o->GetRectTransform()->SizeDelta(), Vector2(200, 300));

  o->GetRectTransform()->SetSizeDelta({100, 100});
  // The restriction names the side that is held: Height stays at 100 while the width moves from
  // 100 towards 200. The target survives from the RectSize call above because GetAction returns
  // the action already on the tween.
  tween->GetAction<RectTransformSize>().SetResctriction(RectTransformSize::Restriction::Height);
  // A null ease passes the time through unchanged, which removes the overshoot, so the width is
  // 150 at half time.
  tween->Ease(nullptr).Prepare();
  At(*tween, 0.5f);
  EXPECT_EQ(o->GetRectTransform()->SizeDelta(), Vector2(150, 100));
}

TEST_F(TweenActionsTest, AnchorToFollowsTheOvershoot) {
  auto* o = SceneObject::CreateUI("Anchored");
  o->GetRectTransform()->SetAnchoredPosition({10, 10});
  auto tween = Tween::Make(o);
  // Unlike RectSize, the anchor is not held at its target: 10 + 10 * 1.5 = 25 and 10 + 20 * 1.5 =
  // 40.
  TweenExt::AnchorTo(*tween, {20, 30}).Ease(Overshoot).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(o->GetRectTransform()->AnchoredPosition(), Vector2(25, 40));
}

TEST_F(TweenActionsTest, CircleMakesOneTurnByDefault) {
  auto* o = SceneObject::Create("Circling");
  auto tween = Tween::Make(o);
  tween->GetAction<Circle>();
  tween->Prepare();
  // Prepare alone already places the object at the start of the circle, on the +x axis at the
  // default radius of 100. A quarter of the time later it is at +y.
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(100, 0, 0));
  At(*tween, 0.25f);
  EXPECT_NEAR(o->GetTransform()->LocalPosition().x, 0.0f, 1e-3f);
  EXPECT_NEAR(o->GetTransform()->LocalPosition().y, 100.0f, 1e-3f);
  At(*tween, 1.0f);
  EXPECT_NEAR(o->GetTransform()->LocalPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(o->GetTransform()->LocalPosition().y, 0.0f, 1e-3f);
}

TEST_F(TweenActionsTest, PathToAddsTheAnchor) {
  auto* o = SceneObject::Create("Path");
  auto tween = Tween::Make(o);
  TweenExt::PathTo(*tween, [](float t) { return Vector3(t, t * t, 0); });
  // The anchor is added to what the path returns: (0.5, 0.25, 0) + (1, 1, 1) = (1.5, 1.25, 1).
  tween->GetAction<PathTo>().SetAnchor({1, 1, 1});
  tween->Prepare();
  At(*tween, 0.5f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(1.5f, 1.25f, 1));
}

TEST_F(TweenActionsTest, AMissingPieceRaisesAnErrorNamingIt) {
  auto* plain = SceneObject::Create("Plain");
  struct Case {
    const char* action;
    std::function<void(Tween&)> configure;
    const char* missing;
  };
  // Each row leaves out one thing its action needs: the first three run on an object without a
  // RectTransform, the last has no path function set.
  const Case cases[] = {
      {"AnchorTo", [](Tween& t) { TweenExt::AnchorTo(t, {1, 1}); }, "RectTransform"},
      {"RectTransformSize", [](Tween& t) { TweenExt::RectSize(t, {1, 1}); }, "RectTransform"},
      {"BezierMove", [](Tween& t) { t.GetAction<BezierMove>(); }, "RectTransform"},
      {"PathTo", [](Tween& t) { t.GetAction<PathTo>(); }, "path function"},
  };
  for (const Case& c : cases) {
    auto tween = Tween::Make(plain, true);
    c.configure(*tween);
    try {
      // The error may come from Prepare or from the first evaluation, so both calls sit inside the
      // try block.
      tween->Prepare();
      tween->SetNormalizedTime(0.5f);
      ADD_FAILURE() << c.action << " did not raise";
    } catch (const TweenActionError& e) {
      EXPECT_EQ(e.Action(), c.action);
      EXPECT_EQ(e.Missing(), c.missing);
      // The message must contain the object's name inside double quotes, not just the bare name.
      EXPECT_NE(std::string(e.what()).find("\"Plain\""), std::string::npos) << e.what();
    }
  }
}

TEST_F(TweenActionsTest, ValueToAndItsShortcutsShareOneAction) {
  auto* o = SceneObject::Create("Value");
  auto tween = Tween::Make(o);
  std::vector<float> got;
  TweenExt::ValueTo(*tween, 5.0f, 6.0f, [&](float v) { got.push_back(v); }).Prepare();
  At(*tween, 0.5f);
  // Prepare applies time zero at once, so the start value 5 is recorded before the 5.5 from the
  // explicit evaluation.
  EXPECT_EQ(got, (std::vector<float>{5.0f, 5.5f}));
  TweenExt::ValueTo(*tween, 0.0f, 1.0f);  // clears the callback
  At(*tween, 1.0f);
  EXPECT_EQ(got.size(), 2u);
}

// Segment i of four, distinguished by its end points on the x axis.
std::shared_ptr<BezierList> FourSegments() {
  std::vector<Bezier> segments;
  for (int i = 0; i < 4; ++i) {
    const float a = static_cast<float>(i) * 10.0f, b = a + 10.0f;
    segments.emplace_back(Vector3(a, 0, 0), Vector3(a, 0, 0), Vector3(b, 0, 0), Vector3(b, 0, 0));
  }
  return std::make_shared<BezierList>(segments);
}

TEST(BezierListTest, SegmentsShareTheTimeAndNeverLeaveTheList) {
  const auto list = FourSegments();
  auto segment = [&](int i, float local) { return list->beziers()[static_cast<size_t>(i)].Eval(local); };
  // The expected split is t * 4, whole part as index and fraction as local time: 0.6 gives 2.4, so
  // segment 2 at 0.4. An inner boundary such as 0.25 belongs to the following segment, while 1.0
  // stays at the end of the last one.
  struct Case {
    float t;
    int index;
    float local;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN maps to the start and infinities to the nearer end. 3e9 is there because its scaled value
  // does not fit an int, so the time must be limited before it is converted to an index.
  const Case cases[] = {
      {0.6f, 2, 0.4f}, {1.0f, 3, 1.0f},  {-0.3f, 0, 0.0f}, {0.0f, 0, 0.0f}, {0.25f, 1, 0.0f}, {0.125f, 0, 0.5f},
      {1.7f, 3, 1.0f}, {-2.0f, 0, 0.0f}, {nan, 0, 0.0f},   {inf, 3, 1.0f},  {-inf, 0, 0.0f}, {3e9f, 3, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list->Eval(c.t), segment(c.index, c.local)) << "t = " << c.t;
  }
  EXPECT_EQ(BezierList().Eval(0.5f), Vector3::Zero());
  // Control points are absolute.
  Bezier b({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
  // The argument order is start, start control, end, end control. Here y is (3 * 1 + 1) / 8 = 0.5;
  // taking the third point as a control and the fourth as the end would give 0.75.
  EXPECT_EQ(b.Eval(0.5f), Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(b.Eval(2.0f), Vector3(1, 1, 0)) << "clamped to its end";
}

TEST_F(TweenActionsTest, WayPointsEvaluateInWorldSpace) {
  auto* holder = SceneObject::Create("Way");
  holder->GetTransform()->SetLocalPosition({100, 0, 0});
  auto* way = holder->AddComponent<WayPoints>();
  // Without points the result is the world origin, not the holder's position.
  EXPECT_EQ(way->Eval(0.5f), Vector3::Zero());
  way->_positions.push_back({Vector3(1, 2, 3)});
  // One point forms no segment, so the point itself is returned, moved by the holder from x = 1 to
  // 101.
  EXPECT_EQ(way->Eval(0.5f), Vector3(101, 2, 3));

  auto* holder2 = SceneObject::Create("Way2");
  holder2->GetTransform()->SetLocalPosition({0, 10, 0});
  auto* two = holder2->AddComponent<WayPoints>();
  two->_positions = {{Vector3(0, 0, 0)}, {Vector3(10, 0, 0)}};
  EXPECT_EQ(two->beziers()->Count(), 1);
  // Tangents are absolute control points: (1, 0, 0) and (-1, 0, 0) by default.
  const Vector3 local = Bezier({0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {-1, 0, 0}).Eval(0.5f);
  // The local curve gives x = (3 * 1 - 3 * 1 + 10) / 8 = 1.25, and the holder then lifts it by 10
  // along y.
  EXPECT_EQ(two->Eval(0.5f), local + Vector3(0, 10, 0));

  auto* mover = SceneObject::Create("Mover");
  auto tween = Tween::Make(mover);
  TweenExt::WayMove(*tween, two).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(mover->GetTransform()->Position(), Vector3(10, 10, 0));
  // This also destroys the WayPoints component, so `two` must not be used afterwards. Still
  // following the path at time 0 would move the object back to (0, 10, 0).
  engine::DestroyImmediate(holder2);
  At(*tween, 0.0f);
  EXPECT_EQ(mover->GetTransform()->Position(), Vector3(10, 10, 0)) << "a destroyed path does nothing";
}

TEST_F(TweenActionsTest, BezierMovePlacesTheRectInWorldSpace) {
  auto* o = SceneObject::CreateUI("Curve");
  auto tween = Tween::Make(o);
  tween->GetAction<BezierMove>().SetBezierList(FourSegments());
  tween->Prepare();
  At(*tween, 0.6f);
  // Time 0.6 is segment 2 at 0.4, about x = 23.52. The world position is compared, not the
  // anchored one.
  EXPECT_EQ(o->GetTransform()->Position(), FourSegments()->Eval(0.6f));
}

}  // namespace
