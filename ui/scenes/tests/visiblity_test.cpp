// The visibility tree: modes, nested reports, canvas layers, re-linking.

#include <string>
#include <vector>

#include "platform/engine/ui/canvas.h"
#include "ui/scenes/tests/ui_scenes_fixture.h"

namespace {

using namespace uitest;
using engine::SceneObject;
using engine::Vector3;
using UDesign::UIVisiblity;

class VisiblityTest : public UIScenesTest {
 public:
  // Records every report of `node` as "<name>=<state>".
  void Watch(UIVisiblity* node) {
    // The name is copied at the time of the call, so a later rename of the node does not alter its
    // reports.
    node->set_onVisibleChangeInHierarchy([this, name = node->Name()](bool v) {
      reports.push_back(name + (v ? "=1" : "=0"));
    });
  }
  std::vector<std::string> reports;
};

// Starting hidden looks different per mode: GameObjectActive switches the object off, while
// TransformScale leaves it active and sets the scale to zero. The inactive node must still count
// as initialized.
TEST_F(VisiblityTest, DefaultsApplyAtCreationByMode) {
  auto* active = MakeNode("A", nullptr, Mode::GameObjectActive, false);
  auto* scale = MakeNode("S", nullptr, Mode::TransformScale, false);
  auto* shown = MakeNode("V", nullptr, Mode::TransformScale, true);
  EXPECT_FALSE(active->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(active->initialized());
  EXPECT_TRUE(scale->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(scale->GetTransform()->LocalScale(), Vector3::Zero());
  EXPECT_EQ(shown->GetTransform()->LocalScale(), Vector3::One());
  EXPECT_TRUE(shown->visibleInHierarchy());
  EXPECT_FALSE(scale->visibleInHierarchy());
}

TEST_F(VisiblityTest, ActiveNodeInsideScaleNodeReportsOncePerChange) {
  auto* outer = MakeNode("outer", nullptr, Mode::TransformScale, true);
  auto* inner = MakeNode("inner", outer->GetSceneObject(), Mode::GameObjectActive, true);
  ASSERT_EQ(inner->parentUI(), outer);
  Watch(outer);
  Watch(inner);

  outer->set_visible(false);
  EXPECT_EQ(outer->GetTransform()->LocalScale(), Vector3::Zero());
  // The inner object's own active flag stays set although it is hidden through its parent: the
  // outer node hides by scale and must not write to the inner node's state.
  EXPECT_TRUE(inner->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(inner->visibleInHierarchy());
  // The parent reports before the child, and each of them once per change.
  EXPECT_EQ(reports, (std::vector<std::string>{"outer=0", "inner=0"}));

  reports.clear();
  outer->set_visible(false);  // the same value: nothing is touched or reported
  EXPECT_TRUE(reports.empty());

  outer->set_visible(true);
  EXPECT_EQ(reports, (std::vector<std::string>{"outer=1", "inner=1"}));
  EXPECT_TRUE(inner->visibleSetInHierarchy());
}

// Layers and raycasters belong to each canvas node separately, so hiding the outer node has to
// reach the inner canvas even through a node of another mode.
TEST_F(VisiblityTest, NestedCanvasNodesMoveLayersAndRaycasters) {
  auto* outer = MakeNode("outer", nullptr, Mode::Canvas, true);
  auto* mid = MakeNode("mid", outer->GetSceneObject(), Mode::TransformScale, true);
  auto* inner = MakeNode("inner", mid->GetSceneObject(), Mode::Canvas, true);
  ASSERT_NE(outer->canvas(), nullptr);
  ASSERT_NE(inner->raycaster(), nullptr);
  EXPECT_EQ(outer->GetSceneObject()->Layer(), kUI);
  EXPECT_EQ(inner->GetSceneObject()->Layer(), kUI);

  outer->set_visible(false);
  EXPECT_EQ(outer->GetSceneObject()->Layer(), kInvisible);
  EXPECT_EQ(inner->GetSceneObject()->Layer(), kInvisible);
  EXPECT_FALSE(outer->raycaster()->Enabled());
  EXPECT_FALSE(inner->raycaster()->Enabled());
  EXPECT_FALSE(inner->visibleInHierarchy());
  EXPECT_EQ(mid->GetTransform()->LocalScale(), Vector3::One());  // a scale node is passed through

  // The inner node is now hidden by its own setting while the outer one is still hidden. Showing
  // the outer node must therefore bring back only the outer layer and raycaster, and leave the
  // inner object on layer 8.
  inner->set_visible(false);
  outer->set_visible(true);
  EXPECT_EQ(outer->GetSceneObject()->Layer(), kUI);
  EXPECT_TRUE(outer->raycaster()->Enabled());
  EXPECT_EQ(inner->GetSceneObject()->Layer(), kInvisible);
  EXPECT_FALSE(inner->raycaster()->Enabled());
}

TEST_F(VisiblityTest, DestroyingAMiddleNodeRelinksItsChildren) {
  auto* top = MakeNode("top", nullptr, Mode::TransformScale, true);
  auto* middle = MakeNode("middle", top->GetSceneObject(), Mode::TransformScale, true);
  auto* a = MakeNode("a", middle->GetSceneObject(), Mode::TransformScale, true);
  auto* b = MakeNode("b", middle->GetSceneObject(), Mode::TransformScale, true);
  ASSERT_EQ(top->childUIs(), (std::vector<UIVisiblity*>{middle}));

  // Only the component is destroyed; its object stays in the hierarchy, so a and b keep their
  // transform parent and just the links between nodes change. They move up to top in their former
  // order.
  engine::DestroyImmediate(middle);
  EXPECT_EQ(a->parentUI(), top);
  EXPECT_EQ(b->parentUI(), top);
  EXPECT_EQ(top->childUIs(), (std::vector<UIVisiblity*>{a, b}));

  // Watching a after the relink shows that the new link also carries reports, not just that the
  // pointers are right.
  Watch(a);
  top->set_visible(false);
  EXPECT_EQ(reports, (std::vector<std::string>{"a=0"}));
}

TEST_F(VisiblityTest, ReparentingRelinksAndAPlaceWithoutNodesKeepsTheOldLink) {
  auto* first = MakeNode("first", nullptr, Mode::TransformScale, true);
  auto* second = MakeNode("second", nullptr, Mode::TransformScale, false);
  // An object without a visibility component lies between first and node, so the link must skip
  // over it to the nearest node above.
  auto* plainParent = SceneObject::CreateUI("plain", first->GetSceneObject());
  auto* node = MakeNode("node", plainParent, Mode::TransformScale, true);
  ASSERT_EQ(node->parentUI(), first);
  Watch(node);

  // second was created hidden, so the move alone makes node invisible in the hierarchy, without
  // any set_visible call. The old parent must drop it from its child list.
  node->GetTransform()->SetParent(second->GetTransform());
  EXPECT_EQ(node->parentUI(), second);
  EXPECT_TRUE(first->childUIs().empty());
  EXPECT_EQ(second->childUIs(), (std::vector<UIVisiblity*>{node}));
  EXPECT_FALSE(node->visibleInHierarchy());

  // The cast picks the Transform overload for a null argument. At the root there is no node above
  // to link to, and the link to second is kept.
  node->GetTransform()->SetParent(static_cast<engine::Transform*>(nullptr));
  EXPECT_EQ(node->parentUI(), second);
}

// Switching the object off and on changes what is visible in the hierarchy, hence two reports, but
// not the node's own setting, which stays true throughout.
TEST_F(VisiblityTest, DisablingTheObjectReportsAndEnablingReportsAgain) {
  auto* node = MakeNode("n", nullptr, Mode::TransformScale, true);
  Watch(node);
  node->GetSceneObject()->SetActive(false);
  node->GetSceneObject()->SetActive(true);
  EXPECT_EQ(reports, (std::vector<std::string>{"n=0", "n=1"}));
  EXPECT_TRUE(node->visible());
}

TEST_F(VisiblityTest, ChangingTheModeOfAnInitialisedNodeUndoesTheOldHiding) {
  auto* node = MakeNode("n", nullptr, Mode::TransformScale, false);
  Watch(node);
  // The node is hidden, so the change has two halves: the scale goes back from zero to one, and
  // the canvas way of hiding takes over with layer 8 and a disabled raycaster. It stays hidden, so
  // nothing is reported.
  node->set_visibleControlMode(Mode::Canvas);
  EXPECT_EQ(node->GetTransform()->LocalScale(), Vector3::One());
  EXPECT_EQ(node->GetSceneObject()->Layer(), kInvisible);
  EXPECT_FALSE(node->raycaster()->Enabled());
  node->set_visible(true);
  // This time the node is visible, so it returns to an active object on layer 5, again without a
  // report.
  node->set_visibleControlMode(Mode::GameObjectActive);
  EXPECT_EQ(node->GetSceneObject()->Layer(), kUI);
  EXPECT_TRUE(node->GetSceneObject()->ActiveSelf());
  node->set_visible(false);
  EXPECT_FALSE(node->GetSceneObject()->ActiveSelf());
  // Two mode changes and two set_visible calls give just two reports, one for each real change of
  // visibility.
  EXPECT_EQ(reports, (std::vector<std::string>{"n=1", "n=0"}));
}

// The flag decides whether the search starts at the given object or at its parent: from inner,
// true finds inner itself and false finds outer. A null object gives null.
TEST_F(VisiblityTest, FindParentLooksAtTheObjectOnlyWhenAsked) {
  auto* outer = MakeNode("outer", nullptr, Mode::TransformScale, true);
  auto* inner = MakeNode("inner", outer->GetSceneObject(), Mode::TransformScale, true);
  auto* leaf = SceneObject::CreateUI("leaf", inner->GetSceneObject());
  EXPECT_EQ(UIVisiblity::FindParentUIVisiblity(inner->GetSceneObject(), true), inner);
  EXPECT_EQ(UIVisiblity::FindParentUIVisiblity(inner->GetSceneObject(), false), outer);
  EXPECT_EQ(UIVisiblity::FindParentUIVisiblity(leaf, false), inner);
  EXPECT_EQ(UIVisiblity::FindParentUIVisiblity(nullptr, true), nullptr);
}

// A project whose layer settings lack "InvisibleUI".
class VisiblityWithoutLayerTest : public VisiblityTest {
 protected:
  void Configure(engine::EngineConfig& config) override { config.user_layers.clear(); }
};

// Without the layer, the lookup yields -1, which is not a layer an object could be put on. Hiding
// then leaves the object on layer 5 and works through the raycaster alone.
TEST_F(VisiblityWithoutLayerTest, AnUndefinedLayerIsNeverWritten) {
  auto* node = MakeNode("n", nullptr, Mode::Canvas, true);
  EXPECT_EQ(node->GetSceneObject()->Layer(), kUI);
  node->set_visible(false);
  EXPECT_EQ(node->GetSceneObject()->Layer(), kUI);
  EXPECT_FALSE(node->raycaster()->Enabled());
  EXPECT_EQ(UIVisiblity::InvisibleUILayer(), -1);
  EXPECT_EQ(CountLogs(engine::LogType::Error, ""), 0);
}

}  // namespace
