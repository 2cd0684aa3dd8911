#pragma once
// Text helpers of the error collector: UTF-16 code units of UTF-8 text and the
// 32-bit text hash that keys duplicate reports.

#include <cstdint>
#include <string>
#include <string_view>

namespace log_collector_detail {

// The UTF-16 code units of UTF-8 text; a malformed sequence gives one U+FFFD per bad byte.
std::u16string Utf16Units(std::string_view utf8);

// Two interleaved multiply-xor hashes over the UTF-16 units (even and odd positions),
// stopping at the end or at the first unit 0, combined with wrap-around 32-bit arithmetic.
int32_t TextHash(std::string_view utf8);

// Milliseconds since 1970-01-01 00:00:00 UTC of the engine's wall clock, whole part.
int64_t CurrentTimestampMs();

// A new random identifier: 32 lowercase hex digits grouped 8-4-4-4-12 with hyphens.
std::string NewLogId();

}  // namespace log_collector_detail
