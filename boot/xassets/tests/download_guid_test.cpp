/*
 * Runs bundle downloads against a local HTTP server, and checks GUID tables, light references and
 * build records without one. The download tests build bundles in the server's handler, point
 * loaders at them with Remote, and settle a promise before reading the report inside it. Listeners
 * append to one event list, so a single comparison covers both which events came and their order.
 * The GUID tests go from the byte form of one table to the lookup that AssetPaths merges from
 * several.
 */
#include "boot/xassets/tests/xassets_fixture.h"
#include "platform/engine/testing/http_test_server.h"

namespace xassets_test {
namespace {

using engine::testing::HttpTestServer;
using DM = AssetBundleDownloadManager;
using Strings = std::vector<std::string>;

class DownloadTest : public XAssetsTest {
 protected:
  // The handler keeps its own copy of failing, as it runs after this call returns. Calling Serve
  // again swaps the set of failing names.
  void Serve(HttpTestServer& server, const Strings& failing = {}) {
    server.SetHandler([this, failing](const engine::testing::HttpTestRequest& r) {
      std::string name = r.target.substr(1);
      if (std::find(failing.begin(), failing.end(), name) != failing.end()) {
        return engine::testing::HttpTestResponse{404, "no", {}};
      }
      return engine::testing::HttpTestResponse{200, Text(MakeBundle(name, {{name + ".txt", name}})), {}};
    });
  }
  void Remote(HttpTestServer& server, const std::string& name) {
    AssetBundleManager::ConfigUrl(name, {server.Url("/" + name)});
    AssetBundleManager::ConfigVersion(name, 1);
  }
  Strings events_;
  DM::StartListener start_ = std::make_shared<std::function<void(const std::string&)>>(
      [this](const std::string& n) { events_.push_back("start " + n); });
  DM::EndListener end_ = std::make_shared<std::function<void(const DM::DownloadReport&)>>(
      [this](const DM::DownloadReport& r) { events_.push_back(r.hasError() ? "end error" : "end ok"); });
};

TEST_F(DownloadTest, CachedFailingAndDownloadedReports) {
  HttpTestServer server;
  Serve(server, {"bad"});
  DM::AddDownloadStart(start_);
  DM::AddDownloadEnd(end_);
  Ship("local", MakeBundle("local", {{"l.txt", "l"}}));
  auto cached = DM::DownloadIfRequired("local");
  ASSERT_TRUE(Settle(cached));
  EXPECT_TRUE(cached->result().AsHost<DM::DownloadReport>()->alreadyCached);
  EXPECT_TRUE(events_.empty());

  Remote(server, "bad");
  auto failed = DM::DownloadIfRequired("bad");
  ASSERT_TRUE(Settle(failed));
  EXPECT_EQ(failed->state(), Promise::State::Resolved);
  auto fr = failed->result().AsHost<DM::DownloadReport>();
  EXPECT_TRUE(fr->hasError());
  EXPECT_EQ(fr->error->rfind("Download failed :", 0), 0u);
  EXPECT_FALSE(fr->assetBundleName);

  Remote(server, "good");
  EXPECT_TRUE(DM::NeedDownload("good"));
  auto ok = DM::DownloadIfRequired("good");
  ASSERT_TRUE(Settle(ok));
  EXPECT_EQ(ok->result().AsHost<DM::DownloadReport>()->assetBundleName, "good");
  EXPECT_FALSE(DM::NeedDownload("good"));
  EXPECT_EQ(events_, (Strings{"start bad", "end error", "start good", "end ok"}));
}

TEST_F(DownloadTest, BatchGoesOnOrStopsAndWeighsBySize) {
  HttpTestServer server;
  Serve(server, {"b2"});
  for (const char* n : {"b1", "b2", "b3"}) Remote(server, n);
  auto all = DM::DownloadBatch({"b1", "b2", "b3"});
  ASSERT_TRUE(Settle(all));
  auto report = all->result().AsHost<DM::DownloadBatchReport>();
  // Without the stop option a failed b2 is counted and b3 still runs, so all three reports are
  // there.
  EXPECT_EQ(report->itemCount(), 3);
  EXPECT_TRUE(report->hasError());

  for (const char* n : {"c1", "c2", "c3"}) Remote(server, n);
  Serve(server, {"c2"});
  DM::BatchDownloadOptions stop;
  stop.stopIfAnyAssetsFailed = true;
  auto stopped = DM::DownloadBatch({"c1", "c2", "c3"}, stop);
  ASSERT_TRUE(Settle(stopped));
  EXPECT_EQ(stopped->state(), Promise::State::Rejected);
  EXPECT_TRUE(AssetBundleManager::IsLoaded("c1"));
  EXPECT_FALSE(AssetBundleManager::IsLoaded("c3"));

  struct Case {
    // expected is the percentage once the first bundle is done: 10 of 40 gives 25, while 0 and 0
    // fall back to equal weights, 1 of 2, giving 50.
    int first, second, expected;
  } cases[] = {{10, 30, 25}, {0, 0, 50}};
  int round = 0;
  for (const auto& c : cases) {
    // Fresh names per round (w0a, w0b, then w1a, w1b) keep the second round from finding its
    // bundles cached; round goes up after b is built.
    std::string a = "w" + std::to_string(round) + "a", b = "w" + std::to_string(round++) + "b";
    Remote(server, a);
    Remote(server, b);
    Serve(server);
    DM::BatchDownloadOptions sizes;
    sizes.ConfigMeasureSize(a, c.first);
    sizes.ConfigMeasureSize(b, c.second);
    auto p = DM::DownloadBatch({a, b}, sizes);
    ASSERT_TRUE(TickUntil([&] {
      engine::WebRequest::WaitForActivity(std::chrono::milliseconds(2));
      return AssetBundleManager::IsLoaded(a);
    }));
    // The expected value holds only between the end of a and further progress on b, so progress is
    // read after a few ticks and before the batch is settled.
    Tick(2);
    EXPECT_EQ(p->progress(), c.expected) << c.first << "/" << c.second;
    ASSERT_TRUE(Settle(p));
  }
}

class GuidTest : public XAssetsTest {};

TEST_F(GuidTest, InterchangeFormReadsAndWrites) {
  std::string payload = R"({"assetbundleName":"b","guids":{"g1":"p1"}})";
  // The first byte is the length of the serializer tag that follows, here 4 for JSON; the payload
  // takes the rest.
  std::vector<uint8_t> bytes{4, 'J', 'S', 'O', 'N'};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  auto cache = AssetGUIDCacheDeserializer::Deserialize(bytes);
  EXPECT_EQ(cache.assetbundleName(), "b");
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.GUIDToPath("g1"), "p1");
  auto round = AssetGUIDCacheDeserializer::Deserialize(AssetGUIDCacheDeserializer::Serialize(cache, AssetGUIDSerializerJSON()));
  EXPECT_EQ(round.dict(), cache.dict());

  // In order: no bytes at all, a tag length beyond the data, an unknown tag, and a payload cut
  // short.
  std::vector<std::vector<uint8_t>> bad = {{}, {9, 'J'}, {3, 'X', 'M', 'L', '{', '}'}, {4, 'J', 'S', 'O', 'N', '['}};
  for (const auto& b : bad) EXPECT_ANY_THROW(AssetGUIDCacheDeserializer::Deserialize(b));
  EXPECT_THROW(AssetGUIDCacheDeserializer::Deserialize(bad[2]), std::out_of_range);
  EXPECT_THROW(cache.Add("g1", "other"), std::invalid_argument);

  // A table nested far past the depth cap is refused, not walked.
  std::vector<uint8_t> deep{4, 'J', 'S', 'O', 'N'};
  // The brackets balance, so depth is the one reason left to refuse the text.
  deep.insert(deep.end(), 100000, '[');
  deep.insert(deep.end(), 100000, ']');
  EXPECT_THROW(AssetGUIDCacheDeserializer::Deserialize(deep), std::invalid_argument);
}

TEST_F(GuidTest, DuplicateGuidIsFoundBeforeAnyPairIsAdded) {
  AssetGUIDCache first("a");
  first.Add("g1", "p1");
  AssetPaths::AddCache(first);
  AssetGUIDCache second("b");
  second.Add("g2", "p2");
  second.Add("g1", "p3");
  EXPECT_THROW(AssetPaths::AddCache(second), std::invalid_argument);
  // g2 has no clash of its own, so finding it here would mean that pairs went in before the whole
  // table was checked.
  EXPECT_FALSE(AssetPaths::GUIDToPath("g2"));
  EXPECT_EQ(AssetPaths::GUIDToPath("g1"), "p1");
  AssetPaths::Remove("g1");
  EXPECT_FALSE(AssetPaths::GUIDToPath("g1"));
}

TEST_F(GuidTest, LightRefsAndBuildRecords) {
  auto* o = engine::SceneObject::Create("S");
  ObjectLightRef ref{"", engine::Ref<engine::Object>(o)};
  EXPECT_TRUE(ref.isSceneObject());
  EXPECT_FALSE(ref.assetPath());
  EXPECT_FALSE(ref.fileNameWithoutExtension());

  auto* main = engine::DataAsset::Create<Build::AssetBundleBuildMeta>();
  auto* variant = engine::DataAsset::Create<Build::AssetBundleBuildMeta>();
  main->_assetbundleName = "ui";
  main->_groupName = "UI";
  main->_guidCacheTypes = {"ObjectTemplate"};
  EXPECT_EQ(main->variantName(), "");
  variant->_variants = {"hd", "low"};
  // The variant's own name and cache types are unset, so the values below come from its main
  // build; its variant name joins the list with dots.
  variant->_mainBuildReference = engine::Ref<Build::AssetBundleBuildMeta>(main);
  EXPECT_EQ(variant->variantName(), "hd.low");
  EXPECT_EQ(variant->assetbundleName(), "ui");
  EXPECT_EQ(variant->guidCacheTypes(), std::vector<std::string>{"ObjectTemplate"});
  // A build set as its own main is refused: Validate warns, in words meaning "cannot set itself as
  // the main build", and it does not count as a variant.
  main->_mainBuildReference = engine::Ref<Build::AssetBundleBuildMeta>(main);
  main->Validate();
  EXPECT_FALSE(main->isVariantBuild());
  ExpectLog(engine::LogType::Warning, "不能将自己设置为主Build");
  auto* third = engine::DataAsset::Create<Build::AssetBundleBuildMeta>();
  // Variants go one level deep: variant already has a main build, so it cannot serve as one.
  third->_mainBuildReference = engine::Ref<Build::AssetBundleBuildMeta>(variant);
  third->Validate();
  EXPECT_FALSE(third->isVariantBuild());
  ExpectLog(engine::LogType::Warning, "不能将一个变种设置为主Build");
}

}  // namespace
}  // namespace xassets_test
