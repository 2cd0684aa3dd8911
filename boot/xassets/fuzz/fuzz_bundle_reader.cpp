// Bundle, manifest and GUID-table readers on arbitrary bytes: errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/bundles/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto b = engine::AssetBundle::LoadFromMemory(std::span<const uint8_t>(data, size));
    // Assets inflate lazily: read each one and stream the whole content through the hash.
    for (const auto& name : b->GetAllAssetNames()) {
      try {
        (void)b->ReadAssetBytes(name);
      } catch (const std::exception&) {
      }
    }
    (void)b->ComputeContentHash();
  } catch (const std::exception&) {
  }
  return 0;
}
