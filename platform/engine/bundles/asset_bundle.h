#pragma once
// Asset bundles: a zip (or a folder of the same layout) holding one index entry
// and one entry per asset.
//
//   "__bundle__.json"  {"format": 1, "name": "<bundle full name>", "hash": "<32 hex>",
//                       "assets": [{"path": "<lower-case path>", "type": "<type>"}, ...]}
//   "a/<path>"         the bytes of each asset
//
// Types: "TextAsset" (the bytes as text), "ObjectTemplate" (an object tree in JSON),
// "AssetBundleManifest" (see below), anything else a JSON data asset ({"$type", ...}).
// The content hash is the MD5 of, for every asset in ascending byte order of path:
// the path, a 0 byte, the type, a 0 byte, the size as 8 bytes little endian, the bytes.
// Readers check every count and size against the input and the size caps before
// anything is inflated, and refuse duplicate paths, paths that leave the bundle, unknown
// format versions and truncated data with a BundleFormatError. Assets are inflated
// when first loaded. The hash is recomputed on demand (ComputeContentHash, streamed
// without keeping the content): a downloaded bundle is checked against the hash its
// manifest lists before it is used.
// Main thread.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/bundles/hash128.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/routines/async_operation.h"

namespace engine {

class BundleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BundleAssetEntry {
  std::string path;  // lower case
  std::string type;
  std::vector<uint8_t> bytes;
};

namespace bundle_format {
inline constexpr int kVersion = 1;
inline constexpr const char* kIndexEntry = "__bundle__.json";
inline constexpr const char* kAssetPrefix = "a/";
// Whether a name from data (an asset path, a bundle or group name) stays inside the folder
// it is joined to: not empty, no NUL, not absolute, and no empty, "." or ".." component.
bool IsSafeRelativePath(std::string_view name);
// The content hash of a set of assets (any order).
Hash128 ContentHash(const std::vector<BundleAssetEntry>& assets);
// A bundle as zip bytes; throws BundleFormatError for an empty or duplicate path.
std::vector<uint8_t> Write(const std::string& name, std::vector<BundleAssetEntry> assets);
}  // namespace bundle_format

class AssetBundle;

// An asynchronous asset load; `asset` is set once done (null when absent or of another type).
class AssetBundleRequest : public AsyncOperation {
 public:
  AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string path, const TypeInfo* type)
      : bundle_(std::move(bundle)), path_(std::move(path)), type_(type) {}
  Ref<Object> asset() const { return asset_; }
  // Why the asset could not be decoded (set once done), or null.
  std::exception_ptr error() const { return error_; }
  void Step() override;

 private:
  std::shared_ptr<AssetBundle> bundle_;
  std::string path_;
  const TypeInfo* type_;
  Ref<Object> asset_;
  std::exception_ptr error_;
  bool started_ = false;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  // Sizes the zip claims are checked against these before anything is inflated; an
  // asset is inflated only when it is loaded (or hashed, in pieces).
  static constexpr uint64_t kDefaultMaxEntryBytes = uint64_t{256} << 20;
  static constexpr uint64_t kDefaultMaxBundleBytes = uint64_t{1} << 30;
  // The cap of one entry's size (restored with every new Engine).
  static uint64_t maxEntryBytes();
  static void SetMaxEntryBytes(uint64_t bytes);
  // The cap of the sum of a bundle's entry sizes (restored with every new Engine).
  static uint64_t maxBundleBytes();
  static void SetMaxBundleBytes(uint64_t bytes);

  // Throw BundleFormatError on bad input (a file that cannot be read too).
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);  // a zip or a folder
  // The same without exceptions: null and the reason in `error`.
  static std::shared_ptr<AssetBundle> TryLoadFromFile(const std::string& path, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  // The hash the index states.
  const Hash128& contentHash() const { return hash_; }
  // The hash of the content as held (cached after the first call).
  Hash128 ComputeContentHash() const;
  // Asset paths, in index order.
  std::vector<std::string> GetAllAssetNames() const;
  // The stored bytes of an asset (inflated now, not kept); BundleFormatError when absent or corrupt.
  std::string ReadAssetBytes(const std::string& path) const;
  bool Contains(const std::string& path) const;
  // The asset at `path` (letter case ignored) when it is of type `type` (null: any); else null.
  Ref<Object> LoadAsset(const std::string& path, const TypeInfo* type = nullptr);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& path, const TypeInfo* type = nullptr);
  // Frees the bundle's data; with `unloadAll` the assets loaded from it are destroyed too.
  void Unload(bool unloadAll);
  bool isUnloaded() const { return unloaded_; }

 private:
  struct Source;
  struct Entry {
    std::string type;
    uint64_t size;   // as claimed, checked against the caps
    uint64_t index;  // of the zip entry
    bool stored;     // kept uncompressed in the zip
    Ref<Object> loaded;
  };
  static std::shared_ptr<AssetBundle> OpenZip(std::unique_ptr<uint8_t[]> bytes, size_t size);
  std::string ReadBytes(const std::string& path, const Entry& entry) const;
  Ref<Object> Decode(const std::string& path, Entry& entry);
  // The entry of `path`, looked up without case (paths are stored lower case).
  std::map<std::string, Entry, std::less<>>::iterator FindEntry(const std::string& path);
  std::map<std::string, Entry, std::less<>>::const_iterator FindEntry(const std::string& path) const {
    return const_cast<AssetBundle*>(this)->FindEntry(path);
  }

  std::shared_ptr<Source> source_;
  std::string name_;
  Hash128 hash_;
  std::vector<std::string> order_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<Ref<Object>> made_;
  bool unloaded_ = false;
  mutable std::optional<Hash128> computed_;
};

// The bundles of a group, each with its content hash and direct dependencies; stored
// as JSON {"bundles": [{"name", "hash", "dependencies": [...]}, ...]} under the asset
// "assetbundlemanifest" of the group's manifest bundle.
class AssetBundleManifest : public Object {
 public:
  struct Bundle {
    std::string name;
    Hash128 hash;
    std::vector<std::string> dependencies;
  };
  AssetBundleManifest() = default;
  // Throws BundleFormatError on a malformed form or a duplicate name.
  static AssetBundleManifest* FromJson(const std::string& text);
  static std::string ToJson(const std::vector<Bundle>& bundles);

  std::vector<std::string> GetAllAssetBundles() const;
  // Zero for an unknown bundle.
  Hash128 GetAssetBundleHash(const std::string& name) const;
  std::vector<std::string> GetDirectDependencies(const std::string& name) const;
  // Every dependency, dependencies of dependencies first, each once, never the bundle itself.
  std::vector<std::string> GetAllDependencies(const std::string& name) const;

  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& StaticType();

 private:
  std::vector<Bundle> bundles_;
  std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace engine
