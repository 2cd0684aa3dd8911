#pragma once
// Loading single bundles: the loader of one bundle (URLs, version or content hash,
// shipped copy, bundle cache), the class-wide asset-path table of loaded bundles,
// the registry of loaders by name, the "CoroutineRunner" object their frame
// routines run on, and pools of components made from templates loaded by path.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boot/xassets/asset_paths.h"
#include "boot/xassets/xassets_types.h"
#include "core/pool/component_pool.h"
#include "core/promise/promise.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/bundles/hash128.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/object_template.h"

namespace Tarn::XAssets {

using Hash128 = engine::Hash128;
using Promise = Tarn::Task::Promise;
using ProgressListener = std::shared_ptr<std::function<void(float)>>;
// Argument: null (nullopt) on success, else the error text.
using CompleteListener = std::shared_ptr<std::function<void(const std::optional<std::string>&)>>;

class IAssetBundleLoader {
 public:
  virtual ~IAssetBundleLoader() = default;
  virtual void ConfigUrl(std::vector<std::string> urls) = 0;
  virtual void ConfigHash(const Hash128& hash) = 0;
  virtual void ConfigInternalHash(std::optional<Hash128> hash) = 0;
  virtual void ConfigVersion(int32_t version) = 0;
  virtual Promise::Ptr LoadAsync() = 0;
  virtual bool LoadFromInternalSync() = 0;
  virtual void Unload(bool unloadAll) = 0;
  virtual bool isInternal() const = 0;
  virtual bool isLoaded() const = 0;
  virtual bool isLoading() const = 0;
  virtual float loadingProgress() const = 0;
  virtual std::string name() const = 0;
  virtual const AssetBundleNameInfo& bundleNameInfo() const = 0;
  virtual bool isLoadedVersionDirty() const = 0;
  virtual bool isVersionCached() const = 0;
  virtual int32_t runningVersion() const = 0;
  virtual int32_t desiredVersion() const = 0;
  virtual Hash128 runningHash() const = 0;
  virtual Hash128 desiredHash() const = 0;
  // The registry let go of this loader (AssetBundleManager::Unload): a load in flight
  // registers nothing and settles as cancelled, and no later load starts.
  virtual void Retire() {}
};

// The error text of a load whose loader was unloaded while it ran.
inline constexpr const char* kLoadCanceled = "The operation was canceled.";

class AssetBundleRuntimeLoader : public IAssetBundleLoader, public std::enable_shared_from_this<AssetBundleRuntimeLoader> {
 public:
  explicit AssetBundleRuntimeLoader(AssetBundleNameInfo info);
  AssetBundleRuntimeLoader(AssetBundleNameInfo info, int32_t version, std::vector<std::string> urls);
  AssetBundleRuntimeLoader(AssetBundleNameInfo info, const Hash128& hash, std::vector<std::string> urls,
                           std::optional<Hash128> internalHash = std::nullopt);

  void ConfigUrl(std::vector<std::string> urls) override;
  void ConfigHash(const Hash128& hash) override;
  void ConfigInternalHash(std::optional<Hash128> hash) override { _internalHash = hash; }
  void ConfigVersion(int32_t version) override;
  Promise::Ptr LoadAsync() override;
  bool LoadFromInternalSync() override;
  void Unload(bool unloadAll) override;
  bool isInternal() const override;
  bool isLoaded() const override { return static_cast<bool>(_raw); }
  bool isLoading() const override { return _isLoading; }
  float loadingProgress() const override { return _progress; }
  std::string name() const override { return _bundleNameInfo.fullName(); }
  const AssetBundleNameInfo& bundleNameInfo() const override { return _bundleNameInfo; }
  bool isLoadedVersionDirty() const override;
  bool isVersionCached() const override;
  bool IsVersionCached(const std::string& url) const;
  int32_t runningVersion() const override { return _runningVersion; }
  int32_t desiredVersion() const override { return _desiredVersion; }
  Hash128 runningHash() const override { return _runningHash; }
  Hash128 desiredHash() const override { return _desiredHash; }
  void Retire() override { _retired = true; }
  bool isRetired() const { return _retired; }
  bool isHashMode() const { return _isHashMode; }
  const std::vector<std::string>& urls() const { return _urls; }
  std::string assetsPathInternal() const;
  // Whether the name keeps assetsPathInternal() inside the streaming folder (logs when not).
  bool InternalPathIsSafe() const;

  std::vector<std::string> GetAllAssetNames() const;
  bool AddProgressListener(const ProgressListener& f);
  bool RemoveProgressListener(const ProgressListener& f);
  bool AddLoadCompleteListener(const CompleteListener& f);
  bool RemoveLoadCompleteListener(const CompleteListener& f);

  // From the held bundle: the asset named `path` (lower case) of `type`, null when absent;
  // "AssetBundle has not been loaded : <name>" when nothing is held.
  engine::Ref<engine::Object> LoadAsset(const std::string& path, const engine::TypeInfo* type);
  // Instance form: "assetbundle should be load first! :<name>" when nothing is held.
  template <class T>
  T* LoadAsset(const std::string& path) {
    RequireHeld("assetbundle should be load first! :");
    return dynamic_cast<T*>(_raw->LoadAsset(path, nullptr).Get());
  }
  bool ContainsAsset(const std::string& path) const;
  const std::shared_ptr<engine::AssetBundle>& raw() const { return _raw; }

  // ---- class-wide: the asset-path table ----
  // The bundle holding the path (letter case ignored), or nullopt.
  static std::optional<std::string> FindAssetBundleName(std::string_view assetPath);
  // The same without a copy: null when unknown; no allocation for a lower-case path.
  static const std::string* FindAssetBundleNameRef(std::string_view assetPath);
  static bool ContainsAsset_S(std::string_view assetPath);
  static engine::Ref<engine::Object> LoadAsset_S(const std::string& assetPath, const engine::TypeInfo* type);
  static Promise::Ptr LoadAssetPromise_S(const std::string& assetPath, const engine::TypeInfo* type);
  static std::shared_ptr<AssetBundleRuntimeLoader> EnabledLoader(const std::string& fullName);
  static size_t AssetPathCount();

 private:
  static engine::Routine LoadRoutine(std::shared_ptr<AssetBundleRuntimeLoader> self);
  void FixUrl();
  void OnLoaded(const std::shared_ptr<engine::AssetBundle>& bundle);
  void RequireHeld(const char* text) const;
  void Complete(bool ok, bool canceled = false);

  std::vector<std::string> _urls;
  AssetBundleNameInfo _bundleNameInfo;
  Hash128 _desiredHash{};
  std::shared_ptr<engine::AssetBundle> _raw;
  bool _isLoading = false;
  int32_t _desiredVersion = -1;
  bool _isHashMode = false;
  Hash128 _runningHash{};
  int32_t _runningVersion = -1;
  bool _isStreamingAssetsURL = false;
  std::optional<Hash128> _internalHash;
  std::vector<ProgressListener> _progressCallbacks;
  std::vector<CompleteListener> _onCompleteCallbacks;
  float _progress = 0;
  engine::Ref<AssetGUIDCacheObject> _guidCache;
  bool _retired = false;
};

class AssetBundleManager {
 public:
  static std::shared_ptr<IAssetBundleLoader> EnsureLoader(const std::string& name);
  static std::shared_ptr<IAssetBundleLoader> EnsureLoader(const AssetBundleNameInfo& record);
  // Key-not-found (std::out_of_range) for an unregistered name.
  static std::shared_ptr<IAssetBundleLoader> GetLoader(const std::string& name);
  static bool ContainsLoader(const std::string& name);
  static void ConfigUrl(const std::string& name, std::vector<std::string> urls);
  static void ConfigHash(const std::string& name, const Hash128& hash);
  static void ConfigInternalHash(const std::string& name, std::optional<Hash128> hash);
  static void ConfigVersion(const std::string& name, int32_t version);
  static bool IsCached(const std::string& name);
  static bool IsLoaded(const std::string& name);
  static bool LoadFromInternalSync(const std::string& name);
  static void Unload(const std::string& name, bool unloadAll);
  static Promise::Ptr ReloadAsync(const std::string& name);
  static Promise::Ptr ReloadAsync(const std::string& name, ReloadOptions options, bool unloadAll);
  static Promise::Ptr ReloadAsync(const AssetBundleNameInfo& record, ReloadOptions options, bool unloadAll);
  static bool IsMatchReloadOptions(const AssetBundleNameInfo& record, ReloadOptions options);
  static Promise::Ptr ReloadBatchAsync(const std::vector<std::string>& names, ReloadOptions options);
};

// The persistent object whose component runs the framework's frame routines.
class CoroutineRunner : public engine::Behaviour {
 public:
  static CoroutineRunner* Instance();
};

template <class T>
class ComponentAssetsPool : public VK::CommonUtils::ComponentPool<T> {
 public:
  ComponentAssetsPool(std::string assetPath, std::string poolName)
      : VK::CommonUtils::ComponentPool<T>(std::move(poolName)), _assetPath(std::move(assetPath)) {}
  explicit ComponentAssetsPool(std::string assetPath)
      : ComponentAssetsPool(std::move(assetPath), "Pool(" + std::string(typeid(T).name()) + ")") {}

  const std::string& assetPath() const { return _assetPath; }

  T* Request(engine::Transform* parent) override {
    if (this->Count() > 0) return VK::CommonUtils::ComponentPool<T>::Request(parent);
    auto tmpl = AssetBundleRuntimeLoader::LoadAsset_S(_assetPath, &engine::ObjectTemplate::StaticType());
    auto* t = dynamic_cast<engine::ObjectTemplate*>(tmpl.Get());
    if (!t) {
      engine::Debug::LogError("Can not load prefab at:" + _assetPath);
      return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(*t, parent);
    return made ? made->template GetComponent<T>() : nullptr;
  }

 private:
  std::string _assetPath;
};

// The pool's form for a component type named at run time: Request gives the
// new instance's component of `assetType` (null when the template has none).
class ComponentAssetsPoolOfType : public ComponentAssetsPool<engine::Component>, public engine::HostObject {
 public:
  ComponentAssetsPoolOfType(std::string assetPath, const engine::TypeInfo* assetType);
  std::string ToString() const override { return ComponentAssetsPool<engine::Component>::ToString(); }

  const engine::TypeInfo* assetType() const { return _assetType; }
  engine::Component* Request(engine::Transform* parent) override;

 private:
  const engine::TypeInfo* _assetType;
};

// Clears every class-wide table of the framework (loaders, groups, paths, GUIDs, runner).
void ResetXAssetsState();

}  // namespace Tarn::XAssets
