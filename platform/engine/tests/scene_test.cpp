// Scene loading, objects kept across loads, start-up hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/tests/lifecycle_probe.h"

namespace {

using engine::LoadSceneMode;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;
using engine::SceneObject;
using engine_test::Events;
using engine_test::Probe;
using Strings = std::vector<std::string>;

class SceneTest : public engine::testing::EngineFixture {
 protected:
  void BeforeStart() override {
    // The event list is shared by all tests in the program, so entries of an earlier test are
    // dropped before the engine starts.
    Events().clear();
    // Registered in the opposite order to the one expected, so the test shows that the phase
    // decides the order and not the registration.
    hooks_.push_back(engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad,
                                                 [] { Events().push_back("after"); }));
    hooks_.push_back(engine::RegisterStartupHook(engine::StartupPhase::BeforeSceneLoad,
                                                 [] { Events().push_back("before"); }));
    SceneManager::RegisterScene("Boot", [] {
      Events().push_back("build Boot");
      SceneObject::Create("BootObject")->AddComponent<Probe>("boot");
    });
    SceneManager::RegisterScene("Second", [] { SceneObject::Create("SecondObject"); });
  }
  std::string FirstScene() const override { return "Boot"; }
  void TearDown() override {
    // Hooks are registered with the engine library rather than with this fixture, so they are
    // taken off again to keep them out of other tests.
    for (int id : hooks_) engine::UnregisterStartupHook(id);
    EngineFixture::TearDown();
  }
  std::vector<int> hooks_;
};

TEST_F(SceneTest, StartupHooksRunAroundTheFirstScene) {
  // Awake and OnEnable run inside AddComponent, while the scene is still being built, and so come
  // before the "after" hook.
  EXPECT_EQ(Events(), (Strings{"before", "build Boot", "boot.Awake", "boot.OnEnable", "after"}));
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Boot");
  EXPECT_EQ(SceneObject::Find("BootObject")->GetScene(), SceneManager::GetActiveScene());
}

TEST_F(SceneTest, SingleLoadKeepsOnlyTheKeptObjects) {
  auto* kept = SceneObject::Create("Kept");
  SceneObject::Create("KeptChild", kept);
  engine::DontDestroyOnLoad(kept);
  // A Ref can be asked after the load whether its object is still alive; a raw pointer could not.
  Ref<SceneObject> boot(SceneObject::Find("BootObject"));
  auto* dropped = SceneObject::Create("Dropped");
  Ref<SceneObject> dropped_ref(dropped);
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded() += engine::Delegate<void(Scene)>::Keyed(
      this, [&unloaded](Scene s) { unloaded.push_back(s.Name()); });

  SceneManager::LoadScene("Second");
  EXPECT_TRUE(dropped_ref);  // the load happens at the start of the next frame
  // Drops the start-up entries, so only what the load causes is left to compare.
  Events().clear();
  Tick();
  EXPECT_FALSE(dropped_ref);
  EXPECT_FALSE(boot);
  EXPECT_EQ(Events(), (Strings{"boot.OnDisable", "boot.OnDestroy"}));
  // The scene that holds the kept objects is not reported as unloaded, nor is it counted in
  // SceneCount below.
  EXPECT_EQ(unloaded, Strings{"Boot"});
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Second");
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  ASSERT_NE(SceneObject::Find("Kept"), nullptr);
  EXPECT_NE(SceneObject::Find("Kept/KeptChild"), nullptr);
  EXPECT_EQ(SceneObject::Find("Kept")->GetScene().Name(), "DontDestroyOnLoad");
  ASSERT_NE(SceneObject::Find("SecondObject"), nullptr);
  EXPECT_EQ(SceneObject::Find("SecondObject")->GetScene(), SceneManager::GetActiveScene());
  // SecondObject is the only root; Kept has its own scene and is not listed here.
  EXPECT_EQ(SceneManager::GetActiveScene().GetRootObjects().size(), 1u);
}

TEST_F(SceneTest, AKeptObjectMovedUnderASceneObjectJoinsThatScene) {
  auto* kept = SceneObject::Create("Kept");
  engine::DontDestroyOnLoad(kept);
  auto* holder = SceneObject::Create("Holder");
  // Objects belong to the scene of their root, so under Holder the kept object leaves the keeping
  // scene and is destroyed with Boot.
  kept->GetTransform()->SetParent(holder->GetTransform());
  Ref<SceneObject> ref(kept);
  SceneManager::LoadScene("Second");
  Tick();
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, KeepingAChildOnlyWarns) {
  auto* parent = SceneObject::Create("Parent");
  auto* child = SceneObject::Create("Child", parent);
  engine::DontDestroyOnLoad(child);
  ExpectLog(engine::LogType::Warning, "root objects only");
  // The call changed nothing but the log: the child still goes with its parent at the next load.
  Ref<SceneObject> ref(child);
  SceneManager::LoadScene("Second");
  Tick();
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheLoadedScenes) {
  bool loaded_additive = false;
  SceneManager::sceneLoaded() += engine::Delegate<void(Scene, LoadSceneMode)>::Keyed(
      this, [&](Scene s, LoadSceneMode m) { loaded_additive = s.Name() == "Second" && m == LoadSceneMode::Additive; });
  SceneManager::LoadScene("Second", LoadSceneMode::Additive);
  Tick();
  EXPECT_TRUE(loaded_additive);
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Boot");
  EXPECT_NE(SceneObject::Find("BootObject"), nullptr);
  EXPECT_EQ(SceneObject::Find("SecondObject")->GetScene(), SceneManager::GetSceneByName("Second"));
}

TEST_F(SceneTest, TheLastSingleLoadOfAFrameWins) {
  SceneManager::LoadScene("Second");
  // No builder is registered under this name, yet the load goes through. It replaces the pending
  // load of "Second", whose builder never runs, so SecondObject is never made.
  SceneManager::LoadScene("Third");
  Tick();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Third");
  EXPECT_EQ(SceneObject::Find("SecondObject"), nullptr);
}

}  // namespace
