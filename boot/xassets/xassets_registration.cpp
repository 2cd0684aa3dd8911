/*
 * Registers the bundle framework's types with the engine's reflection, so that they can be found
 * by name, filled from serialized data and called with named arguments. Each type is one
 * TypeBuilder chain that opens with the full type name, adds its members and closes with Done.
 * Member pointers are passed where the C++ signature fits, and lambdas where an overload must be
 * chosen or an argument or result converted. The strings are the contract with data and callers,
 * so a renamed C++ member has to keep its string here.
 */
#include "boot/xassets/asset_paths.h"
#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/reflection/type_builder.h"

namespace Tarn::XAssets {

// Has to run before assets that name these types are loaded; the fixture calls it in SetUp, after
// the reset and before a test touches a bundle.
void RegisterXAssetsTypes() {
  using engine::TypeBuilder;
  using Names = std::vector<std::string>;
  // The serialized names are the keys found in a bundle's GUID table, as written by the test
  // fixture's GuidTable. Changing "_guids" or "_paths" here would leave existing tables unread.
  TypeBuilder<AssetGUIDCacheObject>("Tarn.XAssets.AssetGUIDCacheObject")
      .Base<engine::DataAsset>()
      .Serialized("_guids", &AssetGUIDCacheObject::_guids)
      .Serialized("_paths", &AssetGUIDCacheObject::_paths)
      .Method("Clear", &AssetGUIDCacheObject::Clear)
      .Method("Add", &AssetGUIDCacheObject::Add, {"guid", "address"})
      .Done();
  // Enum values are listed by hand, here and in the enums below, so a value added in C++ stays
  // unknown to reflection until it gets its own entry.
  TypeBuilder<Build::BuildType>("Tarn.XAssets.Build.BuildType")
      .Enum("Self", Build::BuildType::Self)
      .Enum("SubFolders", Build::BuildType::SubFolders)
      .Done();
  TypeBuilder<Build::AssetsType>("Tarn.XAssets.Build.AssetsType")
      .Enum("Assets", Build::AssetsType::Assets)
      .Enum("Scenes", Build::AssetsType::Scenes)
      .Done();
  TypeBuilder<AssetSimulateMode>("Tarn.XAssets.AssetSimulateMode")
      .Enum("EditorDirect", AssetSimulateMode::EditorDirect)
      .Enum("AssetBundle", AssetSimulateMode::AssetBundle)
      .Done();
  TypeBuilder<DownloadSimulateMode>("Tarn.XAssets.DownloadSimulateMode")
      .Enum("FakeDownload", DownloadSimulateMode::FakeDownload)
      .Enum("RealDownload", DownloadSimulateMode::RealDownload)
      .Done();
  // Dirty concerns what is loaded and uncached what is stored: a shipped bundle that has not been
  // loaded yet matches DirtyOnly but not UncachedOnly.
  TypeBuilder<ReloadOptions>("Tarn.XAssets.ReloadOptions")
      .Enum("DirtyOnly", ReloadOptions::DirtyOnly)
      .Enum("UncachedOnly", ReloadOptions::UncachedOnly)
      .Enum("DirtyOrUncached", ReloadOptions::DirtyOrUncached)
      .Done();
  // Validate runs after loading, when the serialized fields have their values, so it can judge
  // them together. The variant name and flag are exposed as read-only values and are not among the
  // serialized fields.
  TypeBuilder<Build::AssetBundleBuildMeta>("Tarn.XAssets.Build.AssetBundleBuildMeta")
      .Base<engine::DataAsset>()
      .Serialized("_buildType", &Build::AssetBundleBuildMeta::_buildType)
      .Serialized("_groupName", &Build::AssetBundleBuildMeta::_groupName)
      .Serialized("_assetbundleName", &Build::AssetBundleBuildMeta::_assetbundleName)
      .Serialized("_assetsType", &Build::AssetBundleBuildMeta::_assetsType)
      .Serialized("_guidCacheTypes", &Build::AssetBundleBuildMeta::_guidCacheTypes)
      .Serialized("_guidCacheTarget", &Build::AssetBundleBuildMeta::_guidCacheTarget)
      .Serialized("_variants", &Build::AssetBundleBuildMeta::_variants)
      .Serialized("_mainBuildReference", &Build::AssetBundleBuildMeta::_mainBuildReference)
      .AfterLoad([](Build::AssetBundleBuildMeta& m) { m.Validate(); })
      .ReadOnly("variantName", &Build::AssetBundleBuildMeta::variantName)
      .ReadOnly("isVariantBuild", &Build::AssetBundleBuildMeta::isVariantBuild)
      .Done();
  TypeBuilder<ReloadReportItem>("Tarn.XAssets.ReloadReportItem")
      .Constructor<>()
      .Field("assetbundleName", &ReloadReportItem::assetbundleName)
      .Done();
  // No setter is given for the two modes, so callers that come through reflection can read but not
  // change them.
  TypeBuilder<XAssetsSetting>("Tarn.XAssets.XAssetsSetting")
      .StaticMethod("GetSimulateMode", &XAssetsSetting::GetSimulateMode, {"groupName"})
      .StaticProperty("simulateMode", &XAssetsSetting::simulateMode, nullptr)
      .StaticProperty("downloadSimulateMode", &XAssetsSetting::downloadSimulateMode, nullptr)
      .Done();
  using BatchOptions = AssetBundleDownloadManager::BatchDownloadOptions;
  // The registered name spells the C++ nesting with dots. Callers create the options with the
  // empty constructor, set the flag and sizes, and pass the object to DownloadBatch further down.
  TypeBuilder<BatchOptions>("Tarn.XAssets.AssetBundleDownloadManager.BatchDownloadOptions")
      .Constructor<>()
      .Field("stopIfAnyAssetsFailed", &BatchOptions::stopIfAnyAssetsFailed)
      .Method("ConfigMeasureSize", &BatchOptions::ConfigMeasureSize, {"name", "size"})
      .Method("GetMeasureSize", &BatchOptions::GetMeasureSize, {"name"})
      .Done();
  // The reports have no registered constructor: callers receive them as results and cannot create
  // them by name.
  TypeBuilder<ReloadReport>("Tarn.XAssets.ReloadReport")
      .Method("GetItem", [](const ReloadReport& r, int32_t index) {
        // The index comes from the caller unchecked, so it is tested before GetItem sees it. With
        // three items, 0 to 2 pass, while -1 and 3 throw the engine's out-of-range error; an empty
        // report refuses every index.
        if (index < 0 || index >= r.itemCount()) throw engine::ArgumentOutOfRangeError();
        return r.GetItem(index);
      }, {"index"})
      .ReadOnly("itemCount", &ReloadReport::itemCount)
      .ReadOnly("hasError", &ReloadReport::hasError)
      .Field("manifestName", &ReloadReport::manifestName)
      .Field("error", &ReloadReport::error)
      .Done();
  TypeBuilder<AssetBundleDownloadManager::DownloadReport>("Tarn.XAssets.AssetBundleDownloadManager.DownloadReport")
      .ReadOnly("hasError", &AssetBundleDownloadManager::DownloadReport::hasError)
      .Field("alreadyCached", &AssetBundleDownloadManager::DownloadReport::alreadyCached)
      .Done();
  // A batch report offers only its totals here; the single items are not reachable through it,
  // unlike in ReloadReport, which has GetItem.
  TypeBuilder<AssetBundleDownloadManager::DownloadBatchReport>(
      "Tarn.XAssets.AssetBundleDownloadManager.DownloadBatchReport")
      .ReadOnly("itemCount", &AssetBundleDownloadManager::DownloadBatchReport::itemCount)
      .ReadOnly("hasError", &AssetBundleDownloadManager::DownloadBatchReport::hasError)
      .Done();
  // The two Load forms share a name and differ in their number of arguments; the short one passes
  // a null type, which asks for no particular type. LoadAsync has just the two-argument form, so
  // its callers always pass a type or null.
  TypeBuilder<XAssets>("Tarn.XAssets.XAssets")
      .StaticMethod("Load", [](const std::string& path) { return XAssets::Load(path, nullptr); }, {"fullPath"})
      .StaticMethod("Load", [](const std::string& path, const engine::TypeInfo* type) { return XAssets::Load(path, type); },
                    {"fullPath", "type"})
      .StaticMethod("Contains", &XAssets::Contains, {"fullPath"})
      .StaticMethod("LoadAsync", &XAssets::LoadAsync, {"fullPath", "type"})
      .StaticMethod("Launch", &XAssets::Launch)
      .Done();
  // IsDownloading and GetDownloadingProgress take a bundle name instead of a loader. An idle
  // loader reports progress 1, so progress alone does not tell a finished download from one that
  // never started.
  TypeBuilder<AssetBundleDownloadManager>("Tarn.XAssets.AssetBundleDownloadManager")
      .StaticMethod("IsDownloading", &AssetBundleDownloadManager::IsDownloading, {"name"})
      .StaticMethod("GetDownloadingProgress", &AssetBundleDownloadManager::GetDownloadingProgress, {"name"})
      .StaticMethod("NeedDownload", &AssetBundleDownloadManager::NeedDownload, {"name"})
      .StaticMethod("DownloadIfRequired", &AssetBundleDownloadManager::DownloadIfRequired, {"name"})
      .StaticMethod("DownloadBatch", [](Names names) { return AssetBundleDownloadManager::DownloadBatch(names); },
                    {"names"})
      .StaticMethod("DownloadBatch", [](Names names, const BatchOptions* options) {
        // Options arrive as a pointer and may be null. Null falls back to the call without
        // options, which also keeps the dereference below from touching a null pointer.
        if (!options) return AssetBundleDownloadManager::DownloadBatch(names);
        return AssetBundleDownloadManager::DownloadBatch(names, *options);
      }, {"names", "options"})
      .Done();
  // Bundles are addressed by name throughout, and no loader object is handed out. ReloadAsync is
  // offered with one argument or with three, so a caller who gives options must give unloadAll
  // too.
  TypeBuilder<AssetBundleManager>("Tarn.XAssets.AssetBundleManager")
      .StaticMethod("ContainsLoader", &AssetBundleManager::ContainsLoader, {"name"})
      .StaticMethod("ConfigUrl", [](const std::string& name, Names urls) { AssetBundleManager::ConfigUrl(name, urls); },
                    {"name", "urls"})
      .StaticMethod("ConfigHash", [](const std::string& name, const std::string& hash) {
        // Hashes cross this boundary as text. Text that does not parse raises an argument error
        // naming the parameter, before the manager is called, so a bad hash leaves the bundle's
        // settings as they were.
        auto h = engine::Hash128::Parse(hash);
        if (!h) throw engine::ArgumentError("not a 128-bit hash: " + hash, "hash");
        AssetBundleManager::ConfigHash(name, *h);
      }, {"name", "hash"})
      .StaticMethod("ConfigVersion", &AssetBundleManager::ConfigVersion, {"name", "version"})
      .StaticMethod("IsCached", &AssetBundleManager::IsCached, {"name"})
      .StaticMethod("IsLoaded", &AssetBundleManager::IsLoaded, {"name"})
      .StaticMethod("LoadFromInternalSync", &AssetBundleManager::LoadFromInternalSync, {"name"})
      .StaticMethod("Unload", &AssetBundleManager::Unload, {"name", "unloadAll"})
      .StaticMethod("ReloadAsync", [](const std::string& name) { return AssetBundleManager::ReloadAsync(name); }, {"name"})
      .StaticMethod("ReloadAsync", [](const std::string& name, ReloadOptions options, bool unloadAll) {
        return AssetBundleManager::ReloadAsync(name, options, unloadAll);
      }, {"name", "options", "unloadAll"})
      .StaticMethod("ReloadBatchAsync", [](Names names, ReloadOptions options) {
        // The promise resolves to one value per name in the order given: with DirtyOnly, a loaded
        // and current a beside an unloaded b gives false, true.
        return AssetBundleManager::ReloadBatchAsync(names, options);
      }, {"names", "options"})
      .Done();
  // A member pointer carries no default arguments, and an overloaded name needs a choice. The
  // lambdas below therefore fix the exact parameters, and callers have to supply each one listed.
  TypeBuilder<AssetBundleUtil>("Tarn.XAssets.AssetBundleUtil")
      .StaticMethod("GetDependBundles", &AssetBundleUtil::GetDependBundles, {"assetbundleName"})
      .StaticMethod("SortAssetBundles", [](Names names) { return AssetBundleUtil::SortAssetBundles(names); },
                    {"assetbundleNames"})
      .StaticMethod("GetAssetBundleNames", [](const std::string& manifest, ReloadOptions options) {
        return AssetBundleUtil::GetAssetBundleNames(manifest, options);
      }, {"manifestName", "options"})
      .StaticMethod("GetAssetBundleNamesUncached", &AssetBundleUtil::GetAssetBundleNamesUncached, {"manifestName"})
      .StaticMethod("ReloadAssetBundles", [](const std::string& manifest, ReloadOptions options, bool unloadAll) {
        return AssetBundleUtil::ReloadAssetBundles(manifest, options, unloadAll);
      }, {"manifestName", "options", "unloadAll"})
      .StaticMethod("ReloadManifestAndAssetBundles", [](const std::string& manifest, ReloadOptions options) {
        return AssetBundleUtil::ReloadManifestAndAssetBundles(manifest, options);
      }, {"manifestName", "options"})
      .StaticMethod("HasAssetBundlesToDownload", &AssetBundleUtil::HasAssetBundlesToDownload, {"manifestName"})
      .StaticMethod("RefreshAssetBundlesHashUnderManifest", &AssetBundleUtil::RefreshAssetBundlesHashUnderManifest,
                    {"manifestName"})
      .StaticMethod("CheckIfRemoteUpgradeRequired", &AssetBundleUtil::CheckIfRemoteUpgradeRequired, {"manifestName"})
      .StaticMethod("ClearManifestAndAssetBundlesLocation", &AssetBundleUtil::ClearManifestAndAssetBundlesLocation,
                    {"manifestName"})
      .Done();
  // A group's manifest by name: location, state, bundle names and hashes.
  TypeBuilder<AssetBundleManifestManager>("Tarn.XAssets.AssetBundleManifestManager")
      .StaticMethod("ConfigLocation", [](const std::string& manifest, Names urls, int32_t version) {
        // The lambda owns its copy of the list, so it can move the URLs on without touching the
        // caller's data.
        AssetBundleManifestManager::ConfigLocation(manifest, std::move(urls), version);
      }, {"manifestName", "urls", "version"})
      .StaticMethod("Exists", &AssetBundleManifestManager::Exists, {"manifestName"})
      .StaticMethod("IsLoaded", &AssetBundleManifestManager::IsLoaded, {"manifestName"})
      .StaticMethod("IsCached", &AssetBundleManifestManager::IsCached, {"manifestName"})
      .StaticMethod("IsDirty", &AssetBundleManifestManager::IsDirty, {"manifestName"})
      .StaticMethod("FindManifestName", &AssetBundleManifestManager::FindManifestName, {"assetbundleName"})
      .StaticMethod("GetHash", [](const std::string& name) {
        // The hash is returned as text, the form in which ConfigHash above takes one.
        return AssetBundleManifestManager::GetHash(name).ToString();
      }, {"assetbundleName"})
      .StaticMethod("GetInternalHash", [](const std::string& name) -> engine::Value {
        // The internal hash is optional: a bundle without one yields an empty Value, so callers
        // must test for that before using the text. GetHash has no such empty result.
        auto h = AssetBundleManifestManager::GetInternalHash(name);
        return h ? engine::Value(h->ToString()) : engine::Value();
      }, {"assetbundleName"})
      .StaticMethod("GetDependencies", &AssetBundleManifestManager::GetDependencies, {"assetbundleName"})
      .StaticMethod("GetAllAssetBundleNames", [](const std::string& manifest) {
        // The form without a fallback list is a separate entry, so callers need not pass an empty
        // list of variants; the number of arguments selects between the two.
        return AssetBundleManifestManager::GetAllAssetBundleNames(manifest);
      }, {"manifestName"})
      .StaticMethod("GetAllAssetBundleNames", [](const std::string& manifest, Names fallback) {
        return AssetBundleManifestManager::GetAllAssetBundleNames(manifest, fallback);
      }, {"manifestName", "variantsFallback"})
      .StaticMethod("ReloadIfDirty", &AssetBundleManifestManager::ReloadIfDirty, {"manifestName"})
      .StaticMethod("LoadSyncFromInternal", &AssetBundleManifestManager::LoadSyncFromInternal, {"manifestName"})
      .Done();
  // The loaders' class-wide asset-path table (a loader itself is reached by
  // bundle name through AssetBundleManager).
  TypeBuilder<AssetBundleRuntimeLoader>("Tarn.XAssets.AssetBundleRuntimeLoader")
      .StaticMethod("FindAssetBundleName", [](const std::string& path) -> engine::Value {
        // A path that no loaded bundle holds gives an empty Value, not an empty string. When
        // several bundles carry the same path, the answer is the one that currently owns it.
        auto name = AssetBundleRuntimeLoader::FindAssetBundleName(path);
        return name ? engine::Value(*name) : engine::Value();
      }, {"assetPath"})
      .StaticMethod("ContainsAsset_S", [](const std::string& path) { return AssetBundleRuntimeLoader::ContainsAsset_S(path); },
                    {"assetPath"})
      .StaticMethod("LoadAsset_S", &AssetBundleRuntimeLoader::LoadAsset_S, {"assetPath", "type"})
      .StaticMethod("LoadAssetPromise_S", &AssetBundleRuntimeLoader::LoadAssetPromise_S, {"assetPath", "type"})
      .Done();
  // The registered name is shorter than the C++ class name, so lookups must use the string given
  // here. A pool is created for one asset path and one type. Count is narrowed to int32_t, the
  // integer type that this function also uses for indexes and versions.
  TypeBuilder<ComponentAssetsPoolOfType>("Tarn.XAssets.ComponentAssetsPool")
      .Constructor<std::string, const engine::TypeInfo*>({"assetPath", "assetType"})
      .ReadOnly("assetPath", [](const ComponentAssetsPoolOfType& p) { return p.assetPath(); })
      .ReadOnly("Count", [](const ComponentAssetsPoolOfType& p) { return static_cast<int32_t>(p.Count()); })
      .Method("Request", [](ComponentAssetsPoolOfType& p, engine::Transform* parent) { return p.Request(parent); },
              {"parent"})
      .Method("Release", [](ComponentAssetsPoolOfType& p, engine::Component* c) { p.Release(c); }, {"item"})
      .Done();
}

}  // namespace Tarn::XAssets
