#pragma once
// A bundle download: a web request (http, https with validation, file://) whose
// download handler turns the body into an AssetBundle, served from the bundle
// cache without network when the URL is cached under the given hash or version.
// With a content hash given, the downloaded bundle's own hash must equal it, else
// the request fails as an HTTP error and nothing is cached. A transfer that receives
// no byte for stallTimeoutSeconds (30 by default) fails as a network error.

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/bundles/bundle_cache.h"
#include "platform/engine/web/web_request.h"

namespace engine {

// Collects the body (bounded by its cap) and reads it as a bundle once complete.
class DownloadHandlerAssetBundle : public DownloadBuffer {
 public:
  using DownloadBuffer::DownloadBuffer;
  // The bundle; throws BundleFormatError when the body is not one.
  std::shared_ptr<AssetBundle> assetBundle();

 private:
  std::shared_ptr<AssetBundle> bundle_;
};

class BundleWebRequest : public std::enable_shared_from_this<BundleWebRequest> {
 public:
  // `cacheName` is the bundle's name in the cache (one file kept per name; empty: the URL).
  static std::shared_ptr<BundleWebRequest> GetAssetBundle(std::string url, std::optional<BundleCacheKey> cacheKey = {},
                                                          uint32_t crc = 0, std::string cacheName = {});
  static float stallTimeoutSeconds();
  static void SetStallTimeoutSeconds(float seconds);

  std::shared_ptr<AsyncOperation> SendWebRequest();
  // Stops a transfer under way; the request ends as a network error and caches nothing.
  void Abort();
  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  float downloadProgress() const;
  const std::string& error() const { return error_; }
  bool isNetworkError() const { return network_error_; }
  bool isHttpError() const { return http_error_; }
  long responseCode() const { return response_code_; }
  bool fromCache() const { return from_cache_; }
  // The bundle; throws BundleFormatError when the data is not one, or when nothing arrived.
  std::shared_ptr<AssetBundle> assetBundle();

 private:
  class Operation;
  BundleWebRequest() = default;
  void Step(AsyncOperation& op);
  void Fail(bool network, std::string error);

  std::string url_;
  std::string cache_name_;
  std::optional<BundleCacheKey> key_;
  std::shared_ptr<WebRequest> web_;
  std::shared_ptr<DownloadHandlerAssetBundle> handler_;
  std::shared_ptr<AssetBundle> bundle_;
  std::string bundle_error_;
  bool started_ = false, done_ = false, network_error_ = false, http_error_ = false, from_cache_ = false;
  long response_code_ = 0;
  std::string error_;
  uint64_t last_bytes_ = 0;
  float last_activity_ = 0;
};

}  // namespace engine
