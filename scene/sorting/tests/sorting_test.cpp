/*
 * Checks how canvas-sorting notifications are delivered: their order, what happens when a listener
 * throws, leaves or is destroyed, and that a dead canvas passes nothing on to a new one. Listener
 * objects write their names to a shared log, so one comparison shows both who was called and in
 * what order. SortingProbe is a component and counts its calls instead, because destruction is
 * tracked for engine objects only.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "scene/sorting/ui_sorting_layer_manager.h"

namespace {

struct Listener : ICanvasSortingCallback {
  Listener(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void OnParentCanvasSortingChanged() override {
    log.push_back(name);
    if (onCall) onCall();
  }
  // Held by reference, so the log is declared ahead of its listeners in each test.
  std::vector<std::string>& log;
  std::string name;
  // Runs after the name is logged, so a hook that throws or unregisters someone still leaves a
  // trace.
  std::function<void()> onCall;
};

class SortingTest : public engine::testing::EngineFixture {};

TEST_F(SortingTest, DirtyCallsTheListenersOfThatCanvasInRegistrationOrder) {
  auto* a = engine::SceneObject::CreateUI("A")->AddComponent<engine::Canvas>();
  auto* b = engine::SceneObject::CreateUI("B")->AddComponent<engine::Canvas>();
  std::vector<std::string> log;
  Listener one(log, "one"), two(log, "two"), other(log, "other");
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &two);
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &one);
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &two);  // kept in its first place
  UISortingLayerManager::RegisterCanvasSortingCallback(b, &other);

  UISortingLayerManager::SetCanvasSortingDirty(a);
  // Registration order decides: "two" came first, and its repeat neither moved nor doubled it.
  EXPECT_EQ(log, (std::vector<std::string>{"two", "one"}));

  log.clear();
  EXPECT_TRUE(UISortingLayerManager::UnregisterCanvasSortingCallback(a, &two));
  // Canvas b has a listener, but not this one.
  EXPECT_FALSE(UISortingLayerManager::UnregisterCanvasSortingCallback(b, &two));
  UISortingLayerManager::SetCanvasSortingDirty(a);
  // A null canvas and one nobody registered under are both quiet, so the log holds just the call
  // for a.
  UISortingLayerManager::SetCanvasSortingDirty(nullptr);
  auto* none = engine::SceneObject::CreateUI("C")->AddComponent<engine::Canvas>();
  UISortingLayerManager::SetCanvasSortingDirty(none);
  EXPECT_EQ(log, (std::vector<std::string>{"one"}));
}

TEST_F(SortingTest, AThrowingListenerReachesTheCallerAndLeavingDuringTheCallIsSafe) {
  auto* a = engine::SceneObject::CreateUI("A")->AddComponent<engine::Canvas>();
  std::vector<std::string> log;
  Listener first(log, "first"), second(log, "second");
  // The first listener removes the second while the notification is under way, which affects later
  // calls only.
  first.onCall = [&] { UISortingLayerManager::UnregisterCanvasSortingCallback(a, &second); };
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &first);
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &second);
  UISortingLayerManager::SetCanvasSortingDirty(a);  // the snapshot still calls second once
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

  // By now only the first listener is registered, and its new hook throws.
  first.onCall = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(UISortingLayerManager::SetCanvasSortingDirty(a), std::runtime_error);
}

TEST_F(SortingTest, ADestroyedCanvasLeavesNoListenersForANewOne) {
  auto* obj = engine::SceneObject::CreateUI("A");
  auto* a = obj->AddComponent<engine::Canvas>();
  std::vector<std::string> log;
  Listener one(log, "one");
  UISortingLayerManager::RegisterCanvasSortingCallback(a, &one);
  // The next canvas may be given the same address; the old entry must not answer for it.
  engine::DestroyImmediate(a);
  auto* b = engine::SceneObject::CreateUI("B")->AddComponent<engine::Canvas>();
  UISortingLayerManager::RegisterCanvasSortingCallback(b, &one);
  EXPECT_EQ(UISortingLayerManager::GetCanvasSortingCallbacks(b).size(), 1u);
  UISortingLayerManager::SetCanvasSortingDirty(b);
  EXPECT_EQ(log, (std::vector<std::string>{"one"}));
}

// A component listener.
class SortingProbe : public engine::Behaviour, public ICanvasSortingCallback {
 public:
  void OnParentCanvasSortingChanged() override { ++calls; }
  int calls = 0;
};

TEST_F(SortingTest, ADestroyedComponentListenerIsSkipped) {
  auto* a = engine::SceneObject::CreateUI("A")->AddComponent<engine::Canvas>();
  auto* probe = engine::SceneObject::Create("P")->AddComponent<SortingProbe>();
  auto* kept = engine::SceneObject::Create("Q")->AddComponent<SortingProbe>();
  UISortingLayerManager::RegisterCanvasSortingCallback(a, probe);
  UISortingLayerManager::RegisterCanvasSortingCallback(a, kept);
  UISortingLayerManager::SetCanvasSortingDirty(a);
  // The probe goes with its scene object and never unregisters, so the manager has to notice by
  // itself.
  engine::DestroyImmediate(probe->GetSceneObject());
  UISortingLayerManager::SetCanvasSortingDirty(a);
  // One call before the destruction and one after it.
  EXPECT_EQ(kept->calls, 2);
  EXPECT_EQ(UISortingLayerManager::GetCanvasSortingCallbacks(a), (std::vector<ICanvasSortingCallback*>{kept}));
}

}  // namespace
