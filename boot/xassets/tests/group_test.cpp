/*
 * Packs small source folders into bundles and a group manifest, then loads them as shipped files
 * or from a local HTTP server and checks what arrives. A group's manifest has to be loaded before
 * its bundles can be named, ordered or reloaded, so the loading tests follow that path: list the
 * group as shipped or configure a URL, load the manifest, then reload the bundles and read the
 * report. Two tests stay with the packer itself, on bad input and on the kind of asset it makes
 * from a file.
 */
#include <filesystem>

#include "boot/xassets/tests/xassets_fixture.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/testing/http_test_server.h"
#include "tools/packer/packer.h"

namespace xassets_test {
namespace {

using engine::testing::HttpTestServer;
using Strings = std::vector<std::string>;

class GroupTest : public XAssetsTest {
 protected:
  // Packs the folders {folder -> bundle.json text, files} below src/ into `out`.
  tarn::packer::PackResult Pack(const std::vector<std::pair<std::string, std::string>>& files, const std::string& out,
                                Strings* lines = nullptr) {
    // A new source folder for each call keeps files of an earlier pack out of this one.
    std::string src = TempDir() + "/src" + std::to_string(++packs_);
    for (const auto& [path, text] : files) WriteFile(src + "/" + path, text);
    tarn::packer::PackOptions o{src, out, [lines](const std::string& l) {
                                  if (lines) lines->push_back(l);
                                }};
    return tarn::packer::Pack(o);
  }
  // extra is spliced in before the closing brace, so it must be empty or start with a comma;
  // nothing is escaped. Desc("a", "G") gives {"assetbundleName":"a","groupName":"G"}.
  static std::string Desc(const std::string& name, const std::string& group, const std::string& extra = "") {
    return R"({"assetbundleName":")" + name + R"(","groupName":")" + group + "\"" + extra + "}";
  }
  // A shipped group "UI": a diamond d -> b, c -> a, variants v.hd / v.sd, and icons.
  void ShipUi() {
    // The group must be on this list to load from the shipped files; LoadSyncFromInternal returns
    // false for one that is not.
    WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["UI"]})");
    Strings lines;
    // A .guid file gives the GUID of the asset beside it. The vsd folder names ../v as its main
    // build and so becomes v.sd, whose t.txt answers to the same path, v/t.txt, as that of v.hd.
    Pack({{"a/bundle.json", Desc("a.tarn3d", "UI")},
          {"a/a.txt", "a"},
          {"a/a.txt.guid", "guid-a"},
          {"b/bundle.json", Desc("b.tarn3d", "UI", R"(,"dependencies":["a.tarn3d"])")},
          {"b/b.txt", "b"},
          {"c/bundle.json", Desc("c.tarn3d", "UI", R"(,"dependencies":["a.tarn3d"])")},
          {"c/c.txt", "c"},
          {"d/bundle.json", Desc("d.tarn3d", "UI", R"(,"dependencies":["b.tarn3d","c.tarn3d"])")},
          {"d/d.txt", "d"},
          {"v/bundle.json", Desc("v", "UI", R"(,"variants":["hd"],"pathPrefix":"v")")},
          {"v/t.txt", "hd"},
          {"vsd/bundle.json", R"({"mainBuild":"../v","variants":["sd"]})"},
          {"vsd/t.txt", "sd"}},
         StreamingPath(""), &lines);
    EXPECT_EQ(lines.size(), 7u);  // six bundles and one manifest
  }
  int packs_ = 0;
};

TEST_F(GroupTest, ShippedGroupLoadsInDependencyOrderWithVariantChoice) {
  ShipUi();
  EXPECT_TRUE(AssetBundleManifestManager::IsDirty("UI"));
  EXPECT_FALSE(AssetBundleManifestManager::IsLoaded("UI"));
  AssetBundleManifestManager::ConfigLocation("UI", {}, -1);
  ASSERT_TRUE(AssetBundleManifestManager::LoadSyncFromInternal("UI"));
  EXPECT_EQ(AssetBundleManifestManager::FindManifestName("d.tarn3d"), "UI");
  // a is reached through both b and c but listed once, ahead of them, and d itself is left out.
  EXPECT_EQ(AssetBundleUtil::GetDependBundles("d.tarn3d"), (Strings{"a.tarn3d", "b.tarn3d", "c.tarn3d"}));
  EXPECT_EQ(AssetBundleUtil::GetDependBundles("a.tarn3d"), Strings{});
  // Sorting puts dependencies first but adds no bundle that was not passed in, so b stays out.
  EXPECT_EQ(AssetBundleUtil::SortAssetBundles({"d.tarn3d", "c.tarn3d", "a.tarn3d"}),
            (Strings{"a.tarn3d", "c.tarn3d", "d.tarn3d"}));
  // The variant list is in order of preference: sd comes first and wins, and v.hd is left out.
  auto names = AssetBundleManifestManager::GetAllAssetBundleNames("UI", {"sd", "hd"});
  EXPECT_NE(std::find(names.begin(), names.end(), "v.sd"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "v.hd"), names.end());
  EXPECT_TRUE(AssetBundleManifestManager::GetInternalHash("a.tarn3d").has_value());
  EXPECT_EQ(*AssetBundleManifestManager::GetInternalHash("a.tarn3d"), AssetBundleManifestManager::GetHash("a.tarn3d"));

  auto p = AssetBundleUtil::ReloadAssetBundles("UI", ReloadOptions::DirtyOnly, {"sd"}, false);
  ASSERT_TRUE(Settle(p));
  auto report = p->result().AsHost<ReloadReport>();
  ASSERT_TRUE(report);
  // a, b, c, d and the one chosen variant of v.
  EXPECT_EQ(report->itemCount(), 5);
  EXPECT_FALSE(report->hasError());
  EXPECT_EQ(TextAt("v/t.txt"), "sd");
  EXPECT_EQ(TextAt("d/d.txt"), "d");
  // Loading bundle a also registers its GUIDs with AssetPaths.
  EXPECT_EQ(AssetPaths::GUIDToPath("guid-a"), "a/a.txt");

  auto again = AssetBundleUtil::ReloadAssetBundles("UI", ReloadOptions::DirtyOnly, {"sd"}, false);
  ASSERT_TRUE(Settle(again));
  // None of the five is dirty any more, so DirtyOnly finds nothing to reload.
  EXPECT_EQ(again->result().AsHost<ReloadReport>()->itemCount(), 0);
}

TEST_F(GroupTest, DependencyCycleEndsAndErrorsOfUnknownGroups) {
  WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["G"]})");
  Pack({{"x/bundle.json", Desc("x", "G", R"(,"dependencies":["y"])")},
        {"x/x.txt", "x"},
        {"y/bundle.json", Desc("y", "G", R"(,"dependencies":["x"])")},
        {"y/y.txt", "y"}},
       StreamingPath(""));
  ASSERT_TRUE(AssetBundleManifestManager::LoadSyncFromInternal("G"));
  // The walk from x meets x again through y; it stops there and leaves x out of its own
  // dependencies.
  EXPECT_EQ(AssetBundleUtil::GetDependBundles("x"), Strings{"y"});
  // The cycle is broken at the first name given: x waits for y, and y's link back to x is dropped.
  EXPECT_EQ(AssetBundleUtil::SortAssetBundles({"x", "y"}), (Strings{"y", "x"}));
  EXPECT_THROW(AssetBundleManifestManager::FindManifestName("zzz"), std::runtime_error);
  EXPECT_THROW(AssetBundleManifestManager::GetAllAssetBundleNames("Nope"), std::runtime_error);
  EXPECT_FALSE(AssetBundleManifestManager::IsCached("Nope"));
}

TEST_F(GroupTest, RemoteGroupReloadsManifestThenBundlesAndUpgradeCheck) {
  // The handler below refers to this string, so it is declared before the server and outlives it.
  std::string served = TempDir() + "/served";
  Pack({{"p/bundle.json", Desc("plugin.tarn3d", "LuaPlugins")}, {"p/main.lua.txt", "return 1"}}, served);
  HttpTestServer server;
  server.SetHandler([&](const engine::testing::HttpTestRequest& r) {
    std::string file = served + r.target;
    if (!std::filesystem::exists(file)) return engine::testing::HttpTestResponse{404, "missing", {}};
    return engine::testing::HttpTestResponse{200, ReadFile(file), {}};
  });
  AssetBundleManifestManager::ConfigLocation("LuaPlugins", {server.Url("/LuaPlugins")}, 3);
  auto check = AssetBundleUtil::CheckIfRemoteUpgradeRequired("LuaPlugins");
  ASSERT_TRUE(Settle(check));
  EXPECT_EQ(check->result(), Value(true));
  // The check decided from what is configured and cached locally, without asking the server.
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(AssetBundleManifestManager::LoadSyncFromInternal("LuaPlugins"));
  ExpectLog(engine::LogType::Error, "not configured as internal :LuaPlugins");

  // The bundle's URL must be known before the reload, which goes from manifest to bundles in one
  // call.
  AssetBundleManager::ConfigUrl("plugin.tarn3d", {server.Url("/plugin.tarn3d")});
  auto p = AssetBundleUtil::ReloadManifestAndAssetBundles("LuaPlugins", ReloadOptions::DirtyOnly);
  ASSERT_TRUE(Settle(p));
  ASSERT_EQ(p->state(), Promise::State::Resolved) << p->result().ToString();
  EXPECT_TRUE(AssetBundleManifestManager::IsLoaded("LuaPlugins"));
  EXPECT_TRUE(AssetBundleManifestManager::IsCached("LuaPlugins"));
  EXPECT_TRUE(XAssets::Contains("p/main.lua.txt"));

  AssetBundleUtil::RefreshAssetBundlesHashUnderManifest("LuaPlugins");
  // Taking over the manifest's hashes makes the loaded bundle count as one to download again, so
  // the DirtyOnly reload below has one item.
  EXPECT_TRUE(AssetBundleUtil::HasAssetBundlesToDownload("LuaPlugins"));
  auto reload = AssetBundleUtil::ReloadAssetBundles("LuaPlugins", ReloadOptions::DirtyOnly, true);
  ASSERT_TRUE(Settle(reload));
  EXPECT_EQ(reload->result().AsHost<ReloadReport>()->itemCount(), 1);
  EXPECT_FALSE(AssetBundleUtil::HasAssetBundlesToDownload("LuaPlugins"));
  auto check2 = AssetBundleUtil::CheckIfRemoteUpgradeRequired("LuaPlugins");
  ASSERT_TRUE(Settle(check2));
  EXPECT_EQ(check2->result(), Value(false));
}

TEST_F(GroupTest, FailedBundleGivesAPartialReportWithItsError) {
  std::string served = TempDir() + "/served";
  Pack({{"a/bundle.json", Desc("a", "R")},
        {"a/a.txt", "a"},
        {"b/bundle.json", Desc("b", "R", R"(,"dependencies":["a"])")},
        {"b/b.txt", "b"}},
       served);
  HttpTestServer server;
  server.SetHandler([&](const engine::testing::HttpTestRequest& r) {
    // Just b fails; a, which it depends on, still loads and is the sole item in the report.
    if (r.target == "/b") return engine::testing::HttpTestResponse{404, "gone", {}};
    return engine::testing::HttpTestResponse{200, ReadFile(served + r.target), {}};
  });
  AssetBundleManifestManager::ConfigLocation("R", {server.Url("/R")}, 1);
  // The manifest comes first: the refresh below takes the bundle hashes from it.
  ASSERT_TRUE(Settle(AssetBundleManifestManager::ReloadIfDirty("R")));
  AssetBundleManager::ConfigUrl("a", {server.Url("/a")});
  AssetBundleManager::ConfigUrl("b", {server.Url("/b")});
  AssetBundleUtil::RefreshAssetBundlesHashUnderManifest("R");
  auto p = AssetBundleUtil::ReloadAssetBundles("R", ReloadOptions::DirtyOnly, false);
  ASSERT_TRUE(Settle(p));
  auto report = p->result().AsHost<ReloadReport>();
  EXPECT_EQ(report->itemCount(), 1);
  EXPECT_EQ(report->GetItem(0).assetbundleName, "a");
  EXPECT_TRUE(report->hasError());
}

TEST_F(GroupTest, GroupRebuildChecksEveryNameFirst) {
  WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["G1","G2"]})");
  Pack({{"a/bundle.json", Desc("shared", "G1")}, {"a/a.txt", "a"}, {"o/bundle.json", Desc("own", "G1")}, {"o/o.txt", "o"}},
       StreamingPath(""));
  // G2 is packed elsewhere and just its manifest copied in, as its own shared bundle would
  // overwrite the one of G1.
  Pack({{"a/bundle.json", Desc("mine", "G2")}, {"a/a.txt", "a"}, {"s/bundle.json", Desc("shared", "G2")},
        {"s/s.txt", "s"}},
       TempDir() + "/g2");
  std::filesystem::copy_file(TempDir() + "/g2/G2", StreamingPath("G2"));
  ASSERT_TRUE(AssetBundleManifestManager::LoadSyncFromInternal("G1"));
  EXPECT_THROW(AssetBundleManifestManager::LoadSyncFromInternal("G2"), std::runtime_error);
  EXPECT_EQ(AssetBundleManifestManager::FindManifestName("shared"), "G1");
  // mine clashes with nothing, so its absence shows that the refused manifest left no names
  // behind.
  EXPECT_THROW(AssetBundleManifestManager::FindManifestName("mine"), std::runtime_error);
}

TEST_F(GroupTest, PackerRefusesBadInputClearly) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  } cases[] = {
      {{{"a/bundle.json", "[1]"}}, "not a JSON object"},
      {{{"a/bundle.json", R"({"groupName":"G"})"}}, "missing \"assetbundleName\""},
      {{{"a/bundle.json", Desc("a", "G", R"(,"dependencies":["zz"])")}, {"a/x.txt", "x"}}, "unknown bundle zz"},
      {{{"a/bundle.json", R"({"mainBuild":"."})"}}, "its own main build"},
      {{{"a/bundle.json", Desc("a", "G")}, {"a/x.txt", "x"}, {"a/x.txt.guid", "g"}, {"a/y.txt", "y"},
        {"a/y.txt.guid", "g"}},
       "GUID used twice"},
  };
  for (const auto& c : cases) {
    // Catching by hand allows a check of the message; an exception of another type would escape
    // and fail the test.
    try {
      Pack(c.files, TempDir() + "/out");
      ADD_FAILURE() << "packed: " << c.message;
    } catch (const tarn::packer::PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(GroupTest, PackerReadsPrefabAndAssetFilesAsJson) {
  // Data assets name their class in $type; tree has none and is read as an object template.
  const std::string table = R"({"$type":"Tarn.XAssets.AssetGUIDCacheObject","_guids":[],"_paths":[]})";
  const std::string tree = R"({"name":"Page","components":[]})";
  // The extension decides whether JSON is parsed: notes.txt holds the same tree as page.prefab but
  // stays text. broken.prefab has a parsed extension but bad content, and falls back to text.
  Pack({{"p/bundle.json", Desc("p.tarn3d", "UI")},
        {"p/page.prefab", tree},
        {"p/register.asset", table},
        {"p/page.json", tree},
        {"p/broken.prefab", "{not json"},
        {"p/notes.txt", tree}},
       TempDir() + "/typed");
  auto bundle = engine::AssetBundle::LoadFromFile(TempDir() + "/typed/p.tarn3d");
  ASSERT_TRUE(bundle);
  struct Case {
    const char* path;
    const char* kind;
  } cases[] = {{"p/page.prefab", "template"}, {"p/page.json", "template"}, {"p/register.asset", "data"},
               {"p/broken.prefab", "text"},   {"p/notes.txt", "text"}};
  for (const auto& c : cases) {
    engine::Object* o = bundle->LoadAsset(c.path).Get();
    ASSERT_NE(o, nullptr) << c.path;
    const char* kind = dynamic_cast<engine::ObjectTemplate*>(o) ? "template"
                       : dynamic_cast<engine::DataAsset*>(o)    ? "data"
                       : dynamic_cast<engine::TextAsset*>(o)    ? "text"
                                                                : "other";
    EXPECT_STREQ(kind, c.kind) << c.path;
  }
}

}  // namespace
}  // namespace xassets_test
