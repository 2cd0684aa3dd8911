#pragma once
// Plain file access for the scripts. Paths are used as given: absolute, or
// relative to the process's working folder. Missing files and I/O faults are
// errors for the caller (see boot/data/file_io.h for the classes).

#include <cstdint>
#include <string>
#include <vector>

class IOUtil {
 public:
  // The file exists (false for a folder or an unusable path).
  static bool Exist(const std::string& path);
  // Writes `contents` as UTF-8 text with a byte-order mark, replacing the file.
  static void WriteFile(const std::string& path, const std::string& contents);
  // The whole file as UTF-8 text, decoded by its byte-order mark (UTF-8 when none).
  static std::string ReadFile(const std::string& path);
  // The whole file as bytes.
  static std::vector<std::uint8_t> ReadBytes(const std::string& path);
};
