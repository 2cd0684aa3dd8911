#include <gtest/gtest.h>

#include <chrono>

#include "launch/core_utils.h"
#include "launch/device_detect.h"
#include "launch/fps_counter.h"
#include "launch/launch_types.h"
#include "l10n/localize.h"
#include "platform/engine/app/device.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/render/lightmaps.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/time/time.h"
#include "platform/sdk/android_bridge.h"

namespace {

using engine::LogType;
using Level = FPSCounter::PerformanceLevel;

class LaunchTest : public engine::testing::EngineFixture {};

// ---- FPSCounter ----

class FpsTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    counter = engine::SceneObject::Create("fps")->AddComponent<FPSCounter>();
    counter->onPerformanceLevelChanged = FPSCounter::LevelChanged::Keyed(this, [this](Level now, Level before) {
      changes.push_back({now, before});
    });
  }
  FPSCounter* counter = nullptr;
  std::vector<std::pair<Level, Level>> changes;
};

TEST_F(FpsTest, ReportsTheLevelOnlyOnceTheWindowIsFull) {
  counter->_levelConfigs = {{Level::Bad, 20}, {Level::Good, 50}};
  Tick();  // Start sorts the levels
  EXPECT_EQ(counter->levelConfigs()[0].level, Level::Good);
  EXPECT_EQ(FPSCounter::Instance(), counter);
  counter->BeginCheck();
  Tick(99, 1.0f / 30);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(counter->fps, 29);  // 1 / (1/30 in floats), truncated
  Tick(1, 1.0f / 30);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_pair(Level::Bad, Level::Unknown));
  EXPECT_EQ(counter->performanceLevel(), Level::Bad);

  Tick(500, 1.0f / 55);  // the average follows the new rate over a few windows
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::make_pair(Level::Good, Level::Bad));
  counter->EndCheck();
  Tick(200, 1.0f / 10);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(FpsTest, WithoutLevelsNothingIsReported) {
  counter->BeginCheck();
  Tick(300, 1.0f / 30);
  EXPECT_EQ(counter->performanceLevel(), Level::Unknown);
  EXPECT_TRUE(changes.empty());
}

TEST_F(FpsTest, FramesWithoutTimeAreSkipped) {
  counter->_levelConfigs = {{Level::Good, 50}};
  counter->_debugEnable = true;
  counter->BeginCheck();
  Tick(60, 1.0f / 60);
  Tick(30, 0.0f);
  EXPECT_EQ(counter->fps, 60);
  Tick(39, 1.0f / 60);
  EXPECT_TRUE(changes.empty());  // 99 measured frames
  Tick(1, 1.0f / 60);
  ASSERT_EQ(changes.size(), 1u);
  ExpectLog(LogType::Log, "Performance Level Change from Unknown to Good");
}

TEST_F(FpsTest, ConfiguringLevels) {
  counter->_levelConfigs = {{Level::Good, 50}, {Level::NotBad, 30}, {Level::Bad, 10}};
  counter->ConfigPerformanceLevel(Level::Bad, 60);
  EXPECT_EQ(counter->levelConfigs()[0].level, Level::Bad);
  counter->ConfigPerformanceLevels({Level::Good}, {1, 2});
  ExpectLog(LogType::Error, "ConfigPerformanceLevels failed! Params Length not match");
  EXPECT_EQ(counter->levelConfigs()[1].fpsBaseLine, 50);
  counter->ConfigPerformanceLevels({Level::Good, Level::Unknown}, {70, 5});  // Unknown has no entry: not added
  EXPECT_EQ(counter->levelConfigs().size(), 3u);
  EXPECT_EQ(counter->levelConfigs()[0].level, Level::Good);
  EXPECT_THROW(counter->ConfigPerformanceLevels({Level::Bad, Level::Bad}, {1, 2}), engine::ArgumentError);
}

// ---- polling components ----

TEST_F(LaunchTest, BatteryReportsOnEnableThenOnlyOnChange) {
  engine::Device::SetBattery(0.5f, engine::BatteryStatus::Discharging);
  auto* o = engine::SceneObject::Create("battery");
  o->SetActive(false);
  auto* b = o->AddComponent<BatteryDetect>();
  std::vector<std::pair<float, engine::BatteryStatus>> reports;
  b->onUpdate = BatteryDetect::UpdateCallback::Keyed(this, [&](float l, engine::BatteryStatus s) { reports.push_back({l, s}); });
  o->SetActive(true);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, 0.5f);
  TickSeconds(130);
  EXPECT_EQ(reports.size(), 1u);
  engine::Device::SetBattery(0.5f, engine::BatteryStatus::Charging);
  b->set_intervalSeconds(5);
  TickSeconds(61);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].second, engine::BatteryStatus::Charging);
  engine::Device::SetBattery(0.6f, engine::BatteryStatus::Charging);
  TickSeconds(6);
  EXPECT_EQ(reports.size(), 3u);
  o->SetActive(false);
  o->SetActive(true);  // a new round at once, but nothing changed
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(LaunchTest, ReachabilityReportsOnEnableThenOnlyOnChange) {
  engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  auto* o = engine::SceneObject::Create("net");
  o->SetActive(false);
  auto* n = o->AddComponent<NetworkReachableDetect>();
  std::vector<engine::NetworkReachability> seen;
  n->onNetworkChanged = NetworkReachableDetect::ChangedCallback::Keyed(this, [&](engine::NetworkReachability r) { seen.push_back(r); });
  o->SetActive(true);
  TickSeconds(3);
  ASSERT_EQ(seen.size(), 1u);
  engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
  TickSeconds(1.1f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], engine::NetworkReachability::NotReachable);
  engine::Destroy(o);
  Tick();
}

// ---- CoreUtils ----

TEST_F(LaunchTest, LayersAndMasks) {
  EXPECT_TRUE(CoreUtils::IsLayerInMask(33, 2));
  EXPECT_FALSE(CoreUtils::IsLayerInMask(0, 2));
  EXPECT_TRUE(CoreUtils::IsLayerInMask(-1, INT32_MIN));
  EXPECT_EQ(CoreUtils::LayerNamesToMask({"no such layer"}), INT32_MIN);
  EXPECT_EQ(CoreUtils::LayerNamesToMask({"Default", "UI"}), (1 << 0) | (1 << 5));
}

TEST_F(LaunchTest, LanguageRegionAndPlatform) {
  EXPECT_EQ(CoreUtils::systemLanguage(), "English");
  EXPECT_EQ(CoreUtils::LanguageStr(40), "ChineseSimplified");
  EXPECT_EQ(CoreUtils::LanguageStr(999), "999");
  EXPECT_EQ(CoreUtils::simulatePlatform(), 11);
  EXPECT_EQ(CoreUtils::regionName(), "");  // no default locale
  auto locale = sdk::AndroidBridge::MakeObject("java.util.Locale");
  sdk::AndroidBridge::SetAnswer("java.util.Locale", "getDefault", engine::Value(std::shared_ptr<engine::HostObject>(locale)));
  sdk::AndroidBridge::SetAnswer("java.util.Locale", "getCountry", engine::Value("JP"));
  EXPECT_EQ(CoreUtils::regionName(), "JP");
}

TEST_F(LaunchTest, TimeHelpers) {
  using namespace std::chrono;
  engine::Clock::SetUtcNow(system_clock::time_point(seconds(86400)) + milliseconds(500));
  EXPECT_DOUBLE_EQ(CoreUtils::GetUTCTimeSeconds(), 86400.5);
  EXPECT_EQ(CoreUtils::FormatTimeFromSeconds(86400.0 * 365 + 3661, "yyyy-MM-dd HH:mm:ss"), "1971-01-01 01:01:01");
  engine::Clock::SetUtcOffset(hours(8));
  EXPECT_EQ(CoreUtils::systemTimeZone(), 8);
  engine::Clock::SetUtcOffset(hours(-5));
  EXPECT_EQ(CoreUtils::systemTimeZone(), -5);
  EXPECT_EQ(CoreUtils::Format("{1}-{0}", {"a", "b"}), "b-a");
}

TEST_F(LaunchTest, ClientContentTags) {
  WriteFile(ResourcePath("en/ui.csv"), "language,en\ngreet,\"Hi {0}, {1}\"\nbad,\"{5}\"\n");
  ULocalization::Localize::Load("ui", "csv", "en", {});
  EXPECT_EQ(CoreUtils::FormatLocalizeTags("> <ClientContent=greet P0=Ann P1=Bo/> <"), "> Hi Ann, Bo <");
  EXPECT_EQ(CoreUtils::FormatLocalizeTags("<ClientContent=greet P0=Ann P2=Cy/>"), "");  // a gap ends the list: format error
  ExpectLog(LogType::Exception, "FormatException");
  EXPECT_EQ(CoreUtils::FormatLocalizeTags("plain <b>text</b>"), "plain <b>text</b>");
  EXPECT_EQ(CoreUtils::FormatLocalizeTags("[<ClientContent=missing/>]"), "[]");
  ExpectLog(LogType::Warning, "[Localization] Can't find key :missing");
}

TEST_F(LaunchTest, ClipboardLowMemoryLightmapsAndObjects) {
  CoreUtils::CopyText("copied");
  EXPECT_EQ(engine::Device::systemCopyBuffer(), "copied");

  int lows = 0;
  auto cb = engine::Delegate<void()>::Keyed(&lows, [&] { ++lows; });
  CoreUtils::AddLowMemoryCallback(cb);
  engine::Device::NotifyLowMemory();
  CoreUtils::RemoveLowMemoryCallback(cb);
  engine::Device::NotifyLowMemory();
  EXPECT_EQ(lows, 1);

  engine::Texture2D a("a"), b("b");
  engine::LightProbes probes;
  CoreUtils::ChangeLightmapTex({&a, &b}, &probes);
  ASSERT_EQ(engine::LightmapSettings::lightmaps().size(), 2u);
  EXPECT_EQ(engine::LightmapSettings::lightmaps()[1].lightmapColor.Get(), &b);
  EXPECT_EQ(engine::LightmapSettings::lightmapsMode(), engine::LightmapsMode::CombinedDirectional);
  EXPECT_EQ(engine::LightmapSettings::lightProbes(), &probes);
  CoreUtils::ChangeLightmapTex(&a);
  EXPECT_EQ(engine::LightmapSettings::lightmaps().size(), 1u);
  EXPECT_EQ(engine::LightmapSettings::lightProbes(), &probes);  // kept without new probes

  LB::Launch::RegisterLaunchTypes();
  auto* hidden = engine::SceneObject::Create("hidden");
  hidden->SetHidden(true);
  hidden->SetActive(false);
  auto* f = hidden->AddComponent<FPSCounter>();
  const engine::TypeInfo* type = engine::TypeRegistry::FindByScriptName("FPSCounter");
  ASSERT_NE(type, nullptr);
  auto found = CoreUtils::FindObjectsOfTypeAll(*type);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], f);
  EXPECT_EQ(engine::FindObjectsOfTypeAll<engine::Texture2D>().size(), 2u);  // assets too
}

TEST_F(LaunchTest, RegistersTheScriptTypes) {
  LB::Launch::RegisterLaunchTypes();
  for (const char* name : {"CoreUtils", "FPSCounter", "FPSCounter.PerformanceLevel", "BatteryDetect", "NetworkReachableDetect"})
    EXPECT_NE(engine::TypeRegistry::FindByScriptName(name), nullptr) << name;
}

}  // namespace
