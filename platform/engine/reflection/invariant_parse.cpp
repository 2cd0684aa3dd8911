/*
 * Converts text to primitive values and back with fixed rules that don't depend on the user's
 * language settings. The parsers report unusable text as nullopt. Both integer parsers let
 * SplitSign trim and check the text and then give the bare digits to std::from_chars. ParseDouble
 * first rebuilds its input as a string that from_chars accepts, and ParseSingle narrows that
 * result. The functions share no state, so they can be called in any order.
 */
#include "platform/engine/reflection/invariant_parse.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/engine/base/format.h"

namespace engine::reflection {

namespace {

// The set is spelled out instead of using std::isspace, whose answer depends on the C locale. A
// no-break space is not in it and makes a number unreadable.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Sign and digits; true when negative.
std::optional<std::pair<bool, std::string_view>> SplitSign(std::string_view s) {
  // " -42 " becomes {true, "42"}. White space is removed only around the whole text, so "- 5"
  // fails the digit check.
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Empty text and a lone sign both end here.
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  return std::make_pair(negative, s);
}

}  // namespace

// The magnitude is parsed unsigned because the smallest value, -9223372036854775808, has a
// magnitude one above the largest int64_t. Since SplitSign lets only digits through, overflow is
// what can still make from_chars fail.
std::optional<int64_t> ParseInt64(std::string_view text) {
  auto parts = SplitSign(text);
  if (!parts) return std::nullopt;
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(parts->second.data(), parts->second.data() + parts->second.size(), magnitude);
  if (ec != std::errc() || ptr != parts->second.data() + parts->second.size()) return std::nullopt;
  if (parts->first) {
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
    // The subtraction wraps in unsigned arithmetic: 5 becomes 2^64 - 5, which converts to -5.
    // Negating a signed value instead would overflow for the smallest number.
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
  auto parts = SplitSign(text);
  if (!parts) return std::nullopt;
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(parts->second.data(), parts->second.data() + parts->second.size(), magnitude);
  if (ec != std::errc() || ptr != parts->second.data() + parts->second.size()) return std::nullopt;
  if (parts->first && magnitude != 0) return std::nullopt;  // "-0" is zero
  return magnitude;
}

std::optional<double> ParseDouble(std::string_view text) {
  std::string_view s = Trim(text);
  // The names are case-sensitive. "nan" falls through to the digit scan and is refused there.
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (s == "Infinity" || s == "+Infinity" || s == "\xE2\x88\x9E" || s == "+\xE2\x88\x9E")
    return std::numeric_limits<double>::infinity();
  if (s == "-Infinity" || s == "-\xE2\x88\x9E") return -std::numeric_limits<double>::infinity();
  // Sign, integral digits with group separators, fraction, exponent.
  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // A leading plus is dropped, as from_chars accepts only a minus sign.
    if (s[i] == '-') clean.push_back('-');
    ++i;
  }
  bool digits = false;
  // Separators are left out wherever they follow a digit, without checking group sizes: "1,234.5"
  // is copied as "1234.5". A leading comma ends the loop, so ",5" is refused.
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      clean.push_back(c);
      digits = true;
    } else if (c == ',' && digits) {
      continue;  // a group separator inside the integral part
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.') {
    clean.push_back('.');
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      clean.push_back(s[i]);
      digits = true;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" don't.
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    bool exp_digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      clean.push_back(s[i]);
      exp_digits = true;
    }
    if (!exp_digits) return std::nullopt;
  }
  // Leftover characters, such as the x in "1.5x" or a comma after the point, refuse the whole
  // text.
  if (i != s.size()) return std::nullopt;
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (ptr != clean.data() + clean.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large: an infinity; too small: zero (with the sign).
    const bool negative = !clean.empty() && clean.front() == '-';
    const auto e = clean.find('e');
    const bool tiny = e != std::string::npos && clean.size() > e + 1 && clean[e + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// NaN and the infinities are not finite and go straight to the cast, which keeps them. 1e39 lies
// beyond the float range and becomes infinity, -1e39 negative infinity.
float NarrowToSingle(double v) {
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

std::optional<float> ParseSingle(std::string_view text) {
  auto d = ParseDouble(text);
  if (!d) return std::nullopt;
  return NarrowToSingle(*d);
}

std::optional<bool> ParseBool(std::string_view text) {
  std::string_view s = Trim(text);
  // Only the first argument is lowered, so the second must be given in lower case. The cast to
  // unsigned char is needed because std::tolower is undefined for negative values.
  auto equals = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
  };
  if (equals(s, "true")) return true;
  if (equals(s, "false")) return false;
  return std::nullopt;
}

// The text is not trimmed, since a single space is itself a valid character. For the bytes C3 A9
// the lead byte gives 3 and the next one 0x29, and (3 << 6) | 0x29 is U+00E9.
std::optional<char16_t> ParseChar(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    if (s.size() != 1) return std::nullopt;
    return static_cast<char16_t>(b0);
  }
  int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
  if (len == 0 || static_cast<int>(s.size()) != len) return std::nullopt;  // four-byte forms are two units
  uint32_t cp = len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800)) return std::nullopt;  // overlong
  return static_cast<char16_t>(cp);
}

std::string BoolText(bool v) { return v ? "True" : "False"; }
std::string FloatText(float v) { return FormatNumber(v, "R"); }
std::string DoubleText(double v) { return FormatNumber(v, "R"); }

// Surrogates have no UTF-8 form of their own, hence the replacement before encoding. U+20AC takes
// the three-byte branch and yields E2 82 AC.
std::string CharText(char16_t c) {
  uint32_t cp = c;
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

}  // namespace engine::reflection
