#pragma once
// Bringing bundles into the bundle cache ahead of use: one bundle or a weighted
// batch, with per-bundle reports and class-wide start and end events. A download
// is a reload of the bundle through its loader. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot/xassets/bundle_loader.h"
#include "platform/engine/base/delegate.h"

namespace Tarn::XAssets {

class AssetBundleDownloadManager {
 public:
  class DownloadReport : public engine::HostObject {
   public:
    std::optional<std::string> assetBundleName;
    bool alreadyCached = false;
    std::optional<std::string> error;
    bool hasError() const { return error && !error->empty(); }
  };

  class DownloadBatchReport : public engine::HostObject {
   public:
    void Add(std::shared_ptr<DownloadReport> r) {
      if (r->hasError()) _hasError = true;
      _items.push_back(std::move(r));
    }
    int itemCount() const { return static_cast<int>(_items.size()); }
    const DownloadReport& GetItem(int index) const { return *_items.at(static_cast<size_t>(index)); }
    bool hasError() const { return _hasError; }

   private:
    std::vector<std::shared_ptr<DownloadReport>> _items;
    bool _hasError = false;
  };

  class BatchDownloadOptions {
   public:
    bool stopIfAnyAssetsFailed = false;
    void ConfigMeasureSize(const std::string& name, int size) { _assetSizes[name] = size; }
    int GetMeasureSize(const std::string& name) const {
      auto it = _assetSizes.find(name);
      return it == _assetSizes.end() ? 0 : it->second;
    }

   private:
    std::map<std::string, int> _assetSizes;
  };

  using StartListener = std::shared_ptr<std::function<void(const std::string&)>>;
  using EndListener = std::shared_ptr<std::function<void(const DownloadReport&)>>;

  static bool IsDownloading(const std::string& name);
  static float GetDownloadingProgress(const std::string& name);
  static bool NeedDownload(const std::string& name);
  // The bundle's loader must be registered (else std::out_of_range); true while it is loading.
  static bool AddProgressListener(const std::string& name, const ProgressListener& listener);
  static bool RemoveProgressListener(const std::string& name, const ProgressListener& listener);
  static bool AddCompleteListener(const std::string& name, const CompleteListener& listener);
  static bool RemoveCompleteListener(const std::string& name, const CompleteListener& listener);
  static void AddDownloadStart(const StartListener& l);
  static void RemoveDownloadStart(const StartListener& l);
  static void AddDownloadEnd(const EndListener& l);
  static void RemoveDownloadEnd(const EndListener& l);

  // Promise of a DownloadReport; a failure resolves with a report carrying the error.
  static Promise::Ptr DownloadIfRequired(const std::string& name);
  // Promise of a DownloadBatchReport. With sizes configured, progress is weighted by size;
  // when every configured size is 0 (or none is), every item weighs the same.
  static Promise::Ptr DownloadBatch(const std::vector<std::string>& names);
  static Promise::Ptr DownloadBatch(const std::vector<std::string>& names, const BatchDownloadOptions& options);
  static void Reset();

 private:
  static Promise::Ptr DownloadBatch(const std::vector<std::string>& names, const BatchDownloadOptions* options);
};

}  // namespace Tarn::XAssets
