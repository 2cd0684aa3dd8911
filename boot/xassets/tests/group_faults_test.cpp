// The list of shipped groups: a malformed one warns like a missing one.
#include <filesystem>
#include <string>

#include "boot/xassets/tests/xassets_fixture.h"

namespace xassets_test {
namespace {

class InternalInfosTest : public XAssetsTest {};

TEST_F(InternalInfosTest, AMalformedListWarnsLikeAMissingOne) {
  struct Case {
    const char* text;  // null: no resource
    // Matched as part of the logged message, so the shorter texts below cover the same Malformed
    // warning.
    const char* warning;
  } cases[] = {
      {nullptr, "Missing _InternalAssetBundleInfos in Project, create default instead!"},
      {"{not json", "Malformed _InternalAssetBundleInfos in Project, create default instead!"},
      {"[\"UI\"]", "Malformed _InternalAssetBundleInfos"},
      {R"({"_assetGroupNamesList":"UI"})", "Malformed _InternalAssetBundleInfos"},
      {R"({"_assetGroupNamesList":["UI",3]})", "Malformed _InternalAssetBundleInfos"},
      {R"({"other":1})", "Malformed _InternalAssetBundleInfos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(missing)");
    // The list is loaded once and kept, so the state is reset and the old resource unloaded before
    // the next text can be seen.
    ResetXAssetsState();
    std::filesystem::remove(ResourcePath("_InternalAssetBundleInfos.json"));
    if (c.text) WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), c.text);
    engine::Resources::UnloadUnusedAssets();
    // Earlier cases log the same warning, so the count is taken as a difference; one more after
    // two Instance() calls shows that the failed load is not repeated.
    const int before = CountLogs(engine::LogType::Warning, c.warning);
    EXPECT_FALSE(InternalAssetBundleInfos::Instance().Contains("UI"));
    EXPECT_TRUE(InternalAssetBundleInfos::Instance().groupNames().empty());
    EXPECT_EQ(CountLogs(engine::LogType::Warning, c.warning), before + 1);
  }
  ResetXAssetsState();
  WriteFile(ResourcePath("_InternalAssetBundleInfos.json"), R"({"_assetGroupNamesList":["UI","G"]})");
  engine::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(InternalAssetBundleInfos::Instance().Contains("G"));
  // One warning from each of the six cases above; the valid list adds none.
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "_InternalAssetBundleInfos"), 6);
}

}  // namespace
}  // namespace xassets_test
