// The script surface of the client: with everything the client registers,
// every bind-list entry is registered or stated as excluded, and no excluded
// entry is registered.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/client_registration.h"
#include "platform/engine/base/type_info.h"
#include "script/bind_lists.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(ClientBindListsTest, EveryEntryIsRegisteredOrExcluded) {
  TarnClient::RegisterClientSystem();
  const auto faults = Corvid::FindUnexplainedBindListGaps();
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(ClientBindListsTest, ExclusionsStateTheirReasonOnce) {
  std::set<std::string> seen;
  for (const auto& e : Corvid::BindListExclusions()) {
    EXPECT_TRUE(seen.insert(e.scriptName).second) << e.scriptName << " is excluded twice";
    const bool later = e.reason.rfind("later open issue: ", 0) == 0;
    const bool not_built = e.reason.rfind("not built: ", 0) == 0;
    EXPECT_TRUE(later || not_built) << e.scriptName << ": " << e.reason;
  }
}

// What the issue names as unreachable before: each is registered in the client now.
TEST(ClientBindListsTest, TheBootRoadAndScriptEntriesAreRegistered) {
  TarnClient::RegisterClientSystem();
  for (const char* name :
       {"Tarn.XAssets.AssetBundleManifestManager", "Tarn.XAssets.AssetBundleRuntimeLoader",
        "Tarn.XAssets.XAssetsSetting", "Tarn.XAssets.AssetBundleDownloadManager.BatchDownloadOptions",
        "Tarn.XAssets.ReloadReportItem", "LB.Countly.CountlyTarn", "LB.Native.CommonNativeUtils", "FirebaseHelper",
        "FacebookHelper", "FacebookHelper.LoginError", "SocialHelper", "AdjustHelper", "NotificationReceiver",
        "StorageManager", "MemoryCache", "UDesign.PropertyInt.ValueChangedEvent", "TarnEngine.Events.UIEventBase",
        "Http", "UPing", "TarnEngine.Input", "TarnEngine.KeyCode"}) {
    EXPECT_NE(engine::TypeRegistry::FindByScriptName(name), nullptr) << name;
  }
}

}  // namespace
