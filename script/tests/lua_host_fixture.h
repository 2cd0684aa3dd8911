#pragma once
// An engine with the bundle framework reset, plugin bundles packed by the
// packer into the shipped folder, the plugin environment in the resources and
// helpers to set up the VM and run script text in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/luabind/lua_log.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/lua_manager.h"
#include "tools/packer/packer.h"

namespace lua_host_test {

using Files = std::vector<std::pair<std::string, std::string>>;

class LuaHostTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Tarn::XAssets::ResetXAssetsState();
    Tarn::XAssets::XAssets::InstallAssetReferenceLoaders();
    luabind::SetLogHook([this](int level, std::string_view m) { hook.emplace_back(level, std::string(m)); });
    WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["LuaPlugins"]})");
    WriteFile(ResourcePath("LuaEnv/plugin.txt"), "plugins = {}\nlog = {}\nfunction note(s) log[#log + 1] = s end\n");
  }
  void TearDown() override {
    luabind::SetLogHook(nullptr);
    Tarn::XAssets::ResetXAssetsState();
    EngineFixture::TearDown();
  }

  // A plugin folder: bundle description plus files (path below the plugin -> text).
  static Files Plugin(const std::string& name, const Files& files) {
    Files out = {{name + "/bundle.json", R"({"assetbundleName":")" + name +
                                             R"(","groupName":"LuaPlugins","pathPrefix":"Assets/LuaPlugins/)" + name +
                                             "\"}"}};
    for (const auto& [path, text] : files) out.emplace_back(name + "/" + path, text);
    return out;
  }
  // Packs the plugin folders into the shipped (streaming) folder.
  void ShipPlugins(const std::vector<Files>& plugins) {
    const std::string src = TempDir() + "/plugin_src" + std::to_string(++packs_);
    for (const Files& p : plugins)
      for (const auto& [path, text] : p) WriteFile(src + "/" + path, text);
    tarn::packer::Pack({src, StreamingPath(""), nullptr});
  }
  // The usual pair: "core" (with a page module and `use`) and "ui".
  void ShipCoreAndUi() {
    ShipPlugins({Plugin("core", {{"main.lua.txt", R"(
                   note("core main ran")
                   local page = require("plug://core/ui.page")
                   plugins.core = {
                     __main = function() note("core __main " .. page.title) end,
                     __unload = function() note("core __unload") end,
                     use = function(path) note("use " .. path) end,
                   })"},
                                          {"ui/page.lua.txt", "return { title = 'page' }"}}),
                 Plugin("ui", {{"main.lua.txt", R"(
                   note("ui main ran")
                   plugins.ui = { __main = function() note("ui __main") end })"}})});
  }

  // Helpers are public so that tables of cases (lambdas) can use them.
 public:
  // Sets the VM up (binding over frames) and waits for it.
  void SetupVm() {
    LuaManager::Setup(nullptr);
    ASSERT_TRUE(TickUntil([] { return LuaManager::isInited(); }));
  }
  // Sets up, loads the bundles and runs the plugin environment.
  void SetupWithPlugins() {
    SetupVm();
    auto p = LuaManager::LoadBundles();
    ASSERT_TRUE(TickUntil([&] { return p->state() != Tarn::Task::Promise::State::Pending; }));
    ASSERT_EQ(p->state(), Tarn::Task::Promise::State::Resolved) << p->result().ToString();
    LuaManager::LoadPluginEnv();
    ASSERT_TRUE(LuaManager::IsPluginEnvInited());
  }
  void Run(const std::string& code) {
    ASSERT_TRUE(luabind::testing::RunsOk(LuaManager::Instance()->svr()->Vm(), code));
  }
  std::string Fail(const std::string& code) { return luabind::testing::ErrorOf(LuaManager::Instance()->svr()->Vm(), code); }
  // The script's `log` table, joined with "|".
  std::string Notes() {
    lua_State* L = LuaManager::L();
    lua_getglobal(L, "log");
    std::string out;
    if (lua_istable(L, -1)) {
      for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        out += (out.empty() ? "" : "|") + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    return out;
  }
  bool HookHas(int level, const std::string& part) const {
    for (const auto& [l, m] : hook)
      if (l == level && m.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::pair<int, std::string>> hook;
  int packs_ = 0;
};

}  // namespace lua_host_test
