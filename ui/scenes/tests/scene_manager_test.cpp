// The scene registry and `top`, the counted input mask, the shared UI camera.

#include <string>
#include <vector>

#include "platform/engine/render/camera.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/tests/ui_scenes_fixture.h"
#include "ui/scenes/ui_scene_manager.h"

namespace {

using namespace uitest;
using engine::Camera;
using engine::Canvas;
using engine::LogType;
using engine::RenderMode;
using engine::SceneObject;

class SceneManagerTest : public UIScenesTest {
 public:
  Camera* MakeCamera(const char* name, float depth) {
    auto* cam = SceneObject::Create(name)->AddComponent<Camera>();
    cam->SetDepth(depth);
    return cam;
  }
  // A scene on its own canvas.
  UIScene* MakeScene(const std::string& name, RenderMode mode, Camera* cam, int order) {
    auto* o = SceneObject::CreateUI(name);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->set_renderMode(mode);
    canvas->set_worldCamera(cam);
    canvas->set_sortingOrder(order);
    return o->AddComponent<UIScene>();
  }
  std::vector<std::string> ActiveNames() {
    std::vector<std::string> out;
    for (UIScene* s : UISceneManager::activeScenes()) out.push_back(s->Name());
    return out;
  }
};

TEST_F(SceneManagerTest, TopFollowsCameraDepthCanvasOrderAndOverlay) {
  Camera* deep = MakeCamera("deep", 1);
  Camera* shallow = MakeCamera("shallow", 0);
  MakeScene("onDeep", RenderMode::ScreenSpaceCamera, deep, 0);
  MakeScene("onShallow", RenderMode::ScreenSpaceCamera, shallow, 0);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"onShallow", "onDeep"}));
  EXPECT_EQ(UISceneManager::top()->Name(), "onDeep");

  MakeScene("order5", RenderMode::ScreenSpaceCamera, shallow, 5);
  MakeScene("order2", RenderMode::ScreenSpaceCamera, shallow, 2);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"onShallow", "order2", "order5", "onDeep"}));

  MakeScene("overlay", RenderMode::ScreenSpaceOverlay, nullptr, -100);
  EXPECT_EQ(UISceneManager::top()->Name(), "overlay");
  EXPECT_EQ(UISceneManager::activeSceneCount(), 5);
  EXPECT_EQ(UISceneManager::GetActiveSceneByIndex(0)->Name(), "onShallow");
  EXPECT_THROW(UISceneManager::GetActiveSceneByIndex(5), engine::IndexOutOfRangeError);
  EXPECT_THROW(UISceneManager::GetActiveSceneByIndex(-1), engine::IndexOutOfRangeError);
}

TEST_F(SceneManagerTest, ScenesWithoutCamerasCompareEqualAndTheLaterIsAbove) {
  UIScene* a = MakeScene("a", RenderMode::WorldSpace, nullptr, 9);
  UIScene* b = MakeScene("b", RenderMode::WorldSpace, nullptr, 0);
  EXPECT_EQ(UISceneManager::CompareSceneOrder(a, b), 0);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"a", "b"}));
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"b", "a"}));
  UISceneManager::ResortScenes();
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(SceneManagerTest, TopIsTheRootSceneAndHooksHearEnableAndDisable) {
  std::vector<std::string> heard;
  UISceneManager::set_onUISceneEnable([&](UIScene* s) { heard.push_back("+" + s->Name()); });
  UISceneManager::set_onUISceneDisable([&](UIScene* s) { heard.push_back("-" + s->Name()); });
  UIScene* outer = MakeScene("outer", RenderMode::ScreenSpaceOverlay, nullptr, 0);
  auto* plain = SceneObject::CreateUI("plain", outer->GetSceneObject());
  auto* innerObj = SceneObject::CreateUI("inner", plain);
  innerObj->AddComponent<Canvas>()->set_sortingOrder(3);
  UIScene* inner = innerObj->AddComponent<UIScene>();
  EXPECT_EQ(inner->parentScene(), outer);
  EXPECT_EQ(inner->rootScene(), outer);
  EXPECT_EQ(UISceneManager::top(), outer);
  inner->SetEnabled(false);
  outer->SetEnabled(false);
  EXPECT_EQ(UISceneManager::top(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"+outer", "+inner", "-inner", "-outer"}));
}

TEST_F(SceneManagerTest, ADuplicateNameIsRefusedAndItsDestructionKeepsTheLiveEntry) {
  UIScene* first = MakeScene("main", RenderMode::ScreenSpaceOverlay, nullptr, 0);
  UIScene* dup = MakeScene("main", RenderMode::ScreenSpaceOverlay, nullptr, 1);
  ExpectLog(LogType::Error, "Duplicate Registe Scene:main");
  EXPECT_EQ(UISceneManager::GetScene("main"), first);
  EXPECT_EQ(UISceneManager::activeSceneCount(), 2);  // the duplicate is still drawn
  engine::DestroyImmediate(dup->GetSceneObject());
  EXPECT_EQ(UISceneManager::GetScene("main"), first);
  EXPECT_EQ(UISceneManager::scenes(), (std::vector<UIScene*>{first}));
  engine::DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(UISceneManager::GetScene("main"), nullptr);
  EXPECT_EQ(UISceneManager::activeSceneCount(), 0);
  ExpectLog(LogType::Log, "RegisterScene:main");
  ExpectLog(LogType::Log, "UnRegisterScene:main");
}

TEST_F(SceneManagerTest, ASceneWithoutCanvasLiesBelowAndSaysSo) {
  auto* bare = SceneObject::CreateUI("bare")->AddComponent<UIScene>();
  UIScene* drawn = MakeScene("drawn", RenderMode::WorldSpace, nullptr, 0);
  EXPECT_LT(UISceneManager::CompareSceneOrder(bare, drawn), 0);
  EXPECT_GT(UISceneManager::CompareSceneOrder(drawn, bare), 0);
  ExpectLog(LogType::Error, "UIScene must be under a canvas");
}

// ---- the input mask ----

class MaskTest : public UIScenesTest {};

TEST_F(MaskTest, PushPushPopPop) {
  engine::EventSystem* es = EventSystemManager::Ensure();
  ASSERT_NE(es, nullptr);
  struct Step {
    void (*op)();
    const char* line;
    bool enabledAfter;
  };
  const Step steps[] = {{&EventSystemManager::PushMask, "PushMask 1", false},
                        {&EventSystemManager::PushMask, "PushMask 2", false},
                        {&EventSystemManager::PopMask, "PopMask 2", false},
                        {&EventSystemManager::PopMask, "PopMask 1", true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    ClearLogs();
    s.op();
    EXPECT_EQ(CountLogs(LogType::Log, s.line), 1);
    EXPECT_EQ(es->Enabled(), s.enabledAfter);
  }
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  ExpectNoLog(LogType::Warning);
}

TEST_F(MaskTest, PopAtZeroWarnsAndStaysAtZero) {
  EventSystemManager::PopMask();
  EXPECT_EQ(CountLogs(LogType::Warning, "PopMask more than PushMask!"), 1);
  EXPECT_EQ(CountLogs(LogType::Log, "PopMask 0"), 1);
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  // No event system existed: the pop made one and left input on.
  engine::EventSystem* es = engine::EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_TRUE(es->Enabled());
  EXPECT_NE(es->GetComponent<engine::StandaloneInputModule>(), nullptr);
}

TEST_F(MaskTest, ClearWhilePendingEnablesAtOnceAndLaterPopsWarn) {
  for (int i = 0; i < 3; ++i) EventSystemManager::PushMask();
  EXPECT_FALSE(EventSystemManager::Ensure()->Enabled());
  EventSystemManager::ClearMask();
  EXPECT_TRUE(EventSystemManager::Ensure()->Enabled());
  for (int i = 0; i < 3; ++i) EventSystemManager::PopMask();
  EXPECT_EQ(CountLogs(LogType::Warning, "PopMask more than PushMask!"), 3);
  EXPECT_TRUE(EventSystemManager::Ensure()->Enabled());
}

TEST_F(MaskTest, EnsureTakesAnEventSystemFoundInTheScene) {
  auto* obj = SceneObject::Create("Input");
  auto* found = obj->AddComponent<engine::EventSystem>();
  found->SetEnabled(false);
  ASSERT_EQ(engine::EventSystem::current(), nullptr);
  EXPECT_EQ(EventSystemManager::Ensure(), found);
  EXPECT_EQ(engine::FindObjectsOfType<engine::EventSystem>(true).size(), 1u);
  EXPECT_NE(obj->GetComponent<engine::StandaloneInputModule>(), nullptr);
  EXPECT_EQ(EventSystemManager::Ensure(), found);
}

// ---- the shared UI camera ----

struct CanvasConfig : UICanvasConfig {
  explicit CanvasConfig(int layer) { _layerOfUI = layer; }
};

TEST_F(MaskTest, CanvasConfigBindsTheSharedCamera) {
  auto* o = SceneObject::CreateUI("Canvas");
  auto* canvas = o->AddComponent<Canvas>();
  o->AddComponent<engine::CanvasScaler>()->set_referenceResolution({1920, 1080});
  auto* config = o->AddComponent<CanvasConfig>(37);  // taken modulo 32: layer 5
  Camera* cam = canvas->worldCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam, UICameraManager::defaultCamera());
  EXPECT_EQ(cam->Name(), "UICamera");
  EXPECT_EQ(cam->CullingMask(), 1 << 5);
  EXPECT_FLOAT_EQ(cam->FarClipPlane(), 2000.0f);
  EXPECT_FLOAT_EQ(cam->OrthographicSize(), 540.0f);
  EXPECT_TRUE(cam->Orthographic());
  EXPECT_EQ(cam->ClearFlags(), engine::CameraClearFlags::Depth);
  EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(config->canvas(), canvas);

  auto* second = SceneObject::CreateUI("Second");
  second->AddComponent<Canvas>();
  second->AddComponent<CanvasConfig>(9);
  EXPECT_EQ(cam->CullingMask(), (1 << 5) | (1 << 9));
}

}  // namespace
