// Loads that end badly: an unload while the load is in flight, a failed load
// beside a loaded bundle that shares its paths, and assets that cannot be decoded.
#include <string>

#include "boot/xassets/tests/xassets_fixture.h"
#include "platform/engine/testing/http_test_server.h"

namespace xassets_test {
namespace {

using engine::testing::HttpTestServer;

class LoaderFaultTest : public XAssetsTest {};

TEST_F(LoaderFaultTest, UnloadDuringALoadRegistersNothingAndSettlesAsCancelled) {
  auto bytes = MakeBundle("remote", {{"r.txt", "remote"}}, {{"g-remote", "r.txt"}});
  HttpTestServer server;
  server.Respond(200, Text(bytes));
  // The 50 ms delay keeps the response outstanding while the test adds a listener and unloads, so
  // the unload meets a load that is still running.
  server.SetDelay(std::chrono::milliseconds(50));
  AssetBundleManager::ConfigUrl("remote", {server.Url("/remote")});
  AssetBundleManager::ConfigVersion("remote", 1);
  auto loader = AssetBundleManager::EnsureLoader("remote");
  int completions = 0;
  std::optional<std::string> completion;
  // These shared pointers keep the loader object alive after the manager drops its name, so its
  // state can still be read further down.
  auto runtime = std::dynamic_pointer_cast<AssetBundleRuntimeLoader>(loader);
  auto first = AssetBundleManager::ReloadAsync("remote");
  ASSERT_TRUE(runtime->AddLoadCompleteListener(std::make_shared<std::function<void(const std::optional<std::string>&)>>(
      [&](const std::optional<std::string>& e) {
        ++completions;
        completion = e;
      })));
  // The name leaves the manager as soon as Unload returns, before another frame is ticked.
  AssetBundleManager::Unload("remote", false);
  EXPECT_FALSE(AssetBundleManager::ContainsLoader("remote"));
  ASSERT_TRUE(Settle(first, 2000));
  EXPECT_EQ(first->state(), Promise::State::Rejected);
  EXPECT_NE(first->result().ToString().find("The operation was canceled."), std::string::npos)
      << first->result().ToString();
  // Exactly one notification is allowed: the cancel and the end of the transfer must not both
  // report to the listener.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completion, std::optional<std::string>("The operation was canceled."));
  EXPECT_FALSE(loader->isLoading());
  EXPECT_FALSE(loader->isLoaded());
  EXPECT_FALSE(XAssets::Contains("r.txt"));
  EXPECT_FALSE(AssetPaths::GUIDToPath("g-remote"));
  EXPECT_EQ(AssetBundleRuntimeLoader::EnabledLoader("remote"), nullptr);

  // The name loads again through a new loader: no duplicate GUID is left behind.
  AssetBundleManager::ConfigUrl("remote", {server.Url("/remote")});
  AssetBundleManager::ConfigVersion("remote", 1);
  auto again = AssetBundleManager::ReloadAsync("remote");
  ASSERT_TRUE(Settle(again, 2000));
  EXPECT_EQ(again->state(), Promise::State::Resolved);
  EXPECT_EQ(TextAt("r.txt"), "remote");
  EXPECT_EQ(AssetPaths::GUIDToPath("g-remote"), "r.txt");

  // The unloaded loader itself never loads again.
  auto late = loader->LoadAsync();
  ASSERT_TRUE(Settle(late));
  EXPECT_EQ(late->state(), Promise::State::Rejected);
  EXPECT_FALSE(loader->LoadFromInternalSync());
  // The late attempts must not take the name back from the new loader, so the enabled loader is
  // still the one the manager holds.
  EXPECT_EQ(AssetBundleRuntimeLoader::EnabledLoader("remote").get(),
            AssetBundleManager::GetLoader("remote").get());
  AllowUnexpectedExceptions();
}

// Bundle b lists a path and a GUID that the loaded bundle a holds already: its load fails
// before any table changes, by either way of loading, and a's asset loads as before.
TEST_F(LoaderFaultTest, AFailedLoadLeavesTheTablesOfLoadedBundlesWhole) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "LoadAsync" : "LoadFromInternalSync");
    // SetUp resets only before the first round; without this the second round would start with
    // bundle a already loaded.
    ResetXAssetsState();
    Ship("a", MakeBundle("a", {{"shared.txt", "from a"}, {"a.txt", "a"}}, {{"g", "shared.txt"}}));
    // The shared GUID g is what makes b fail. A shared path alone is simply taken over by the
    // later bundle, as in LaterBundleTakesOverAPathAndADuplicateGuidFailsTheLoad. b.txt clashes
    // with nothing, so finding it afterwards would mean that b was partly registered.
    Ship("b", MakeBundle("b", {{"shared.txt", "from b"}, {"b.txt", "b"}}, {{"g", "shared.txt"}}));
    ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("a"));
    if (async) {
      auto p = AssetBundleManager::EnsureLoader("b")->LoadAsync();
      ASSERT_TRUE(Settle(p));
      EXPECT_EQ(p->state(), Promise::State::Rejected);
    } else {
      EXPECT_FALSE(AssetBundleManager::LoadFromInternalSync("b"));
    }
    EXPECT_FALSE(AssetBundleManager::IsLoaded("b"));
    EXPECT_FALSE(XAssets::Contains("b.txt"));
    EXPECT_EQ(AssetBundleRuntimeLoader::FindAssetBundleName("shared.txt"), "a");
    EXPECT_EQ(TextAt("shared.txt"), "from a");
    EXPECT_EQ(AssetPaths::GUIDToPath("g"), "shared.txt");
    auto lp = XAssets::LoadAsync("shared.txt", nullptr);
    ASSERT_TRUE(Settle(lp));
    ASSERT_EQ(lp->state(), Promise::State::Resolved);
    // The promise carries a plain object reference, so the cast also checks the asset type; the
    // assert stops the test before a null pointer is used.
    auto* t = dynamic_cast<engine::TextAsset*>(lp->result().As<engine::Ref<engine::Object>>().Get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), "from a");
    ExpectLog(engine::LogType::Exception, "same key");
  }
}

// Builds JSON whose field v holds arrays nested to the given depth: Nested(2) gives
// {"$type":"X","v":[[]]}. The brackets balance, so the text is well formed at every depth.
std::string Nested(int depth) { return "{\"$type\":\"X\",\"v\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

TEST_F(LoaderFaultTest, AnUndecodableAssetRejectsOnceAndLoadsAsNull) {
  // One asset holds 5000 nested arrays, one is a manifest whose bundle name is the number 1
  // instead of a string, and one is plain text that must stay loadable beside them.
  std::vector<engine::BundleAssetEntry> assets{
      {"deep.asset", "DataAsset", Bytes(Nested(5000))},
      {"bad.manifest", "AssetBundleManifest", Bytes(R"({"bundles":[{"name":1}]})")},
      {"ok.txt", "TextAsset", Bytes("ok")}};
  Ship("odd", engine::bundle_format::Write("odd", std::move(assets)));
  // The bundle itself loads: an asset that cannot be decoded shows up only when it is asked for.
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("odd"));
  for (const char* path : {"deep.asset", "bad.manifest"}) {
    SCOPED_TRACE(path);
    auto p = XAssets::LoadAsync(path, nullptr);
    ASSERT_TRUE(Settle(p, 20));
    EXPECT_EQ(p->state(), Promise::State::Rejected);
    // The count is taken after the promise has settled and anew for each path, so the five ticks
    // must add nothing and the synchronous load exactly one.
    const int exceptions = CountLogs(engine::LogType::Exception, "");
    Tick(5);
    EXPECT_EQ(CountLogs(engine::LogType::Exception, ""), exceptions) << "logged again after settling";
    EXPECT_EQ(XAssets::Load(path, nullptr), nullptr);
    EXPECT_EQ(CountLogs(engine::LogType::Exception, ""), exceptions + 1);
  }
  EXPECT_EQ(TextAt("ok.txt"), "ok");
  AllowUnexpectedExceptions();
}

}  // namespace
}  // namespace xassets_test
