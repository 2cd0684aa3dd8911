#include "boot/xassets/asset_paths.h"
#include "boot/xassets/bundle_group.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/reflection/type_builder.h"

namespace Tarn::XAssets {

void RegisterXAssetsTypes() {
  using engine::TypeBuilder;
  TypeBuilder<AssetGUIDCacheObject>("Tarn.XAssets.AssetGUIDCacheObject")
      .Base<engine::DataAsset>()
      .Serialized("_guids", &AssetGUIDCacheObject::_guids)
      .Serialized("_paths", &AssetGUIDCacheObject::_paths)
      .Method("Clear", &AssetGUIDCacheObject::Clear)
      .Method("Add", &AssetGUIDCacheObject::Add, {"guid", "address"})
      .Done();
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
  TypeBuilder<ReloadOptions>("Tarn.XAssets.ReloadOptions")
      .Enum("DirtyOnly", ReloadOptions::DirtyOnly)
      .Enum("UncachedOnly", ReloadOptions::UncachedOnly)
      .Enum("DirtyOrUncached", ReloadOptions::DirtyOrUncached)
      .Done();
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
  TypeBuilder<ReloadReport>("Tarn.XAssets.ReloadReport")
      .ReadOnly("itemCount", &ReloadReport::itemCount)
      .ReadOnly("hasError", &ReloadReport::hasError)
      .Field("manifestName", &ReloadReport::manifestName)
      .Field("error", &ReloadReport::error)
      .Done();
  TypeBuilder<AssetBundleDownloadManager::DownloadReport>("Tarn.XAssets.AssetBundleDownloadManager.DownloadReport")
      .ReadOnly("hasError", &AssetBundleDownloadManager::DownloadReport::hasError)
      .Field("alreadyCached", &AssetBundleDownloadManager::DownloadReport::alreadyCached)
      .Done();
  TypeBuilder<AssetBundleDownloadManager::DownloadBatchReport>(
      "Tarn.XAssets.AssetBundleDownloadManager.DownloadBatchReport")
      .ReadOnly("itemCount", &AssetBundleDownloadManager::DownloadBatchReport::itemCount)
      .ReadOnly("hasError", &AssetBundleDownloadManager::DownloadBatchReport::hasError)
      .Done();
  TypeBuilder<XAssets>("Tarn.XAssets.XAssets")
      .StaticMethod("Contains", &XAssets::Contains, {"fullPath"})
      .StaticMethod("LoadAsync", &XAssets::LoadAsync, {"fullPath", "type"})
      .StaticMethod("Launch", &XAssets::Launch)
      .Done();
  TypeBuilder<AssetBundleDownloadManager>("Tarn.XAssets.AssetBundleDownloadManager")
      .StaticMethod("IsDownloading", &AssetBundleDownloadManager::IsDownloading, {"name"})
      .StaticMethod("GetDownloadingProgress", &AssetBundleDownloadManager::GetDownloadingProgress, {"name"})
      .StaticMethod("NeedDownload", &AssetBundleDownloadManager::NeedDownload, {"name"})
      .StaticMethod("DownloadIfRequired", &AssetBundleDownloadManager::DownloadIfRequired, {"name"})
      .Done();
}

}  // namespace Tarn::XAssets
