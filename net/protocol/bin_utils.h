#pragma once
// Byte helpers of the network layer: ISO-8859-1 text, network byte order,
// big-endian integers in byte arrays, hex dumps, random GUID bytes and the
// Unix time in milliseconds.
//
// Text: host strings are UTF-8; the wire carries ISO-8859-1, one byte per
// character. A character above U+00FF is written as '?', and so is each
// ill-formed UTF-8 sequence (its longest invalid prefix counts as one character),
// so getByteCount always equals the number of bytes toBytes writes.
//
// ntohs, htons, ntohl and htonl share their names with the C library's macros,
// which <arpa/inet.h> defines in optimised builds. In a file that includes that
// header, call them with the name in parentheses: (BinUtils::ntohs)(value).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/protocol/byte_order.h"
#include "net/protocol/bytes.h"

namespace NetEngine {

class BinUtils {
 public:
  // ISO-8859-1 byte count of the text; 0 for an empty text.
  static std::size_t getByteCount(std::string_view message) noexcept;
  // The text's ISO-8859-1 bytes.
  static Bytes toBytes(std::string_view message);
  // Writes the text's ISO-8859-1 bytes at the start of destination and returns
  // their count; SpanOutOfRange, writing nothing, when they do not fit.
  static std::size_t toBytes(std::string_view message, MutableByteSpan destination);
  // The UTF-8 text of ISO-8859-1 bytes (every byte is the code point of its value).
  static std::string fromBytes(ByteSpan data);
  static std::string fromSpan(ByteSpan span) { return fromBytes(span); }

  // Network (big-endian) order to host order, and back.
  static constexpr std::int16_t(ntohs)(std::int16_t value) noexcept { return byte_order::Order(value, false); }
  static constexpr std::int32_t ntohi(std::int32_t value) noexcept { return byte_order::Order(value, false); }
  static constexpr std::int64_t(ntohl)(std::int64_t value) noexcept { return byte_order::Order(value, false); }
  static constexpr std::int16_t(htons)(std::int16_t value) noexcept { return byte_order::Order(value, false); }
  static constexpr std::int32_t htoni(std::int32_t value) noexcept { return byte_order::Order(value, false); }
  static constexpr std::int64_t(htonl)(std::int64_t value) noexcept { return byte_order::Order(value, false); }

  // The 4 big-endian bytes of an int32.
  static std::array<std::uint8_t, 4> toByteArray(std::int32_t intValue) noexcept;
  // The big-endian int32 / int64 at offset; std::out_of_range when the bytes are too few.
  static std::int32_t toIntValue(ByteSpan bytes, std::size_t offset = 0);
  static std::int64_t toLongValue(ByteSpan bytes, std::size_t offset = 0);

  // For each byte a space and two lowercase hex digits.
  static std::string getSimpleHex(ByteSpan ba);
  // A multi-line dump: 16 bytes a line, "[offset] ", the bytes in hex, then the
  // readable characters ('.' for the others).
  static std::string getHex(ByteSpan ba) { return getHex(ba, 0, ba.size()); }
  // The dump of length bytes from offset; std::out_of_range when the range leaves ba.
  static std::string getHex(ByteSpan ba, std::size_t offset, std::size_t length);

  // The 16 bytes of a new random (version 4) GUID, in the usual in-memory field order.
  static std::array<std::uint8_t, 16> getGuidArray();
  // Whole milliseconds since 1970-01-01 00:00 UTC, truncated.
  static std::int64_t UnixTimeNow();

 private:
  static constexpr const char* encoding = "iso-8859-1";
  static constexpr bool IsReadable(std::uint8_t b) noexcept { return b >= 0x20 && b <= 0x7E; }
  static constexpr char Printable(std::uint8_t b) noexcept { return IsReadable(b) ? static_cast<char>(b) : '.'; }
};

}  // namespace NetEngine
