/*
 * Prepares a freshly reset bundle framework around each test and supplies the steps that bundle
 * tests share. A typical test makes bytes with MakeBundle, writes them to the streaming folder
 * with Ship, starts a load, waits with Settle and reads the outcome with TextAt. The framework
 * keeps its state in statics, so it is cleared both before and after each test.
 */
#pragma once
// An engine with the bundle framework reset and plugged in, plus bundle and wait helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/xassets/bundle_group.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/bundles/bundle_web_request.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/web/web_request.h"

namespace xassets_test {

using namespace Tarn::XAssets;
using engine::Value;

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
inline std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

class XAssetsTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    // The engine must be up before types and loaders are registered with it; TearDown runs the
    // other way round and shuts the engine down last.
    EngineFixture::SetUp();
    ResetXAssetsState();
    RegisterXAssetsTypes();
    XAssets::InstallAssetReferenceLoaders();
  }
  void TearDown() override {
    ResetXAssetsState();
    AssetBundleDownloadManager::Reset();
    engine::BundleWebRequest::SetStallTimeoutSeconds(30);
    EngineFixture::TearDown();
  }

  // Writes two parallel arrays, matched by index: the pairs g1, a.txt and g2, b.txt give _guids
  // ["g1","g2"] and _paths ["a.txt","b.txt"]. Nothing is escaped, so quotes in the input would
  // break the JSON.
  static std::string GuidTable(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string g, p;
    for (const auto& [guid, path] : pairs) {
      g += (g.empty() ? "\"" : ",\"") + guid + "\"";
      p += (p.empty() ? "\"" : ",\"") + path + "\"";
    }
    return R"({"$type":"Tarn.XAssets.AssetGUIDCacheObject","_guids":[)" + g + "],\"_paths\":[" + p + "]}";
  }
  // Bundle bytes holding text assets path -> text (and a GUID table when given).
  static std::vector<uint8_t> MakeBundle(const std::string& name,
                                         const std::vector<std::pair<std::string, std::string>>& texts,
                                         const std::vector<std::pair<std::string, std::string>>& guids = {}) {
    std::vector<engine::BundleAssetEntry> assets;
    for (const auto& [path, text] : texts) assets.push_back({path, "TextAsset", Bytes(text)});
    if (!guids.empty()) assets.push_back({"_guidtopaths_", "DataAsset", Bytes(GuidTable(guids))});
    return engine::bundle_format::Write(name, std::move(assets));
  }
  void Ship(const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile(StreamingPath(name), Text(bytes)); }

  // Ticks (letting transfers make progress) until the promise settles.
  bool Settle(const Promise::Ptr& p, int frames = 600) {
    // True means settled, whether resolved or rejected, so callers check the state as well. Each
    // check waits up to 2 ms for network activity.
    return TickUntil(
        [&] {
          engine::WebRequest::WaitForActivity(std::chrono::milliseconds(2));
          return p->state() != Promise::State::Pending;
        },
        frames);
  }
  std::string TextAt(const std::string& path) {
    // A missing asset and one of another type both read as "<null>", so a failed comparison prints
    // text instead of crashing.
    auto* t = dynamic_cast<engine::TextAsset*>(XAssets::Load(path, nullptr).Get());
    return t ? t->Text() : std::string("<null>");
  }
};

}  // namespace xassets_test
