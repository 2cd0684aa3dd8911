/*
 * Builds byte arrays for codec tests from hex text, from the raw characters of a string, or from a
 * counting pattern that wraps from 0xff to 0x00.
 */
#pragma once
// Test helper: bytes from hex text ("00 0e 10", spaces ignored).

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "net/protocol/bytes.h"

namespace nettest {

inline NetEngine::Bytes Hex(std::string_view text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  NetEngine::Bytes out;
  // A value of -1 means that no first digit is waiting. For "0e" the first digit leaves 0 here and
  // the second pushes 0 << 4 | 14 = 14; a digit still waiting at the end is an error.
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    const int v = nibble(c);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

inline NetEngine::Bytes Text(std::string_view text) { return NetEngine::Bytes(text.begin(), text.end()); }

inline NetEngine::Bytes Filled(std::size_t n, std::uint8_t first = 0) {
  NetEngine::Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

}  // namespace nettest
