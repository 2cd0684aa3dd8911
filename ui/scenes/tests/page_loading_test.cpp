#include <gtest/gtest.h>

#include "platform/engine/objects/scene_object.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/tests/page_bundle_fixture.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"

namespace ui_scenes_test {
namespace {

using UDesign::Scene::UIPageRegister;
using engine::LogType;

std::string ErrorText(const engine::Value& v) {
  auto e = v.AsHost<engine::ErrorObject>();
  if (!e) return v.ToString();
  try {
    std::rethrow_exception(e->Error());
  } catch (const std::exception& x) {
    return x.what();
  }
}

class PageLoadingTest : public PageBundleTest {};

TEST_F(PageLoadingTest, RegisterFromBundleMapsPagesAndLoaderInstantiatesThem) {
  ShipStandardPages();
  ASSERT_NE(LoadAsset("ui/register.json"), nullptr);
  EXPECT_EQ(UIPageRegister::RegisteredCount(), 3);
  EXPECT_EQ(UIPageRegister::FindPathByName("home"), "ui/home.json");

  auto p = RegisterPagesLoader::LoadAsync<TemplatePage>("home");
  ASSERT_TRUE(Settle(p));
  ASSERT_EQ(p->state(), Promise::State::Resolved);
  auto* page = dynamic_cast<TemplatePage*>(p->result().As<engine::Ref<engine::Object>>().Get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->awakes, 1);
  EXPECT_EQ(page->GetTransform()->Parent(), nullptr);  // at the scene root
  EXPECT_EQ(RootsNamed("Home"), 1);

  TemplatePage* again = RegisterPagesLoader::Load<TemplatePage>("shop");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RootsNamed("Shop"), 1);
}

TEST_F(PageLoadingTest, UnregisteredNameFailsAtOnceAfterTheTwoErrorLines) {
  ShipStandardPages();
  LoadAsset("ui/register.json");
  auto p = RegisterPagesLoader::LoadAsync<TemplatePage>("nowhere");
  EXPECT_EQ(p->state(), Promise::State::Rejected);  // no tick: no load was started
  p->Catch([](engine::Value v) { return v; });
  EXPECT_EQ(ErrorText(p->result()), "Can not find path by pageName = nowhere");
  EXPECT_EQ(RegisterPagesLoader::Load<TemplatePage>("nowhere"), nullptr);
  EXPECT_EQ(CountLogs(LogType::Error, "Can not find path by pageName = nowhere"), 2);
  EXPECT_EQ(CountLogs(LogType::Error, "Register Item Count = 3"), 2);
}

TEST_F(PageLoadingTest, TemplateWithoutPageLeavesNothingBehind) {
  ShipStandardPages();
  LoadAsset("ui/register.json");
  auto p = RegisterPagesLoader::LoadAsync<TemplatePage>("broken");
  p->Catch([](engine::Value v) { return v; });
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_EQ(ErrorText(p->result()), "page loaded is null");
  EXPECT_EQ(RegisterPagesLoader::Load<TemplatePage>("broken"), nullptr);
  Tick();
  EXPECT_EQ(RootsNamed("Broken"), 0);
}

TEST_F(PageLoadingTest, FirstRegisterEntryWinsAndNamelessEntriesAreSkipped) {
  ShipPages({{"Home.json", Template("Home")},
             {"Home.json.guid", "g-home"},
             {"alt/Home.json", Template("AltHome")},
             {"alt/Home.json.guid", "g-alt-home"},
             {"first.json", Register({"g-home", "g-alt-home", "g-unknown"})},
             {"second.json", Register({"g-alt-home"})}});
  LoadAsset("ui/first.json");
  ExpectLog(LogType::Error, "PageName is null. ignore, guid = g-unknown");
  LoadAsset("ui/second.json");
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
  EXPECT_FALSE(UIPageManager::IsPushable("shop"));
  EXPECT_TRUE(UIPageManager::IsPushable("unconfigured"));
}

}  // namespace
}  // namespace ui_scenes_test
