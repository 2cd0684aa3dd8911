// Asynchronous scene loads held until activation, unloads and the active scene.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/routines/async_operation.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::SceneManager;
using engine::SceneObject;

class SceneAsyncTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The builder runs when the scene is activated, not when the load is asked for, so built tells
    // whether activation has happened.
    SceneManager::RegisterScene("Level", [this] {
      ++built;
      SceneObject::Create("LevelRoot");
    });
  }
  int built = 0;
};

TEST_F(SceneAsyncTest, LoadHeldAtNinetyPercentUntilAllowed) {
  SceneObject::Create("Old");
  auto op = SceneManager::LoadSceneAsync("Level");
  op->SetAllowSceneActivation(false);
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    Tick();
    progress.push_back(op->Progress());
  }
  // Each tick adds 0.45 until 0.9, where the load stays for as long as activation is not allowed.
  EXPECT_EQ(progress, (std::vector<float>{0.45f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(built, 0);
  // While the load is held the old scene stays whole, so nothing is torn down before the new scene
  // can take its place.
  EXPECT_NE(SceneObject::Find("Old"), nullptr);
  bool completed = false;
  op->AddCompleted([&](engine::AsyncOperation&) { completed = true; });
  op->SetAllowSceneActivation(true);
  // Loading is already complete, so one tick is enough to build the scene, finish the operation
  // and call its callbacks.
  Tick();
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
  EXPECT_EQ(SceneObject::Find("Old"), nullptr);  // single mode replaced the old scene
}

TEST_F(SceneAsyncTest, AdditiveLoadUnloadAndActiveScene) {
  auto op = SceneManager::LoadSceneAsync("Level", engine::LoadSceneMode::Additive);
  EXPECT_TRUE(TickUntil([&] { return op->IsDone(); }, 10));
  ASSERT_EQ(SceneManager::SceneCount(), 2);
  engine::Scene level = SceneManager::GetSceneByName("Level");
  // An additive load leaves the active scene as it was; the switch has to be asked for.
  EXPECT_NE(SceneManager::GetActiveScene().handle, level.handle);
  EXPECT_TRUE(SceneManager::SetActiveScene(level));
  EXPECT_EQ(SceneManager::GetActiveScene().handle, level.handle);
  // No loaded scene has this handle, so the call returns false.
  EXPECT_FALSE(SceneManager::SetActiveScene(engine::Scene{12345}));

  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded().Add(engine::Delegate<void(engine::Scene)>::Keyed(
      this, [&](engine::Scene s) { unloaded.push_back(s.Name().empty() ? "gone" : s.Name()); }));
  auto un = SceneManager::UnloadSceneAsync("Level");
  ASSERT_TRUE(un);
  Tick();
  EXPECT_TRUE(un->IsDone());
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_EQ(SceneObject::Find("LevelRoot"), nullptr);
  EXPECT_EQ(unloaded.size(), 1u);
  // The unloaded scene was the active one, so the remaining scene has to take over.
  EXPECT_NE(SceneManager::GetActiveScene().handle, level.handle);
  // The last scene cannot go; an unknown one is refused.
  EXPECT_EQ(SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene()), nullptr);
  EXPECT_FALSE(SceneManager::UnloadScene("Nowhere"));
}

}  // namespace
