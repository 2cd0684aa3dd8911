/*
 * Formats the bounds error shared by the read and write cursors, for example "cannot read 4 bytes
 * at position 6 of a 9-byte span".
 */
#include "net/protocol/span_reader.h"

#include <fmt/format.h>

namespace NetEngine::detail {

void ThrowSpanOutOfRange(const char* what, std::size_t position, std::int64_t count, std::size_t size) {
  throw SpanOutOfRange(fmt::format("cannot {} {} bytes at position {} of a {}-byte span", what, count, position, size));
}

}  // namespace NetEngine::detail
