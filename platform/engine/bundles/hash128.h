#pragma once
// A 128-bit content hash, written as 32 lower-case hex digits (first byte first).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
  std::array<uint8_t, 16> bytes{};

  // Parses 32 hex digits (either letter case); anything else gives nullopt.
  static std::optional<Hash128> Parse(std::string_view text);
  // MD5 of the bytes.
  static Hash128 Compute(std::span<const uint8_t> data);

  bool isValid() const;  // not all zero
  std::string ToString() const;
  auto operator<=>(const Hash128&) const = default;
};

// Incremental form of Hash128::Compute.
class Hash128Builder {
 public:
  Hash128Builder();
  ~Hash128Builder();
  Hash128Builder(const Hash128Builder&) = delete;
  Hash128Builder& operator=(const Hash128Builder&) = delete;
  void Append(std::span<const uint8_t> data);
  void Append(std::string_view text);
  void AppendU64(uint64_t v);  // little endian
  Hash128 Finish();

 private:
  void* ctx_;
};

}  // namespace engine
