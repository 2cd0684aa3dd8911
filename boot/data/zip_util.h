#pragma once
// Compression for the scripts: byte arrays packed as a one-entry zip archive,
// and unpacked from a zip archive or a gzip stream.
//
// Main thread only: every decompression copies through one shared buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZipUtil {
 public:
  // Size of the shared copy buffer every decompression reads through.
  static constexpr int BUFF_SIZE = 1048576;
  // Default of the output cap: far above any payload the game sends.
  static constexpr std::size_t kDefaultMaxOutputBytes = std::size_t{256} * 1024 * 1024;

  // A zip archive holding `binary` as one entry with an empty name, deflated at
  // level 9, stamped with the local time of the call. Failures are logged and
  // give nullopt.
  static std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> binary);

  // Input starting 1F 8B 08 00 (gzip, deflate, no header flags) is read as a
  // gzip stream; anything else as a zip archive whose entries are returned
  // joined, in archive order. Malformed input throws boot::InvalidDataError, and
  // so does output past MaxOutputBytes() (never a truncated result).
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> binary);

  // Decompress, decoded as text in the named encoding ("utf-8", "utf-16", ...);
  // an unknown name throws engine::ArgumentError.
  static std::string DecompressToString(std::span<const std::uint8_t> binary, std::string_view encoding);

  // The output cap of Decompress, in bytes (kDefaultMaxOutputBytes until set).
  static std::size_t MaxOutputBytes();
  static void SetMaxOutputBytes(std::size_t bytes);

 private:
  static std::vector<std::uint8_t>& TempBuff();
};
