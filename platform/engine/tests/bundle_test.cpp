/*
 * Takes the asset bundle code from its 128-bit hash up to the on-disk cache. Cases about bundle
 * contents build the bytes in memory with bundle_format::Write, open them through
 * AssetBundle::LoadFromMemory, then check lookups, unloading or the type of error thrown. Manifest
 * cases go through JSON text instead, and the folder case lays real files out under the fixture's
 * temporary directory. Everything except the hash case runs inside the engine fixture, which
 * supplies frames, relaunches and temporary paths.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/app/resources.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/bundles/bundle_cache.h"
#include "platform/engine/testing/engine_fixture.h"

using namespace engine;

namespace {
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class BundleTest : public engine::testing::EngineFixture {};

TEST(Hash128Test, TextFormParseAndCompare) {
  auto h = Hash128::Compute(B("abc"));
  // The expected digits are the well-known MD5 value for "abc", so the hash has to match that
  // algorithm and print in lower case.
  EXPECT_EQ(h.ToString(), "900150983cd24fb0d6963f7d28e17f72");
  // Parsing accepts upper-case digits although ToString writes lower case.
  EXPECT_EQ(Hash128::Parse("900150983CD24FB0D6963F7D28E17F72"), h);
  // Wrong length and right length with a non-hex character both give a false result rather than an
  // exception.
  EXPECT_FALSE(Hash128::Parse("9001"));
  EXPECT_FALSE(Hash128::Parse(std::string(32, 'g')));
  EXPECT_FALSE(Hash128{}.isValid());
  EXPECT_LT(Hash128{}, h);
}

TEST_F(BundleTest, WritesAndReadsAssetsByPathAndType) {
  auto bytes = bundle_format::Write("ui.tarn3d", {{"Assets/Hello.txt", "TextAsset", B("hi")},
                                                  {"assets/m.json", "AssetBundleManifest", B(R"({"bundles":[]})")}});
  auto b = AssetBundle::LoadFromMemory(bytes);
  EXPECT_EQ(b->name(), "ui.tarn3d");
  // Paths come back in lower case, which is why the mixed-case lookup below finds the same entry.
  EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"assets/hello.txt", "assets/m.json"}));
  auto t = b->LoadAsset("ASSETS/hello.txt", &TextAsset::StaticType());
  ASSERT_TRUE(t);
  EXPECT_EQ(static_cast<TextAsset*>(t.Get())->Text(), "hi");
  // The path exists but the requested type differs, and the caller sees the same empty result as
  // for a missing path.
  EXPECT_FALSE(b->LoadAsset("assets/hello.txt", &AssetBundleManifest::StaticType()));
  EXPECT_FALSE(b->LoadAsset("missing"));
  // Unloading with true also destroys assets already handed out, so t turns false while still in
  // scope. The bundle object can still be queried and reports no contents.
  b->Unload(true);
  EXPECT_FALSE(t);
  EXPECT_FALSE(b->Contains("assets/hello.txt"));
}

TEST_F(BundleTest, AsyncRequestReportsProgressThenTheAsset) {
  auto b = AssetBundle::LoadFromMemory(bundle_format::Write("a", {{"x.txt", "TextAsset", B("x")}}));
  auto req = b->LoadAssetAsync("x.txt");
  // The request must stay pending until a frame runs, even though the bundle is already in memory.
  EXPECT_FALSE(req->IsDone());
  EXPECT_TRUE(TickUntil([&] { return req->IsDone(); }, 10));
  EXPECT_TRUE(req->asset());
}

TEST_F(BundleTest, BadInputIsAClearError) {
  auto good = bundle_format::Write("a", {{"x.txt", "TextAsset", B("x")}});
  std::vector<std::vector<uint8_t>> bad = {
      {},
      B("not a zip"),
      std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
  };
  for (const auto& in : bad) EXPECT_THROW(AssetBundle::LoadFromMemory(in), BundleFormatError);
  // Paths are compared without case, so "x" and "X" collide and the writer refuses them.
  EXPECT_THROW(bundle_format::Write("a", {{"x", "TextAsset", {}}, {"X", "TextAsset", {}}}), BundleFormatError);
}

TEST_F(BundleTest, ManifestListsHashesAndOrderedDependencies) {
  Hash128 h = Hash128::Compute(B("1"));
  // The graph holds a diamond (d needs b and c, which both need a) and a cycle (x and y need each
  // other).
  std::string text = AssetBundleManifest::ToJson(
      {{"a", h, {}}, {"b", h, {"a"}}, {"c", h, {"a"}}, {"d", h, {"b", "c"}}, {"x", h, {"y"}}, {"y", h, {"x"}}});
  auto* m = AssetBundleManifest::FromJson(text);
  EXPECT_EQ(m->GetAllAssetBundles().size(), 6u);
  EXPECT_EQ(m->GetAssetBundleHash("b"), h);
  EXPECT_FALSE(m->GetAssetBundleHash("zzz").isValid());
  // Dependencies come before their dependents, and a appears once although both b and c lead to
  // it.
  EXPECT_EQ(m->GetAllDependencies("d"), (std::vector<std::string>{"a", "b", "c"}));
  // The walk ends on a cycle and leaves the bundle asked about out of its own list.
  EXPECT_EQ(m->GetAllDependencies("x"), (std::vector<std::string>{"y"}));
  EXPECT_THROW(AssetBundleManifest::FromJson(R"({"bundles":[{"name":"a","hash":"00"}]})"), BundleFormatError);
}

// Bundle data nested far past the house depth cap is refused by the capped
// parse: a clear error for a manifest and for a data asset when it is loaded.
TEST_F(BundleTest, DeeplyNestedDataIsRefused) {
  std::string deep;
  // Opens and closes 100000 objects around the number 1, so the JSON is well formed and depth
  // alone can cause the refusal.
  for (int i = 0; i < 100000; ++i) deep += R"({"a":)";
  deep += "1" + std::string(100000, '}');
  EXPECT_THROW(AssetBundleManifest::FromJson(R"({"bundles":[],"x":)" + deep + "}"), BundleFormatError);
  for (const char* type : {"ObjectTemplate", "MonoBehaviourData"}) {
    auto b = AssetBundle::LoadFromMemory(bundle_format::Write("d", {{"deep.json", type, B(deep)}}));
    EXPECT_THROW(b->LoadAsset("deep.json"), FormatError) << type;
  }
}

TEST_F(BundleTest, CacheWritesThroughATemporaryFileAndSurvivesARelaunch) {
  Hash128 h = Hash128::Compute(B("v"));
  EXPECT_FALSE(BundleCache::IsVersionCached("http://x/a", h));
  ASSERT_TRUE(BundleCache::Store("http://x/a", h, B("data")));
  ASSERT_TRUE(BundleCache::Store("http://x/a", uint32_t{3}, B("data")));
  // Relaunching makes the checks below depend on what reached the disk, not on state held by the
  // old engine.
  Relaunch();
  EXPECT_FALSE(BundleCache::IsVersionCached("http://x/a", h));  // replaced by the newer version 3
  EXPECT_TRUE(BundleCache::IsVersionCached("http://x/a", uint32_t{3}));
  EXPECT_FALSE(BundleCache::IsVersionCached("http://x/a", uint32_t{4}));
  EXPECT_FALSE(BundleCache::IsVersionCached("http://x/b", h));
  EXPECT_FALSE(std::filesystem::exists(BundleCache::PathOf("http://x/a", h) + ".tmp"));
}

TEST_F(BundleTest, FolderBundleHasTheZipLayout) {
  std::string dir = TempDir() + "/folder_bundle";
  // Mirrors the file written to disk so that the hash placed in the index matches it.
  std::vector<BundleAssetEntry> assets{{"x.txt", "TextAsset", B("x")}};
  WriteFile(dir + "/a/x.txt", "x");
  WriteFile(dir + "/__bundle__.json", R"({"format":1,"name":"f","hash":")" +
                                          bundle_format::ContentHash(assets).ToString() +
                                          R"(","assets":[{"path":"x.txt","type":"TextAsset"}]})");
  auto b = AssetBundle::LoadFromFile(dir);
  EXPECT_TRUE(b->Contains("x.txt"));
  EXPECT_EQ(b->ComputeContentHash(), b->contentHash());
  WriteFile(dir + "/a/x.txt", "y");  // content no longer matches the index hash
  // Loading succeeds despite the changed file: a mismatch shows only when the content hash is
  // recomputed and compared.
  EXPECT_NE(AssetBundle::LoadFromFile(dir)->ComputeContentHash(), b->contentHash());
  WriteFile(dir + "/__bundle__.json", R"({"format":2,"name":"f","hash":"","assets":[]})");
  std::string err;
  // The Try form reports an unsupported index format through its result and the message, without
  // throwing.
  EXPECT_FALSE(AssetBundle::TryLoadFromFile(dir, &err));
  EXPECT_NE(err.find("format version"), std::string::npos);
}

}  // namespace
