#pragma once
// Whole-file replacement through a temporary file and a rename.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// Writes `bytes` to `target` through "<target>.tmp" and a rename, making the folder
// first: a reader sees the old file or the new one, never half of it, and a failure
// leaves no temporary behind. False with `why` set when it fails.
bool ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& why);

}  // namespace engine
