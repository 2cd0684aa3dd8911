// Bundle, manifest and GUID-table readers on arbitrary bytes: a result or an
// error, never a crash or a hang. The same bytes go to each reader: as bundle
// zip bytes, as the manifest's JSON (whose dependency walk must end even on a
// cyclic graph) and as a stored GUID table.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "boot/xassets/asset_paths.h"
#include "platform/engine/bundles/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    auto b = engine::AssetBundle::LoadFromMemory(bytes);
    // Assets inflate lazily: read each one and stream the whole content through the hash.
    for (const auto& name : b->GetAllAssetNames()) {
      if (!b->Contains(name)) __builtin_trap();
      try {
        (void)b->ReadAssetBytes(name);
      } catch (const std::exception&) {
      }
    }
    (void)b->ComputeContentHash();
  } catch (const std::exception&) {
  }

  try {
    // The engine's asset list owns what FromJson makes (without an engine it stays there).
    const engine::AssetBundleManifest* manifest =
        engine::AssetBundleManifest::FromJson(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& name : manifest->GetAllAssetBundles()) {
      for (const auto& dependency : manifest->GetAllDependencies(name)) {
        if (dependency == name) __builtin_trap();  // never the bundle itself
      }
    }
  } catch (const std::exception&) {
  }

  try {
    const Tarn::XAssets::AssetGUIDCache cache = Tarn::XAssets::AssetGUIDCacheDeserializer::Deserialize(bytes);
    for (const auto& guid : cache.GUIDs()) {
      if (!cache.GUIDToPath(guid)) __builtin_trap();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
