#pragma once
// An engine with the bundle framework plugged in and a group "UI" of page
// templates, page registers and page configurations built by the packer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"
#include "tools/packer/packer.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_types.h"
#include "ui/scenes/ui_scenes_types.h"

namespace ui_scenes_test {

// A page component for templates that carry no real page.
class TemplatePage : public engine::Behaviour {
 public:
  int awakes = 0;
  void Awake() override { ++awakes; }
  static void Register() {
    static bool done = [] {
      engine::TypeBuilder<TemplatePage>("UIScenesTest.TemplatePage").Base<engine::Behaviour>().Done();
      return true;
    }();
    (void)done;
  }
};

class PageBundleTest : public engine::testing::EngineFixture {
 protected:
  using Files = std::vector<std::pair<std::string, std::string>>;
  using Promise = Tarn::Task::Promise;

  void Configure(engine::EngineConfig& config) override { config.user_layers = {{8, "InvisibleUI"}}; }
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterUIScenesTypes();
    Tarn::XAssets::ResetXAssetsState();
    Tarn::XAssets::RegisterXAssetsTypes();
    Tarn::XAssets::XAssets::InstallAssetReferenceLoaders();
    RegisterUIPageTypes();
    TemplatePage::Register();
  }
  void TearDown() override {
    Tarn::XAssets::ResetXAssetsState();
    Tarn::XAssets::AssetBundleDownloadManager::Reset();
    EngineFixture::TearDown();
  }

  // An object template carrying `page` (a component's script name; empty: none).
  static std::string Template(const std::string& name, const std::string& page = "UIPage") {
    std::string comps = page.empty() ? "[]" : R"([{"$type":")" + page + R"("}])";
    return R"({"name":")" + name + R"(","components":)" + comps + "}";
  }
  static std::string Register(const std::vector<std::string>& guids) {
    std::string items;
    for (const auto& g : guids) items += std::string(items.empty() ? "" : ",") + R"({"_reference":{"_guid":")" + g + "\"}}";
    return R"({"$type":"UDesign.Scene.UIPageRegister","_items":{"_values":[)" + items + "]}}";
  }
  static std::string Configs(const std::vector<std::pair<std::string, bool>>& pages) {
    std::string items;
    for (const auto& [n, p] : pages)
      items += std::string(items.empty() ? "" : ",") + R"({"pageName":")" + n + R"(","pushable":)" + (p ? "true" : "false") + "}";
    return R"({"$type":"UIPageConfigList","_pages":[)" + items + "]}";
  }

  // Packs one bundle "pages" of group "UI" (asset paths "ui/<file>", lower case), ships it
  // inside the app and loads the group.
  void ShipPages(const Files& files) {
    WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["UI"]})");
    std::string src = TempDir() + "/pagesrc";
    WriteFile(src + "/pages/bundle.json",
              R"({"assetbundleName":"pages.tarn3d","groupName":"UI","pathPrefix":"ui"})");
    for (const auto& [path, text] : files) WriteFile(src + "/pages/" + path, text);
    tarn::packer::Pack({src, StreamingPath(""), nullptr});
    Tarn::XAssets::AssetBundleManifestManager::ConfigLocation("UI", {}, -1);
    ASSERT_TRUE(Tarn::XAssets::AssetBundleManifestManager::LoadSyncFromInternal("UI"));
    auto p = Tarn::XAssets::AssetBundleUtil::ReloadAssetBundles("UI", Tarn::XAssets::ReloadOptions::DirtyOnly, false);
    ASSERT_TRUE(Settle(p));
  }
  // The usual set: pages home and shop (not pushable), a template with another component,
  // a template without a page, one register
  // and one configuration list.
  void ShipStandardPages() {
    ShipPages({{"Home.json", Template("Home")},
               {"Home.json.guid", "g-home"},
               {"Shop.json", Template("Shop")},
               {"Shop.json.guid", "g-shop"},
               {"Plain.json", Template("Plain", "UIScenesTest.TemplatePage")},
               {"Plain.json.guid", "g-plain"},
               {"Broken.json", Template("Broken", "")},
               {"Broken.json.guid", "g-broken"},
               {"register.json", Register({"g-home", "g-shop", "g-plain", "g-broken"})},
               {"configs.json", Configs({{"shop", false}})}});
  }
  // The usual set shipped, its register loaded and the bundle page loader installed.
  void ShipAndRegisterPages() {
    ShipStandardPages();
    LoadAsset("ui/register.json");
    UIPageManager::RegisterLoader(std::make_shared<RegisterPagesLoader>());
  }
  static UIPage* PageOf(const Promise::Ptr& p) {
    const auto* ref = p->result().TryGet<engine::Ref<engine::Object>>();
    return ref ? dynamic_cast<UIPage*>(ref->Get()) : nullptr;
  }
  static std::string ErrorText(const engine::Value& v) {
    auto e = v.AsHost<engine::ErrorObject>();
    return e ? e->Message() : v.ToString();
  }
  engine::Object* LoadAsset(const std::string& path) {
    return Tarn::XAssets::XAssets::Load(path, nullptr).Get();
  }

  bool Settle(const Promise::Ptr& p, int frames = 600) {
    return TickUntil([&] { return p->state() != Promise::State::Pending; }, frames);
  }
  // The root objects of the active scene whose name starts with `prefix`.
  static int RootsNamed(const std::string& prefix) {
    int n = 0;
    for (engine::SceneObject* o : engine::SceneManager::GetActiveScene().GetRootObjects())
      if (o->IsAlive() && o->Name().rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

}  // namespace ui_scenes_test
