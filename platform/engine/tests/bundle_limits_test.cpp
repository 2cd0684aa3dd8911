// Bundle sizes are checked before anything is inflated, assets are inflated only
// when they are loaded, and the bundle cache keeps one file per bundle name.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/engine/app/resources.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/bundles/bundle_cache.h"
#include "platform/engine/testing/engine_fixture.h"

using namespace engine;

namespace {

std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class BundleLimitsTest : public engine::testing::EngineFixture {};

TEST_F(BundleLimitsTest, TheCapsHaveSaneDefaultsAndComeBackWithEachEngine) {
  // The defaults are 256 MiB for one entry and 1 GiB for a whole bundle. The caps are static, so
  // without the reset at relaunch the tiny values set below would carry over into other tests.
  EXPECT_EQ(AssetBundle::maxEntryBytes(), uint64_t{256} << 20);
  EXPECT_EQ(AssetBundle::maxBundleBytes(), uint64_t{1} << 30);
  AssetBundle::SetMaxEntryBytes(10);
  AssetBundle::SetMaxBundleBytes(20);
  Relaunch();
  EXPECT_EQ(AssetBundle::maxEntryBytes(), uint64_t{256} << 20);
  EXPECT_EQ(AssetBundle::maxBundleBytes(), uint64_t{1} << 30);
}

// Zeros deflate about 1000:1: a small input that claims a large content.
TEST_F(BundleLimitsTest, ClaimedSizesOverTheCapsAreRefusedBeforeInflating) {
  const std::vector<uint8_t> zeros(4 << 20, 0);
  auto bomb = bundle_format::Write("bomb", {{"z.bin", "TextAsset", zeros}, {"y.bin", "TextAsset", zeros}});
  ASSERT_LT(bomb.size(), 64u << 10);
  // Each case trips one cap. In the first, a 4 MiB entry breaks the 1 MiB entry cap while the
  // bundle cap is ample. In the second, each entry fits under 8 MiB, but the two together make 8
  // MiB, over the 6 MiB bundle cap.
  struct Case {
    uint64_t entry, bundle;
    const char* message;
  } cases[] = {
      {1 << 20, uint64_t{1} << 30, "over the limit of 1048576"},
      {8 << 20, 6 << 20, "bundle content is over the limit of 6291456"},
  };
  for (const auto& c : cases) {
    AssetBundle::SetMaxEntryBytes(c.entry);
    AssetBundle::SetMaxBundleBytes(c.bundle);
    try {
      AssetBundle::LoadFromMemory(bomb);
      ADD_FAILURE() << "opened with caps " << c.entry << ", " << c.bundle;
    } catch (const BundleFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // With room for 4 MiB per entry and 8 MiB in total the same bytes open, so the refusals above
  // came from the caps and not from a broken bundle.
  AssetBundle::SetMaxEntryBytes(8 << 20);
  AssetBundle::SetMaxBundleBytes(16 << 20);
  auto b = AssetBundle::LoadFromMemory(bomb);
  EXPECT_EQ(b->ReadAssetBytes("z.bin").size(), zeros.size());
}

TEST_F(BundleLimitsTest, AssetsInflateWhenLoadedSoACorruptOneFailsAlone) {
  // Stored text compresses, so its deflated bytes sit between two known markers' entries.
  const std::string body(20000, 'q');
  auto bytes = bundle_format::Write("c", {{"good.txt", "TextAsset", B("good")}, {"bad.txt", "TextAsset", B(body)}});
  // Damage the compressed data of bad.txt: the bytes right after its local header name.
  const std::string name = "a/bad.txt";
  // Entry names are not compressed in a zip, so they can be searched for. The first match is the
  // local header, because the central directory, which repeats the name, comes at the end of the
  // archive.
  auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  // Flips bits in ten bytes, starting two bytes past the name. XOR with a non-zero value changes
  // each of them whatever it held.
  for (auto it = at + static_cast<long>(name.size()) + 2; it < at + static_cast<long>(name.size()) + 12; ++it) *it ^= 0x5a;
  auto b = AssetBundle::LoadFromMemory(bytes);  // nothing inflated yet: opens
  EXPECT_TRUE(b->Contains("bad.txt"));
  auto good = b->LoadAsset("good.txt");
  ASSERT_TRUE(good);
  EXPECT_EQ(static_cast<TextAsset*>(good.Get())->Text(), "good");
  EXPECT_THROW(b->LoadAsset("bad.txt"), BundleFormatError);
  // The content hash covers all assets, so it has to inflate the damaged one and fails, although
  // good.txt alone loads.
  EXPECT_THROW(b->ComputeContentHash(), BundleFormatError);
}

TEST_F(BundleLimitsTest, TheStreamedContentHashEqualsTheWrittenOne) {
  std::vector<uint8_t> big(700 * 1024);
  // The second term shifts the pattern every 1000 bytes, so the data does not simply repeat every
  // 256: index 1000 gives 7001, which is 89 as a byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 1000);
  // The list is deliberately uneven: not in path order, with one large asset and one empty one.
  // The hash has to come out the same from the entries, from the opened bundle and from the value
  // stored in it.
  std::vector<BundleAssetEntry> assets{{"b/big.bin", "TextAsset", big}, {"a.txt", "TextAsset", B("a")},
                                       {"empty.txt", "TextAsset", {}}};
  auto b = AssetBundle::LoadFromMemory(bundle_format::Write("h", assets));
  EXPECT_EQ(b->ComputeContentHash(), bundle_format::ContentHash(assets));
  EXPECT_EQ(b->contentHash(), bundle_format::ContentHash(assets));
  EXPECT_EQ(b->ReadAssetBytes("b/big.bin"), std::string(big.begin(), big.end()));
}

}  // namespace

namespace {

class BundleCacheTest : public engine::testing::EngineFixture {
 protected:
  // Every file below the cache, as paths relative to it.
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    // With the error code a missing cache folder gives an empty list instead of an exception.
    // Files directly inside a folder called "names" are left out, so the result can be compared
    // with the paths of the cached bundles alone.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(BundleCache::Root(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
      if (it->is_regular_file() && it->path().parent_path().filename() != "names") out.push_back(it->path().string());
    return out;
  }
};

TEST_F(BundleCacheTest, OneFileIsKeptPerBundleNameAndWhatIsReplacedIsRemoved) {
  const Hash128 h1 = Hash128::Compute(B("1")), h2 = Hash128::Compute(B("2"));
  ASSERT_TRUE(BundleCache::Store("http://cdn/v1/ui", h1, B("one"), "ui"));
  ASSERT_TRUE(BundleCache::Store("http://cdn/other", uint32_t{1}, B("other"), "other"));
  ASSERT_TRUE(BundleCache::Store("http://cdn/v1/ui", h2, B("two"), "ui"));  // a new hash: same URL
  EXPECT_FALSE(BundleCache::IsCached("http://cdn/v1/ui", h1));
  EXPECT_TRUE(BundleCache::IsCached("http://cdn/v1/ui", h2));
  Relaunch();
  ASSERT_TRUE(BundleCache::Store("http://cdn/v2/ui", uint32_t{3}, B("three"), "ui"));  // a new URL: same name
  // The bundle stored before the relaunch is replaced by name although the URL differs, so the
  // cache must still know which file belonged to "ui" after a new engine has started. "other" has
  // its own name and stays.
  EXPECT_FALSE(BundleCache::IsCached("http://cdn/v1/ui", h2));
  EXPECT_TRUE(BundleCache::IsCached("http://cdn/v2/ui", uint32_t{3}));
  EXPECT_TRUE(BundleCache::IsCached("http://cdn/other", uint32_t{1}));
  auto files = Files();
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(files.begin(), files.end());
  std::vector<std::string> want{BundleCache::PathOf("http://cdn/v2/ui", uint32_t{3}),
                                BundleCache::PathOf("http://cdn/other", uint32_t{1})};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files, want);
}

TEST_F(BundleCacheTest, AFailedStoreIsLoggedAndLeavesNothing) {
  // Only the parent folder is made. A plain file then takes the path of the cache folder itself,
  // so the folder cannot be created and the store has to fail.
  std::filesystem::create_directories(std::filesystem::path(BundleCache::Root()).parent_path());
  WriteFile(BundleCache::Root(), "a file where the cache folder goes");
  EXPECT_FALSE(BundleCache::Store("http://cdn/ui", uint32_t{1}, B("x"), "ui"));
  ExpectLog(LogType::Error, "Bundle cache: cannot store ui from http://cdn/ui");
  EXPECT_FALSE(BundleCache::IsCached("http://cdn/ui", uint32_t{1}));
}

}  // namespace

namespace {

class BundleReaderTest : public engine::testing::EngineFixture {};

TEST_F(BundleReaderTest, IncompressibleAssetsAreStoredAndReadStraightOut) {
  std::vector<uint8_t> noise(300 * 1024);
  uint32_t x = 12345;
  // A linear congruential generator with a fixed seed gives the same noise on every run. The top
  // byte is taken because the low bits of such a generator repeat after short periods.
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  std::vector<BundleAssetEntry> assets{{"noise.bin", "TextAsset", noise}, {"text.txt", "TextAsset", B(std::string(9000, 't'))}};
  auto bytes = bundle_format::Write("s", assets);
  EXPECT_GT(bytes.size(), noise.size());  // stored, not deflated
  // The 4096 spare bytes must hold the headers, the index and the text asset. The text alone is
  // 9000 bytes, so it must have been deflated while the noise was not.
  EXPECT_LT(bytes.size(), noise.size() + 4096);
  auto b = AssetBundle::LoadFromMemory(bytes);
  EXPECT_EQ(b->ReadAssetBytes("noise.bin"), std::string(noise.begin(), noise.end()));
  EXPECT_EQ(static_cast<TextAsset*>(b->LoadAsset("noise.bin").Get())->Bytes().size(), noise.size());
  EXPECT_EQ(b->ReadAssetBytes("text.txt"), std::string(9000, 't'));
  EXPECT_EQ(b->ComputeContentHash(), bundle_format::ContentHash(assets));
  // Damaged stored bytes are found by the content hash.
  bytes[bytes.size() / 2] ^= 1;
  // Everything but the noise takes less than 4096 bytes, so the middle byte of the bundle lies
  // within the noise. The damaged bundle still opens and hashes without an error; only the
  // differing hash tells.
  EXPECT_NE(AssetBundle::LoadFromMemory(bytes)->ComputeContentHash(), bundle_format::ContentHash(assets));
}

TEST_F(BundleReaderTest, MalformedIndicesAreRefusedWithTheirReason) {
  const std::string dir = TempDir() + "/folder";
  WriteFile(dir + "/a/x.txt", "x");
  const std::string hash = std::string(32, '0');
  // `rest` goes between the asset list and the closing brace, so a caller that adds members must
  // begin it with a comma.
  auto index = [&](const std::string& assets, const std::string& rest = "") {
    return R"({"format":1,"name":"f","hash":")" + hash + R"(","assets":)" + assets + rest + "}";
  };
  // Each text is meant to fail for one reason, which is looked for as a part of the reported
  // error. Among them are a version given as a string, a name given as a number, a repeated path,
  // and 3000 nested arrays under a key the reader does not know.
  struct Case {
    std::string text, reason;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {"{\"format\":1", "not a JSON object"},
      {R"({"format":"1","name":"f","hash":")" + hash + R"(","assets":[]})", "no format version"},
      {R"({"format":2,"name":"f","hash":")" + hash + R"(","assets":[]})", "unknown bundle format version 2"},
      {R"({"format":1,"name":7,"hash":")" + hash + R"(","assets":[]})", "no name"},
      {R"({"format":1,"name":"f","assets":[]})", "no hash"},
      {index("{}"), "no asset list"},
      {index("[\"x.txt\"]"), "malformed asset record"},
      {index(R"([{"path":"x.txt"}])"), "malformed asset record"},
      {index(R"([{"path":"x.txt","type":5}])"), "malformed asset record"},
      {index(R"([{"path":"X.txt","type":"TextAsset"}])"), "not lower case"},
      {index(R"([{"path":"x.txt","type":"TextAsset"},{"path":"x.txt","type":"TextAsset"}])"), "twice"},
      {index("[]", R"(,"deep":)" + std::string(3000, '[') + std::string(3000, ']')), "nested too deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    // The index is overwritten on each pass while a/x.txt stays in place, so the index is all that
    // differs between the cases.
    WriteFile(dir + "/__bundle__.json", c.text);
    std::string error;
    EXPECT_FALSE(AssetBundle::TryLoadFromFile(dir, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Members the reader does not know, and nested values in records, are skipped.
  WriteFile(dir + "/__bundle__.json",
            index(R"([{"extra":{"path":1,"type":[2]},"path":"x.txt","type":"TextAsset"}])", R"(,"more":{"a":[1,{"b":2}]})"));
  // The "path" inside the nested "extra" object is a number and must not be taken for the path of
  // the record, which follows it.
  auto b = AssetBundle::LoadFromFile(dir);
  EXPECT_EQ(b->GetAllAssetNames(), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(b->ReadAssetBytes("x.txt"), "x");
}

}  // namespace

namespace {

// A zip from another writer: entries in another order than the index, one stored.
TEST_F(BundleReaderTest, EntriesOutOfIndexOrderAreFoundThroughLibzip) {
  std::vector<uint8_t> noise(8192);
  uint32_t x = 7;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  std::vector<BundleAssetEntry> assets{{"a.txt", "TextAsset", B(std::string(5000, 'a'))}, {"n.bin", "TextAsset", noise}};
  const std::string index = R"({"format":1,"name":"o","hash":")" + bundle_format::ContentHash(assets).ToString() +
                            R"(","assets":[{"path":"a.txt","type":"TextAsset"},{"path":"n.bin","type":"TextAsset"}]})";
  const std::string file = TempDir() + "/other.zip";
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // The last argument of zip_source_buffer is 0, so libzip does not take over the memory. It reads
  // the data when the archive is closed, so the noise, the assets and the index text must live
  // until zip_close.
  auto add = [&](const char* name, const void* data, size_t size, bool store) {
    zip_int64_t at = zip_file_add(z, name, zip_source_buffer(z, data, size, 0), 0);
    ASSERT_GE(at, 0);
    if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  };
  // The index lists a.txt before n.bin, while the archive holds n.bin first and the index last. A
  // reader that paired entries with records by position would return the wrong bytes.
  add("a/n.bin", noise.data(), noise.size(), true);
  add("a/a.txt", assets[0].bytes.data(), assets[0].bytes.size(), false);
  add(bundle_format::kIndexEntry, index.data(), index.size(), false);
  // The archive is written at this point, so a failure to write it shows up here and not in the
  // zip_file_add calls.
  ASSERT_EQ(zip_close(z), 0);
  auto b = AssetBundle::LoadFromFile(file);
  EXPECT_EQ(b->ReadAssetBytes("a.txt"), std::string(5000, 'a'));
  EXPECT_EQ(b->ReadAssetBytes("n.bin"), std::string(noise.begin(), noise.end()));
  // The hash in the index was computed from the entries in index order, and the one recomputed
  // from the archive must match it despite the other order there.
  EXPECT_EQ(b->ComputeContentHash(), b->contentHash());
}

}  // namespace
