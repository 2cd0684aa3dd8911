/*
 * Downloads a bundle by reloading it through AssetBundleManager and turns the outcome, good or
 * bad, into a DownloadReport. A bundle already cached is answered at once; otherwise the start
 * listeners run, then the reload, then the end listeners, and then the promise resolves. A batch
 * wraps DownloadIfRequired in tasks that Promise::Sequence runs with weights, gathering the
 * reports in one shared DownloadBatchReport. The listener lists are shared by the whole process
 * until Reset clears them.
 */
#include "boot/xassets/download_manager.h"

#include <stdexcept>

namespace Tarn::XAssets {

using engine::Value;
using Self = AssetBundleDownloadManager;

namespace {
struct Events {
  std::vector<Self::StartListener> start;
  std::vector<Self::EndListener> end;
};
Events& E() {
  static Events e;
  return e;
}
// Gives null when the registered loader is of another type, which the four listener methods turn
// into false.
std::shared_ptr<AssetBundleRuntimeLoader> Registered(const std::string& name) {
  return std::dynamic_pointer_cast<AssetBundleRuntimeLoader>(AssetBundleManager::GetLoader(name));
}
void RaiseEnd(const Self::DownloadReport& r) {
  // Iterating a copy lets a listener add or remove listeners while it runs; one removed midway is
  // still called in this round.
  auto list = E().end;
  for (const auto& l : list) (*l)(r);
}
}  // namespace

bool Self::IsDownloading(const std::string& name) {
  auto l = AssetBundleManager::EnsureLoader(name);
  // Loading a version that is already cached does not count as a download.
  return l->isLoading() && !l->isVersionCached();
}
float Self::GetDownloadingProgress(const std::string& name) {
  auto l = AssetBundleManager::EnsureLoader(name);
  return l->isVersionCached() ? 1.0f : l->loadingProgress();
}
bool Self::NeedDownload(const std::string& name) { return !AssetBundleManager::IsCached(name); }

bool Self::AddProgressListener(const std::string& name, const ProgressListener& f) {
  auto l = Registered(name);
  return l && l->AddProgressListener(f);
}
bool Self::RemoveProgressListener(const std::string& name, const ProgressListener& f) {
  auto l = Registered(name);
  return l && l->RemoveProgressListener(f);
}
bool Self::AddCompleteListener(const std::string& name, const CompleteListener& f) {
  auto l = Registered(name);
  return l && l->AddLoadCompleteListener(f);
}
bool Self::RemoveCompleteListener(const std::string& name, const CompleteListener& f) {
  auto l = Registered(name);
  return l && l->RemoveLoadCompleteListener(f);
}
void Self::AddDownloadStart(const StartListener& l) { E().start.push_back(l); }
void Self::RemoveDownloadStart(const StartListener& l) { std::erase(E().start, l); }
void Self::AddDownloadEnd(const EndListener& l) { E().end.push_back(l); }
void Self::RemoveDownloadEnd(const EndListener& l) { std::erase(E().end, l); }

Promise::Ptr Self::DownloadIfRequired(const std::string& name) {
  if (!NeedDownload(name)) {
    auto r = std::make_shared<DownloadReport>();
    r->assetBundleName = name;
    r->alreadyCached = true;
    return Promise::Resolve(Value(r));
  }
  auto starts = E().start;
  for (const auto& l : starts) (*l)(name);
  auto inner = AssetBundleManager::ReloadAsync(name);
  return Promise::Create([inner, name](Promise::PromiseResolver res) {
    inner->OnProgress([res](int32_t p) { res.UpdateProgress(p); });
    inner->Then(
        [res, name](Value) {
          auto r = std::make_shared<DownloadReport>();
          r->assetBundleName = name;
          RaiseEnd(*r);
          res.Resolve(Value(r));
          return Value();
        },
        [res](Value reason) {
          // A failed report leaves assetBundleName unset and holds just the error. The promise
          // still resolves, so callers must check hasError().
          auto r = std::make_shared<DownloadReport>();
          r->error = "Download failed :" + reason.ToString();
          RaiseEnd(*r);
          res.Resolve(Value(r));
          return Value();
        });
  });
}

Promise::Ptr Self::DownloadBatch(const std::vector<std::string>& names) {
  return DownloadBatch(names, nullptr);
}
Promise::Ptr Self::DownloadBatch(const std::vector<std::string>& names, const BatchDownloadOptions& options) {
  return DownloadBatch(names, &options);
}

Promise::Ptr Self::DownloadBatch(const std::vector<std::string>& names, const BatchDownloadOptions* options) {
  auto report = std::make_shared<DownloadBatchReport>();
  bool stop = options && options->stopIfAnyAssetsFailed;
  std::vector<Promise::PromiseTask> tasks;
  std::vector<float> weights;
  float total = 0;
  for (const auto& n : names) {
    // A name with no configured size gets 0 and so no share of the progress, as long as the total
    // stays above 0.
    float w = options ? static_cast<float>(options->GetMeasureSize(n)) : 1.0f;
    weights.push_back(w);
    total += w;
    // Tasks capture by value since they may run after this call has returned, when names may be
    // gone.
    tasks.push_back([n, report, stop] {
      return DownloadIfRequired(n)->Then([report, stop](Value v) -> Value {
        auto r = v.AsHost<DownloadReport>();
        report->Add(r);
        // Rejecting here is what ends the sequence; the batch promise then rejects with the error
        // text instead of giving the report.
        if (stop && r->hasError()) return Value(Promise::Reject(Value(*r->error)));
        return Value();
      });
    });
  }
  // Sizes that sum to 0 would give every item no share: weigh them equally instead.
  if (total <= 0) std::fill(weights.begin(), weights.end(), 1.0f);
  if (tasks.empty()) return Promise::Resolve(Value(report));
  return Promise::Sequence(tasks, weights)->Then([report](Value) { return Value(report); });
}

void Self::Reset() {
  E().start.clear();
  E().end.clear();
}

}  // namespace Tarn::XAssets
