#pragma once
// Bundle groups and their manifests, group-level operations (dependency order,
// variant choice, reloads, the remote-upgrade check) and the XAssets facade that
// loads assets by path from the loaded bundles. Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "boot/xassets/bundle_loader.h"
#include "platform/engine/bundles/asset_bundle.h"

namespace Tarn::XAssets {

class InternalAssetBundleInfos {
 public:
  // Read once from the resource text "_InternalAssetBundleInfos".
  static InternalAssetBundleInfos& Instance();
  bool Contains(const std::string& group) const { return _assetsGroupNames.count(group) != 0; }
  const std::vector<std::string>& groupNames() const { return _assetGroupNamesList; }
  // The stored form (the build side writes it).
  std::string ToJson();
  static void Reset();

  std::set<std::string> _assetsGroupNames;
  std::vector<std::string> _assetGroupNamesList;
};

class AssetBundleGroup {
 public:
  explicit AssetBundleGroup(std::string manifestName);

  void ConfigManifestLocation(std::vector<std::string> urls, int32_t version);
  void ConfigManifestVersion(int32_t version);
  void ClearLocationConfigs();

  bool isManifestInternal() const { return Loader()->isInternal(); }
  int32_t manifestRunningVersion() const { return Loader()->runningVersion(); }
  int32_t manifestDesiredVersion() const { return Loader()->desiredVersion(); }
  bool isManifestLoaded() const { return static_cast<bool>(_mainManifest); }
  const std::string& manifestName() const { return _manifestName; }
  bool isDirty() const { return !isManifestLoaded() || Loader()->isLoadedVersionDirty(); }
  bool isManifestVersionCached() const { return Loader()->isVersionCached(); }
  const std::vector<std::string>& allAssetbundleNames() const { return _usingAssetBundleNamesWithVariants; }
  engine::AssetBundleManifest* mainManifest() const { return _mainManifest.Get(); }

  bool LoadSyncFromInternal();
  Promise::Ptr ReloadIfDirty();
  std::optional<Hash128> GetInternalAssetBundleHash(const std::string& bundleName);
  Hash128 GetAssetBundleHash(const std::string& bundleName) const;

  // Which group lists a bundle (class-wide).
  static std::optional<std::string> OwnerOf(const std::string& bundleName);
  static void ResetOwners();

 private:
  const std::shared_ptr<AssetBundleRuntimeLoader>& Loader() const;
  void LoadInternalManifestIfNeeded();
  void RebuildBundleList();

  std::vector<std::string> _usingAssetBundleNamesWithVariants;  // in manifest order
  engine::Ref<engine::AssetBundleManifest> _mainManifest;
  engine::Ref<engine::AssetBundleManifest> _internalManifest;
  bool _internalManifestChecked = false;
  std::string _manifestName;
  mutable std::shared_ptr<AssetBundleRuntimeLoader> _mainManifestLoader;
};

class AssetBundleManifestManager {
 public:
  static void ConfigLocation(const std::string& manifestName, std::vector<std::string> urls, int32_t version);
  static bool Exists(const std::string& manifestName);
  static bool IsLoaded(const std::string& manifestName);
  static bool IsCached(const std::string& manifestName);
  static bool IsDirty(const std::string& manifestName);
  static std::string FindManifestName(const std::string& assetbundleName);
  static Hash128 GetHash(const std::string& assetbundleName);
  static std::optional<Hash128> GetInternalHash(const std::string& assetbundleName);
  static std::vector<std::string> GetDependencies(const std::string& assetbundleName);
  static std::vector<std::string> GetAllAssetBundleNames(const std::string& manifestName);
  static std::vector<std::string> GetAllAssetBundleNames(const std::string& manifestName,
                                                         const std::vector<std::string>& variantsFallback);
  static std::vector<AssetBundleNameInfo> GetAllAssetBundleNameInfos(const std::string& manifestName,
                                                                     const std::vector<std::string>& variantsFallback);
  static Promise::Ptr ReloadIfDirty(const std::string& manifestName);
  static bool LoadSyncFromInternal(const std::string& manifestName);
  // The group, created on demand / or an error "Manifest {0} have not been loaded!".
  static AssetBundleGroup& Ensure(const std::string& manifestName);
  static AssetBundleGroup& Get(const std::string& manifestName);
  static void Reset();
};

class AssetBundleUtil {
 public:
  static std::vector<std::string> GetDependBundles(const std::string& assetbundleName);
  static std::vector<std::string> SortAssetBundles(const std::vector<std::string>& assetbundleNames);
  static void SortAssetBundles(std::vector<std::shared_ptr<IAssetBundleLoader>>& loaders);
  static std::vector<AssetBundleNameInfo> GetAssetBundleNameInfos(const std::string& manifestName, ReloadOptions options,
                                                                  const std::vector<std::string>& variantsFallback = {});
  static std::vector<std::string> GetAssetBundleNames(const std::string& manifestName, ReloadOptions options,
                                                      const std::vector<std::string>& variantsFallback = {});
  static std::vector<std::string> GetAssetBundleNamesUncached(const std::string& manifestName);
  // Promise of a ReloadReport (a host object); never rejects for a bundle failure.
  static Promise::Ptr ReloadAssetBundles(const std::string& manifestName, ReloadOptions options,
                                         const std::vector<std::string>& variantsFallback, bool unloadAll);
  static Promise::Ptr ReloadAssetBundles(const std::string& manifestName, ReloadOptions options, bool unloadAll) {
    return ReloadAssetBundles(manifestName, options, {}, unloadAll);
  }
  static Promise::Ptr ReloadManifestAndAssetBundles(const std::string& manifestName, ReloadOptions options,
                                                    const std::vector<std::string>& variantsFallback = {});
  static bool HasAssetBundlesToDownload(const std::string& manifestName);
  static void RefreshAssetBundlesHashUnderManifest(const std::string& manifestName);
  static Promise::Ptr CheckIfRemoteUpgradeRequired(const std::string& manifestName);
  static void ClearManifestAndAssetBundlesLocation(const std::string& manifestName);
};

class XAssets {
 public:
  static engine::Ref<engine::Object> Load(const std::string& fullPath, const engine::TypeInfo* type);
  // An object of another type is an invalid-cast error; null stays null.
  template <class T>
  static T* Load(const std::string& fullPath) {
    engine::Ref<engine::Object> o = Load(fullPath, nullptr);
    if (!o) return nullptr;
    auto* t = dynamic_cast<T*>(o.Get());
    if (!t) throw engine::InvalidCastError("Specified cast is not valid.");
    return t;
  }
  static Promise::Ptr LoadAsync(const std::string& fullPath, const engine::TypeInfo* type);
  static bool Contains(const std::string& fullPath);
  // The start-up hook (after the first scene); it does nothing.
  static void Launch() {}
  // Registers Launch with the engine's start-up hooks and the framework's script types (once).
  static void RegisterStartup();
  // Makes templates' and data assets' {"$asset"} / {"$guid"} resolve through loaded bundles
  // ({"$asset"} falls back to the resources folder). Run once per Engine.
  static void InstallAssetReferenceLoaders();
};

// TypeBuilder registrations of the framework's script-visible types and data assets.
void RegisterXAssetsTypes();

}  // namespace Tarn::XAssets
