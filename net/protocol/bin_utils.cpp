#include "net/protocol/bin_utils.h"

#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include "net/protocol/span_reader.h"

namespace NetEngine {
namespace {

constexpr char32_t kIllFormed = 0xFFFFFFFF;
constexpr std::uint8_t kReplacement = '?';
constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Decodes one UTF-8 character at p and advances p. An ill-formed sequence gives
// kIllFormed and consumes its longest invalid prefix (at least one byte), the
// usual rule for substituting one replacement per maximal invalid subpart.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) noexcept {
  const unsigned b0 = *p++;
  if (b0 < 0x80) return b0;
  unsigned need;
  char32_t cp;
  unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;       // no overlong forms
    else if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;       // no overlong forms
    else if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return kIllFormed;  // a stray continuation byte, C0, C1 or F5..FF
  }
  for (unsigned i = 0; i < need; ++i) {
    if (p == end || *p < lo || *p > hi) return kIllFormed;
    cp = (cp << 6) | (*p++ & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  return cp;
}

inline std::uint8_t ToLatin1(char32_t cp) noexcept {
  return cp <= 0xFF ? static_cast<std::uint8_t>(cp) : kReplacement;
}

template <class Sink>
void ForEachLatin1(std::string_view text, Sink&& sink) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p != end) {
    if (*p < 0x80) {
      sink(*p++);
    } else {
      sink(ToLatin1(NextCodePoint(p, end)));
    }
  }
}

void AppendHex2(std::string& out, std::uint8_t b, const char* digits) {
  out.push_back(digits[b >> 4]);
  out.push_back(digits[b & 0x0F]);
}

}  // namespace

std::size_t BinUtils::getByteCount(std::string_view message) noexcept {
  std::size_t n = 0;
  ForEachLatin1(message, [&n](std::uint8_t) { ++n; });
  return n;
}

Bytes BinUtils::toBytes(std::string_view message) {
  Bytes out;
  out.reserve(message.size());
  ForEachLatin1(message, [&out](std::uint8_t b) { out.push_back(b); });
  return out;
}

std::size_t BinUtils::toBytes(std::string_view message, MutableByteSpan destination) {
  // A text never has more ISO-8859-1 bytes than UTF-8 bytes, so counting is
  // only needed when the destination is shorter than the text.
  if (message.size() > destination.size()) {
    const std::size_t need = getByteCount(message);
    if (need > destination.size()) {
      detail::ThrowSpanOutOfRange("write", 0, static_cast<std::int64_t>(need), destination.size());
    }
  }
  std::uint8_t* out = destination.data();
  ForEachLatin1(message, [&out](std::uint8_t b) { *out++ = b; });
  return static_cast<std::size_t>(out - destination.data());
}

std::string BinUtils::fromBytes(ByteSpan data) {
  std::size_t high = 0;
  for (std::uint8_t b : data) high += b >> 7;
  if (high == 0) return std::string(reinterpret_cast<const char*>(data.data()), data.size());
  std::string out;
  out.resize(data.size() + high);
  char* o = out.data();
  for (std::uint8_t b : data) {
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
    } else {
      *o++ = static_cast<char>(0xC0 | (b >> 6));
      *o++ = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::array<std::uint8_t, 4> BinUtils::toByteArray(std::int32_t intValue) noexcept {
  std::array<std::uint8_t, 4> out;
  byte_order::Store(out.data(), intValue, false);
  return out;
}

std::int32_t BinUtils::toIntValue(ByteSpan bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    throw std::out_of_range("Index was outside the bounds of the array.");
  }
  return byte_order::Load<std::int32_t>(bytes.data() + offset, false);
}

std::int64_t BinUtils::toLongValue(ByteSpan bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 8) {
    throw std::out_of_range("Index was outside the bounds of the array.");
  }
  return byte_order::Load<std::int64_t>(bytes.data() + offset, false);
}

std::string BinUtils::getSimpleHex(ByteSpan ba) {
  std::string out;
  out.reserve(ba.size() * 3);
  for (std::uint8_t b : ba) {
    out.push_back(' ');
    AppendHex2(out, b, kHexLower);
  }
  return out;
}

std::string BinUtils::getHex(ByteSpan ba, std::size_t offset, std::size_t length) {
  if (offset > ba.size() || length > ba.size() - offset) {
    throw std::out_of_range("offset and length were out of bounds for the array.");
  }
  const ByteSpan range = ba.subspan(offset, length);
  std::string line = "\n";
  line.reserve(1 + (length / 16 + 1) * 80);
  std::string column;
  for (std::size_t i = 0; i < range.size(); ++i) {
    const std::uint8_t b = range[i];
    if (i % 16 == 0) {
      // "[" + index as at least four uppercase hex digits + "] "
      char index[2 * sizeof(std::size_t) + 1];
      int len = 0;
      for (std::size_t v = i; v != 0 || len < 4; v >>= 4) index[len++] = kHexUpper[v & 0x0F];
      line.push_back('[');
      while (len > 0) line.push_back(index[--len]);
      line.append("] ");
      column.assign(4, ' ');
    }
    line.push_back(' ');
    AppendHex2(line, b, kHexLower);
    column.push_back(Printable(b));
    const std::size_t n = i + 1;
    if (n % 8 == 0) {
      line.push_back(' ');
      column.push_back(' ');
    }
    if (n % 16 == 0) {
      line.append(column);
      column.clear();
      line.push_back('\n');
    }
    if (n == range.size() && n % 16 != 0) {
      line.append(3 * (16 - n % 16), ' ');
      line.push_back(' ');
      line.append(column);
    }
  }
  return line;
}

std::array<std::uint8_t, 16> BinUtils::getGuidArray() {
  std::random_device device;
  std::array<std::uint8_t, 16> out;
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const std::uint32_t r = device();
    std::memcpy(out.data() + i, &r, 4);
  }
  // Version 4 sits in the high nibble of the third field, stored little-endian
  // at bytes 6..7; the variant bits 10 lead byte 8.
  out[7] = static_cast<std::uint8_t>((out[7] & 0x0F) | 0x40);
  out[8] = static_cast<std::uint8_t>((out[8] & 0x3F) | 0x80);
  return out;
}

std::int64_t BinUtils::UnixTimeNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace NetEngine
