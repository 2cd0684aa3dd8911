/*
 * Checks how operations bound to a scene object follow its enabling, disabling and destruction.
 * Exts::Bind takes a triple of behaviours in the order enable, disable, destroy, and the binding
 * component on the object keeps one list for each. Probes record their hooks as "id:event"
 * strings, Step advances time, and the tests compare operation state, recorded calls and list
 * sizes.
 */
#include "tween/async/tween_behaviour_binding.h"

#include <gtest/gtest.h>

#include "platform/engine/objects/scene_object.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;
using Exts = TweenBehaviourBindingExts;

class BindingTest : public TweenFixture {
 public:
  engine::SceneObject* object = nullptr;
  void SetUp() override {
    TweenFixture::SetUp();
    object = engine::SceneObject::Create("Bound");
  }
  // Null while nothing has been bound to the object, so call it only after a Bind.
  TweenBehaviourBinding* Binding() { return object->GetComponent<TweenBehaviourBinding>(); }
};

// With no triple given, disabling pauses, enabling resumes and destroying cancels. Time stands at
// 1 through the disabled second, then reaches 2.
TEST_F(BindingTest, DefaultFollowsDisableEnableAndDestroy) {
  auto op = Exts::Bind(MakeProbe(1, 10.0f), object);
  Step(1.0f);
  EXPECT_EQ(op.time(), 1.0f);
  object->SetActive(false);
  EXPECT_TRUE(op.paused());
  Step(1.0f);
  EXPECT_EQ(op.time(), 1.0f);
  object->SetActive(true);
  EXPECT_FALSE(op.paused());
  Step(1.0f);
  EXPECT_EQ(op.time(), 2.0f);
  engine::Destroy(object);
  // A zero step lets the requested destruction happen without adding any tween time.
  Step(0.0f);
  EXPECT_TRUE(op.isCompleted());
  EXPECT_EQ(CountOf("1:complete:Cancelled"), 1);
}

// Binding to an object that is already inactive must pause without waiting for a disable event;
// otherwise the first step would move time to 1.
TEST_F(BindingTest, AnInactiveObjectPausesAtOnce) {
  object->SetActive(false);
  auto op = Exts::Bind(MakeProbe(1, 10.0f), object);
  EXPECT_TRUE(op.paused());
  Step(1.0f);
  EXPECT_EQ(op.time(), 0.0f);
  object->SetActive(true);
  Step(1.0f);
  EXPECT_EQ(op.time(), 1.0f);
}

TEST_F(BindingTest, RanToEndOnEnableIsUsedUpAtOnce) {
  auto op = Exts::Bind(MakeProbe(1, 10.0f), object,
                       {BehaviourType::RanToEnd, BehaviourType::None, BehaviourType::None});
  // The object is active at the bind, so the enable behaviour applies there and then, with no
  // Step.
  EXPECT_TRUE(op.isCompleted());
  EXPECT_TRUE(Binding()->enableBehaviours().empty());
  auto none = Exts::Bind(MakeProbe(2, 10.0f), object, {BehaviourType::None, BehaviourType::None, BehaviourType::None});
  // None is not stored as an item, so the second bind leaves all three lists empty.
  EXPECT_TRUE(Binding()->enableBehaviours().empty());
  EXPECT_TRUE(Binding()->disableBehaviours().empty());
  EXPECT_TRUE(Binding()->destroyBehaviours().empty());
  EXPECT_FALSE(none.isCompleted());
}

TEST_F(BindingTest, ABindDuringTheEnablePassJoinsThePass) {
  object->SetActive(false);
  // Stays uninitialized until the callback runs, which is what the ASSERT below relies on.
  TweenOperation late;
  auto cb = TweenOperation::Callback([&] {
    late = Exts::Bind(MakeProbe(2, 10.0f), object, {BehaviourType::RanToEnd, BehaviourType::None, BehaviourType::None});
  });
  cb.set_paused(true);
  Exts::Bind(cb, object, {BehaviourType::RanToEnd, BehaviourType::None, BehaviourType::None});
  // No Step follows: both the callback and the operation it binds must finish inside this one
  // call.
  object->SetActive(true);
  EXPECT_TRUE(cb.isCompleted());
  ASSERT_TRUE(late.isInitialized());
  EXPECT_TRUE(late.isCompleted());
  EXPECT_EQ(CountOf("2:complete:Succeed"), 1);
  EXPECT_TRUE(Binding()->enableBehaviours().empty());
}

TEST_F(BindingTest, BindingWhileBeingDestroyedAppliesAtOnce) {
  struct Destroyer : engine::Behaviour {
    TweenOperation* slot;
    // Runs while the object is being torn down. The default destroy behaviour must then cancel the
    // new probe at once, as no later destroy event would reach it.
    void OnDestroy() override { *slot = Exts::Bind(MakeProbe(3, 10.0f), GetSceneObject()); }
  };
  TweenOperation bound;
  Exts::Bind(MakeProbe(1, 10.0f), object);  // the binding comes first on the object
  object->AddComponent<Destroyer>()->slot = &bound;
  engine::DestroyImmediate(object);
  ASSERT_TRUE(bound.isInitialized());
  EXPECT_TRUE(bound.isCompleted());
  EXPECT_EQ(CountOf("3:complete:Cancelled"), 1);
}

TEST_F(BindingTest, TwiceBoundAndCancelAll) {
  auto op = MakeProbe(1, 10.0f);
  Exts::Bind(op, object);
  // Binding the same operation again adds a second set of items instead of replacing the first.
  // Pause comes after the default enable behaviour, so the operation ends up paused.
  Exts::Bind(op, object, {BehaviourType::Pause, BehaviourType::None, BehaviourType::None});
  EXPECT_TRUE(op.paused());  // both enable items applied
  EXPECT_EQ(Binding()->enableBehaviours().size(), 2u);
  auto other = Exts::Bind(MakeProbe(2, 10.0f), object);
  TweenOperation::CancelAllBindings(object);
  EXPECT_TRUE(op.isCompleted());
  EXPECT_TRUE(other.isCompleted());
  EXPECT_TRUE(Binding()->enableBehaviours().empty());
  EXPECT_TRUE(Binding()->disableBehaviours().empty());
  EXPECT_TRUE(Binding()->destroyBehaviours().empty());
  auto* bare = engine::SceneObject::Create("Bare");
  // Cancelling on an object that was never bound must not add the component as a side effect.
  TweenOperation::CancelAllBindings(bare);
  EXPECT_EQ(bare->GetComponent<TweenBehaviourBinding>(), nullptr);
}

TEST_F(BindingTest, CompletedItemsAreSweptOnALaterFrame) {
  auto op = Exts::Bind(MakeProbe(1, 0.5f), object);
  Step(1.0f);
  EXPECT_TRUE(op.isCompleted());
  // Completion alone does not remove the item: it is still listed after the step that finished the
  // probe.
  EXPECT_EQ(Binding()->disableBehaviours().size(), 1u);
  Exts::Bind(MakeProbe(2, 10.0f), object);
  // The size would be 2 if the finished item were still there; only the new probe's item is left.
  EXPECT_EQ(Binding()->disableBehaviours().size(), 1u);
  EXPECT_EQ(Binding()->destroyBehaviours().size(), 1u);
}

}  // namespace
