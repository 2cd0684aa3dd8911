#pragma once
// Whole-file reads and writes with the error classes the scripts see: a missing
// file, a missing folder, a folder where a file is expected, other I/O faults.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace boot::file {

// True when `path` names an existing regular file (false for folders and bad paths).
bool Exists(const std::string& path);

// The whole file. Throws FileNotFoundError, DirectoryNotFoundError,
// UnauthorizedAccessError, engine::IOError, or engine::ArgumentError for an
// empty path or one holding a NUL character.
std::vector<std::uint8_t> ReadAll(const std::string& path);

// Writes the whole file, replacing it; same errors as ReadAll.
void WriteAll(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace boot::file
