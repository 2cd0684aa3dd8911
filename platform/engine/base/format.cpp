#include "platform/engine/base/format.h"

#include "platform/engine/base/custom_format.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
constexpr int kMaxIndex = 1000000;
constexpr int kMaxAlignment = 1000000;

// Custom numeric formats ("0.00", "#,##0") are on from the start; tests may swap the hook.
std::atomic<CustomNumberFormatter> g_custom_number_formatter{&FormatCustomNumber};

// A decimal number as digits: value = 0.d1d2d3... * 10^point, i.e. `point`
// digits stand before the decimal point (point may be <= 0 or beyond the digits).
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty means zero
  int point = 0;

  bool IsZero() const { return digits.empty(); }
  void StripTrailingZeros() {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  }
  void Normalise() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    StripTrailingZeros();
    if (digits.empty()) point = 0;
  }
  // Keeps `count` leading digits, rounding the rest half away from zero.
  void RoundAt(int count) {
    if (count < 0) {
      digits.clear();
      point = 0;
      return;
    }
    if (static_cast<size_t>(count) >= digits.size()) return;
    const bool up = digits[static_cast<size_t>(count)] >= '5';
    digits.resize(static_cast<size_t>(count));
    if (up) {
      int i = count - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
        digits[static_cast<size_t>(i)] = '0';
        --i;
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
    StripTrailingZeros();
    if (digits.empty()) point = 0;
  }
  // Rounds to `decimals` digits after the decimal point.
  void RoundToDecimals(int decimals) { RoundAt(point + decimals); }
  // Digit at position i (0 = first significant), '0' past the end.
  char DigitAt(int i) const {
    return (i >= 0 && static_cast<size_t>(i) < digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  }
};

Decimal FromUnsigned(uint64_t magnitude, bool negative) {
  Decimal d;
  d.negative = negative;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  d.digits.assign(buf, r.ptr);
  d.point = static_cast<int>(d.digits.size());
  d.Normalise();
  return d;
}

// The value with `significant` digits, correctly rounded from its binary value.
template <class F>
Decimal FromFloating(F v, int significant) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, significant - 1);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  auto e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  for (char c : mant)
    if (c != '.') d.digits.push_back(c);
  d.point = exp + 1;
  d.Normalise();
  return d;
}

// The shortest digits that read back as the same value.
template <class F>
Decimal ShortestFloating(F v) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  auto e = s.find('e');
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  for (char c : s.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  d.point = exp + 1;
  d.Normalise();
  return d;
}

// Integer part of a decimal ("0" when none), optionally grouped by threes.
std::string IntegerPart(const Decimal& d, bool grouped) {
  std::string out;
  if (d.point <= 0) {
    out.push_back('0');
  } else {
    for (int i = 0; i < d.point; ++i) out.push_back(d.DigitAt(i));
  }
  if (grouped && out.size() > 3) {
    std::string g;
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) g.push_back(',');
      g.push_back(out[i]);
    }
    out = std::move(g);
  }
  return out;
}

std::string FractionPart(const Decimal& d, int decimals) {
  std::string out;
  for (int i = 0; i < decimals; ++i) out.push_back(d.DigitAt(d.point + i));
  return out;
}

// Fixed notation after rounding to `decimals`.
std::string Fixed(Decimal d, int decimals, bool grouped) {
  d.RoundToDecimals(decimals);
  std::string out = IntegerPart(d, grouped);
  if (decimals > 0) {
    out.push_back('.');
    out += FractionPart(d, decimals);
  }
  if (d.negative && !d.IsZero()) out.insert(out.begin(), '-');
  return out;
}

std::string ExponentText(int exp, char letter, int min_digits) {
  std::string out(1, letter);
  out.push_back(exp < 0 ? '-' : '+');
  std::string digits = std::to_string(exp < 0 ? -exp : exp);
  while (static_cast<int>(digits.size()) < min_digits) digits.insert(digits.begin(), '0');
  return out + digits;
}

// d.ddd…E+ddd with `decimals` digits after the point.
std::string Scientific(Decimal d, int decimals, char letter) {
  d.RoundAt(decimals + 1);
  const int exp = d.IsZero() ? 0 : d.point - 1;
  std::string out(1, d.DigitAt(0));
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(d.DigitAt(i));
  }
  out += ExponentText(exp, letter, 3);
  if (d.negative && !d.IsZero()) out.insert(out.begin(), '-');
  return out;
}

// General: the shorter of fixed and scientific for `precision` significant digits.
std::string General(Decimal d, int precision, char letter) {
  d.RoundAt(precision);
  if (d.IsZero()) return "0";
  const int exp = d.point - 1;
  std::string out;
  if (exp >= precision || exp < -4) {
    out.push_back(d.DigitAt(0));
    if (d.digits.size() > 1) {
      out.push_back('.');
      out.append(d.digits, 1, std::string::npos);
    }
    out += ExponentText(exp, letter, 2);
  } else {
    out = IntegerPart(d, false);
    const int frac = static_cast<int>(d.digits.size()) - d.point;
    if (frac > 0) {
      out.push_back('.');
      out += FractionPart(d, frac);
    }
  }
  if (d.negative) out.insert(out.begin(), '-');
  return out;
}

std::string Hex(uint64_t bits, int min_digits, bool upper) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), alphabet[bits & 0xF]);
    bits >>= 4;
  } while (bits);
  while (static_cast<int>(out.size()) < min_digits) out.insert(out.begin(), '0');
  return out;
}

struct Specifier {
  char letter = 'G';
  int precision = -1;  // -1: the specifier's default
};

bool ParseStandard(std::string_view specifier, Specifier& out) {
  if (specifier.empty()) {
    out = Specifier{};
    return true;
  }
  const char c = specifier[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  if (specifier.size() > 3) return false;
  int precision = -1;
  if (specifier.size() > 1) {
    precision = 0;
    for (char ch : specifier.substr(1)) {
      if (ch < '0' || ch > '9') return false;
      precision = precision * 10 + (ch - '0');
    }
  }
  out.letter = c;
  out.precision = precision;
  return true;
}

Decimal ToDecimal(const NumberArg& n, int significant) {
  switch (n.kind) {
    case NumberArg::Kind::Int32:
    case NumberArg::Kind::Int64:
      return FromUnsigned(n.i < 0 ? (~static_cast<uint64_t>(n.i) + 1) : static_cast<uint64_t>(n.i), n.i < 0);
    case NumberArg::Kind::UInt64:
      return FromUnsigned(n.u, false);
    case NumberArg::Kind::Float:
      return FromFloating(static_cast<float>(n.d), significant);
    case NumberArg::Kind::Double:
      return FromFloating(n.d, significant);
  }
  return Decimal{};
}

int DefaultSignificant(const NumberArg& n) { return n.kind == NumberArg::Kind::Float ? 7 : 15; }
int MaxSignificant(const NumberArg& n) { return n.kind == NumberArg::Kind::Float ? 9 : 17; }

std::string DefaultText(const NumberArg& n) { return FormatNumber(n, ""); }

}  // namespace

bool IsStandardNumericSpec(std::string_view specifier) {
  Specifier s;
  return !specifier.empty() && ParseStandard(specifier, s);
}

void SetCustomNumberFormatter(CustomNumberFormatter fn) { g_custom_number_formatter.store(fn); }
CustomNumberFormatter GetCustomNumberFormatter() { return g_custom_number_formatter.load(); }

std::string FormatNumber(const NumberArg& n, std::string_view spec_text) {
  Specifier specifier;
  if (!ParseStandard(spec_text, specifier)) {
    if (auto hook = g_custom_number_formatter.load()) return hook(n, spec_text);
    return DefaultText(n);
  }
  const bool floating = !n.IsInteger();
  if (floating && std::isnan(n.d)) return "NaN";
  if (floating && std::isinf(n.d)) return n.d < 0 ? "-Infinity" : "Infinity";

  const char upper = static_cast<char>(specifier.letter >= 'a' ? specifier.letter - 'a' + 'A' : specifier.letter);
  const bool lower_case = specifier.letter >= 'a';
  switch (upper) {
    case 'F':
      return Fixed(ToDecimal(n, DefaultSignificant(n)), specifier.precision < 0 ? 2 : specifier.precision, false);
    case 'N':
      return Fixed(ToDecimal(n, DefaultSignificant(n)), specifier.precision < 0 ? 2 : specifier.precision, true);
    case 'E':
      return Scientific(ToDecimal(n, DefaultSignificant(n)), specifier.precision < 0 ? 6 : specifier.precision,
                        lower_case ? 'e' : 'E');
    case 'P': {
      Decimal d = ToDecimal(n, DefaultSignificant(n));
      if (!d.IsZero()) d.point += 2;
      return Fixed(std::move(d), specifier.precision < 0 ? 2 : specifier.precision, true) + " %";
    }
    case 'C': {
      Decimal d = ToDecimal(n, DefaultSignificant(n));
      const bool negative = d.negative;
      d.negative = false;
      std::string body = Fixed(d, specifier.precision < 0 ? 2 : specifier.precision, true);
      const bool zero = body.find_first_not_of("0.,") == std::string::npos;
      std::string out = (negative && !zero) ? "(" : "";
      out += "\xC2\xA4";
      out += body;
      if (negative && !zero) out += ")";
      return out;
    }
    case 'G': {
      int precision = specifier.precision;
      if (floating) {
        if (precision <= 0) precision = DefaultSignificant(n);
        precision = std::min(precision, MaxSignificant(n));
        const int digits = std::max(precision, DefaultSignificant(n));
        return General(ToDecimal(n, digits), precision, lower_case ? 'e' : 'E');
      }
      Decimal d = ToDecimal(n, 0);
      if (precision <= 0) precision = std::max(1, d.point);
      return General(std::move(d), precision, lower_case ? 'e' : 'E');
    }
    case 'R': {
      if (!floating) return FormatNumber(n, "D");
      Decimal d = n.kind == NumberArg::Kind::Float ? ShortestFloating(static_cast<float>(n.d)) : ShortestFloating(n.d);
      const int precision = std::max(DefaultSignificant(n), static_cast<int>(d.digits.size()));
      return General(std::move(d), precision, lower_case ? 'e' : 'E');
    }
    case 'D': {
      if (floating) throw FormatError(kBadSpecifier);
      Decimal d = ToDecimal(n, 0);
      std::string out = IntegerPart(d, false);
      while (static_cast<int>(out.size()) < specifier.precision) out.insert(out.begin(), '0');
      if (d.negative) out.insert(out.begin(), '-');
      return out;
    }
    case 'X': {
      if (floating) throw FormatError(kBadSpecifier);
      uint64_t bits = 0;
      switch (n.kind) {
        case NumberArg::Kind::Int32: bits = static_cast<uint32_t>(static_cast<int32_t>(n.i)); break;
        case NumberArg::Kind::Int64: bits = static_cast<uint64_t>(n.i); break;
        default: bits = n.u; break;
      }
      return Hex(bits, specifier.precision, !lower_case);
    }
    default:
      throw FormatError(kBadSpecifier);
  }
}

std::string FormatNumber(int32_t v, std::string_view specifier) {
  return FormatNumber(NumberArg{.kind = NumberArg::Kind::Int32, .i = v}, specifier);
}
std::string FormatNumber(int64_t v, std::string_view specifier) {
  return FormatNumber(NumberArg{.kind = NumberArg::Kind::Int64, .i = v}, specifier);
}
std::string FormatNumber(uint64_t v, std::string_view specifier) {
  return FormatNumber(NumberArg{.kind = NumberArg::Kind::UInt64, .u = v}, specifier);
}
std::string FormatNumber(float v, std::string_view specifier) {
  return FormatNumber(NumberArg{.kind = NumberArg::Kind::Float, .d = v}, specifier);
}
std::string FormatNumber(double v, std::string_view specifier) {
  return FormatNumber(NumberArg{.kind = NumberArg::Kind::Double, .d = v}, specifier);
}

namespace {
// Length in UTF-16 code units of UTF-8 text, as the alignment counts it.
int Utf16Length(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}
}  // namespace

std::string Align(std::string text, int alignment) {
  const int width = alignment < 0 ? -alignment : alignment;
  const int len = Utf16Length(text);
  if (len >= width) return text;
  const std::string pad(static_cast<size_t>(width - len), ' ');
  return alignment < 0 ? text + pad : pad + text;
}

std::string FormatArg::Render(std::string_view specifier) const {
  if (is_text_) return std::string(text_);
  if (value_) return value_->ToString(specifier);
  if (render_) return render_(object_, specifier);
  return "";
}

namespace {

template <class GetArg>
std::string FormatImpl(std::string_view p, size_t count, GetArg&& render) {
  std::string out;
  out.reserve(p.size() + 16 * count);
  size_t i = 0;
  const size_t n = p.size();
  while (i < n) {
    const char c = p[i];
    if (c == '}') {
      if (i + 1 < n && p[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      throw FormatError(kBadFormat);
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < n && p[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // A format item.
    ++i;
    if (i >= n || p[i] < '0' || p[i] > '9') throw FormatError(kBadFormat);
    int index = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
      index = index * 10 + (p[i] - '0');
      if (index >= kMaxIndex) throw FormatError(kBadFormat);
      ++i;
    }
    while (i < n && p[i] == ' ') ++i;
    int alignment = 0;
    if (i < n && p[i] == ',') {
      ++i;
      while (i < n && p[i] == ' ') ++i;
      bool left = false;
      if (i < n && p[i] == '-') {
        left = true;
        ++i;
      }
      if (i >= n || p[i] < '0' || p[i] > '9') throw FormatError(kBadFormat);
      while (i < n && p[i] >= '0' && p[i] <= '9') {
        alignment = alignment * 10 + (p[i] - '0');
        if (alignment >= kMaxAlignment) throw FormatError(kBadFormat);
        ++i;
      }
      if (left) alignment = -alignment;
      while (i < n && p[i] == ' ') ++i;
    }
    std::string specifier;
    if (i < n && p[i] == ':') {
      ++i;
      while (true) {
        if (i >= n) throw FormatError(kBadFormat);
        const char s = p[i];
        if (s == '}') {
          if (i + 1 < n && p[i + 1] == '}') {
            specifier.push_back('}');
            i += 2;
            continue;
          }
          break;
        }
        if (s == '{') {
          if (i + 1 < n && p[i + 1] == '{') {
            specifier.push_back('{');
            i += 2;
            continue;
          }
          throw FormatError(kBadFormat);
        }
        specifier.push_back(s);
        ++i;
      }
    }
    if (i >= n || p[i] != '}') throw FormatError(kBadFormat);
    ++i;
    if (static_cast<size_t>(index) >= count) throw FormatError(kBadIndex);
    std::string text = render(static_cast<size_t>(index), specifier);
    if (alignment != 0) {
      out += Align(std::move(text), alignment);
    } else {
      out += text;
    }
  }
  return out;
}

}  // namespace

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg* const> args) {
  return FormatImpl(pattern, args.size(),
                    [&](size_t i, const std::string& specifier) { return args[i]->Render(specifier); });
}

std::string FormatValues(std::string_view pattern, std::span<const Value> args) {
  return FormatImpl(pattern, args.size(),
                    [&](size_t i, const std::string& specifier) { return args[i].ToString(specifier); });
}

}  // namespace engine
