#pragma once
// Where an appender takes part: in the editor's player, in a built player, or both.
// This program is always a built player.

#include <cstdint>
#include <optional>
#include <string_view>

namespace VK::Log4Tarn {

enum class Env : int32_t { EditorPlayer = 1, BuiltPlayer = 2, All = 3 };

inline bool EnvIncludesBuiltPlayer(Env env) { return (static_cast<int32_t>(env) & 2) != 0; }

// An Env name ignoring case, or a number taken as the flags; nullopt otherwise.
std::optional<Env> TryParseEnv(std::string_view text);

}  // namespace VK::Log4Tarn
