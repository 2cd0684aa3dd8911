/*
 * Drives bundle loaders through good and failing loads from shipped files, HTTP servers and file
 * URLs, and checks the promises, logs and path and GUID tables that result. Most tests build bytes
 * with MakeBundle, place them with Ship or behind a server, set the URL and a version or hash, and
 * then start the load. Loads finish over later frames, so results are read after Settle has ticked
 * the engine. Loaders and tables are reached through static functions, so the tests depend on the
 * fixture's reset to start from an empty state.
 */
#include "boot/xassets/tests/xassets_fixture.h"
#include "platform/engine/reflection/asset_references.h"
#include "platform/engine/testing/http_test_server.h"

namespace xassets_test {
namespace {

using engine::testing::HttpTestServer;

// A dot marks a variant only in the last part of the path and only with text after it, so
// "dir.v/plain" and "x." stay whole. The ending tarn3d is not a variant either. When there is a
// variant, the folder is dropped from the main name: "ui/common.hd" gives "common" and "hd".
TEST(AssetBundleNameInfoTest, NamesAndVariants) {
  struct Case {
    std::string full, main;
    std::optional<std::string> variant;
  } cases[] = {{"a.tarn3d", "a.tarn3d", {}}, {"plain", "plain", {}},     {"ui_main.hd", "ui_main", "hd"},
               {"ui/common.hd", "common", "hd"}, {"dir.v/plain", "dir.v/plain", {}}, {"x.", "x.", {}}};
  for (const auto& c : cases) {
    auto info = AssetBundleNameInfo::CreateFromFullAssetBundleName(c.full);
    EXPECT_EQ(info.mainName, c.main) << c.full;
    EXPECT_EQ(info.variantName, c.variant) << c.full;
    EXPECT_EQ(info.isVariant(), c.variant.has_value());
  }
  // Putting the parts together again gives the name that was split: ui_main and hd make
  // ui_main.hd.
  EXPECT_EQ(AssetBundleNameInfo::CreateFromFullAssetBundleName("ui_main.hd").fullName(), "ui_main.hd");
}

class LoaderTest : public XAssetsTest {};

TEST_F(LoaderTest, ShippedBundleLoadsWithoutUrlsAndFillsPathAndGuidTables) {
  // The bundle spells the path with a capital H, the GUID table does not, and a lookup below
  // writes ASSETS in capitals, so letter case must not matter.
  Ship("ui.tarn3d", MakeBundle("ui.tarn3d", {{"assets/Hello.txt", "hello"}}, {{"g1", "assets/hello.txt"}}));
  auto loader = AssetBundleManager::EnsureLoader("ui.tarn3d");
  // With no URL set, the shipped file is the source. Its version counts as cached before any load,
  // yet the loaded version is dirty until the bundle has been loaded.
  EXPECT_TRUE(loader->isInternal());
  EXPECT_TRUE(loader->isVersionCached());
  EXPECT_TRUE(loader->isLoadedVersionDirty());
  auto p = loader->LoadAsync();
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Resolved);
  EXPECT_FALSE(loader->isLoadedVersionDirty());
  EXPECT_TRUE(XAssets::Contains("ASSETS/hello.txt"));
  EXPECT_EQ(TextAt("assets/hello.txt"), "hello");
  EXPECT_EQ(AssetPaths::GUIDToPath("g1"), "assets/hello.txt");
  // These engine calls reach the bundles through the reference loaders that SetUp installs.
  EXPECT_TRUE(engine::AssetReferences::Load("assets/hello.txt", nullptr));
  auto byGuid = engine::AssetReferences::LoadByGuid("g1", nullptr);
  ASSERT_TRUE(byGuid);
  ObjectLightRef ref{"g1", {}};
  EXPECT_EQ(ref.fileNameWithoutExtension(), "hello");

  auto lp = XAssets::LoadAsync("assets/hello.txt", nullptr);
  ASSERT_TRUE(Settle(lp));
  EXPECT_EQ(lp->state(), Promise::State::Resolved);
  // A path that no bundle holds must still settle the promise, with a message that names the path,
  // so that a waiting caller does not hang.
  auto unknown = XAssets::LoadAsync("nope", nullptr);
  ASSERT_TRUE(Settle(unknown));
  EXPECT_EQ(unknown->result().ToString(), "unknown assetbundle for :nope");

  loader->Unload(true);
  EXPECT_FALSE(AssetPaths::GUIDToPath("g1"));
  // The reference holds the GUID and looks its path up again, so the path is gone once the unload
  // has removed the table row.
  EXPECT_FALSE(ref.assetPath());
  EXPECT_FALSE(XAssets::Contains("assets/hello.txt"));
  EXPECT_EQ(XAssets::Load("assets/hello.txt", nullptr), nullptr);
  ExpectLog(engine::LogType::Warning, "Can not find assetPath in cache:assets/hello.txt");
}

TEST_F(LoaderTest, HashModeWithTheShippedHashReadsTheShippedFile) {
  auto bytes = MakeBundle("b", {{"x.txt", "shipped"}});
  Ship("b", bytes);
  // The hash is read back from the built bytes, so it is the one the loader will find in the
  // shipped file.
  auto hash = engine::AssetBundle::LoadFromMemory(bytes)->contentHash();
  // Nothing is expected to answer at this URL: the load can succeed only if the shipped file is
  // used. Equal configured and internal hashes are what select it.
  AssetBundleManager::ConfigUrl("b", {"http://127.0.0.1:1/never"});
  AssetBundleManager::ConfigHash("b", hash);
  AssetBundleManager::ConfigInternalHash("b", hash);
  EXPECT_TRUE(AssetBundleManager::EnsureLoader("b")->isInternal());
  auto p = AssetBundleManager::ReloadAsync("b");
  ASSERT_TRUE(Settle(p));
  // The value true tells that the bundle was really loaded; a bundle that the options skip gives
  // false, as in ReloadOptionsAndBatch.
  EXPECT_EQ(p->result(), Value(true));
  EXPECT_EQ(TextAt("x.txt"), "shipped");
}

TEST_F(LoaderTest, TwoLoadsMakeOneDownloadAndARelaunchUsesTheCache) {
  auto bytes = MakeBundle("remote", {{"r.txt", "remote"}});
  auto hash = engine::AssetBundle::LoadFromMemory(bytes)->contentHash();
  HttpTestServer server;
  server.Respond(200, Text(bytes));
  auto loader = AssetBundleManager::EnsureLoader("remote");
  loader->ConfigUrl({server.Url("/remote")});
  loader->ConfigHash(hash);
  EXPECT_FALSE(loader->isVersionCached());
  auto a = loader->LoadAsync();
  // The second call comes while the first load is in flight and has to join it, which the single
  // request counted below confirms.
  auto b = loader->LoadAsync();
  EXPECT_TRUE(loader->isLoading());
  ASSERT_TRUE(Settle(a) && Settle(b));
  EXPECT_EQ(a->state(), Promise::State::Resolved);
  EXPECT_EQ(b->state(), Promise::State::Resolved);
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_TRUE(loader->isVersionCached());

  // The framework state is cleared and the engine relaunched, while the server keeps its request
  // count. A count that is still 1 at the end proves that the second load read the cache.
  ResetXAssetsState();
  Relaunch();
  XAssets::InstallAssetReferenceLoaders();
  AssetBundleManager::ConfigUrl("remote", {server.Url("/remote")});
  AssetBundleManager::ConfigHash("remote", hash);
  EXPECT_TRUE(AssetBundleManager::IsCached("remote"));
  auto again = AssetBundleManager::ReloadAsync("remote");
  ASSERT_TRUE(Settle(again));
  EXPECT_EQ(again->state(), Promise::State::Resolved);
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(TextAt("r.txt"), "remote");
}

TEST_F(LoaderTest, FailingUrlsAreSkippedInOrder) {
  auto bytes = MakeBundle("m", {{"m.txt", "m"}});
  auto hash = engine::AssetBundle::LoadFromMemory(bytes)->contentHash();
  // Same bundle name but other content, so its hash differs from the configured one and the
  // download must be refused although the server answers 200.
  auto wrong = MakeBundle("m", {{"m.txt", "tampered"}});
  HttpTestServer bad, tampered, stalled, good;
  bad.Respond(404, "no");
  tampered.Respond(200, Text(wrong));
  stalled.SetMode(HttpTestServer::Mode::Hang);
  good.Respond(200, Text(bytes));
  // The hanging server is given up after 0.3 seconds; TearDown puts the timeout back to 30 for
  // later tests.
  engine::BundleWebRequest::SetStallTimeoutSeconds(0.3f);
  auto loader = AssetBundleManager::EnsureLoader("m");
  loader->ConfigUrl({bad.Url("/m"), tampered.Url("/m"), stalled.Url("/m"), good.Url("/m")});
  loader->ConfigHash(hash);
  auto p = loader->LoadAsync();
  ASSERT_TRUE(Settle(p, 5000));
  EXPECT_EQ(p->state(), Promise::State::Resolved);
  // One error for each of the three failing URLs: the 404, the hash mismatch and the stall. The
  // fourth URL adds none.
  EXPECT_EQ(CountLogs(engine::LogType::Error, "load assetbundle failed, url = "), 3);
  ExpectLog(engine::LogType::Error, "responseCode = 404");
  ExpectLog(engine::LogType::Error, "does not match");
  ExpectLog(engine::LogType::Error, "Download stalled");
  EXPECT_EQ(TextAt("m.txt"), "m");
  stalled.Stop();
}

TEST_F(LoaderTest, AllUrlsFailingRejectsAndLeavesTheLoaderIdle) {
  HttpTestServer a, b;
  a.Respond(500, "x");
  // Status 200 with a body that is no bundle. Only a version is configured and no hash, so the
  // body has to be refused without a hash to compare.
  b.Respond(200, "not a bundle");
  auto loader = AssetBundleManager::EnsureLoader("f");
  loader->ConfigUrl({a.Url("/f"), b.Url("/f")});
  loader->ConfigVersion(1);
  auto p = loader->LoadAsync();
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_EQ(p->result().ToString(), "load assetbundle failed");
  EXPECT_FALSE(loader->isLoading());
  EXPECT_FALSE(loader->isLoaded());
  AllowUnexpectedExceptions();
}

TEST_F(LoaderTest, LaterBundleTakesOverAPathAndADuplicateGuidFailsTheLoad) {
  Ship("one", MakeBundle("one", {{"p.txt", "one"}}, {{"g", "p.txt"}}));
  Ship("two", MakeBundle("two", {{"p.txt", "two"}}));
  Ship("dup", MakeBundle("dup", {{"d.txt", "d"}}, {{"g", "d.txt"}}));
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("one"));
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("two"));
  EXPECT_EQ(TextAt("p.txt"), "two");
  // Bundle two took p.txt over, so unloading one must leave that entry alone. The GUID goes,
  // because only one brought a GUID table.
  AssetBundleManager::Unload("one", false);
  EXPECT_EQ(TextAt("p.txt"), "two");
  EXPECT_FALSE(AssetPaths::GUIDToPath("g"));

  // Bundle two is still loaded here, and loading it once more reports success.
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("two"));
  Ship("one", MakeBundle("one", {{"p.txt", "one"}}, {{"g", "p.txt"}}));
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("one"));
  // With one loaded again, g is taken, so dup fails on its GUID although its path d.txt is free.
  // Neither d.txt nor a changed row for g may stay behind.
  auto dup = AssetBundleManager::EnsureLoader("dup");
  auto p = dup->LoadAsync();
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Rejected);
  EXPECT_FALSE(dup->isLoading());
  EXPECT_FALSE(dup->isLoaded());
  EXPECT_FALSE(XAssets::Contains("d.txt"));
  EXPECT_EQ(AssetPaths::GUIDToPath("g"), "p.txt");
  ExpectLog(engine::LogType::Exception, "same key");
}

TEST_F(LoaderTest, ReloadOfAVariantUnloadsTheOtherVariant) {
  Ship("ui.hd", MakeBundle("ui.hd", {{"v.txt", "hd"}}));
  Ship("ui.sd", MakeBundle("ui.sd", {{"v.txt", "sd"}}));
  ASSERT_TRUE(Settle(AssetBundleManager::ReloadAsync("ui.hd")));
  EXPECT_EQ(TextAt("v.txt"), "hd");
  auto p = AssetBundleManager::ReloadAsync("ui.sd");
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(TextAt("v.txt"), "sd");
  EXPECT_FALSE(AssetBundleManager::IsLoaded("ui.hd"));
  EXPECT_TRUE(AssetBundleManager::IsLoaded("ui.sd"));
  // The replaced variant is unloaded but its loader stays registered, unlike after
  // AssetBundleManager::Unload, which drops the name.
  EXPECT_TRUE(AssetBundleManager::ContainsLoader("ui.hd"));
}

TEST_F(LoaderTest, ReloadOptionsAndBatch) {
  Ship("a", MakeBundle("a", {{"a.txt", "a"}}));
  Ship("b", MakeBundle("b", {{"b.txt", "b"}}));
  // A shipped bundle that is not loaded yet is dirty but already cached, so it matches DirtyOnly
  // and not UncachedOnly.
  EXPECT_TRUE(AssetBundleManager::IsMatchReloadOptions(AssetBundleNameInfo("a"), ReloadOptions::DirtyOnly));
  EXPECT_FALSE(AssetBundleManager::IsMatchReloadOptions(AssetBundleNameInfo("a"), ReloadOptions::UncachedOnly));
  ASSERT_TRUE(AssetBundleManager::LoadFromInternalSync("a"));
  auto p = AssetBundleManager::ReloadBatchAsync({"a", "b"}, ReloadOptions::DirtyOnly);
  ASSERT_TRUE(Settle(p));
  auto values = p->result().AsHost<Tarn::Task::ValueArray>()->values;
  // The results follow the order of the names: a was loaded and up to date, so it is skipped with
  // false, and b is loaded with true.
  EXPECT_EQ(values, (std::vector<Value>{Value(false), Value(true)}));
}

TEST_F(LoaderTest, ListenersOnlyWhileLoading) {
  Ship("l", MakeBundle("l", {{"l.txt", "l"}}));
  auto loader = std::dynamic_pointer_cast<AssetBundleRuntimeLoader>(AssetBundleManager::EnsureLoader("l"));
  auto progress = std::make_shared<std::function<void(float)>>([](float) {});
  // An idle loader turns the listener down with false, while a name without a loader throws.
  // Progress of an idle loader reads 1, not 0.
  EXPECT_FALSE(AssetBundleDownloadManager::AddProgressListener("l", progress));
  EXPECT_THROW(AssetBundleDownloadManager::AddProgressListener("unknown", progress), std::out_of_range);
  EXPECT_EQ(AssetBundleDownloadManager::GetDownloadingProgress("l"), 1.0f);
  HttpTestServer server;
  server.Respond(200, Text(MakeBundle("l", {{"l.txt", "l"}})));
  loader->ConfigUrl({server.Url("/l")});
  loader->ConfigVersion(1);
  // A success adds 1 and an error adds 100, so a final 1 means one call without an error.
  int done = 0;
  auto p = loader->LoadAsync();
  EXPECT_TRUE(AssetBundleDownloadManager::IsDownloading("l"));
  EXPECT_TRUE(loader->AddLoadCompleteListener(std::make_shared<std::function<void(const std::optional<std::string>&)>>(
      [&](const std::optional<std::string>& e) { done += e ? 100 : 1; })));
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace xassets_test

namespace xassets_test {
namespace {

TEST_F(LoaderTest, FileUrlsLoadAndAreCachedByVersion) {
  std::string file = TempDir() + "/remote/fileb";
  WriteFile(file, Text(MakeBundle("fileb", {{"f.txt", "file"}})));
  AssetBundleManager::ConfigUrl("fileb", {"file://" + file});
  // A file URL goes through the version cache too: version 2 is uncached before the load and
  // cached after it.
  AssetBundleManager::ConfigVersion("fileb", 2);
  EXPECT_FALSE(AssetBundleManager::IsCached("fileb"));
  auto p = AssetBundleManager::ReloadAsync("fileb");
  ASSERT_TRUE(Settle(p));
  EXPECT_EQ(p->state(), Promise::State::Resolved);
  EXPECT_EQ(TextAt("f.txt"), "file");
  EXPECT_TRUE(AssetBundleManager::IsCached("fileb"));
}

}  // namespace
}  // namespace xassets_test

namespace xassets_test {
namespace {

TEST_F(LoaderTest, HttpsValidatesTheServerCertificate) {
  HttpTestServer server(HttpTestServer::Options{.tls = true});
  server.Respond(200, Text(MakeBundle("tls", {{"t.txt", "secure"}})));
  AssetBundleManager::ConfigUrl("tls", {server.Url("/tls")});
  AssetBundleManager::ConfigVersion("tls", 1);
  // The first attempt fails because the test server's certificate is not among the trusted roots
  // yet.
  auto refused = AssetBundleManager::ReloadAsync("tls");
  ASSERT_TRUE(Settle(refused));
  EXPECT_EQ(refused->state(), Promise::State::Rejected);
  ExpectLog(engine::LogType::Error, "isNetworkError = True");

  // Trusting that certificate is the only change: the URL and version set above outlast the failed
  // load and serve the second attempt.
  engine::WebRequest::SetTrustedRootCertificates(server.CertificatePem());
  auto ok = AssetBundleManager::ReloadAsync("tls");
  ASSERT_TRUE(Settle(ok));
  EXPECT_EQ(ok->state(), Promise::State::Resolved);
  EXPECT_EQ(TextAt("t.txt"), "secure");
}

}  // namespace
}  // namespace xassets_test
