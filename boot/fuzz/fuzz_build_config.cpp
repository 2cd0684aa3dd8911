// Build configuration documents and property texts from arbitrary input:
// a configuration or a thrown error, never a crash.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "boot/config/runtime_player_build_configs.h"

// Feeds the same text to the JSON reader and to five value conversions. Each conversion has its
// own try block, so an error in one does not keep the others from running. Exceptions not derived
// from std::exception are not caught.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built with an explicit length, so NUL bytes in the input stay in the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto config = ContinuousBuilder::Standard::RuntimePlayerBuildConfigs::DeserializeFromJson(text);
    (void)config->ToJsonString();
  } catch (const std::exception&) {
  }
  const engine::Value v(text);
  try { (void)boot::ChangeType<bool>(v); } catch (const std::exception&) {}
  try { (void)boot::ChangeType<int32_t>(v); } catch (const std::exception&) {}
  try { (void)boot::ChangeType<int64_t>(v); } catch (const std::exception&) {}
  try { (void)boot::ChangeType<double>(v); } catch (const std::exception&) {}
  try { (void)boot::ChangeType<float>(v); } catch (const std::exception&) {}
  return 0;
}
