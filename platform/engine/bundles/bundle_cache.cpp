#include "platform/engine/bundles/bundle_cache.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/app/application.h"
#include "platform/engine/base/replace_file.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/diagnostics/log_console.h"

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

namespace {

std::string Md5Text(const std::string& text) {
  return Hash128::Compute(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
      .ToString();
}

// Removes a cached file and its URL folder once that is empty.
void RemoveCached(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (fs::is_empty(file.parent_path(), ec) && !ec) fs::remove(file.parent_path(), ec);
}

}  // namespace

bool BundleCache::Store(const std::string& url, const BundleCacheKey& key, std::span<const uint8_t> bytes,
                        const std::string& name) {
  const fs::path target = PathOf(url, key);
  const std::string owner = name.empty() ? url : name;
  std::string why;
  if (!ReplaceFile(target, bytes, why)) {
    Debug::LogError("Bundle cache: cannot store " + owner + " from " + url + " as " + target.string() + ": " + why);
    return false;
  }
  std::error_code ec;
  // Other versions of the same URL are replaced by this one.
  for (auto it = fs::directory_iterator(target.parent_path(), ec); !ec && it != fs::directory_iterator(); ++it) {
    if (it->path() != target && it->path().extension() == ".bundle") {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  // So is the file last stored under the same name, wherever it came from.
  const fs::path record = fs::path(Root()) / "names" / Md5Text(owner);
  const std::string relative = fs::relative(target, Root(), ec).generic_string();
  std::ifstream in(record, std::ios::binary);
  std::string previous((std::istreambuf_iterator<char>(in)), {});
  in.close();
  if (!previous.empty() && previous != relative && bundle_format::IsSafeRelativePath(previous) &&
      previous.rfind("names/", 0) != 0) {
    RemoveCached(fs::path(Root()) / previous);
  }
  if (!ReplaceFile(record, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(relative.data()), relative.size()),
                    why)) {
    Debug::LogError("Bundle cache: cannot record " + owner + " in " + record.string() + ": " + why);
  }
  return true;
}

bool BundleCache::ClearCache() {
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return !ec;
}

}  // namespace engine
