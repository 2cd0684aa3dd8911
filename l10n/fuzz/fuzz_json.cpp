// String tables in JSON come from bundles and downloads: decoding gives a table
// or an error, never a crash, and every key of the table reads back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "l10n/decoder_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<ULocalization::Collection> collection;
  try {
    collection = ULocalization::DecoderImpl::JsonDecode(text);
  } catch (const std::exception&) {
    return 0;
  }
  if (!collection) __builtin_trap();
  const auto keys = collection->GetAllKeys();
  if (keys.size() != collection->Strings().size()) __builtin_trap();
  for (const auto& key : keys) {
    if (key == "language" || key == "moduleName") __builtin_trap();  // fields, never keys
    if (!(*collection)[key]) __builtin_trap();
  }
  return 0;
}
