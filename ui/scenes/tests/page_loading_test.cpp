/*
 * Packs templates, registers and configuration lists into a bundle, loads them through the asset
 * framework and then fetches pages by name. The first group of tests calls the register-based
 * loader directly and counts the instances it leaves at the scene root. The second group goes
 * through UIPageManager, which puts a cache and in-flight records over that same loader. A
 * register asset has to be loaded before its pages are asked for, because loading it fills the
 * table from name to path. Promises need ticks to settle, so the tests wait before reading a
 * result, except where an immediate answer is the point.
 */
#include <gtest/gtest.h>

#include "platform/engine/objects/scene_object.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/tests/page_bundle_fixture.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"

namespace ui_scenes_test {
namespace {

using UDesign::Scene::UIPageRegister;
using engine::LogType;

// Installs no page loader in the manager; each test ships its own files and loads the assets it
// needs.
class PageLoadingTest : public PageBundleTest {};

TEST_F(PageLoadingTest, RegisterFromBundleMapsPagesAndLoaderInstantiatesThem) {
  ShipStandardPages();
  ASSERT_NE(LoadAsset("ui/register.json"), nullptr);
  EXPECT_EQ(UIPageRegister::RegisteredCount(), 4);
  // The page name is the file name in lower case without its extension: Home.json is packed as
  // ui/home.json and found as "home".
  EXPECT_EQ(UIPageRegister::FindPathByName("home"), "ui/home.json");

  auto p = RegisterPagesLoader::LoadAsyncAs<TemplatePage>("plain");
  ASSERT_TRUE(Settle(p));
  ASSERT_EQ(p->state(), Promise::State::Resolved);
  // The promise carries a Ref to the base Object type, so the page has to be cast back to its own
  // type.
  auto* page = dynamic_cast<TemplatePage*>(p->result().As<engine::Ref<engine::Object>>().Get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->awakes, 1);
  EXPECT_EQ(page->GetTransform()->Parent(), nullptr);  // at the scene root
  EXPECT_EQ(RootsNamed("Plain"), 1);

  // The loader itself keeps no cache, so a second request for the same name makes a second
  // instance and the root count goes from 1 to 2.
  TemplatePage* again = RegisterPagesLoader::LoadAs<TemplatePage>("plain");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RootsNamed("Plain"), 2);
}

TEST_F(PageLoadingTest, UnregisteredNameFailsAtOnceAfterTheTwoErrorLines) {
  ShipStandardPages();
  LoadAsset("ui/register.json");
  auto p = RegisterPagesLoader::LoadAsyncAs<TemplatePage>("nowhere");
  EXPECT_EQ(p->state(), Promise::State::Rejected);  // no tick: no load was started
  p->Catch([](engine::Value v) { return v; });
  EXPECT_EQ(ErrorText(p->result()), "Can not find path by pageName = nowhere");
  EXPECT_EQ(RegisterPagesLoader::LoadAs<TemplatePage>("nowhere"), nullptr);
  // The async and the sync call each look the name up once and log both lines once, which gives
  // two of each. The 4 in the second line is the number of pages in the standard register.
  EXPECT_EQ(CountLogs(LogType::Error, "Can not find path by pageName = nowhere"), 2);
  EXPECT_EQ(CountLogs(LogType::Error, "Register Item Count = 4"), 2);
}

TEST_F(PageLoadingTest, TemplateWithoutPageLeavesNothingBehind) {
  ShipStandardPages();
  LoadAsset("ui/register.json");
  auto p = RegisterPagesLoader::LoadAsyncAs<UIPage>("broken");
  p->Catch([](engine::Value v) { return v; });
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_EQ(ErrorText(p->result()), "page loaded is null");
  EXPECT_EQ(RegisterPagesLoader::LoadAs<UIPage>("broken"), nullptr);
  // This template does have a component, TemplatePage, but the picker asks for a UIPage, so the
  // instance is dropped just like the empty one.
  EXPECT_EQ(RegisterPagesLoader::LoadAs<UIPage>("plain"), nullptr);  // a template without a UIPage
  // Lets pending destruction finish before the roots are counted.
  Tick();
  EXPECT_EQ(RootsNamed("Plain"), 0);
  EXPECT_EQ(RootsNamed("Broken"), 0);
}

TEST_F(PageLoadingTest, FirstRegisterEntryWinsAndNamelessEntriesAreSkipped) {
  // Both templates reduce to the page name "home", and g-unknown belongs to no packed file. The
  // first register lists g-home ahead of g-alt-home, so ui/home.json takes the name.
  ShipPages({{"Home.json", Template("Home")},
             {"Home.json.guid", "g-home"},
             {"alt/Home.json", Template("AltHome")},
             {"alt/Home.json.guid", "g-alt-home"},
             {"first.json", Register({"g-home", "g-alt-home", "g-unknown"})},
             {"second.json", Register({"g-alt-home"})}});
  LoadAsset("ui/first.json");
  ExpectLog(LogType::Error, "PageName is null. ignore, guid = g-unknown");
  LoadAsset("ui/second.json");
  // Still one entry: the duplicate inside the first register, the unknown guid and the second
  // register's repeat have all added nothing.
  EXPECT_EQ(UIPageRegister::RegisteredCount(), 1);
  EXPECT_EQ(UIPageRegister::FindPathByName("home"), "ui/home.json");
}

TEST_F(PageLoadingTest, ConfigListFromBundleRegistersPushable) {
  ShipPages({{"configs.json", Configs({{"shop", false}, {"home", false}})},
             {"more.json", Configs({{"home", true}})}});
  EXPECT_EQ(UIPageManager::GetPageConfig("shop"), nullptr);
  LoadAsset("ui/configs.json");
  ASSERT_NE(UIPageManager::GetPageConfig("shop"), nullptr);
  EXPECT_FALSE(UIPageManager::GetPageConfig("shop")->pushable);
  EXPECT_FALSE(UIPageManager::IsPushable("home"));
  LoadAsset("ui/more.json");  // a later list replaces the earlier configuration
  EXPECT_TRUE(UIPageManager::IsPushable("home"));
  // The second list does not mention shop, so shop keeps its earlier setting: replacement goes
  // page by page, not list by list.
  EXPECT_FALSE(UIPageManager::IsPushable("shop"));
  // A page without a configuration counts as pushable.
  EXPECT_TRUE(UIPageManager::IsPushable("unconfigured"));
}

// Fixture for the manager tests: the standard pages are shipped, their register is loaded and the
// bundle loader is installed before each test.
class PageManagerTest : public PageBundleTest {
 protected:
  void SetUp() override {
    PageBundleTest::SetUp();
    ShipAndRegisterPages();
    UIPageManager::set_onPagePrepared([this](UIPage* p) { prepared.push_back(p->Name()); });
  }
  // Page names in the order the manager reported them as prepared. Its length shows how many loads
  // really produced a page, however many calls asked for one.
  std::vector<std::string> prepared;
};

TEST_F(PageManagerTest, TwoAsyncLoadsShareOneLoad) {
  auto a = UIPageManager::LoadAsync("home");
  auto b = UIPageManager::LoadAsync("home");
  EXPECT_EQ(a, b);
  // Two calls, one record: the second call joined the load already running.
  EXPECT_EQ(UIPageManager::inFlightCount(), 1);
  ASSERT_TRUE(Settle(a));
  UIPage* page = PageOf(a);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name(), "home");
  EXPECT_EQ(UIPageManager::Get("home"), page);
  EXPECT_EQ(UIPageManager::inFlightCount(), 0);
  // The name check is case sensitive, so "Home" matches only an instance that still has its
  // template's name, not the cached "home".
  EXPECT_EQ(RootsNamed("Home"), 0);  // renamed from its clone name
  EXPECT_EQ(prepared, std::vector<std::string>{"home"});
  // Cached: answered without the loader.
  auto c = UIPageManager::LoadAsync("home");
  EXPECT_EQ(c->state(), Promise::State::Resolved);
  EXPECT_EQ(UIPageManager::Load("home"), page);
  EXPECT_EQ(UIPageManager::pages(), std::vector<UIPage*>{page});
}

TEST_F(PageManagerTest, SyncLoadDuringAnAsyncLoadWinsAndTheLateCopyIsDestroyed) {
  auto a = UIPageManager::LoadAsync("shop");
  // Does not wait for the async load above; it makes its own instance and puts it in the cache
  // while the other is still on its way.
  UIPage* sync = UIPageManager::Load("shop");
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(Settle(a));
  // The late load resolves to the page already cached, so both callers end up with the same
  // object.
  EXPECT_EQ(PageOf(a), sync);
  ExpectLog(engine::LogType::Warning, "Page already exists in cache. destroy duplicate loaded page :shop");
  Tick();
  // The lower case name is the cached page. The upper case one would be the late copy under its
  // template name, which must be gone.
  EXPECT_EQ(RootsNamed("shop"), 1);
  EXPECT_EQ(RootsNamed("Shop"), 0);
  EXPECT_EQ(prepared, std::vector<std::string>{"shop"});
}

TEST_F(PageManagerTest, APageDestroyedWithItsObjectIsLoadedAgain) {
  UIPage* first = UIPageManager::Load("home");
  ASSERT_NE(first, nullptr);
  // The object is destroyed without telling the manager, so Get has to notice that its cached page
  // is dead.
  engine::Destroy(first->GetSceneObject());
  Tick();
  EXPECT_EQ(UIPageManager::Get("home"), nullptr);
  auto p = UIPageManager::LoadAsync("home");
  ASSERT_TRUE(Settle(p));
  ASSERT_NE(PageOf(p), nullptr);
  EXPECT_EQ(UIPageManager::Get("home"), PageOf(p));
  EXPECT_EQ(prepared.size(), 2u);
}

TEST_F(PageManagerTest, FailuresLeaveNoRecord) {
  auto p = UIPageManager::LoadAsync("broken");
  p->Catch([](engine::Value v) { return v; });
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_EQ(ErrorText(p->result()), "page loaded is null");
  // The failed load has given up its in-flight record, so a later request starts afresh instead of
  // joining a rejected promise.
  EXPECT_EQ(UIPageManager::inFlightCount(), 0);
  EXPECT_EQ(UIPageManager::Load("broken"), nullptr);
  // A page placed by hand under a cached name is a duplicate.
  UIPage* home = UIPageManager::Load("home");
  auto* twin = engine::SceneObject::CreateUI("home", static_cast<engine::Transform*>(nullptr))->AddComponent<UIPage>();
  EXPECT_THROW(UIPageManager::AddToCache(twin), engine::ArgumentError);
  // The rejected twin has not displaced the page that was cached first.
  EXPECT_EQ(UIPageManager::Get("home"), home);
}

TEST_F(PageManagerTest, NoLoaderFailsInsideTheCall) {
  UIPageManager::RegisterLoader(nullptr);
  EXPECT_THROW(UIPageManager::Load("home"), engine::InvalidOperationError);
  // The async form throws to its caller as well, instead of returning a rejected promise.
  EXPECT_THROW(UIPageManager::LoadAsync("home"), engine::InvalidOperationError);
}

}  // namespace
}  // namespace ui_scenes_test
