// Pages: canvas sorting, unload strategies, the update node, templates.

#include <memory>
#include <string>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/ui/canvas.h"
#include "scene/sorting/ui_sorting_layer_manager.h"
#include "ui/scenes/tests/ui_scenes_fixture.h"

namespace {

using namespace uitest;
using engine::Canvas;
using engine::SceneObject;
using Tarn::Task::Promise;
using Sort = UIPage::SortOrderStrategy;
using Type = UIPage::PageType;
using OrderMode = UIPage::CustomSortOrderMode;

struct CountingListener : ICanvasSortingCallback {
  void OnParentCanvasSortingChanged() override { ++calls; }
  int calls = 0;
};

class PageTest : public UIScenesTest {
 public:
  SceneObject* RootCanvas(int order) {
    auto* o = SceneObject::CreateUI("Canvas");
    o->AddComponent<Canvas>()->set_sortingOrder(order);
    return o;
  }
};

TEST_F(PageTest, CanvasSortingTable) {
  struct Case {
    const char* name;
    bool canvasAbove;
    PageSettings settings;
    int order;
  };
  const Case cases[] = {
      {"fullscreen auto", true, {.type = Type::FullScreen}, 12},
      {"dialog auto", true, {.type = Type::Dialog}, 15},
      {"fullscreen, no canvas above", false, {.type = Type::FullScreen}, 1},
      {"dialog, no canvas above", false, {.type = Type::Dialog}, 4},
      {"custom relative", true, {.sort = Sort::Custom, .overrideSorting = true, .order = 3, .orderMode = OrderMode::Relative}, 13},
      {"custom absolute", true, {.sort = Sort::Custom, .overrideSorting = true, .order = 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* parent = c.canvasAbove ? RootCanvas(10) : SceneObject::CreateUI("plain");
    Page* page = MakePage("page", parent, c.settings);
    Tick(1);
    ASSERT_NE(page->canvas(), nullptr);
    EXPECT_TRUE(page->canvas()->overrideSorting());
    EXPECT_EQ(page->canvas()->sortingOrder(), c.order);
    EXPECT_NE(page->raycaster(), nullptr);
  }
}

TEST_F(PageTest, SortingTellsTheCanvasListenersAndCanTurnOwnSortingOff) {
  SceneObject* parent = RootCanvas(10);
  Page* page = MakePage("page", parent, {.sort = Sort::None});
  EXPECT_EQ(page->canvas(), nullptr);  // None adds no canvas
  Canvas* own = page->EnsureCanvas();
  own->set_overrideSorting(true);
  CountingListener listener;
  UISortingLayerManager::RegisterCanvasSortingCallback(own, &listener);
  page->UpdateSorting();
  EXPECT_FALSE(own->overrideSorting());
  EXPECT_EQ(listener.calls, 1);
  UISortingLayerManager::UnregisterCanvasSortingCallback(own, &listener);
}

TEST_F(PageTest, AHiddenPageSortsWhenNextEnabled) {
  SceneObject* parent = RootCanvas(10);
  Page* page = MakePage("page", parent, {.visible = false, .type = Type::Dialog});
  parent->GetComponent<Canvas>()->set_sortingOrder(20);
  auto* other = SceneObject::CreateUI("other");
  other->AddComponent<Canvas>()->set_sortingOrder(30);
  page->GetTransform()->SetParent(other->GetTransform());
  EXPECT_EQ(page->canvas()->sortingOrder(), 35);  // a parent change sorts at once
  engine::DestroyImmediate(other->GetComponent<Canvas>());
  EXPECT_TRUE(page->sortingDirty());
  page->Show();
  EXPECT_FALSE(page->sortingDirty());
  EXPECT_EQ(page->canvas()->sortingOrder(), 4);
}

TEST_F(PageTest, WhenPopPageOutsideTheStackIsRenamedAndDestroyed) {
  auto* root = RootCanvas(0);
  auto* scene = root->AddComponent<UIScene>();
  Page* page = MakePage("shop", root, {.unload = UIPage::UnloadStrategy::WhenPop});
  page->Show();
  RecordEvents();
  engine::Ref<UIPage> ref(page);
  page->Hide();
  // OnPopup comes from the page's own OnHide listener.
  const std::string n = UIAssembly::kToBeDestroyName;
  EXPECT_EQ(events, (std::vector<std::string>{"shop:OnLostFocus", "shop:OnInVisible", "shop:OnDisable", n + ":OnPopup",
                                              n + ":OnHide"}));
  EXPECT_EQ(page->Name(), UIAssembly::kToBeDestroyName);
  EXPECT_TRUE(page->aboutToDestroy());
  EXPECT_EQ(scene->GetPage("shop"), nullptr);
  Tick(1);
  EXPECT_TRUE(ref.IsNull());
}

TEST_F(PageTest, WhenHidePageInTheStackIsDestroyedWithoutPopup) {
  auto* root = RootCanvas(0);
  auto* scene = root->AddComponent<UIScene>();
  scene->SetPageStack(std::make_shared<UIScene::PageNode>("bag"));
  Page* page = MakePage("bag", root, {.unload = UIPage::UnloadStrategy::WhenHide});
  page->Show();
  EXPECT_EQ(scene->StackIndexOfPageID("bag"), -1);
  RecordEvents();
  engine::Ref<UIPage> ref(page);
  page->Hide();
  for (const auto& e : events) EXPECT_EQ(e.find("OnPopup"), std::string::npos) << e;
  // Renamed at once: a load in the same frame no longer finds it by name.
  EXPECT_EQ(scene->GetPage("bag"), nullptr);
  EXPECT_TRUE(page->aboutToDestroy());
  Tick(1);
  EXPECT_TRUE(ref.IsNull());
}

TEST_F(PageTest, NeverKeepsAHiddenPage) {
  auto* root = RootCanvas(0);
  root->AddComponent<UIScene>();
  Page* page = MakePage("p", root);
  page->Show();
  page->Hide();
  Tick(1);
  EXPECT_TRUE(engine::Ref<UIPage>(page));
  EXPECT_FALSE(page->aboutToDestroy());
}

TEST_F(PageTest, TheUpdateNodeRunsOnlyWhileVisible) {
  Page* page = MakePage("p", nullptr, {.visible = false});
  auto* node = page->EnsureUpdateNode();
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->Enabled());
  page->Show();
  EXPECT_TRUE(node->Enabled());
  page->Hide();
  EXPECT_FALSE(node->Enabled());
  Page* shown = MakePage("q", nullptr, {.visible = true});
  EXPECT_TRUE(shown->EnsureUpdateNode()->Enabled());
}

TEST_F(PageTest, RemoveFromSceneWithoutASceneLogsAndResolvesNull) {
  Page* page = MakePage("lonely", nullptr);
  auto p = page->RemoveFromScene();
  Tick(1);
  EXPECT_EQ(p->state(), Promise::State::Resolved);
  EXPECT_TRUE(p->result().IsNull());
  ExpectLog(engine::LogType::Error, "lonely was not under a scene. remove failed!");
}

TEST_F(PageTest, APageTemplateInstantiatesWithItsSettings) {
  auto* holder = SceneObject::CreateUI("holder");
  holder->SetActive(false);
  auto* live = SceneObject::CreateUI("shop", holder);
  auto* page = live->AddComponent<UIPage>();
  page->set_pageType(Type::Dialog);
  page->set_unloadStrategy(UIPage::UnloadStrategy::WhenPop);
  page->set_sortStrategy(Sort::Custom);
  page->set_overrideSorting(true);
  page->set_sortingOrder(7);
  UIAssembly::UIEventEntry entry;
  entry._eventType = EventType::OnHide;
  page->uiEvents()->_eventList.push_back(std::move(entry));
  engine::Json data = engine::SceneData::Write(*live);
  auto* tmpl = engine::ObjectTemplate::Create(data, "shop");

  auto* root = RootCanvas(0);
  auto* copy = engine::Instantiate(*tmpl, root);
  auto* made = copy->GetComponent<UIPage>();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pageType(), Type::Dialog);
  EXPECT_EQ(made->unloadStrategy(), UIPage::UnloadStrategy::WhenPop);
  EXPECT_EQ(made->sortStrategy(), Sort::Custom);
  EXPECT_EQ(made->visibleControlMode(), Mode::GameObjectActive);
  EXPECT_TRUE(made->hasAwake());
  EXPECT_FALSE(copy->ActiveSelf());  // hidden by default
  ASSERT_EQ(made->uiEvents()->_eventList.size(), 1u);
  EXPECT_EQ(made->uiEvents()->_eventList[0]._eventType, EventType::OnHide);
  made->Show();
  EXPECT_EQ(made->canvas()->sortingOrder(), 7);
}

}  // namespace
