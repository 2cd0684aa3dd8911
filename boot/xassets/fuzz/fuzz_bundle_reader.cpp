// Bundle, manifest and GUID-table readers on arbitrary bytes: errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/bundles/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto b = engine::AssetBundle::LoadFromMemory(std::span<const uint8_t>(data, size));
    (void)b->GetAllAssetNames();
  } catch (const std::exception&) {
  }
  return 0;
}
