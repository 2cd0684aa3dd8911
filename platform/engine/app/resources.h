#pragma once
// Resources: files below the resources folder found by their path without
// extension ("Config/ULogSystemConfig" finds Config/ULogSystemConfig.yaml,
// .txt, .json, .bytes, ... whichever exists; a path with its extension finds
// that file). A missing resource is null, never an error. Loaded assets are
// cached and shared.
//
// ResourceStore is the store (the Engine makes one on its resources folder);
// Resources is the static façade over ResourceStore::Current().

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"

namespace engine {

// A text (or binary) file loaded as an asset.
class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::string bytes);
  // The content as text (UTF-8; a leading byte-order mark is dropped).
  std::string Text() const;
  // The raw bytes.
  const std::string& Bytes() const { return bytes_; }
  std::string ToString() const { return Text(); }
  const TypeInfo* GetTypeInfo() const override;
  static const TypeInfo& StaticType();
  // Marks the asset unloaded (its Refs read null). Used by the store.
  void Unload() { MarkDestroyed(); }

 private:
  std::string bytes_;
};

class ResourceStore {
 public:
  // Extensions tried, in order, for a path without extension.
  static const std::vector<std::string>& Extensions();

  explicit ResourceStore(std::string folder);
  ~ResourceStore();  // unloads every cached asset
  ResourceStore(const ResourceStore&) = delete;
  ResourceStore& operator=(const ResourceStore&) = delete;

  // The asset at `path` or null. Paths are relative, "/"-separated; paths that
  // climb out of the folder ("..") or are absolute find nothing.
  Ref<TextAsset> LoadTextAsset(std::string_view path);
  std::optional<std::string> LoadText(std::string_view path);
  // The file a path resolves to, or "" when none.
  std::string ResolvePath(std::string_view path) const;
  bool Exists(std::string_view path) const { return !ResolvePath(path).empty(); }
  // Drops the cache; cached assets are unloaded (their Refs read null).
  void UnloadAll();
  // Unloads the cached assets nothing refers to any more (no Ref, Value or
  // delegate holds them) and drops destroyed ones; assets in use stay.
  void UnloadUnused();

  const std::string& Folder() const { return folder_; }

  static ResourceStore* Current();
  static void SetCurrent(ResourceStore* store);

 private:
  std::string folder_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<TextAsset>> cache_;  // key: normalised path
};

// Static façade over ResourceStore::Current(): null / nullopt when there is none.
class Resources {
 public:
  template <class T>
  static Ref<T> Load(std::string_view path) {
    static_assert(std::is_same_v<T, TextAsset>, "only text assets are loaded from the resources folder");
    ResourceStore* s = ResourceStore::Current();
    return s ? s->LoadTextAsset(path) : Ref<T>();
  }
  static std::optional<std::string> LoadText(std::string_view path);
  // See ResourceStore::UnloadUnused.
  static void UnloadUnusedAssets();
};

}  // namespace engine
