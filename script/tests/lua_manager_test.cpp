#include <filesystem>

#include "boot/xassets/bundle_loader.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/luabind/lua_server.h"
#include "script/tests/lua_host_fixture.h"

namespace lua_host_test {
namespace {

using engine::LogType;
using engine::Value;
using Tarn::Task::Promise;

std::shared_ptr<LuaManager::LuaManagerBootOptions> BootOptions(const std::string& plugin) {
  auto o = std::make_shared<LuaManager::LuaManagerBootOptions>();
  o->launchPlugin = plugin;
  return o;
}

TEST_F(LuaHostTest, BootLaunchesTheFirstPluginFromAPackedBundle) {
  ShipCoreAndUi();
  engine::RoutineHandle boot = LuaManager::Boot(BootOptions("core"));
  ASSERT_TRUE(TickUntil([&] { return !boot.IsRunning(); }));
  EXPECT_EQ(Notes(), "core main ran|core __main page");
  LuaManager* m = LuaManager::Instance();
  EXPECT_TRUE(m->IsPluginLoaded("core"));
  EXPECT_FALSE(m->IsPluginLoaded("ui"));
  EXPECT_EQ(m->GetPluginList(false), (std::vector<std::string>{"core", "ui"}));
  ASSERT_NE(m->PluginFolder("core"), nullptr);
  EXPECT_EQ(*m->PluginFolder("core"), "Assets/LuaPlugins/core");
  // The manager survives scene loads.
  engine::SceneManager::LoadScene("Other");
  Tick();
  EXPECT_EQ(LuaManager::Instance(), m);
  EXPECT_TRUE(LuaManager::isInited());
}

TEST_F(LuaHostTest, AutoBootOnStartAndPluginListWithoutEntries) {
  ShipPlugins({Plugin("core", {{"main.lua.txt", "plugins.core = { __main = function() note('auto') end }"}}),
               Plugin("art.tarn3d", {{"icons/a.txt", "not a plugin"}})});
  auto* m = engine::SceneObject::Create("Boot")->AddComponent<LuaManager>();
  m->autoBoot = true;
  m->autoBootPlugin = "core";
  EXPECT_EQ(LuaManager::Instance(), m);
  ASSERT_TRUE(TickUntil([&] { return LuaManager::Instance()->IsPluginLoaded("core") && !Notes().empty(); }));
  EXPECT_EQ(Notes(), "auto");
  EXPECT_EQ(LuaManager::options()->launchPlugin, "core");
  // Bundles whose entry the cache did not find are still listed.
  EXPECT_EQ(m->GetPluginList(true), (std::vector<std::string>{"art", "core"}));
  EXPECT_EQ(m->PluginFolder("art.tarn3d"), nullptr);
}

TEST_F(LuaHostTest, LoaderMapsNames) {
  ShipCoreAndUi();
  SetupWithPlugins();
  LuaManager* m = LuaManager::Instance();
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(TempDir());
  WriteFile(TempDir() + "/data/test.lua", "return 'disk'");
  struct Case {
    std::string name;
    std::optional<std::string> bytes;
    std::string error;  // logged error text ("" none)
  } cases[] = {
      {"plug://core", std::nullopt, "error"},
      {"plug://Core/ui.page.lua", "return { title = 'page' }", ""},
      {"plug://core/ui.page", "return { title = 'page' }", ""},
      {"plug://core/missing", std::nullopt, "Assets/LuaPlugins/core/missing.lua.txt"},
      {"plug://nope/main.lua", std::nullopt, "Can not find a plugin named nope"},
      {"file://data.test", "return 'disk'", ""},
      {"file://data.test.lua", "return 'disk'", ""},
      {"LuaEnv/plugin.txt", ReadFile(ResourcePath("LuaEnv/plugin.txt")), ""},
      {"LuaEnv.plugin", ReadFile(ResourcePath("LuaEnv/plugin.txt")), ""},
      {"No.such.resource", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ClearLogs();
    EXPECT_EQ(m->LoadFile(c.name), c.bytes) << c.name;
    if (c.error.empty()) EXPECT_EQ(CountLogs(LogType::Error, ""), 0) << c.name;
    else EXPECT_EQ(CountLogs(LogType::Error, c.error), 1) << c.name;
  }
  EXPECT_THROW(m->LoadFile("file://no.such.file"), std::runtime_error);
  // require goes through the same loader; a missing file names itself.
  Run("assert(require('file://data.test') == 'disk')");
  EXPECT_NE(Fail("require('plug://core/absent')").find("plug://core/absent"), std::string::npos);
  std::filesystem::current_path(cwd);
}

TEST_F(LuaHostTest, PluginUtilAndPathHelpers) {
  ShipCoreAndUi();
  SetupWithPlugins();
  struct Case {
    std::string url, plug, path;
    bool exists;
  } cases[] = {
      {"plug://Core/ui.page.lua", "Core", "ui.page.lua", true},
      {"plug://core/ui.page.txt", "core", "ui.page.txt", true},
      {"plug://core/main", "core", "main", true},
      {"plug://core/nothing", "core", "nothing", false},
      {"ui/page", "", "ui/page", false},
  };
  for (const Case& c : cases) {
    std::string plug, path;
    LuaPluginUtil::ExtractUrl(c.url, plug, path);
    EXPECT_EQ(plug, c.plug) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
    EXPECT_EQ(LuaPluginUtil::ExistFile(c.url), c.exists) << c.url;
  }
  ClearLogs();
  EXPECT_FALSE(LuaManager::ExistFile("Nope", "main"));
  ExpectLog(LogType::Error, "search failed :Nope:main");

  std::string plugin, file;
  LuaManager::ExtractFullpath("Assets/LuaPlugins/core/ui/page.lua.txt", plugin, file);
  EXPECT_EQ(plugin, "core");
  EXPECT_EQ(file, "ui");
  LuaManager::ExtractFullpath("Assets/LuaPlugins/core/main.lua", plugin, file);
  EXPECT_EQ(plugin, "core");
  EXPECT_EQ(file, "main");
  LuaManager::ExtractFullpath("loose", plugin, file);
  EXPECT_EQ(plugin, "");

  // Out parameters come back as extra results; GetPluginPath looks on disk.
  Run(R"(
    local plug, path = LuaPluginUtil.ExtractUrl("plug://core/a.b")
    assert(plug == "core" and path == "a.b", tostring(plug) .. tostring(path))
    assert(LuaPluginUtil.ExistFile("core", "ui.page.lua"))
    assert(LuaManager.manifestName == "LuaPlugins")
    assert(LuaManager.GetPluginPath("nowhere") == nil)
  )");
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(TempDir());
  std::filesystem::create_directories("Assets/LuaPlugins/core");
  EXPECT_EQ(LuaManager::GetPluginPath("core"), "Assets/LuaPlugins/core");
  std::filesystem::current_path(cwd);
}

TEST_F(LuaHostTest, LaunchRules) {
  ShipCoreAndUi();
  SetupWithPlugins();
  // Launch routines started together run their entry files in start order.
  LuaManager::Instance()->LaunchAllPlugin();
  Tick();
  EXPECT_EQ(Notes(), "core main ran|core __main page|ui main ran|ui __main");

  // A loaded plugin: a warning and the callback with null, at once, without running main.lua.
  int calls = 0;
  std::optional<std::string> got = "unset";
  LuaManager::LaunchPlugin("core", [&](std::optional<std::string> m) {
    ++calls;
    got = m;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, std::nullopt);
  ExpectLog(LogType::Warning, "IsPluginLoaded:core");
  EXPECT_EQ(Notes(), "core main ran|core __main page|ui main ran|ui __main");

  // Relaunch: __unload first, then the entry file again.
  Run("log = {}");
  LuaManager::Relaunch("core");
  Tick();
  EXPECT_EQ(Notes(), "core __unload|core main ran|core __main page");

  // Reboot unloads everything and relaunches the entry plugin.
  Run("log = {}");
  LuaManager::Reboot("ui");
  Tick();
  EXPECT_EQ(Notes(), "core __unload|ui main ran|ui __main");
  EXPECT_FALSE(LuaManager::Instance()->IsPluginLoaded("core"));

  // UseFile calls the plugin's `use`; FindLuaVar reads a field of the plugin table.
  LuaManager::LaunchPlugin("core", nullptr);
  Run("log = {}");
  LuaManager::UseFile("Assets/LuaPlugins/core/ui/page.lua.txt");
  EXPECT_EQ(Notes(), "use ui");
  EXPECT_TRUE(LuaManager::FindLuaVar("core", "use").AsHost<engine::ScriptFunction>() != nullptr);
  EXPECT_TRUE(LuaManager::FindLuaVar("core", "nothing").IsNull());
  EXPECT_TRUE(LuaManager::FindLuaVar("absent", "use").IsNull());
  ExpectLog(LogType::Error, "Can not find plugin named : absent");
}

TEST_F(LuaHostTest, LaunchFailures) {
  ShipPlugins({Plugin("broken", {{"main.lua.txt", "plugins.broken = {"}}),
               Plugin("nomain", {{"main.lua.txt", "plugins.nomain = {}"}}),
               Plugin("late", {{"main.lua.txt", "function register() plugins.late = { __main = function() note('late') end } end"}}),
               Plugin("throws", {{"main.lua.txt", "plugins.throws = { __main = function() error('boom') end }"}})});
  SetupWithPlugins();
  std::vector<std::optional<std::string>> got;
  auto cb = [&](std::optional<std::string> m) { got.push_back(m); };

  // Does not compile: logged through the hook with the plugin's name; no callback.
  engine::RoutineHandle h = LuaManager::LaunchPlugin("broken", cb);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(HookHas(luabind::kLogError, "LaunchPlugin broken"));
  EXPECT_TRUE(HookHas(luabind::kLogError, "plug://broken/main.lua"));
  // No __main: the message reaches the callback.
  LuaManager::LaunchPlugin("nomain", cb);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "plugin nomain has no function __main");
  ExpectLog(LogType::Error, "plugin nomain has no function __main");
  // A script error in __main is the binding's report, not the callback's.
  LuaManager::LaunchPlugin("throws", cb);
  EXPECT_EQ(got.size(), 1u);
  EXPECT_TRUE(HookHas(luabind::kLogError, "boom"));
  // A plugin that registers later is waited for, frame by frame.
  h = LuaManager::LaunchPlugin("late", cb);
  Tick(3);
  EXPECT_TRUE(h.IsRunning());
  Run("register()");
  Tick();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(Notes(), "late");
}

TEST_F(LuaHostTest, UnloadAllWalksASnapshot) {
  ShipPlugins({Plugin("a", {{"main.lua.txt", R"(plugins.a = { __main = function() end,
                 __unload = function() note("a") LuaManager.Unload("b") end })"}}),
               Plugin("b", {{"main.lua.txt", R"(plugins.b = { __main = function() end,
                 __unload = function() note("b") end })"}}),
               Plugin("c", {{"main.lua.txt", R"(plugins.c = { __main = function() end,
                 __unload = function() note("c") end })"}})});
  SetupWithPlugins();
  LuaManager::Instance()->LaunchAllPlugin();
  Tick();
  Run("plugins[1] = { __unload = function() note('numeric') end }");
  LuaManager::UnloadAll();
  std::string notes = Notes();
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(std::count(notes.begin(), notes.end(), n[0]), 1) << notes;
  EXPECT_EQ(notes.find("numeric"), std::string::npos);
  Run("assert(plugins.a == nil and plugins.b == nil and plugins.c == nil and plugins[1] ~= nil)");
}

TEST_F(LuaHostTest, CacheOnlyWithAnUncachedManifestUsesTheShippedPlugins) {
  ShipCoreAndUi();
  auto o = BootOptions("core");
  o->loadStrategy = LuaManager::AssetBundlesLoadStrategy::CacheOnly;
  o->manifestUrls = std::vector<std::string>{"http://127.0.0.1:9/LuaPlugins"};
  o->manifestVerion = 7;
  o->assetbundleUrls = std::vector<std::pair<std::string, std::vector<std::string>>>{
      {"core", {"http://127.0.0.1:9/core"}}, {"ui", {"http://127.0.0.1:9/ui"}}};
  engine::RoutineHandle boot = LuaManager::Boot(o);
  ASSERT_TRUE(TickUntil([&] { return !boot.IsRunning(); }));
  EXPECT_EQ(Notes(), "core main ran|core __main page");
  for (const char* name : {"core", "ui"}) {
    auto loader =
        std::dynamic_pointer_cast<Tarn::XAssets::AssetBundleRuntimeLoader>(Tarn::XAssets::AssetBundleManager::GetLoader(name));
    ASSERT_TRUE(loader) << name;
    // No download address is left: the loader reads the shipped copy.
    for (const std::string& url : loader->urls()) EXPECT_EQ(url.find("127.0.0.1"), std::string::npos) << url;
  }
}

TEST_F(LuaHostTest, SetupReportsWholePercentAndASecondSetupClosesTheFirstVm) {
  std::vector<float> progress;
  LuaManager::Setup([&](float p) { progress.push_back(p); });
  ASSERT_TRUE(TickUntil([] { return LuaManager::isInited(); }));
  ASSERT_GE(progress.size(), 2u);  // the lists bind over several frames
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  for (float p : progress) EXPECT_FLOAT_EQ(p * 100.0f, std::round(p * 100.0f));
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  lua_State* first = LuaManager::L();
  LuaManager::LoadPluginEnv();
  luabind::LuaRef held(LuaManager::Instance()->svr()->Vm(), LUA_GLOBALSINDEX);
  ASSERT_TRUE(held.IsValid());
  LuaManager::Setup(nullptr);
  EXPECT_FALSE(LuaManager::isInited());
  EXPECT_FALSE(LuaManager::IsPluginEnvInited());
  ASSERT_TRUE(TickUntil([] { return LuaManager::isInited(); }));
  EXPECT_FALSE(held.IsValid());  // the first VM is closed
  EXPECT_NE(LuaManager::L(), nullptr);
  (void)first;
}

TEST_F(LuaHostTest, ServerReportsProgressPerFrameSlice) {
  auto* host = engine::SceneObject::Create("Host")->AddComponent<LuaManager>();
  luabind::LuaSvr svr;
  std::vector<luabind::LuaSvr::Binder> binders(2 * luabind::LuaSvr::kBindersPerFrame,
                                               [](lua_State*) { return true; });
  std::vector<int> percents;
  bool done = false;
  svr.Init(*host, binders, [&](int p) { percents.push_back(p); }, [&] { done = true; }, 0);
  EXPECT_EQ(percents, std::vector<int>{50});
  EXPECT_FALSE(svr.IsInited());
  Tick();
  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  EXPECT_TRUE(done);
  EXPECT_TRUE(svr.IsInited());
  // Without option 2 the native modules are not registered.
  EXPECT_FALSE(svr.Vm().DoString("require('libluabitwise')"));
}

TEST_F(LuaHostTest, DoFileCallsTheFilesMain) {
  WriteFile(ResourcePath("Scripts/withmain.txt"), "function main() return 42 end");
  WriteFile(ResourcePath("Scripts/plain.txt"), "x = 1");
  WriteFile(ResourcePath("Scripts/bad.txt"), "x = = 1");
  SetupVm();
  LuaManager* m = LuaManager::Instance();
  EXPECT_EQ(m->DoFile("Scripts.withmain"), Value(42));
  EXPECT_TRUE(m->DoFile("Scripts/plain.txt").IsNull());
  Run("assert(x == 1 and type(main) == 'function')");  // the earlier main stays
  EXPECT_TRUE(m->DoFile("Scripts/bad").IsNull());
  EXPECT_TRUE(HookHas(luabind::kLogError, "Scripts/bad"));
  EXPECT_TRUE(m->DoFile("Scripts/none").IsNull());
  EXPECT_TRUE(HookHas(luabind::kLogError, "Scripts/none"));
}

}  // namespace
}  // namespace lua_host_test
