// The client's boot: its phase timeline, the faults of a game whose boot scene is
// broken or has no boot component or built-in UI, and the start-up hooks it registers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/client_boot.h"
#include "platform/engine/app/social.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/sdk/app_services.h"
#include "platform/sdk/sign_in.h"

namespace {

namespace fs = std::filesystem;
using TarnClient::BootPhase;
using TarnClient::BootTimeline;
using Clock = BootTimeline::Clock;

// Made-up moments on the clock's own scale; the timeline uses differences alone, so the test does
// not wait and its figures are exact.
Clock::time_point At(int ms) { return Clock::time_point(std::chrono::milliseconds(ms)); }

// Bundle loading is visited twice, from 5 to 7 ms over frames 0 to 1 and from 20 to 26 ms over
// frames 4 to 6, which gives 8 ms and 3 frames.
TEST(BootTimelineTest, PhasesAddUpAcrossVisitsAndStopAtFinish) {
  BootTimeline t;
  EXPECT_FALSE(t.started());
  t.Enter(BootPhase::EngineStart, 0, At(0));
  t.Enter(BootPhase::BundleLoading, 0, At(5));
  t.Enter(BootPhase::LuaBinding, 1, At(7));
  t.Enter(BootPhase::BundleLoading, 4, At(20));
  t.Enter(BootPhase::PluginLaunch, 6, At(26));
  t.Finish(7, At(30));
  t.Enter(BootPhase::LuaBinding, 9, At(40));  // after the finish: ignored
  t.Finish(10, At(50));
  struct Case {
    BootPhase phase;
    double ms;
    int frames;
  } cases[] = {{BootPhase::EngineStart, 5, 0},
               {BootPhase::BundleLoading, 2 + 6, 1 + 2},
               {BootPhase::LuaBinding, 13, 3},
               {BootPhase::PluginLaunch, 4, 1}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(t.Milliseconds(c.phase), c.ms) << TarnClient::BootPhaseName(c.phase);
    EXPECT_EQ(t.Frames(c.phase), c.frames) << TarnClient::BootPhaseName(c.phase);
  }
  EXPECT_TRUE(t.finished());
  // The phases join without gaps, so the totals are the finish at 30 ms and frame 7, less the
  // start at 0.
  EXPECT_DOUBLE_EQ(t.TotalMilliseconds(), 30);
  EXPECT_EQ(t.TotalFrames(), 7);
  EXPECT_EQ(t.Summary(),
            "boot: 30.0 ms, 7 frames (engine start 5.0 ms/0, bundle loading 8.0 ms/3, Lua binding 13.0 ms/3, "
            "plugin launch 4.0 ms/1)");
}

// Gives each test a game of four empty folders, with no bundles and no boot scene until a test
// writes one.
class ClientBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests of this fixture do not share a folder.
    root = fs::temp_directory_path() /
           ("client_boot_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left, which could bring in a stale scene.
    fs::remove_all(root);
    for (const char* sub : {"resources", "streaming", "persistent", "cache"}) fs::create_directories(root / sub);
    config.resources_path = (root / "resources").string();
    config.streaming_assets_path = (root / "streaming").string();
    config.persistent_data_path = (root / "persistent").string();
    config.temporary_cache_path = (root / "cache").string();
  }
  // Runs after the test body has returned, so a ClientBoot local to it has shut its engine down
  // before the folders go.
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is written out before
    // a boot reads it.
    std::ofstream(root / path) << text;
  }
  // Start's fault text ("" when it started).
  std::string StartError() {
    // Lives for this one call; its destructor resets the class-wide state before the next case
    // starts.
    TarnClient::ClientBoot boot(config);
    boot.engine().Console().SetCaptureEntries(false);
    std::string error;
    return boot.Start(error) ? std::string() : error;
  }
  fs::path root;
  engine::EngineConfig config;
};

// The first two scenes fail in BuildBootScene, on the form of the text; the last two are read and
// fail in Start, which finds no plugin name.
TEST_F(ClientBootTest, BrokenBootScenesAreNamed) {
  struct Case {
    const char* scene;
    const char* message;
  } cases[] = {
      {"[1, 2", "BootScene is not an array of object trees"},
      {R"({"name":"BootCanvas"})", "BootScene is not an array of object trees"},
      {R"([{"name":"BootCanvas"}])", "the boot scene has no GameBoot with a plugin"},
      {R"([{"name":"Boot","components":[{"$type":"GameBoot","bootPlugin":""}]}])",
       "the boot scene has no GameBoot with a plugin"},
  };
  for (const auto& c : cases) {
    Write("resources/BootScene.json", c.scene);
    EXPECT_EQ(StartError(), c.message) << c.scene;
  }
}

}  // namespace

namespace {

// The client registers the outside-service glue: its start-up hooks run after the
// boot scene has loaded, so the statistics behaviour is made and the sign-in helpers start.
TEST_F(ClientBootTest, ServiceHooksRunInTheClient) {
  // No scene is written here, so the default boot scene is used.
  TarnClient::ClientBoot boot(config);
  boot.engine().Console().SetCaptureEntries(false);
  std::string error;
  ASSERT_TRUE(boot.Start(error)) << error;
  boot.engine().Tick(0.02f);
  EXPECT_NE(engine::SceneObject::Find("CountlyBehaviour"), nullptr);
  EXPECT_GE(sdk::AppServices::DependencyChecks(), 1);
  EXPECT_EQ(sdk::SocialLogin::InitCalls(), 1);
  EXPECT_EQ(engine::Social::Active(), sdk::GamesPlatform::Instance());
  for (const char* name : {"LB.Countly.CountlyTarn", "FirebaseHelper", "FacebookHelper", "SocialHelper",
                           "AdjustHelper", "NotificationReceiver"})
    EXPECT_NE(engine::TypeRegistry::FindByScriptName(name), nullptr) << name;
}

// A game without its built-in UI bundle: the boot names it as its fault.
TEST_F(ClientBootTest, AMissingBuiltinBundleIsTheBootsFault) {
  TarnClient::ClientBoot boot(config);
  boot.engine().Console().SetCaptureEntries(false);
  std::string error;
  // The scene itself is sound, so Start succeeds; the missing bundle shows through Fault, before
  // any frame has run.
  ASSERT_TRUE(boot.Start(error)) << error;
  EXPECT_NE(boot.Fault().find("the built-in UI bundle 'UI' is missing or broken"), std::string::npos) << boot.Fault();
}

}  // namespace
