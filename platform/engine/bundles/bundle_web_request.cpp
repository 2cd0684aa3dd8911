#include "platform/engine/bundles/bundle_web_request.h"

#include <filesystem>

#include "platform/engine/time/time.h"

namespace engine {

namespace {
float g_stall_seconds = 30.0f;
}

std::shared_ptr<AssetBundle> DownloadHandlerAssetBundle::assetBundle() {
  if (!bundle_) bundle_ = AssetBundle::LoadFromMemory(data());
  return bundle_;
}

class BundleWebRequest::Operation : public AsyncOperation {
 public:
  explicit Operation(std::shared_ptr<BundleWebRequest> owner) : owner_(std::move(owner)) {}
  void Step() override { owner_->Step(*this); }

 private:
  std::shared_ptr<BundleWebRequest> owner_;
};

float BundleWebRequest::stallTimeoutSeconds() { return g_stall_seconds; }
void BundleWebRequest::SetStallTimeoutSeconds(float seconds) { g_stall_seconds = seconds; }

std::shared_ptr<BundleWebRequest> BundleWebRequest::GetAssetBundle(std::string url, std::optional<BundleCacheKey> key,
                                                                   uint32_t /*crc*/, std::string cacheName) {
  auto r = std::shared_ptr<BundleWebRequest>(new BundleWebRequest());
  r->url_ = std::move(url);
  r->cache_name_ = std::move(cacheName);
  r->key_ = key;
  return r;
}

std::shared_ptr<AsyncOperation> BundleWebRequest::SendWebRequest() {
  auto op = std::make_shared<Operation>(shared_from_this());
  if (started_) throw std::logic_error("the bundle request was already sent");
  started_ = true;
  if (key_ && BundleCache::IsCached(url_, *key_)) {
    from_cache_ = true;
    std::string error;
    bundle_ = AssetBundle::TryLoadFromFile(BundleCache::PathOf(url_, *key_), &error);
    if (!bundle_) {
      // A damaged cache file is dropped and fetched again.
      std::error_code ec;
      std::filesystem::remove(BundleCache::PathOf(url_, *key_), ec);
      from_cache_ = false;
    }
  }
  if (!from_cache_) {
    web_ = WebRequest::Get(url_);
    handler_ = std::make_shared<DownloadHandlerAssetBundle>();
    web_->SetDownloadHandler(handler_);
    web_->SendWebRequest();
    last_activity_ = Time::realtimeSinceStartup();
  }
  AsyncOperation::Run(op);
  return op;
}

void BundleWebRequest::Abort() {
  if (done_ || !started_) return;
  if (web_) web_->Abort();
  Fail(true, "Request aborted");
  done_ = true;
}

void BundleWebRequest::Fail(bool network, std::string error) {
  network_error_ = network;
  http_error_ = !network;
  error_ = std::move(error);
  bundle_.reset();
}

void BundleWebRequest::Step(AsyncOperation& op) {
  if (done_) {
    op.Finish();  // aborted
    return;
  }
  if (!from_cache_) {
    if (!web_->isDone()) {
      float now = Time::realtimeSinceStartup();
      if (web_->downloadedBytes() != last_bytes_) {
        last_bytes_ = web_->downloadedBytes();
        last_activity_ = now;
      } else if (g_stall_seconds > 0 && now - last_activity_ >= g_stall_seconds) {
        web_->Abort();
        Fail(true, "Download stalled: no data for " + std::to_string(static_cast<int>(g_stall_seconds)) + " s");
        done_ = true;
        op.Finish();
        return;
      }
      op.SetProgress(web_->downloadProgress() * 0.99f);
      return;
    }
    response_code_ = web_->responseCode();
    if (web_->isNetworkError() || web_->isHttpError() || !web_->error().empty()) {
      Fail(web_->isNetworkError() || !web_->isHttpError(), web_->error());
    } else {
      try {
        bundle_ = handler_->assetBundle();
      } catch (const std::exception& e) {
        bundle_error_ = e.what();
      }
      if (bundle_ && key_ && std::holds_alternative<Hash128>(*key_)) {
        const Hash128& want = std::get<Hash128>(*key_);
        if (want.isValid()) {
          // The hash the index states first (nothing inflated), then the content itself,
          // streamed through the hash in pieces with every claimed size already checked.
          Hash128 got = bundle_->contentHash();
          if (got == want) {
            try {
              got = bundle_->ComputeContentHash();
            } catch (const std::exception& e) {
              Fail(false, std::string("Bundle content cannot be read: ") + e.what());
            }
          }
          if (bundle_ && got != want) {
            Fail(false, "Bundle content hash " + got.ToString() + " does not match " + want.ToString());
          }
        }
      }
      if (bundle_ && key_) BundleCache::Store(url_, *key_, handler_->data(), cache_name_);
    }
  }
  done_ = true;
  op.Finish();
}

float BundleWebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  return web_ ? web_->downloadProgress() : 0.0f;
}

std::shared_ptr<AssetBundle> BundleWebRequest::assetBundle() {
  if (bundle_) return bundle_;
  if (!bundle_error_.empty()) throw BundleFormatError(bundle_error_);
  throw BundleFormatError("no bundle was received from " + url_);
}

}  // namespace engine
