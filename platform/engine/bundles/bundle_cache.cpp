#include "platform/engine/bundles/bundle_cache.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/app/application.h"

namespace engine {

namespace fs = std::filesystem;

std::string BundleCache::Root() { return Application::persistentDataPath() + "/bundle_cache"; }

std::string BundleCache::PathOf(const std::string& url, const BundleCacheKey& key) {
  std::string folder = Hash128::Compute(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(url.data()), url.size()))
                           .ToString();
  // Appended piece by piece: chains of + give GCC 12 false -Wrestrict alarms.
  std::string path = Root();
  path += '/';
  path += folder;
  path += '/';
  if (std::holds_alternative<Hash128>(key)) {
    path += 'h';
    path += std::get<Hash128>(key).ToString();
  } else {
    path += 'v';
    path += std::to_string(std::get<uint32_t>(key));
  }
  path += ".bundle";
  return path;
}

bool BundleCache::IsCached(const std::string& url, const BundleCacheKey& key) {
  std::error_code ec;
  return fs::is_regular_file(PathOf(url, key), ec);
}
bool BundleCache::IsVersionCached(const std::string& url, const Hash128& hash) { return IsCached(url, hash); }
bool BundleCache::IsVersionCached(const std::string& url, uint32_t version) { return IsCached(url, version); }

bool BundleCache::Store(const std::string& url, const BundleCacheKey& key, std::span<const uint8_t> bytes) {
  fs::path target = PathOf(url, key);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::path tmp = target;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

bool BundleCache::ClearCache() {
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return !ec;
}

}  // namespace engine
