/*
 * Checks that a ResourceStore finds files in a folder by path without extension, caches the assets
 * it makes and drops them on unload. Each ResourcesTest gets a temporary folder of its own, which
 * Put fills before a store opened on it reads from it. The static Resources calls go through the
 * current store, so tests that use them set one first, and without one they return nothing. The
 * last test runs on the engine fixture instead and makes no store itself.
 */
#include "platform/engine/app/resources.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and the fixture's address keep the folders of different tests apart when they
    // run side by side.
    folder = fs::temp_directory_path() / ("resources_test_" + std::string(::testing::UnitTest::GetInstance()
                                                                             ->current_test_info()
                                                                             ->name()) +
                                          "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    // Clears what an interrupted run may have left behind, so a file that should be missing is
    // missing.
    fs::remove_all(folder);
    fs::create_directories(folder / "Config");
  }
  void TearDown() override { fs::remove_all(folder); }
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories((folder / rel).parent_path());
    // Binary mode writes the bytes exactly as given, which the size checks rely on. The temporary
    // stream closes at the end of the statement, so the file is complete before a store reads it.
    std::ofstream(folder / rel, std::ios::binary) << text;
  }
  fs::path folder;
};

TEST_F(ResourcesTest, FindsByPathWithoutExtension) {
  Put("ULogSystemConfig.yaml", "loggers: []");
  Put("Config/log4tarn.json", "{}");
  Put("en/ui.csv", "k,v");
  // The length is passed because the data begins with a zero byte; without it the string would be
  // empty.
  Put("blob.bytes", std::string("\0\1\2", 3));
  ResourceStore store(folder.string());
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"ULogSystemConfig", "loggers: []"},
      {"Config/log4tarn", "{}"},
      {"Config\\log4tarn", "{}"},
      {"./Config//log4tarn", "{}"},
      {"en/ui", "k,v"},
      {"en/ui.csv", "k,v"},
  };
  for (const auto& c : cases) {
    auto text = store.LoadText(c.path);
    ASSERT_TRUE(text.has_value()) << c.path;
    EXPECT_EQ(*text, c.text) << c.path;
  }
  Ref<TextAsset> blob = store.LoadTextAsset("blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->Bytes().size(), 3u);
  EXPECT_EQ(blob->Name(), "blob");
}

TEST_F(ResourcesTest, MissingOrEscapingPathsAreNull) {
  Put("real.txt", "x");
  // A real file just outside the folder, so a null result for "../outside_resources" means the
  // path was refused, not that nothing was there.
  std::ofstream(folder.parent_path() / "outside_resources.txt") << "secret";
  ResourceStore store(folder.string());
  // "Config" is a folder, not a file, and "real/.." leads back to the store's own folder.
  const char* missing[] = {"nothing", "", "Config", "../outside_resources", "/etc/hostname", "real/.."};
  for (const char* p : missing) {
    EXPECT_FALSE(store.LoadTextAsset(p)) << p;
    EXPECT_FALSE(store.LoadText(p).has_value()) << p;
  }
  // TearDown removes only the test's folder, so this file has to go here.
  fs::remove(folder.parent_path() / "outside_resources.txt");
  ResourceStore nowhere("");
  EXPECT_FALSE(nowhere.LoadTextAsset("real"));
}

TEST_F(ResourcesTest, CachesAndUnloads) {
  Put("a.txt", "one");
  ResourceStore store(folder.string());
  Ref<TextAsset> first = store.LoadTextAsset("a");
  // The file changes on disk, but the second load must still return the cached object with the old
  // text.
  Put("a.txt", "two");
  Ref<TextAsset> second = store.LoadTextAsset("a");
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(second->Text(), "one");
  store.UnloadAll();
  // Unloading destroys the asset even though first still refers to it, and the Ref then reads as
  // null.
  EXPECT_FALSE(first);
  EXPECT_EQ(store.LoadTextAsset("a")->Text(), "two");
}

TEST_F(ResourcesTest, UnloadingUnusedAssetsKeepsTheOnesInUse) {
  Put("kept.txt", "k");
  Put("loose.txt", "l");
  ResourceStore store(folder.string());
  // UnloadUnusedAssets takes no store and works on the current one. The store is a local, so it is
  // taken out again at the end.
  ResourceStore::SetCurrent(&store);
  Ref<TextAsset> kept = store.LoadTextAsset("kept");
  EXPECT_EQ(store.LoadTextAsset("loose")->Text(), "l");  // cached, and nothing keeps it
  Put("loose.txt", "changed");
  EXPECT_EQ(store.LoadTextAsset("loose")->Text(), "l");
  Resources::UnloadUnusedAssets();
  ASSERT_TRUE(kept);
  EXPECT_EQ(store.LoadTextAsset("kept").Get(), kept.Get());
  EXPECT_EQ(store.LoadTextAsset("loose")->Text(), "changed");  // loaded afresh
  ResourceStore::SetCurrent(nullptr);
}

TEST_F(ResourcesTest, ByteOrderMarkIsDroppedFromText) {
  Put("bom.txt", "\xEF\xBB\xBFhello");
  ResourceStore store(folder.string());
  auto a = store.LoadTextAsset("bom");
  EXPECT_EQ(a->Text(), "hello");
  // Only the text view drops the mark; the bytes keep it: 3 + 5 = 8.
  EXPECT_EQ(a->Bytes().size(), 8u);
}

TEST_F(ResourcesTest, StaticFacade) {
  Put("x.txt", "facade");
  EXPECT_FALSE(Resources::Load<TextAsset>("x"));  // no current store
  // Declared outside the block so that it outlives the store and can show what happens to its
  // assets.
  Ref<TextAsset> kept;
  {
    ResourceStore store(folder.string());
    ResourceStore::SetCurrent(&store);
    kept = Resources::Load<TextAsset>("x");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Resources::LoadText("x"), "facade");
    EXPECT_FALSE(Resources::Load<TextAsset>("y"));
    EXPECT_TRUE(kept->GetTypeInfo()->IsEngineObjectType());
    EXPECT_EQ(kept->GetTypeInfo()->FullName(), "TarnEngine.TextAsset");
  }
  EXPECT_FALSE(kept);  // the store's assets die with it
  EXPECT_EQ(ResourceStore::Current(), nullptr);
  EXPECT_EQ(Resources::LoadText("x"), std::nullopt);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class ResourcesEngineTest : public testing::EngineFixture {};

TEST_F(ResourcesEngineTest, DestroyedAssetIsLoadedAfresh) {
  WriteFile(ResourcePath("Hello.txt"), "hi");
  Ref<TextAsset> first = Resources::Load<TextAsset>("Hello");
  ASSERT_TRUE(first);
  // The asset is destroyed directly, not through the store, so the next load must not hand back
  // the dead cached one.
  DestroyImmediate(first.Get());
  EXPECT_FALSE(first);
  Ref<TextAsset> second = Resources::Load<TextAsset>("Hello");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Text(), "hi");
}

}  // namespace
}  // namespace engine
