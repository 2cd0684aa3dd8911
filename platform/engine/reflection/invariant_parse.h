#pragma once
// Text forms of primitive values in the invariant culture, as the base
// library parses and prints them:
//   integers  optional surrounding white space, an optional sign, decimal digits
//   floats    the same, with a '.' fraction, an exponent and ',' group
//             separators; "NaN", "Infinity", "-Infinity" (and the symbols
//             "∞", "-∞"); out-of-range values become infinities
//   bool      "True" / "False" in any case, surrounding white space allowed
//   char      exactly one character (one UTF-16 unit: a BMP code point)
// Printing: bool as "True"/"False", integers in decimal, floats in their
// shortest round-trip form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::reflection {

std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseSingle(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
// The code point of a text holding exactly one BMP character.
std::optional<char16_t> ParseChar(std::string_view text);

// A double as a float; values beyond the float range become infinities, as a
// narrowing conversion in the base library does (a plain cast would be undefined).
float NarrowToSingle(double v);

std::string BoolText(bool v);
std::string FloatText(float v);
std::string DoubleText(double v);
// UTF-8 of one UTF-16 unit (a lone surrogate as U+FFFD).
std::string CharText(char16_t c);

}  // namespace engine::reflection
