/*
 * Passes bundle identity and reload results between asset-bundle callers as plain data. A name
 * keeps its main part and optional variant apart and joins them only when the text is asked for.
 * Reload options are bits to be tested with HasOption, and a report gathers item names next to one
 * error text, whose emptiness means success. The mode queries return constants, so they hold no
 * state.
 */
#pragma once
// Bundle names and variants, reload options, reload reports and the framework's settings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"

namespace Tarn::XAssets {

struct AssetBundleNameInfo {
  static constexpr const char* DEFAULT_EXT = ".tarn3d";

  std::string mainName;
  std::optional<std::string> variantName;

  AssetBundleNameInfo() = default;
  explicit AssetBundleNameInfo(std::string main, std::optional<std::string> variant = std::nullopt)
      : mainName(std::move(main)), variantName(std::move(variant)) {}

  bool isVariant() const { return variantName.has_value(); }
  // Main "ui/common" with variant "hd" gives "ui/common.hd"; a variant that is present but empty
  // still adds the dot.
  std::string fullName() const { return variantName ? mainName + "." + *variantName : mainName; }
  std::string ToString() const { return fullName(); }
  // Compares the two parts, not the joined text: main "a.b" without a variant differs from main
  // "a" with variant "b".
  bool operator==(const AssetBundleNameInfo&) const = default;

  // "a.tarn3d" -> (a.tarn3d), "plain" -> (plain), "ui/common.hd" -> (common, hd).
  static AssetBundleNameInfo CreateFromFullAssetBundleName(const std::string& fullName);
};

enum class AssetSimulateMode : int32_t { EditorDirect = 0, AssetBundle = 1 };
enum class DownloadSimulateMode : int32_t { FakeDownload = 0, RealDownload = 1 };
// The values are bits: DirtyOrUncached is 1 | 2 = 3.
enum class ReloadOptions : int32_t { DirtyOnly = 1, UncachedOnly = 2, DirtyOrUncached = 3 };
// True when the two share at least one bit: 3 & 2 = 2 passes, 1 & 2 = 0 does not. Passing
// DirtyOrUncached as the flag therefore asks for either option, not both.
inline bool HasOption(ReloadOptions set, ReloadOptions flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

struct ReloadReportItem {
  std::string assetbundleName;
};

// The bundles a group reload went through; `error` names the failure that stopped it (empty: none).
class ReloadReport : public engine::HostObject {
 public:
  std::string manifestName;
  std::vector<ReloadReportItem> items;
  std::string error;

  int itemCount() const { return static_cast<int>(items.size()); }
  // A bad index throws std::out_of_range; a negative one becomes a huge size_t in the cast and
  // throws as well.
  const ReloadReportItem& GetItem(int index) const { return items.at(static_cast<size_t>(index)); }
  bool hasError() const { return !error.empty(); }
};

class XAssetsSetting {
 public:
  // The group name has no influence on the answer.
  static AssetSimulateMode GetSimulateMode(const std::string& /*groupName*/) { return AssetSimulateMode::AssetBundle; }
  static AssetSimulateMode simulateMode() { return AssetSimulateMode::AssetBundle; }
  static DownloadSimulateMode downloadSimulateMode() { return DownloadSimulateMode::RealDownload; }
};

// Lower-case copy.
std::string ToLower(std::string s);
bool IsLower(std::string_view s);

}  // namespace Tarn::XAssets
