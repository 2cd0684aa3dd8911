/*
 * Builds small trees of update nodes on scene objects, ticks the engine and compares the order in
 * which their callbacks ran. Node attaches a callback that records its object's name, and Frame
 * clears the record, runs one frame and returns it, so the expected results read as lists of
 * names. The tests cover where nodes are placed, changes made during a walk and the once-queue.
 * The last ones check the quit flags and that they start false again in a new engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/pool/app_quitting_check.h"
#include "core/update/app_states.h"
#include "core/update/root_update_behaviour.h"
#include "core/update/update_node.h"
#include "platform/engine/app/application.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using CoreUtilities::UpdateNode;
using engine::LogType;
using engine::SceneObject;

class UpdateNodeTest : public engine::testing::EngineFixture {
 protected:
  // A node on a new object under `parent` whose callback records the object's name.
  UpdateNode* Node(const std::string& name, SceneObject* parent = nullptr) {
    auto* object = SceneObject::Create(name, parent);
    auto* node = object->AddComponent<UpdateNode>();
    node->AddUpdate(Callback(name, [this, name] { order.push_back(name); }));
    return node;
  }
  // The identity of the callback is the shared anchor plus the hash of `key`, not the function.
  // Two calls with the same key therefore compare equal, which lets a test remove a callback by
  // passing an empty lambda with its key.
  static UpdateNode::UpdateAction Callback(const std::string& key, std::function<void()> f) {
    static int anchor;
    return UpdateNode::UpdateAction::Keyed(&anchor, std::hash<std::string>()(key), std::move(f));
  }
  // Destroys what the test made (the core services' objects are kept across loads, elsewhere).
  static void DestroySceneRoots() {
    for (auto* root : engine::SceneManager::GetActiveScene().GetRootObjects()) engine::DestroyImmediate(root);
  }
  // One frame's order of callbacks.
  std::vector<std::string> Frame() {
    order.clear();
    Tick();
    return order;
  }
  std::vector<std::string> order;
};

TEST_F(UpdateNodeTest, ParentsRunBeforeChildrenAndDisabledSubtreesAreSkipped) {
  auto* a = Node("A");
  auto* b = Node("B", a->GetSceneObject());
  Node("C", b->GetSceneObject());
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(a->isRootUpdateNode());
  EXPECT_FALSE(b->isRootUpdateNode());
  // C is still enabled itself, but the walk does not go below a disabled node. The links stay in
  // place, so enabling B brings both back at once.
  b->SetEnabled(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
  b->SetEnabled(true);
  b->GetSceneObject()->SetActive(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
  b->GetSceneObject()->SetActive(true);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(UpdateNodeTest, TreeFollowsTheHierarchy) {
  // `change` gets a tree A > B > C that has already been placed, and `check` looks at the links
  // after the following frames.
  struct Case {
    const char* name;
    std::function<void(UpdateNode* a, UpdateNode* b, UpdateNode* c, UpdateNodeTest* t)> change;
    std::function<void(UpdateNode* a, UpdateNode* b, UpdateNode* c)> check;
  };
  const Case cases[] = {
      {"node inserted between A and B",
       [](UpdateNode* a, UpdateNode* b, UpdateNode*, UpdateNodeTest* t) {
         auto* mid = SceneObject::Create("M", a->GetSceneObject());
         b->GetTransform()->SetParent(mid->GetTransform());
         t->Tick();
         // M has no node yet, so the nearest node above B is still A.
         EXPECT_EQ(b->ParentNode(), a);
         // This marks the new node and not B. B changes its parent because the new node takes over
         // the nodes below it when it is placed.
         mid->AddComponent<UpdateNode>();
       },
       [](UpdateNode* a, UpdateNode* b, UpdateNode*) {
         ASSERT_NE(b->ParentNode(), a);
         EXPECT_EQ(b->ParentNode()->GetSceneObject()->Name(), "M");
         EXPECT_EQ(b->ParentNode()->ParentNode(), a);
       }},
      {"B moved under an object without a node",
       [](UpdateNode*, UpdateNode* b, UpdateNode*, UpdateNodeTest*) {
         b->GetTransform()->SetParent(SceneObject::Create("plain")->GetTransform());
       },
       [](UpdateNode*, UpdateNode* b, UpdateNode* c) {
         EXPECT_TRUE(b->isRootUpdateNode());
         // Moving B's object leaves C's own parent object as it was, so the link from C to B
         // survives.
         EXPECT_EQ(c->ParentNode(), b);
       }},
      {"B's node destroyed",
       [](UpdateNode*, UpdateNode* b, UpdateNode*, UpdateNodeTest*) { engine::Destroy(b); },
       [](UpdateNode* a, UpdateNode*, UpdateNode* c) { EXPECT_EQ(c->ParentNode(), a); }},
  };
  for (const auto& c : cases) {
    auto* na = Node("A");
    auto* nb = Node("B", na->GetSceneObject());
    auto* nc = Node("C", nb->GetSceneObject());
    Tick();
    c.change(na, nb, nc, this);
    // Nodes are placed at the start of a frame's walk, so a node orphaned late in the first frame
    // gets its new parent in the second.
    Tick(2);
    c.check(na, nb, nc);
    DestroySceneRoots();
    Tick();
    EXPECT_EQ(UpdateNode::RootNodeCount(), 0) << c.name;
  }
}

TEST_F(UpdateNodeTest, ThrowingCallbackEndsOnlyThatNodesPass) {
  auto* a = Node("A");
  Node("B", a->GetSceneObject());
  // Sits between two other callbacks of A: the name before it is recorded, "A after" is skipped,
  // and child B still runs.
  a->AddUpdate(Callback("throw", [] { throw engine::InvalidOperationError("node failed"); }));
  a->AddUpdate(Callback("after", [this] { order.push_back("A after"); }));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "B"}));
  ExpectLog(LogType::Exception, "node failed");
}

TEST_F(UpdateNodeTest, SameCallbackTwiceRunsTwiceAndRemoveTakesTheFirst) {
  auto* a = Node("A");
  // Node has already added a callback with the key "A", so this is a second entry equal to the
  // first.
  a->AddUpdate(Callback("A", [this] { order.push_back("A"); }));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "A"}));
  a->RemoveUpdate(Callback("A", [] {}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A"}));
  // The first of these calls takes the last entry, and the second finds nothing and changes
  // nothing.
  a->RemoveUpdate(Callback("A", [] {}));
  a->RemoveUpdate(Callback("A", [] {}));
  EXPECT_TRUE(Frame().empty());
}

TEST_F(UpdateNodeTest, OnceQueueRunsAfterTheWalkIncludingNestedActions) {
  Node("A")->AddUpdate(Callback("queue", [this] {
    UpdateNode::OnceUpdate([this] {
      order.push_back("once 1");
      UpdateNode::OnceUpdate([this] { order.push_back("once 2"); });
    });
  }));
  // Queued before the frame, so it runs ahead of "once 1". Its exception is logged and the rest of
  // the queue still runs.
  UpdateNode::OnceUpdate([] { throw engine::InvalidOperationError("once failed"); });
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "once 1", "once 2"}));
  ExpectLog(LogType::Exception, "once failed");
}

TEST_F(UpdateNodeTest, CallbacksMayChangeTheTreeDuringTheWalk) {
  // `during_b` runs inside B's callback, in the middle of a walk. `first_frame` is the exact order
  // of that frame, while `second_frame` is compared after sorting, so it fixes which nodes run and
  // not their order.
  struct Case {
    const char* name;
    std::function<void(UpdateNode* a, UpdateNode* b, UpdateNode* c)> during_b;
    std::vector<std::string> first_frame;
    std::vector<std::string> second_frame;
  };
  // In the first case the walk stops below B once B's node is gone, so C misses that frame. C is
  // then placed under A before the next walk, which gives A, C. When B destroys A instead, B
  // itself is still alive, so the walk goes on to C.
  const Case cases[] = {
      {"B destroys its own node", [](UpdateNode*, UpdateNode* b, UpdateNode*) { engine::DestroyImmediate(b); },
       {"A", "B"}, {"A", "C"}},
      {"B destroys its own object", [](UpdateNode*, UpdateNode* b, UpdateNode*) {
         engine::DestroyImmediate(b->GetSceneObject());
       },
       {"A", "B"}, {"A"}},
      {"B destroys its child C", [](UpdateNode*, UpdateNode*, UpdateNode* c) { engine::DestroyImmediate(c); },
       {"A", "B"}, {"A", "B"}},
      {"B destroys A", [](UpdateNode* a, UpdateNode*, UpdateNode*) { engine::DestroyImmediate(a); },
       {"A", "B", "C"}, {"B", "C"}},
      {"B adds a node under C", [](UpdateNode*, UpdateNode*, UpdateNode* c) {
         auto* d = SceneObject::Create("D", c->GetSceneObject())->AddComponent<UpdateNode>();
         // Records nothing, so D does not show up in the expected lists.
         d->AddUpdate(UpdateNode::UpdateAction::Keyed(d, 0, [] {}));
       },
       {"A", "B", "C"}, {"A", "B", "C"}},
      {"B moves C to the root", [](UpdateNode*, UpdateNode*, UpdateNode* c) { c->GetTransform()->SetParent(nullptr); },
       {"A", "B", "C"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    auto* na = Node("A");
    auto* nb = Node("B", na->GetSceneObject());
    auto* nc = Node("C", nb->GetSceneObject());
    Tick();
    bool once = true;
    nb->AddUpdate(Callback("change", [&, na, nb, nc] {
      if (!once) return;
      // Cleared before the change, because the callback stays on B and would otherwise repeat the
      // change in the second frame.
      once = false;
      c.during_b(na, nb, nc);
    }));
    EXPECT_EQ(Frame(), c.first_frame) << c.name;
    auto second = Frame();
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, c.second_frame) << c.name;
    DestroySceneRoots();
    Tick();
  }
}

TEST_F(UpdateNodeTest, GetOrAddTakesTheExistingNode) {
  auto* object = SceneObject::Create("X");
  auto* node = UpdateNode::GetOrAdd(object);
  EXPECT_EQ(UpdateNode::GetOrAdd(object), node);
  EXPECT_EQ(object->GetComponents<UpdateNode>().size(), 1u);
}

TEST_F(UpdateNodeTest, CallbackMayRemoveItselfOrAddAnother) {
  auto* a = Node("A");
  // `self` is captured by reference because it does not hold its value yet when the lambda is
  // made. It is read when the callback runs.
  UpdateNode::UpdateAction self = Callback("self", [&] {
    order.push_back("self");
    a->RemoveUpdate(self);
    a->AddUpdate(Callback("added", [this] { order.push_back("added"); }));
  });
  // A is at index 0 and self at 1. Self removes itself and the new callback takes index 1, while
  // the pass moves on to 2 and ends.
  a->AddUpdate(self);
  // Removing shifts the later callbacks down by one, so the one added lands at the index just passed.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "self"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A", "added"}));
}

// ---- app states ----

class AppStatesTest : public engine::testing::EngineFixture {};

TEST_F(AppStatesTest, QuitFlagsTurnTrueAtQuit) {
  ASSERT_NE(engine::SceneObject::Find("AppStates"), nullptr);
  ASSERT_NE(CoreUtilities::RootUpdateBehaviour::Instance(), nullptr);
  EXPECT_FALSE(CoreUtilities::AppStates::quiting());
  EXPECT_FALSE(VK::CommonUtils::AppQuittingCheck::quitting());
  // Starts false, so a handler that is not called fails the test too. The handler must already
  // find the flag set when the quitting event is raised.
  bool seen_in_handler = false;
  engine::Application::quitting().Add(engine::Delegate<void()>::Keyed(this, 0, [&] {
    seen_in_handler = CoreUtilities::AppStates::quiting();
  }));
  engine().Quit();
  Tick();
  EXPECT_TRUE(seen_in_handler);
  EXPECT_TRUE(CoreUtilities::AppStates::quiting());
  EXPECT_TRUE(VK::CommonUtils::AppQuittingCheck::quitting());
}

// The flags live in statics that outlast an engine, so a quit in an earlier test would show here
// if they were not reset.
TEST_F(AppStatesTest, FlagsStartFalseInTheNextEngine) {
  EXPECT_FALSE(CoreUtilities::AppStates::quiting());
  EXPECT_FALSE(VK::CommonUtils::AppQuittingCheck::quitting());
  EXPECT_EQ(UpdateNode::OnceQueueCount(), 0u);
}

}  // namespace
