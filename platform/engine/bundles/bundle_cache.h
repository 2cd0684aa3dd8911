#pragma once
// The bundle cache: downloaded bundles kept under the persistent data folder
// ("<persistent>/bundle_cache/<md5 of url>/<hash or version>.bundle"), keyed by URL
// and a content hash or a version number. Files are written through a temporary
// file and a rename, so a crash never leaves half a bundle under a real key.
// One file is kept per bundle name, the newest: storing a bundle removes the file it
// replaces (recorded in "<persistent>/bundle_cache/names/<md5 of name>") and the other
// versions of its URL. Survives relaunches. Main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/engine/bundles/hash128.h"

namespace engine {

// What a bundle is cached under: a content hash or a version number.
using BundleCacheKey = std::variant<Hash128, uint32_t>;

class BundleCache {
 public:
  static std::string Root();
  static std::string PathOf(const std::string& url, const BundleCacheKey& key);
  static bool IsVersionCached(const std::string& url, const Hash128& hash);
  static bool IsVersionCached(const std::string& url, uint32_t version);
  static bool IsCached(const std::string& url, const BundleCacheKey& key);
  // Stores the bundle `name` fetched from `url`, removing the file it replaces; returns
  // false with an error logged when the file could not be written. An empty name is the URL.
  static bool Store(const std::string& url, const BundleCacheKey& key, std::span<const uint8_t> bytes,
                    const std::string& name = {});
  static bool ClearCache();
};

}  // namespace engine
