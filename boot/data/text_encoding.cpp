/*
 * Converts between byte encodings with UTF-8 as the common form. Decode picks a decoder by
 * encoding, and the Unicode decoders pass their code points to AppendUtf8, which replaces invalid
 * ones. Encode first runs its input through Decode, so its own loop can rely on well-formed text.
 * DecodeDetectingBom only chooses the encoding, cuts off the mark and leaves the rest to Decode.
 */
#include "boot/data/text_encoding.h"

#include <array>
#include <cctype>

namespace boot::text {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
  // bytes from 0x80 up.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedEncoding {
  const char* name;
  Encoding encoding;
};

// Names must be in lower case here: FindEncoding lowers only the name it is given. A UTF-16 or
// UTF-32 name without a byte order means little endian.
constexpr std::array kNames = {
    NamedEncoding{"utf-8", Encoding::Utf8},
    NamedEncoding{"utf8", Encoding::Utf8},
    NamedEncoding{"unicode-1-1-utf-8", Encoding::Utf8},
    NamedEncoding{"unicode-2-0-utf-8", Encoding::Utf8},
    NamedEncoding{"x-unicode20utf8", Encoding::Utf8},
    NamedEncoding{"utf-16", Encoding::Utf16LE},
    NamedEncoding{"utf-16le", Encoding::Utf16LE},
    NamedEncoding{"unicode", Encoding::Utf16LE},
    NamedEncoding{"ucs-2", Encoding::Utf16LE},
    NamedEncoding{"iso-10646-ucs-2", Encoding::Utf16LE},
    NamedEncoding{"utf-16be", Encoding::Utf16BE},
    NamedEncoding{"unicodefffe", Encoding::Utf16BE},
    NamedEncoding{"utf-32", Encoding::Utf32LE},
    NamedEncoding{"utf-32le", Encoding::Utf32LE},
    NamedEncoding{"utf-32be", Encoding::Utf32BE},
    NamedEncoding{"us-ascii", Encoding::Ascii},
    NamedEncoding{"ascii", Encoding::Ascii},
    NamedEncoding{"us", Encoding::Ascii},
    NamedEncoding{"iso-ir-6", Encoding::Ascii},
    NamedEncoding{"ansi_x3.4-1968", Encoding::Ascii},
    NamedEncoding{"cp367", Encoding::Ascii},
    NamedEncoding{"iso-8859-1", Encoding::Latin1},
    NamedEncoding{"iso_8859-1", Encoding::Latin1},
    NamedEncoding{"latin1", Encoding::Latin1},
    NamedEncoding{"l1", Encoding::Latin1},
    NamedEncoding{"cp819", Encoding::Latin1},
    NamedEncoding{"ibm819", Encoding::Latin1},
    NamedEncoding{"iso-ir-100", Encoding::Latin1},
};

// Takes the payload bits of the lead byte, then adds six bits per continuation byte. E2 82 AC
// starts with cp 0x02, becomes 0x82 and then 0x20AC.
void DecodeUtf8(std::span<const std::uint8_t> s, std::string& out) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int need = 0;
    std::uint32_t cp = 0;
    // The range allowed for the next continuation byte. Some lead bytes narrow it for the first
    // one: after E0, a byte below A0 would spell a value that fits in two bytes, and after F0, one
    // below 90 a value that fits in three.
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so they fall to the last branch with
    // stray continuation bytes and F5 to FF. Each of those bytes gives one U+FFFD.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0Fu;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07u;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    int got = 0;
    // Stops at the first byte that does not fit and leaves it unread. In E2 82 41 the first two
    // bytes become one U+FFFD and 41 is then decoded as "A".
    while (got < need && j < n && s[j] >= lo && s[j] <= hi) {
      cp = (cp << 6) | (s[j] & 0x3Fu);
      ++j;
      ++got;
      // The narrowed range holds for the first continuation byte only.
      lo = 0x80;
      hi = 0xBF;
    }
    // A malformed sequence is replaced as a whole maximal prefix: one U+FFFD.
    AppendUtf8(out, got == need ? cp : kReplacement);
    i = j;
  }
}

void DecodeUtf16(std::span<const std::uint8_t> s, bool big_endian, std::string& out) {
  // Reads two bytes, so callers first check that at + 1 is inside the input.
  auto unit = [&](size_t at) -> std::uint32_t {
    return big_endian ? (std::uint32_t{s[at]} << 8) | s[at + 1] : (std::uint32_t{s[at + 1]} << 8) | s[at];
  };
  size_t i = 0;
  while (i + 1 < s.size()) {
    std::uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < s.size()) {
        std::uint32_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      // Only the high surrogate has been consumed here, so the unit after it is still decoded by
      // itself: D800 0041 gives U+FFFD and "A".
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < s.size()) AppendUtf8(out, kReplacement);  // odd trailing byte
}

void DecodeUtf32(std::span<const std::uint8_t> s, bool big_endian, std::string& out) {
  size_t i = 0;
  // The loop stops with at most three bytes over, which together become one U+FFFD below.
  for (; i + 3 < s.size(); i += 4) {
    std::uint32_t cp = big_endian ? (std::uint32_t{s[i]} << 24) | (std::uint32_t{s[i + 1]} << 16) |
                                        (std::uint32_t{s[i + 2]} << 8) | s[i + 3]
                                  : (std::uint32_t{s[i + 3]} << 24) | (std::uint32_t{s[i + 2]} << 16) |
                                        (std::uint32_t{s[i + 1]} << 8) | s[i];
    // No range check is needed here, since AppendUtf8 replaces surrogates and values past
    // U+10FFFF.
    AppendUtf8(out, cp);
  }
  if (i < s.size()) AppendUtf8(out, kReplacement);
}

}  // namespace

// Compares the whole name without trimming, so a name with a space around it is not found.
std::optional<Encoding> FindEncoding(std::string_view name) {
  std::string key = Lower(name);
  for (const auto& n : kNames)
    if (key == n.name) return n.encoding;
  return std::nullopt;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Replacing before the length is chosen keeps the output well-formed for every input value.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, 0xE9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Decode(std::span<const std::uint8_t> bytes, Encoding encoding) {
  std::string out;
  // Only a starting size: the text can outgrow it, as a Latin-1 byte from 0x80 up takes two bytes
  // in UTF-8.
  out.reserve(bytes.size());
  switch (encoding) {
    case Encoding::Utf8:
      DecodeUtf8(bytes, out);
      break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
      DecodeUtf16(bytes, encoding == Encoding::Utf16BE, out);
      break;
    case Encoding::Utf32LE:
    case Encoding::Utf32BE:
      DecodeUtf32(bytes, encoding == Encoding::Utf32BE, out);
      break;
    case Encoding::Ascii:
      for (std::uint8_t b : bytes) out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
      break;
    case Encoding::Latin1:
      // Latin-1 byte values equal their code points.
      for (std::uint8_t b : bytes) AppendUtf8(out, b);
      break;
  }
  return out;
}

std::vector<std::uint8_t> Encode(std::string_view utf8, Encoding encoding) {
  // Decoding UTF-8 as UTF-8 puts U+FFFD in place of malformed parts. The loop below reads
  // continuation bytes without bounds checks and depends on this.
  const std::string clean =
      Decode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()),
             Encoding::Utf8);
  if (encoding == Encoding::Utf8) return std::vector<std::uint8_t>(clean.begin(), clean.end());
  std::vector<std::uint8_t> out;
  out.reserve(clean.size() * 2);
  // Writes one 16-bit unit in the chosen byte order. Values from 0x10000 up must be split into
  // surrogates first, as higher bits would be lost.
  auto put16 = [&](std::uint32_t u) {
    const bool be = encoding == Encoding::Utf16BE;
    out.push_back(static_cast<std::uint8_t>(be ? u >> 8 : u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(be ? u & 0xFF : u >> 8));
  };
  for (size_t i = 0; i < clean.size();) {
    // `clean` is well-formed UTF-8.
    const auto b = static_cast<unsigned char>(clean[i]);
    // The lead byte alone gives the length: C3 is below E0, so two bytes; E2 is below F0, so
    // three.
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(clean[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(n);
    switch (encoding) {
      case Encoding::Ascii: out.push_back(cp < 0x80 ? static_cast<std::uint8_t>(cp) : '?'); break;
      case Encoding::Latin1: out.push_back(cp < 0x100 ? static_cast<std::uint8_t>(cp) : '?'); break;
      case Encoding::Utf16LE:
      case Encoding::Utf16BE:
        if (cp >= 0x10000) {
          // 0x1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give D83D and its low ten,
          // 0x200, give DE00.
          put16(0xD800 + ((cp - 0x10000) >> 10));
          put16(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          put16(cp);
        }
        break;
      case Encoding::Utf32LE:
      case Encoding::Utf32BE:
        for (int k = 0; k < 4; ++k) {
          // Big endian shifts by 24, 16, 8, 0 and little endian by 0, 8, 16, 24.
          const int shift = encoding == Encoding::Utf32BE ? 24 - 8 * k : 8 * k;
          out.push_back(static_cast<std::uint8_t>((cp >> shift) & 0xFF));
        }
        break;
      // UTF-8 has already returned above; the case keeps the switch complete.
      case Encoding::Utf8: break;
    }
  }
  return out;
}

std::string DecodeDetectingBom(std::span<const std::uint8_t> b) {
  const size_t n = b.size();
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Decode(b.subspan(2), Encoding::Utf16BE);
  // Must come before the UTF-16LE test, because the UTF-32LE mark FF FE 00 00 begins with the
  // UTF-16LE mark FF FE.
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return Decode(b.subspan(4), Encoding::Utf32LE);
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return Decode(b.subspan(2), Encoding::Utf16LE);
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return Decode(b.subspan(3), Encoding::Utf8);
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return Decode(b.subspan(4), Encoding::Utf32BE);
  return Decode(b, Encoding::Utf8);
}

}  // namespace boot::text
