#include <gtest/gtest.h>

#include "core/pool/app_quitting_check.h"
#include "core/pool/component_pool.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using VK::CommonUtils::ComponentPool;
using VK::CommonUtils::PoolException;
using VK::CommonUtils::PoolExceptionType;

struct Widget : engine::Behaviour {};

class ComponentPoolTest : public engine::testing::EngineFixture {
 protected:
  static Widget* MakeWidget(const std::string& name) {
    return engine::SceneObject::Create(name)->AddComponent<Widget>();
  }
};

TEST_F(ComponentPoolTest, ReleaseParksInactiveAndRequestKeepsLocalValues) {
  ComponentPool<Widget> pool("WidgetPool");
  EXPECT_EQ(pool.ToString(), "WidgetPool");
  auto* w = MakeWidget("w");
  w->GetTransform()->SetLocalPosition({1, 2, 3});
  pool.Release(w);
  EXPECT_EQ(pool.Count(), 1);
  auto* parking = w->GetTransform()->Parent();
  ASSERT_NE(parking, nullptr);
  EXPECT_EQ(parking->GetSceneObject()->Name(), "WidgetPool");
  EXPECT_FALSE(w->GetSceneObject()->ActiveInHierarchy());
  EXPECT_TRUE(parking->GetSceneObject()->Hidden());

  auto* parent = engine::SceneObject::Create("parent");
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  Widget* back = pool.Request(parent->GetTransform());
  EXPECT_EQ(back, w);
  EXPECT_EQ(w->GetTransform()->Parent(), parent->GetTransform());
  EXPECT_EQ(w->GetTransform()->LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_TRUE(w->GetSceneObject()->ActiveInHierarchy());
  try {
    pool.Request();
    ADD_FAILURE();
  } catch (const PoolException& e) {
    EXPECT_EQ(e.type(), PoolExceptionType::NoEnoughItems);
  }
}

TEST_F(ComponentPoolTest, MisuseAndIgnoredReleases) {
  ComponentPool<Widget> pool("P");
  auto* w = MakeWidget("w");
  pool.Release(w);
  try {
    pool.Release(w);
    ADD_FAILURE();
  } catch (const PoolException& e) {
    EXPECT_EQ(e.type(), PoolExceptionType::DuplicateRelease);
  }
  EXPECT_EQ(pool.Count(), 1);
  pool.Release(static_cast<Widget*>(nullptr));
  engine::Ref<Widget> dead = MakeWidget("dead");
  engine::DestroyImmediate(dead->GetSceneObject());
  pool.Release(dead);
  EXPECT_EQ(pool.Count(), 1);
}

TEST_F(ComponentPoolTest, ParkedComponentDestroyedElsewhereIsNeverHandedOut) {
  ComponentPool<Widget> pool("P");
  auto* a = MakeWidget("a");
  auto* b = MakeWidget("b");
  pool.Release(a);
  pool.Release(b);
  engine::DestroyImmediate(b->GetSceneObject());
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.Request(), engine::Ref<Widget>(a));
  engine::DestroyImmediate(a->GetSceneObject());
  pool.Release(MakeWidget("c"));
  engine::DestroyImmediate(pool.Request()->GetSceneObject());
  EXPECT_THROW(pool.Request(), PoolException);
}

TEST_F(ComponentPoolTest, DestroyingTheParkingObjectEmptiesThePool) {
  for (bool global : {true, false}) {
    ComponentPool<Widget> pool("P", global);
    engine::Ref<Widget> a = MakeWidget("a");
    pool.Release(a.Get());
    auto* parking = a->GetTransform()->Parent()->GetSceneObject();
    if (global) {
      engine::Destroy(parking);
    } else {
      engine::SceneManager::LoadScene("Other");  // a non-global pool's object goes with its scene
    }
    Tick();
    EXPECT_EQ(pool.Count(), 0) << global;
    EXPECT_FALSE(a) << global;
    // A later release makes a new parking object.
    auto* w = MakeWidget("w");
    pool.Release(w);
    EXPECT_EQ(w->GetTransform()->Parent()->GetSceneObject()->Name(), "P");
  }
}

TEST_F(ComponentPoolTest, GlobalParkingObjectSurvivesSceneLoads) {
  ComponentPool<Widget> pool("Kept");
  engine::Ref<Widget> w = MakeWidget("w");
  pool.Release(w.Get());
  engine::SceneManager::LoadScene("Other");
  Tick(2);
  EXPECT_TRUE(w);
  EXPECT_EQ(pool.Count(), 1);
}

TEST_F(ComponentPoolTest, NoParkingObjectWhileQuitting) {
  ComponentPool<Widget> pool("Late");
  VK::CommonUtils::AppQuittingCheck::OnQuitting();
  auto* w = MakeWidget("w");
  pool.Release(w);
  EXPECT_EQ(pool.poolNode(), nullptr);
  EXPECT_EQ(w->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(engine::SceneObject::Find("Late"), nullptr);
}

}  // namespace
