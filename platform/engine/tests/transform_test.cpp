// Transforms: parenting, sibling order, local and world placement, rect layout.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/tests/lifecycle_probe.h"

namespace {

using engine::Quaternion;
using engine::RectTransform;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine_test::Events;
using engine_test::Probe;
using Strings = std::vector<std::string>;

class TransformTest : public engine::testing::EngineFixture {
 protected:
  // The event log is shared by the probes of successive tests, so each test starts by emptying it.
  void SetUp() override {
    EngineFixture::SetUp();
    Events().clear();
  }
};

// Joins the children's names in sibling order. With one-letter names a whole order can be compared
// as one string, such as "bcad".
std::string Names(const Transform* parent) {
  std::string s;
  for (int i = 0; i < parent->ChildCount(); ++i) s += parent->GetChild(i)->Name();
  return s;
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  // The parent's 90° turn takes (x, y, z) to (z, y, -x). Keeping local: (1,2,3) doubled is
  // (2,4,6), turned (6,4,-2), plus (10,0,0) gives (16,4,-2). Keeping world runs this backwards:
  // (1,2,3) minus (10,0,0) is (-9,2,3), turned back (-3,2,-9), halved (-1.5,1,-4.5), and the local
  // scale becomes 1 / 2 = 0.5.
  struct Case {
    bool keep_world;
    Vector3 local_position;
    Vector3 world_position;
    Vector3 local_scale;
  };
  // Parent at (10,0,0), turned 90° about y, scaled 2; the child starts at world (1,2,3), scale 1.
  const Case cases[] = {
      {true, {-1.5f, 1.0f, -4.5f}, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f}},
      {false, {1.0f, 2.0f, 3.0f}, {16.0f, 4.0f, -2.0f}, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep_world ? "keep world" : "keep local");
    auto* parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetLocalPosition({10.0f, 0.0f, 0.0f});
    parent->GetTransform()->SetLocalRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    parent->GetTransform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    auto* child = SceneObject::Create("Child");
    child->GetTransform()->SetPosition({1.0f, 2.0f, 3.0f});
    child->GetTransform()->SetParent(parent->GetTransform(), c.keep_world);
    Transform* t = child->GetTransform();
    EXPECT_EQ(t->Parent(), parent->GetTransform());
    EXPECT_EQ(t->LocalPosition(), c.local_position) << t->LocalPosition().ToString();
    EXPECT_EQ(t->Position(), c.world_position) << t->Position().ToString();
    EXPECT_EQ(t->LocalScale(), c.local_scale);
    // Only a kept world placement leaves the child unturned in the world; with its local values
    // kept, it turns with the parent.
    if (c.keep_world) {
      EXPECT_EQ(t->Rotation(), Quaternion::Identity());
    }
    // Matrices agree with the point transforms and invert each other.
    Vector3 p{0.5f, -1.0f, 2.0f};
    EXPECT_EQ(t->InverseTransformPoint(t->TransformPoint(p)), p);
    EXPECT_TRUE((t->LocalToWorldMatrix() * t->WorldToLocalMatrix()).IsIdentity());
    EXPECT_EQ(t->LocalToWorldMatrix().MultiplyPoint3x4(Vector3::Zero()), t->Position());
    engine::DestroyImmediate(parent);
  }
}

TEST_F(TransformTest, UnparentingKeepsWorldPlacement) {
  auto* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({5.0f, 5.0f, 0.0f});
  auto* child = SceneObject::Create("Child", parent);
  child->GetTransform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
  // Without a second argument the world placement is kept: (5,5,0) + (1,0,0) = (6,5,0), which is
  // also the local position once there is no parent.
  child->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(child->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(child->GetTransform()->LocalPosition(), Vector3(6.0f, 5.0f, 0.0f));
}

TEST_F(TransformTest, DetachChildrenLeavesAChildBeingDestroyed) {
  // The dying child's OnDestroy detaches its siblings: it cannot move itself,
  // and the others still go to the root.
  auto* p = SceneObject::Create("P");
  auto* dying = SceneObject::Create("Dying", p);
  auto* other = SceneObject::Create("Other", p);
  // The hook runs inside DestroyImmediate while the dying object still has its parent, as it goes
  // through Parent() without a check. DetachChildren therefore walks a child list that still holds
  // the object being destroyed.
  dying->AddComponent<Probe>("d")->on_destroy = [](Probe* self) { self->GetTransform()->Parent()->DetachChildren(); };
  engine::DestroyImmediate(dying);
  EXPECT_EQ(p->GetTransform()->ChildCount(), 0);
  EXPECT_EQ(other->GetTransform()->Parent(), nullptr);
}

TEST_F(TransformTest, SiblingIndex) {
  auto* parent = SceneObject::Create("P");
  // Children are appended in creation order, which is the starting order the steps below rely on.
  for (const char* n : {"a", "b", "c", "d"}) SceneObject::Create(n, parent);
  Transform* p = parent->GetTransform();
  EXPECT_EQ(Names(p), "abcd");
  struct Step {
    const char* child;
    int op;  // 0: SetSiblingIndex(index), 1: first, 2: last
    int index;
    const char* expected;
  };
  // The steps build on each other, so their order matters. Moving a to index 2 takes it out first
  // (bcd) and then inserts it (bcad). Indexes out of range are clamped: 99 puts b last and -5 puts
  // it first.
  const Step steps[] = {
      {"a", 0, 2, "bcad"}, {"d", 1, 0, "dbca"}, {"d", 2, 0, "bcad"}, {"b", 0, 99, "cadb"}, {"b", 0, -5, "bcad"},
  };
  for (const Step& s : steps) {
    Transform* t = p->Find(s.child);
    ASSERT_NE(t, nullptr);
    if (s.op == 0) t->SetSiblingIndex(s.index);
    if (s.op == 1) t->SetAsFirstSibling();
    if (s.op == 2) t->SetAsLastSibling();
    EXPECT_EQ(Names(p), s.expected);
  }
  EXPECT_EQ(p->Find("a")->GetSiblingIndex(), 2);
  // Roots have sibling indexes too.
  auto* r2 = SceneObject::Create("R2");
  // P is root 0, so the new root gets index 1; making R2 the first pushes P from 0 to 1.
  EXPECT_EQ(r2->GetTransform()->GetSiblingIndex(), 1);
  r2->GetTransform()->SetAsFirstSibling();
  EXPECT_EQ(r2->GetTransform()->GetSiblingIndex(), 0);
  EXPECT_EQ(p->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ParentChangedReachesTheMovedObjectAndItsDescendants) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B");
  auto* c = SceneObject::Create("C", b);
  b->AddComponent<Probe>("b");
  c->AddComponent<Probe>("c");
  a->AddComponent<Probe>("a");
  // Adding the probes has recorded events of its own; they are dropped so that only the move is
  // compared. The probe on A must stay silent, because gaining a child is not a change of its own
  // parent, and B hears of the move before its child C.
  Events().clear();
  b->GetTransform()->SetParent(a->GetTransform());
  EXPECT_EQ(Events(), (Strings{"b.ParentChanged", "c.ParentChanged"}));
  Events().clear();
  b->GetTransform()->SetParent(a->GetTransform());  // same parent: nothing
  EXPECT_EQ(Events(), Strings{});
}

TEST_F(TransformTest, ACycleIsRefused) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B", a);
  // Two forms of cycle are tried: under its own child, then under itself. A refused call leaves
  // the parent as it was, which is none here.
  a->GetTransform()->SetParent(b->GetTransform());
  EXPECT_EQ(a->GetTransform()->Parent(), nullptr);
  a->GetTransform()->SetParent(a->GetTransform());
  EXPECT_EQ(a->GetTransform()->Parent(), nullptr);
  ExpectLog(engine::LogType::Error, "child of itself");
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDisables) {
  auto* off = SceneObject::Create("Off");
  off->SetActive(false);
  auto* o = SceneObject::Create("O");
  o->AddComponent<Probe>("o");
  Events().clear();
  // The move alone switches the object off: its own flag stays true while the inactive parent
  // makes it inactive in the hierarchy. OnDisable comes before the parent notice.
  o->GetTransform()->SetParent(off->GetTransform());
  EXPECT_FALSE(o->ActiveInHierarchy());
  EXPECT_TRUE(o->ActiveSelf());
  EXPECT_EQ(Events(), (Strings{"o.OnDisable", "o.ParentChanged"}));
}

TEST_F(TransformTest, RotationsCompose) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B", a);
  a->GetTransform()->SetLocalRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
  b->GetTransform()->SetLocalRotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
  // Turns about the same axis add up: 90 + 45 = 135.
  EXPECT_NEAR(b->GetTransform()->EulerAngles().y, 135.0f, 1e-3f);
  EXPECT_EQ(b->GetTransform()->Forward(), Quaternion::Euler(0.0f, 135.0f, 0.0f) * Vector3::Forward());
  b->GetTransform()->SetRotation(Quaternion::Identity());
  // To face along the world axes under a parent turned by 90, the child needs a local turn of -90,
  // which is reported as 270.
  EXPECT_NEAR(b->GetTransform()->LocalEulerAngles().y, 270.0f, 1e-3f);
  // The child's own axes now match the world's, so a step along z ends at (0,0,1). A step measured
  // in the turned parent's space would end at (1,0,0).
  b->GetTransform()->Translate({0.0f, 0.0f, 1.0f}, true);
  EXPECT_EQ(b->GetTransform()->Position(), Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(TransformTest, RectTransformLayout) {
  auto* canvas = SceneObject::CreateUI("Canvas");
  RectTransform* root = canvas->GetRectTransform();
  ASSERT_NE(root, nullptr);
  root->SetSizeDelta({800.0f, 600.0f});
  auto* panel = SceneObject::CreateUI("Panel", canvas);
  RectTransform* r = panel->GetRectTransform();
  EXPECT_EQ(SceneObject::Create("Plain")->GetRectTransform(), nullptr);

  // Point anchors at the centre: the size is the size delta.
  r->SetSizeDelta({100.0f, 50.0f});
  r->SetAnchoredPosition({10.0f, 20.0f});
  // The rect is measured from the pivot at the centre, so it starts at minus half the size: -100 /
  // 2 = -50 and -50 / 2 = -25.
  EXPECT_EQ(r->GetRect(), engine::Rect(-50.0f, -25.0f, 100.0f, 50.0f));
  EXPECT_EQ(r->LocalPosition(), Vector3(10.0f, 20.0f, 0.0f));

  // Stretched anchors: the parent's span plus the size delta.
  r->SetAnchorMin({0.0f, 0.0f});
  r->SetAnchorMax({1.0f, 1.0f});
  r->SetSizeDelta({-20.0f, -20.0f});
  r->SetAnchoredPosition({0.0f, 0.0f});
  // The parent spans 800 x 600, and the delta of -20 leaves 780 x 580. The centred pivot splits
  // the loss evenly, which gives the offsets of 10 and -10 on opposite corners.
  EXPECT_EQ(r->GetRect().Size(), Vector2(780.0f, 580.0f));
  EXPECT_EQ(r->OffsetMin(), Vector2(10.0f, 10.0f));
  EXPECT_EQ(r->OffsetMax(), Vector2(-10.0f, -10.0f));
  // Setting one offset leaves the other alone: the lower left corner moves out by 10 to the
  // parent's corner, so the size grows from 780 x 580 to 790 x 590.
  r->SetOffsetMin({0.0f, 0.0f});
  EXPECT_EQ(r->GetRect().Size(), Vector2(790.0f, 590.0f));
  EXPECT_EQ(r->OffsetMax(), Vector2(-10.0f, -10.0f));

  // Pinned to the top edge, 30 high, 5 down.
  r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5.0f, 30.0f);
  // The top edge lies 300 above the parent's centre; going 5 down and then half the height of 30
  // puts the centred pivot at 280.
  EXPECT_EQ(r->LocalPosition().y, 300.0f - 5.0f - 15.0f);
  r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40.0f);
  EXPECT_EQ(r->GetRect().height, 40.0f);

  // Setting the local position moves the anchored position.
  r->SetLocalPosition({1.0f, 2.0f, 3.0f});
  EXPECT_EQ(r->LocalPosition(), Vector3(1.0f, 2.0f, 3.0f));
  Vector3 corners[4];
  r->GetWorldCorners(corners);
  // Corners 0 and 1 are the bottom and top of the same side, so their distance in y is the height
  // set above.
  EXPECT_EQ(corners[1].y - corners[0].y, 40.0f);
}

}  // namespace

namespace {

// Each change of a transform's own placement gives it a new stamp; changes of
// child lists move the hierarchy count; neither moves for what changes nothing.
TEST_F(TransformTest, ChangeStampsAndHierarchyCount) {
  SceneObject* root = SceneObject::CreateUI("Root");
  SceneObject* other = SceneObject::CreateUI("Other");
  SceneObject* kid = SceneObject::CreateUI("Kid", root);
  SceneObject::CreateUI("Sibling", root);
  RectTransform* rt = kid->GetRectTransform();
  struct Case {
    const char* what;
    std::function<void()> change;
    // Whether the kid's own stamp must change; the next field says the same for the hierarchy
    // count. The two are independent: a new child moves only the count, a new parent moves both.
    bool placement;
    bool hierarchy;
  };
  // The cases run in order on one kid, and several need the case before them. "same size delta"
  // repeats the value just set, "same sibling slot" finds the kid last already, and "a destroyed
  // child" looks up the New made one step earlier. "sibling order" changes something only because
  // Sibling was created after the kid.
  const std::vector<Case> cases = {
      {"local position", [&] { rt->SetLocalPosition({1, 2, 3}); }, true, false},
      {"anchored position", [&] { rt->SetAnchoredPosition({4, 5}); }, true, false},
      {"anchored position 3D", [&] { rt->SetAnchoredPosition3D({4, 5, 6}); }, true, false},
      {"local rotation", [&] { rt->SetLocalRotation(Quaternion::Euler({0, 0, 30})); }, true, false},
      {"local Euler angles", [&] { rt->SetLocalEulerAngles({0, 10, 0}); }, true, false},
      {"rotate", [&] { rt->Rotate({0, 0, 5}); }, true, false},
      {"world rotation", [&] { rt->SetRotation(Quaternion::Identity()); }, true, false},
      {"world position", [&] { rt->SetPosition({7, 8, 0}); }, true, false},
      {"local scale", [&] { rt->SetLocalScale({2, 2, 1}); }, true, false},
      {"size delta", [&] { rt->SetSizeDelta({30, 40}); }, true, false},
      {"same size delta", [&] { rt->SetSizeDelta({30, 40}); }, false, false},
      {"anchors", [&] { rt->SetAnchorMax({1, 1}); }, true, false},
      {"pivot", [&] { rt->SetPivot({0, 0}); }, true, false},
      {"offset", [&] { rt->SetOffsetMin({1, 1}); }, true, false},
      {"sibling order", [&] { rt->SetAsLastSibling(); }, false, true},
      {"same sibling slot", [&] { rt->SetAsLastSibling(); }, false, false},
      {"parent", [&] { rt->SetParent(other->GetTransform()); }, true, true},
      {"same parent", [&] { rt->SetParent(other->GetTransform()); }, false, false},
      {"a new child", [&] { SceneObject::CreateUI("New", kid); }, false, true},
      {"a destroyed child", [&] { engine::DestroyImmediate(SceneObject::Find("New")); }, false, true},
      {"reading", [&] { (void)rt->Position(); (void)rt->GetRect(); (void)rt->LocalToWorldMatrix(); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters are read before the change, because what is checked is the difference it makes
    // and not a total.
    const uint64_t stamp = rt->changeStamp();
    const uint64_t count = Transform::changeCount();
    const uint64_t hierarchy = Transform::hierarchyCount();
    const uint64_t rootStamp = root->GetTransform()->changeStamp();
    c.change();
    EXPECT_EQ(rt->changeStamp() != stamp, c.placement);
    if (c.placement) {
      // Stamps are drawn from one counter shared by the transforms: a new stamp lies above the
      // count read before the change and equals the count after it. Two stamps can therefore be
      // compared to tell which change came later.
      EXPECT_GT(rt->changeStamp(), count);
      EXPECT_EQ(rt->changeStamp(), Transform::changeCount());
    }
    EXPECT_EQ(Transform::hierarchyCount() != hierarchy, c.hierarchy);
    EXPECT_EQ(root->GetTransform()->changeStamp(), rootStamp);  // a child's change leaves its parent's stamp
  }
}

}  // namespace
