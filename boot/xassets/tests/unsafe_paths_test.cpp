// Names from manifests and bundle indices never reach outside their folder.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "boot/xassets/tests/xassets_fixture.h"

namespace xassets_test {
namespace {

namespace fs = std::filesystem;

class UnsafePathTest : public XAssetsTest {
 protected:
  // A shipped group "G" whose manifest lists `name`.
  void ShipGroupListing(const std::string& name) {
    // The infos file makes G known as a group, and the manifest is then shipped as an asset inside
    // a bundle that is also called G.
    WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["G"]})");
    // The name is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    const std::string manifest = R"({"bundles":[{"name":")" + name + R"(","hash":")" + std::string(32, '0') + "\"}]}";
    Ship("G", engine::bundle_format::Write("G", {{"assetbundlemanifest", "AssetBundleManifest", Bytes(manifest)}}));
  }
};

TEST_F(UnsafePathTest, AManifestNamingABundleOutsideTheStreamingFolderIsRefused) {
  // A valid bundle just outside the streaming folder.
  WriteFile(StreamingPath("") + "/../outside", Text(MakeBundle("outside", {{"o.txt", "outside"}})));
  // The target has to exist, or the loads below could fail just because a file is missing.
  ASSERT_TRUE(fs::exists(StreamingPath("") + "/../outside"));
  // The three forms are a step up, an absolute path, and a path that enters a folder before
  // climbing out: a/../../outside ends as ../outside.
  for (const std::string& name : {std::string("../outside"), std::string("/etc/passwd"), std::string("a/../../outside")}) {
    SCOPED_TRACE(name);
    ResetXAssetsState();
    ShipGroupListing(name);
    AssetBundleManifestManager::ConfigLocation("G", {}, -1);
    try {
      AssetBundleManifestManager::LoadSyncFromInternal("G");
      ADD_FAILURE() << "the manifest was read";
    } catch (const std::exception& e) {
      // The error must quote the offending name, so that it can be found in the manifest.
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    // A refused manifest must leave nothing registered, so no manifest owns the name.
    EXPECT_THROW(AssetBundleManifestManager::FindManifestName(name), std::runtime_error);
  }
  // Asked for by name (scripts, the cached manifests file), the loader refuses too.
  for (const char* name : {"../outside", "x/../../outside"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(AssetBundleManager::LoadFromInternalSync(name));
    auto p = AssetBundleManager::EnsureLoader(name)->LoadAsync();
    ASSERT_TRUE(Settle(p));
    EXPECT_EQ(p->state(), Promise::State::Rejected);
  }
  EXPECT_FALSE(XAssets::Contains("o.txt"));
  ExpectLog(engine::LogType::Error, "leaves the streaming folder: ../outside");
  AllowUnexpectedExceptions();
}

TEST_F(UnsafePathTest, AFolderBundleIndexCannotNameAFileOutsideTheFolder) {
  const std::string outside = (fs::temp_directory_path() / "tarn_outside_asset.txt").string();
  WriteFile(outside, "secret");
  const std::string dir = TempDir() + "/folder_bundle";
  WriteFile(dir + "/a/inside.txt", "inside");
  // The paths cover an absolute path, two climbing ones and one with an embedded zero byte. The
  // explicit length 3 keeps that byte; without it the string would end after "a".
  for (const std::string& path : {outside, std::string("../../outside.txt"), std::string("x/../../y"),
                                 std::string("a\0b", 3)}) {
    SCOPED_TRACE(path);
    nlohmann::json index = {{"format", 1},
                            {"name", "f"},
                            {"hash", std::string(32, '0')},
                            {"assets", {{{"path", path}, {"type", "TextAsset"}}}}};
    WriteFile(dir + "/__bundle__.json", index.dump());
    std::string error;
    // The index is checked when the folder is opened, before any asset is requested.
    EXPECT_FALSE(engine::AssetBundle::TryLoadFromFile(dir, &error));
    EXPECT_NE(error.find("leaves the bundle"), std::string::npos) << error;
  }
  // This file lies in the system's temporary folder, outside TempDir, so the test removes it
  // itself.
  fs::remove(outside);
}

}  // namespace
}  // namespace xassets_test
