#pragma once
// GUIDs of assets: the class-wide GUID-to-path table filled by loaded bundles, the
// table asset kept inside each bundle ("_guidToPaths_"), its interchange form with
// the JSON serialiser, light asset references and the bundle build record.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/data_asset.h"

namespace Tarn::XAssets {

class AssetGUIDCacheObject : public engine::DataAsset {
 public:
  std::vector<std::string> _guids;
  std::vector<std::string> _paths;

  void Clear();
  void Add(const std::string& guid, const std::string& address);
  void Each(const std::function<void(const std::string& guid, const std::string& path)>& visit) const;
  int Count() const { return static_cast<int>(std::min(_guids.size(), _paths.size())); }
};

class AssetGUIDCache {
 public:
  AssetGUIDCache() = default;
  explicit AssetGUIDCache(std::string assetbundleName) : _assetbundleName(std::move(assetbundleName)) {}
  const std::string& assetbundleName() const { return _assetbundleName; }
  // A duplicate GUID is an argument error.
  void Add(const std::string& guid, const std::string& path);
  std::optional<std::string> GUIDToPath(const std::string& guid) const;
  int Count() const { return static_cast<int>(_order.size()); }
  std::vector<std::string> GUIDs() const { return _order; }
  std::map<std::string, std::string> dict() const { return {_guidToPath.begin(), _guidToPath.end()}; }
  // Pairs in insertion order.
  void Each(const std::function<void(const std::string&, const std::string&)>& visit) const;

 private:
  std::unordered_map<std::string, std::string> _guidToPath;
  std::vector<std::string> _order;
  std::string _assetbundleName;
};

class IAssetGUIDCacheSerializer {
 public:
  virtual ~IAssetGUIDCacheSerializer() = default;
  virtual std::vector<uint8_t> Serialize(const AssetGUIDCache& cache) const = 0;
  virtual std::string Name() const = 0;
};
class IAssetGUIDCacheDeserializer {
 public:
  virtual ~IAssetGUIDCacheDeserializer() = default;
  virtual AssetGUIDCache Deserialize(std::span<const uint8_t> bytes) const = 0;
  virtual std::string Name() const = 0;
};

class AssetGUIDSerializerJSON : public IAssetGUIDCacheSerializer {
 public:
  // The payload only; reads it back once, so a form that cannot be read fails here.
  std::vector<uint8_t> Serialize(const AssetGUIDCache& cache) const override;
  std::string Name() const override { return "JSON"; }
};
class AssetGUIDDeserializerJSON : public IAssetGUIDCacheDeserializer {
 public:
  // A malformed payload is a format error (std::invalid_argument).
  AssetGUIDCache Deserialize(std::span<const uint8_t> bytes) const override;
  std::string Name() const override { return "JSON"; }
};

class AssetGUIDCacheDeserializer {
 public:
  // [N][N bytes of serialiser name][payload]; an unregistered name is a key-not-found error,
  // bytes shorter than their header a format error.
  static AssetGUIDCache Deserialize(std::span<const uint8_t> bytes);
  // The stored form: the header for the serialiser's name, then its payload.
  static std::vector<uint8_t> Serialize(const AssetGUIDCache& cache, const IAssetGUIDCacheSerializer& serializer);
};

class AssetPaths {
 public:
  // Add every pair; a GUID already in the table is an error, found before any pair is added.
  static void AddCache(const AssetGUIDCacheObject& cache);
  static void AddCache(const AssetGUIDCache& cache);
  static std::optional<std::string> GUIDToPath(const std::string& guid);
  static void Remove(const std::string& guid);
  static size_t Count();
  static void Clear();
};

class ObjectTypeAttribute {
 public:
  explicit ObjectTypeAttribute(const engine::TypeInfo* type, bool includeSceneObject = true)
      : _type(type), _includeSceneObject(includeSceneObject) {}
  const engine::TypeInfo* type() const { return _type; }
  bool includeSceneObject() const { return _includeSceneObject; }

 private:
  const engine::TypeInfo* _type;
  bool _includeSceneObject;
};

// A light asset reference: a GUID resolved to a path on demand, or a scene object.
struct ObjectLightRef {
  std::string _guid;
  engine::Ref<engine::Object> _sceneObject;

  const std::string& GUID() const { return _guid; }
  engine::Object* sceneObject() const { return _sceneObject.Get(); }
  bool isSceneObject() const { return static_cast<bool>(_sceneObject); }
  std::optional<std::string> assetPath() const;
  std::optional<std::string> fileNameWithoutExtension() const;
};

namespace Build {

enum class BuildType : int32_t { Self = 0, SubFolders = 1 };
enum class AssetsType : int32_t { Assets = 0, Scenes = 1 };

class AssetBundleBuildMeta : public engine::DataAsset {
 public:
  BuildType _buildType = BuildType::Self;
  std::string _groupName;
  std::string _assetbundleName;
  AssetsType _assetsType = AssetsType::Assets;
  std::vector<std::string> _guidCacheTypes;
  engine::Ref<AssetGUIDCacheObject> _guidCacheTarget;
  std::vector<std::string> _variants;
  engine::Ref<AssetBundleBuildMeta> _mainBuildReference;

  std::vector<std::string> variants() const { return _variants; }
  std::vector<std::string> guidCacheTypes() const;
  AssetGUIDCacheObject* guidCacheTarget() const { return _guidCacheTarget.Get(); }
  AssetBundleBuildMeta* mainBuildMeta() const { return _mainBuildReference.Get(); }
  bool isVariantBuild() const { return static_cast<bool>(_mainBuildReference); }
  std::string variantName() const;
  AssetsType assetsType() const { return Root()._assetsType; }
  BuildType buildType() const { return Root()._buildType; }
  const std::string& assetbundleName() const { return Root()._assetbundleName; }
  const std::string& groupName() const { return Root()._groupName; }
  // Run whenever the record is edited (and after it is read).
  void Validate();

 private:
  const AssetBundleBuildMeta& Root() const;
};

}  // namespace Build

}  // namespace Tarn::XAssets
