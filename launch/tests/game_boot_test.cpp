// GameBoot: the start-up hook, the release error forwarder, the boot component
// and the boot routine with the cached manifests and the Lua boot options.

#include "launch/game_boot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot/services/countly.h"
#include "boot/services/native_utils.h"
#include "core/reflection/cached_call_arguements_type_register.h"
#include "logging/ulog/ulog_runtime_gui.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/luabind/lua_log.h"
#include "platform/sdk/android_bridge.h"
#include "platform/sdk/app_services.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_scenes_types.h"
#include "ui/widgets/widgets_types.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::SceneObject;
using OrderedJson = nlohmann::ordered_json;
using Options = GameBoot::BootOptions;

// The boot page template: a page with a collection naming its three controls.
const char* kBootPage = R"({
  "name": "boot_loading",
  "components": [
    {"$type": "TarnEngine.RectTransform"},
    {"$type": "UIPage"},
    {"$type": "UICollections", "_referenceMap": [
      {"key": "bar", "value": {"$ref": "Bar"}},
      {"key": "text_progress", "value": {"$ref": "Progress"}},
      {"key": "text_des", "value": {"$ref": "Des"}}
    ]}
  ],
  "children": [
    {"name": "Bar", "components": [{"$type": "TarnEngine.RectTransform"}, {"$type": "TarnEngine.UI.Scrollbar"}]},
    {"name": "Progress", "components": [{"$type": "TarnEngine.RectTransform"}, {"$type": "TarnEngine.UI.RichText", "text": "0%"}]},
    {"name": "Des", "components": [{"$type": "TarnEngine.RectTransform"}, {"$type": "TarnEngine.UI.Text", "text": "template"}]}
  ]
})";

// Builds the boot page from data, or none.
class DataPageLoader : public UIPageManager::PageAssetLoader {
 public:
  explicit DataPageLoader(bool has) : has_(has) {}
  UIPageManager::Promise::Ptr LoadAsync(const std::string&) override { return nullptr; }
  UIPage* Load(const std::string& pageName) override {
    if (!has_ || pageName != GameBoot::kBootPage) return nullptr;
    SceneObject* o = engine::SceneData::Read(engine::Json::parse(kBootPage));
    return o ? o->GetComponent<UIPage>() : nullptr;
  }

 private:
  bool has_;
};

// Waits a few frames, standing in for the Lua host's boot.
class BootStandIn : public engine::Behaviour {
 public:
  static engine::Routine Run(int frames) {
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  }
};

class GameBootTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LB::Native::Android::AndroidNativeUtils::AnswerAsDevice("00101", "Test");
    engine::RegisterEngineTypes();
    engine::RegisterUITypes();
    LanternbrookUI::RegisterWidgetTypes();
    RegisterUIScenesTypes();
    GameBoot::RegisterType();
    GameBoot::SetLuaBooter([this](std::shared_ptr<Options> o) {
      options = o;
      statusAtLuaBoot = StatusText();
      auto* host = SceneObject::Create("LuaStandIn")->AddComponent<BootStandIn>();
      return host->StartRoutine(BootStandIn::Run(3));
    });
  }

 public:
  void WriteBuildConfig(const std::string& properties, const std::string& mode = "debug",
                        const std::string& version = R"("versionName": "1.2", "versionCode": 3)") {
    std::string text = R"({"dimensions": ["mode"], "variants": [")";
    text += mode;
    text += R"("], )";
    text += version;
    text += R"(, "properties": )";
    text += properties;
    text += "}";
    WriteFile(ResourcePath("BuildConfig.json"), text);
  }
  std::string AssetsJson() { return PersistentPath("AssetBundles.json"); }
  void WriteAssetsJson(const std::string& text) { WriteFile(AssetsJson(), text); }

  // AppLaunch, then the boot component in a boot scene; runs until the boot routine has ended.
  GameBoot* Boot(bool withPage = true, bool run = true) {
    GameBoot::AppLaunch();
    UIPageManager::RegisterLoader(std::make_shared<DataPageLoader>(withPage));
    SceneObject* canvas = SceneObject::CreateUI(GameBoot::kBootCanvas);
    canvas->AddComponent<engine::Canvas>();
    GameBoot* boot = SceneObject::Create("GameBoot")->AddComponent<GameBoot>();
    statusAtStart = StatusText();
    if (run) {
      EXPECT_TRUE(TickUntil([&] { return options != nullptr; }, 300));
      Tick(6);  // the stand-in's frames and the routine's last step
    }
    return boot;
  }
  std::string StatusText() const { return GameBoot::des ? GameBoot::LabelText(GameBoot::des.Get()) : "<none>"; }

  std::shared_ptr<Options> options;
  std::string statusAtStart, statusAtLuaBoot;
};

TEST_F(GameBootTest, FirstStartClearsTheCachedManifestsThenStoresTheVersion) {
  WriteBuildConfig("{}");
  WriteAssetsJson(R"({"Version": 2, "Manifests": [{"Name": "LuaPlugins", "Urls": ["https://cdn/a"], "Version": 4,
                      "Resources": []}], "Extra": {"kept": [1, 2]}})");
  ASSERT_FALSE(engine::PlayerPrefs::HasKey(GameBoot::kAppVersionKey));
  Boot();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(engine::PlayerPrefs::GetString(GameBoot::kAppVersionKey), "1.2.3");
  // Only "Manifests" changed; the other members kept their values and order; no temporary file left.
  EXPECT_EQ(ReadFile(AssetsJson()), R"({"Version":2,"Manifests":[],"Extra":{"kept":[1,2]}})");
  EXPECT_FALSE(fs::exists(AssetsJson() + ".tmp"));
  // The boot runs with empty inputs.
  ASSERT_TRUE(options->manifestUrls.has_value());
  EXPECT_TRUE(options->manifestUrls->empty());
  EXPECT_EQ(options->manifestVerion, -1);
  ASSERT_TRUE(options->assetbundleUrls.has_value());
  EXPECT_TRUE(options->assetbundleUrls->empty());
  EXPECT_EQ(options->loadStrategy, LuaManager::AssetBundlesLoadStrategy::CacheOnly);
  EXPECT_EQ(options->launchPlugin, "resupdater");
}

TEST_F(GameBootTest, FirstStartWithoutTheFileStoresTheVersion) {
  WriteBuildConfig("{}");
  Boot();
  EXPECT_EQ(engine::PlayerPrefs::GetString(GameBoot::kAppVersionKey), "1.2.3");
  EXPECT_FALSE(fs::exists(AssetsJson()));  // the host never creates it
}

TEST_F(GameBootTest, AFailedClearingKeepsTheOldVersionSoTheNextStartTriesAgain) {
  WriteBuildConfig("{}");
  engine::PlayerPrefs::SetString(GameBoot::kAppVersionKey, "1.1.0");
  // A member nested far deeper than any walk over it may recurse is refused too.
  const std::string deep = R"({"Manifests": [], "Extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& text : {std::string("{not json"), std::string("[1, 2]"), deep}) {
    WriteAssetsJson(text);
    options = nullptr;
    ClearLogs();
    Boot();
    ExpectLog(LogType::Exception, "");
    EXPECT_EQ(ReadFile(AssetsJson()), text);
    EXPECT_EQ(engine::PlayerPrefs::GetString(GameBoot::kAppVersionKey), "1.1.0") << text;
    ASSERT_NE(options, nullptr) << text;  // the boot went on
    EXPECT_EQ(options->manifestVerion, -1);
  }
}

TEST_F(GameBootTest, SameVersionReadsTheFirstLuaPluginsEntryAfterOthers) {
  WriteBuildConfig("{}");
  engine::PlayerPrefs::SetString(GameBoot::kAppVersionKey, "1.2.3");
  WriteAssetsJson(R"({"Manifests": [
      {"Name": "UI", "Urls": ["https://cdn/ui"], "Version": 1, "Resources": []},
      {"Name": "luaplugins", "Urls": ["https://cdn/wrong-case"], "Version": 2, "Resources": []},
      {"Name": "LuaPlugins", "Urls": ["https://cdn/m1", "https://cdn/m2"], "Version": 7, "Resources": [
        {"Name": "core.tarn3d", "Urls": ["https://cdn/core", 5]},
        {"Name": "extra.tarn3d", "Urls": "not an array"}]},
      {"Name": "LuaPlugins", "Urls": ["https://cdn/second"], "Version": 9, "Resources": []}]})");
  Boot();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(*options->manifestUrls, (std::vector<std::string>{"https://cdn/m1", "https://cdn/m2"}));
  EXPECT_EQ(options->manifestVerion, 7);
  using Urls = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(*options->assetbundleUrls,
            (Urls{{"core.tarn3d", {"https://cdn/core", "5"}}, {"extra.tarn3d", {}}}));
  ExpectLog(LogType::Log, "Read LuaPlugins from SDCard");
  EXPECT_EQ(engine::PlayerPrefs::GetString(GameBoot::kAppVersionKey), "1.2.3");
}

TEST_F(GameBootTest, ReadingTheCachedManifests) {
  using R = GameBoot::ReadResult;
  struct Case {
    const char* text;
    R result;
    std::vector<std::string> urls;
    int version;
  };
  const std::vector<Case> cases = {
      {R"({"Manifests": [{"Name": "LuaPlugins", "Urls": {"a": 1}, "Version": 3, "Resources": []}]})", R::Found, {}, 3},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Version": 3}]})", R::Found, {}, 3},
      {R"({"Manifests": [{"Name": "UI", "Urls": [], "Version": 1, "Resources": []}]})", R::NoEntry, {}, -1},
      {R"({"Manifests": {"Name": "LuaPlugins"}})", R::NoEntry, {}, -1},
      {R"({"Other": 1})", R::NoEntry, {}, -1},
      {R"({"Manifests": [)", R::Malformed, {}, -1},
      {R"("text")", R::Malformed, {}, -1},
      {R"({"Manifests": [7]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Urls": []}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Urls": ["a"], "Version": "7"}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Urls": ["a"], "Version": 1.5}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Urls": ["a"], "Version": 4294967296}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Urls": [null], "Version": 1}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Version": 1, "Resources": [{"Urls": []}]}]})", R::Malformed, {}, -1},
      {R"({"Manifests": [{"Name": "LuaPlugins", "Version": 1, "Resources": [3]}]})", R::Malformed, {}, -1},
  };
  for (const auto& c : cases) {
    GameBoot::BootInputs in;
    std::string problem;
    EXPECT_EQ(GameBoot::ReadLuaPlugins(c.text, in, problem), c.result) << c.text;
    EXPECT_EQ(in.manifestUrls, c.urls) << c.text;
    EXPECT_EQ(in.manifestVersion, c.version) << c.text;
    EXPECT_EQ(problem.empty(), c.result != R::Malformed) << c.text;
  }
  GameBoot::BootInputs in;
  std::string problem;
  const std::string deep = R"({"Manifests": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(GameBoot::ReadLuaPlugins(deep, in, problem), R::Malformed);
  // A bundle named twice keeps its first place and takes the later addresses.
  ASSERT_EQ(GameBoot::ReadLuaPlugins(R"({"Manifests": [{"Name": "LuaPlugins", "Version": 1, "Resources": [
      {"Name": "a", "Urls": ["1"]}, {"Name": "b", "Urls": []}, {"Name": "a", "Urls": ["2"]}]}]})",
                                     in, problem),
            R::Found);
  ASSERT_EQ(in.assetbundleUrls.size(), 2u);
  EXPECT_EQ(in.assetbundleUrls[0], (std::pair<std::string, std::vector<std::string>>{"a", {"2"}}));
}

TEST_F(GameBootTest, AMalformedFileWarnsAndBootsWithTheShippedGroups) {
  WriteBuildConfig("{}");
  engine::PlayerPrefs::SetString(GameBoot::kAppVersionKey, "1.2.3");
  WriteAssetsJson(R"({"Manifests": [{"Name": "LuaPlugins", "Urls": ["https://cdn/m"], "Version": "seven"}]})");
  Boot();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->manifestUrls->empty());
  EXPECT_EQ(options->manifestVerion, -1);
  ExpectLog(LogType::Warning, "AssetBundle.json is malformed");
  EXPECT_EQ(StatusText(), GameBoot::kStatusStartGame);
}

TEST_F(GameBootTest, SameVersionWithoutAnEntryOrAFile) {
  WriteBuildConfig("{}");
  engine::PlayerPrefs::SetString(GameBoot::kAppVersionKey, "1.2.3");
  WriteAssetsJson(R"({"Manifests": [{"Name": "UI", "Urls": [], "Version": 1, "Resources": []}]})");
  Boot();
  ExpectLog(LogType::Log, "Do not find luaPlugins in AssetBundle.json. Use Internal LuaPlugins instead");
  EXPECT_EQ(options->manifestVerion, -1);

  fs::remove(AssetsJson());
  options = nullptr;
  Boot();
  ExpectLog(LogType::Warning, "AssetBundle.json do not exist in SDCard");
  EXPECT_EQ(options->manifestVerion, -1);
}

TEST_F(GameBootTest, WithoutABuildConfigurationTheVersionIsDotZeroAndTheStatusLineShowsItsThreeTexts) {
  GameBoot* boot = Boot(true, false);
  EXPECT_FALSE(GameBoot::IsReleaseVersion());
  EXPECT_EQ(statusAtStart, GameBoot::kStatusInitLua);
  ASSERT_TRUE(TickUntil([&] { return options != nullptr; }, 300));
  EXPECT_EQ(statusAtLuaBoot, GameBoot::kStatusLoadBundles);
  EXPECT_FALSE(GameBoot::HasBootEnded());
  ASSERT_TRUE(TickUntil([&] { return StatusText() == GameBoot::kStatusStartGame; }, 60));
  EXPECT_TRUE(GameBoot::HasBootEnded());
  EXPECT_EQ(engine::PlayerPrefs::GetString(GameBoot::kAppVersionKey), ".0");
  // The page is under the boot canvas, shown, with its three controls.
  UIPage* page = UIPageManager::Get(GameBoot::kBootPage);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTransform()->Parent(), SceneObject::Find(GameBoot::kBootCanvas)->GetTransform());
  EXPECT_TRUE(page->GetSceneObject()->ActiveInHierarchy());
  ASSERT_TRUE(GameBoot::progressBar);
  ASSERT_TRUE(GameBoot::progressText);
  boot->UpdateProgress(0.456f);
  EXPECT_FLOAT_EQ(GameBoot::progressBar->size(), 0.456f);
  EXPECT_EQ(GameBoot::LabelText(GameBoot::progressText.Get()), "45%");
}

TEST_F(GameBootTest, AReleaseBuildNeverWritesTheStatusLine) {
  WriteBuildConfig("{}", "release");
  Boot(true, false);
  EXPECT_TRUE(GameBoot::IsReleaseVersion());
  ASSERT_TRUE(TickUntil([&] { return options != nullptr; }, 300));
  Tick(6);
  EXPECT_EQ(statusAtStart, "template");
  EXPECT_EQ(statusAtLuaBoot, "template");
  EXPECT_EQ(StatusText(), "template");
}

TEST_F(GameBootTest, WithoutTheBootPageTheBootGoesOn) {
  WriteBuildConfig("{}");
  Boot(false);
  ExpectLog(LogType::Warning, "no boot page boot_loading");
  EXPECT_FALSE(GameBoot::des);
  EXPECT_FALSE(GameBoot::progressBar);
  ASSERT_NE(options, nullptr);
}

TEST_F(GameBootTest, TheLogConsoleFollowsConsoleGUIOnAndIsOnlyReadWithAConsole) {
  struct Case {
    const char* property;
    bool console;
    bool enabled;
    bool exception;
  };
  const std::vector<Case> cases = {
      {R"({"consoleGUIOn": true})", true, true, false},
      {R"({"consoleGUIOn": "false"})", true, false, false},
      {R"({})", true, false, false},
      {R"({"consoleGUIOn": "maybe"})", true, false, true},
      {R"({"consoleGUIOn": "maybe"})", false, false, false},  // not read without a console
  };
  for (const auto& c : cases) {
    WriteBuildConfig(c.property);
    Relaunch();
    GameBoot::RegisterType();
    LB::Native::Android::AndroidNativeUtils::AnswerAsDevice("00101", "Test");
    GameBoot::SetLuaBooter([](std::shared_ptr<Options>) { return engine::RoutineHandle(); });
    GameBoot::AppLaunch();
    ClearLogs();
    SceneObject* o = SceneObject::Create("GameBoot");
    o->SetActive(false);
    auto* gui = o->AddComponent<ULog::ULogRuntimeGUI>();
    auto* boot = o->AddComponent<GameBoot>();
    if (c.console) boot->_logGUI = engine::Ref<ULog::ULogRuntimeGUI>(gui);
    o->SetActive(true);
    if (c.console) {
      EXPECT_EQ(gui->Enabled(), c.enabled) << c.property;
    }
    EXPECT_EQ(CountLogs(LogType::Exception, "") > 0, c.exception) << c.property << c.console;
    if (c.exception) ExpectLog(LogType::Exception, "");
  }
}

TEST_F(GameBootTest, FromSceneDataWithItsPluginAndConsole) {
  WriteBuildConfig(R"({"consoleGUIOn": "true"})");
  GameBoot::AppLaunch();
  UIPageManager::RegisterLoader(std::make_shared<DataPageLoader>(true));
  SceneObject* o = engine::SceneData::Read(engine::Json::parse(R"({"name": "Boot", "components": [
      {"$type": "ULog.ULogRuntimeGUI"},
      {"$type": "GameBoot", "bootPlugin": "other", "_logGUI": {"$ref": ""}}]})"));
  auto* boot = o->GetComponent<GameBoot>();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->bootPlugin, "other");
  ASSERT_TRUE(boot->_logGUI);
  EXPECT_TRUE(boot->_logGUI->Enabled());
  ASSERT_TRUE(TickUntil([&] { return options != nullptr; }, 300));
  EXPECT_EQ(options->launchPlugin, "other");
  ExpectLog(LogType::Warning, "no scene object BootCanvas");  // the page stays where it was loaded
  ClearLogs();
  engine().Pause(true);
  engine().Pause(false);
  ExpectLog(LogType::Log, "OnApplicationPause True");
  ExpectLog(LogType::Log, "OnApplicationPause False");
}

TEST_F(GameBootTest, TheCrashReporterHearsTheDeviceFactsAndTheUserId) {
  WriteBuildConfig("{}");
  Boot();
  std::vector<std::string> keys;
  for (auto& [k, v] : sdk::AppServices::CustomKeys()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"NetAccess", "MemorySize", "NetworkOperator", "NetworkOperatorName"}));
  EXPECT_EQ(sdk::AppServices::CustomKeys()[2].second, "00101");
  EXPECT_FALSE(sdk::AppServices::UserId().empty());
}

TEST_F(GameBootTest, AppLaunchSurvivesANonTextLogConfigFile) {
  WriteBuildConfig(R"({"logConfigFile": 5})");
  EXPECT_NO_THROW(GameBoot::AppLaunch());
  ExpectLog(LogType::Warning, "logConfigFile is not a text");
  EXPECT_NE(engine::EventSystem::current(), nullptr);  // the later steps ran
}

TEST_F(GameBootTest, TheBindingLogHookReachesTheCorvidLogger) {
  GameBoot::AppLaunch();
  ClearLogs();
  luabind::Log(luabind::kLogDebug, "dbg line");
  luabind::Log(luabind::kLogWarning, "warn line");
  luabind::Log(luabind::kLogError, "error line");
  luabind::Log(7, "dropped line");
  EXPECT_EQ(CountLogs(LogType::Log, "dbg line"), 1);
  EXPECT_EQ(CountLogs(LogType::Warning, "warn line"), 1);
  EXPECT_EQ(CountLogs(LogType::Error, "error line"), 1);
  EXPECT_EQ(CountLogs(LogType::Log, "dropped line") + CountLogs(LogType::Error, "dropped line"), 0);
  luabind::SetLogHook(nullptr);
}

TEST_F(GameBootTest, TheEventArgumentShapeIsRegistered) {
  using Register = VK::Reflection::CachedCallArguementsTypeRegister;
  GameBoot::RegisterEventArguementTypes();
  EXPECT_TRUE((Register::IsRegistered<VK::Reflection::CachedFunc<std::string, bool>>()));
}

// ---- the release error forwarder ----

class ForwarderTest : public GameBootTest {
 protected:
  void SetUp() override {
    GameBootTest::SetUp();
    sdk_ = sdk::AndroidBridge::MakeObject(LB::Countly::CountlyAndroid::kSdkClass);
    sdk::AndroidBridge::SetAnswer(LB::Countly::CountlyAndroid::kSdkClass, "sharedInstance",
                                  engine::Value(std::shared_ptr<engine::HostObject>(sdk_)));
    sdk::AndroidBridge::SetAnswer(LB::Countly::CountlyAndroid::kSdkClass, "isInitialized", engine::Value(true));
    LB::Countly::CountlyTarn::Init("https://stats.example", "key");
    ASSERT_TRUE(LB::Countly::CountlyTarn::isInitialized());
  }
  int ErrorEvents() {
    int n = 0;
    for (auto& e : sdk::AppServices::Events()) n += e.name == "ERROR";
    return n;
  }
  std::vector<std::string> Reasons() {
    std::vector<std::string> out;
    for (auto& c : sdk::AndroidBridge::CallsOf("recordEvent"))
      if (!c.args.empty() && c.args[0].ToString() == "ERROR") out.push_back(c.args.size() > 2 ? c.args[2].ToString() : "");
    return out;
  }
  sdk::JavaRef sdk_;
};

TEST_F(ForwarderTest, AnErrorFromAWorkerThreadIsForwardedAWarningIsNot) {
  WriteBuildConfig("{}", "release");
  GameBoot::AppLaunch();
  GameBoot::AppLaunch();  // subscribed once
  ASSERT_TRUE(GameBoot::IsForwarderSubscribed());
  std::thread worker([] {
    engine::Debug::LogWarning("careful");
    engine::Debug::Log("plain");
    engine::Debug::LogError("boom\nstack traceback:\n\t[C]: in ?\n\tgame.lua:12: in function 'Tick'");
  });
  worker.join();
  auto reported = sdk::AppServices::Exceptions();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].message.find("boom"), std::string::npos);
  EXPECT_NE(reported[0].stackTrace.find("Tick() (at <game.lua>:12)"), std::string::npos);
  EXPECT_EQ(ErrorEvents(), 1);
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"1"}));  // count 1, with the segments map before it
}

TEST_F(ForwarderTest, ManyThreadsAtOnceEachErrorOnce) {
  WriteBuildConfig("{}", "release");
  GameBoot::AppLaunch();
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) engine::Debug::LogError("worker " + std::to_string(t) + " failed " + std::to_string(i));
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(sdk::AppServices::Exceptions().size(), 100u);
  EXPECT_EQ(ErrorEvents(), 100);
}

TEST_F(ForwarderTest, KindsAndAvailability) {
  struct Case {
    LogType type;
    bool forwarded;
  };
  const std::vector<Case> cases = {{LogType::Error, true},   {LogType::Assert, true}, {LogType::Exception, true},
                                   {LogType::Warning, false}, {LogType::Log, false},   {static_cast<LogType>(9), false}};
  for (const auto& c : cases) {
    const size_t before = sdk::AppServices::Exceptions().size();
    GameBoot::ForwardReleaseError("m", "s", c.type);
    EXPECT_EQ(sdk::AppServices::Exceptions().size() - before, c.forwarded ? 1u : 0u) << static_cast<int>(c.type);
  }
  // Without the app services nothing is reported.
  Relaunch();
  sdk::AppServices::SetDependencyStatus(sdk::DependencyStatus::UnavailableMissing);
  GameBoot::ForwardReleaseError("m", "s", LogType::Error);
  EXPECT_TRUE(sdk::AppServices::Exceptions().empty());
}

TEST_F(ForwarderTest, ADebugBuildInstallsNoForwarder) {
  WriteBuildConfig("{}", "debug");
  GameBoot::AppLaunch();
  EXPECT_FALSE(GameBoot::IsForwarderSubscribed());
  engine::Debug::LogError("not forwarded");
  EXPECT_TRUE(sdk::AppServices::Exceptions().empty());
}

}  // namespace
