#include "boot/config/value_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace boot {
namespace {

using engine::Value;
using engine::ValueKind;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s, bool nul_too = false) {
  auto drop = [&](char c) { return IsSpace(c) || (nul_too && c == '\0'); };
  while (!s.empty() && drop(s.front())) s.remove_prefix(1);
  while (!s.empty() && drop(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void ThrowNullToValueType() {
  throw engine::InvalidCastError("Null object cannot be converted to a value type.");
}
[[noreturn]] void ThrowNotConvertible() { throw engine::InvalidCastError("Object must implement IConvertible."); }
[[noreturn]] void ThrowBadNumber() { throw engine::FormatError("Input string was not in a correct format."); }

// Decimal integer text: optional sign and digits, surrounding white space ignored.
template <class Int>
Int ParseInteger(std::string_view text, const char* type_name) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) ThrowBadNumber();
  const uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<Int>::max()) + 1
                                  : static_cast<uint64_t>(std::numeric_limits<Int>::max());
  uint64_t magnitude = 0;
  bool overflow = false;
  for (char c : s) {
    if (c < '0' || c > '9') ThrowBadNumber();
    const unsigned d = static_cast<unsigned>(c - '0');
    if (!overflow && magnitude > (limit - d) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + d;
  }
  if (overflow)
    throw OverflowError(std::string("Value was either too large or too small for an ") + type_name + ".");
  if (!negative) return static_cast<Int>(magnitude);
  if (magnitude == limit) return std::numeric_limits<Int>::min();
  return static_cast<Int>(-static_cast<Int>(magnitude));
}

// Floating-point text under the invariant culture (see the header).
double ParseDouble(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (EqualsIgnoreCase(s, "infinity") || s == "\u221E") return sign * std::numeric_limits<double>::infinity();
  if (EqualsIgnoreCase(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::string clean;
  clean.reserve(s.size());
  size_t i = 0;
  int int_digits = 0;       // significant digits before the point
  int leading_frac_zeros = 0;
  bool any_digit = false, nonzero_seen = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (c != '0' || nonzero_seen) {
        nonzero_seen = true;
        ++int_digits;
      }
      clean.push_back(c);
    } else if (c == ',' && any_digit) {
      continue;  // group separator
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == '.') {
    clean.push_back('.');
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      any_digit = true;
      if (!nonzero_seen) {
        if (s[i] == '0') ++leading_frac_zeros;
        else nonzero_seen = true;
      }
      clean.push_back(s[i]);
    }
  }
  if (!any_digit) ThrowBadNumber();
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      exp_negative = s[j] == '-';
      ++j;
    }
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      clean.push_back('e');
      if (exp_negative) clean.push_back('-');
      for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
        clean.push_back(s[j]);
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
      }
      if (exp_negative) exponent = -exponent;
      i = j;
    }
  }
  if (i != s.size()) ThrowBadNumber();

  double value = 0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero.
    const long magnitude = int_digits > 0 ? exponent + int_digits : exponent - leading_frac_zeros;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != clean.data() + clean.size()) {
    ThrowBadNumber();
  }
  return sign * value;
}

// Rounds to the nearest integer, halves to even, and checks the range of Int.
template <class Int>
Int RoundChecked(double v, const char* type_name) {
  const double r = std::nearbyint(v);
  // 2^31 and 2^63 are exact in double; the range is [-2^(n-1), 2^(n-1)).
  const double upper = -static_cast<double>(std::numeric_limits<Int>::min());
  if (!(r >= -upper && r < upper))
    throw OverflowError(std::string("Value was either too large or too small for an ") + type_name + ".");
  return static_cast<Int>(r);
}

template <class Int>
Int ToInteger(const Value& v, const char* type_name) {
  if (v.IsNull()) ThrowNullToValueType();
  switch (v.Kind()) {
    case ValueKind::Bool:
      return v.As<bool>() ? 1 : 0;
    case ValueKind::Int32:
      return static_cast<Int>(v.As<int32_t>());
    case ValueKind::Int64: {
      const int64_t x = v.As<int64_t>();
      if (x < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
          x > static_cast<int64_t>(std::numeric_limits<Int>::max()))
        throw OverflowError(std::string("Value was either too large or too small for an ") + type_name + ".");
      return static_cast<Int>(x);
    }
    case ValueKind::Float:
      return RoundChecked<Int>(v.As<float>(), type_name);
    case ValueKind::Double:
      return RoundChecked<Int>(v.As<double>(), type_name);
    case ValueKind::String:
      return ParseInteger<Int>(v.As<std::string>(), type_name);
    default:
      ThrowNotConvertible();
  }
}

}  // namespace

bool ValueConversion::ToBoolean(const Value& v) {
  if (v.IsNull()) ThrowNullToValueType();
  switch (v.Kind()) {
    case ValueKind::Bool:
      return v.As<bool>();
    case ValueKind::Int32:
      return v.As<int32_t>() != 0;
    case ValueKind::Int64:
      return v.As<int64_t>() != 0;
    case ValueKind::Float:
      return v.As<float>() != 0.0f;
    case ValueKind::Double:
      return v.As<double>() != 0.0;
    case ValueKind::String: {
      const std::string& text = *v.TryGet<std::string>();
      std::string_view s = Trim(text, true);
      if (EqualsIgnoreCase(s, "true")) return true;
      if (EqualsIgnoreCase(s, "false")) return false;
      throw engine::FormatError("String '" + text + "' was not recognized as a valid Boolean.");
    }
    default:
      ThrowNotConvertible();
  }
}

int32_t ValueConversion::ToInt32(const Value& v) { return ToInteger<int32_t>(v, "Int32"); }
int64_t ValueConversion::ToInt64(const Value& v) { return ToInteger<int64_t>(v, "Int64"); }

double ValueConversion::ToDouble(const Value& v) {
  if (v.IsNull()) ThrowNullToValueType();
  switch (v.Kind()) {
    case ValueKind::Bool:
      return v.As<bool>() ? 1.0 : 0.0;
    case ValueKind::Int32:
      return v.As<int32_t>();
    case ValueKind::Int64:
      return static_cast<double>(v.As<int64_t>());
    case ValueKind::Float:
      return v.As<float>();
    case ValueKind::Double:
      return v.As<double>();
    case ValueKind::String:
      return ParseDouble(*v.TryGet<std::string>());
    default:
      ThrowNotConvertible();
  }
}

float ValueConversion::ToSingle(const Value& v) {
  if (!v.IsNull() && v.Kind() == ValueKind::Float) return v.As<float>();
  const double d = ToDouble(v);
  // Past the float range IEEE rounding gives the largest float up to the
  // midpoint towards 2^128 and an infinity from there on.
  const double max = std::numeric_limits<float>::max();
  if (std::isfinite(d) && std::fabs(d) > max) {
    const double midpoint = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    const float big = std::fabs(d) >= midpoint ? std::numeric_limits<float>::infinity()
                                               : std::numeric_limits<float>::max();
    return d > 0 ? big : -big;
  }
  return static_cast<float>(d);
}

std::optional<std::string> ValueConversion::ToText(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  if (auto* s = v.TryGet<std::string>()) return *s;
  return v.ToString();
}

}  // namespace boot
