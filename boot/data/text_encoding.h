#pragma once
// Decoding of byte arrays into UTF-8 text under the standard encoding names the
// scripts pass in, with the usual replacement rules for malformed input.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace boot::text {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Ascii, Latin1 };

// The encoding of a standard name such as "utf-8", "utf-16", "us-ascii" or
// "iso-8859-1" (letter case ignored); nullopt for a name it does not know.
std::optional<Encoding> FindEncoding(std::string_view name);

// Bytes in `encoding` as UTF-8. Malformed sequences become U+FFFD (ASCII: '?').
// A byte-order mark is kept as the character U+FEFF.
std::string Decode(std::span<const std::uint8_t> bytes, Encoding encoding);

// UTF-8 text as bytes in `encoding`, without a byte-order mark. Malformed UTF-8 counts as
// U+FFFD; characters the encoding cannot hold become '?' (ASCII, Latin-1).
std::vector<std::uint8_t> Encode(std::string_view utf8, Encoding encoding);

// Text of a file: the encoding named by a leading byte-order mark (which is
// dropped), UTF-8 when there is none.
std::string DecodeDetectingBom(std::span<const std::uint8_t> bytes);

// Appends the UTF-8 form of one code point (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t code_point);

}  // namespace boot::text
