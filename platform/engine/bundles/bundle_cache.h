#pragma once
// The bundle cache: downloaded bundles kept under the persistent data folder
// ("<persistent>/bundle_cache/<md5 of url>/<hash or version>.bundle"), keyed by URL
// and a content hash or a version number. Files are written through a temporary
// file and a rename, so a crash never leaves half a bundle under a real key.
// Survives relaunches. Main thread.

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
  // Returns false (and logs nothing) when the file could not be written.
  static bool Store(const std::string& url, const BundleCacheKey& key, std::span<const uint8_t> bytes);
  static bool ClearCache();
};

}  // namespace engine
