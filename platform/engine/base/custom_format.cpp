/*
 * Turns dates and numbers into text by walking a format string one specifier at a time.
 * FormatDateTime expands a one-letter format into a full pattern for FormatCustomDate, while
 * ParseExactDateTime reads fixed-width digits back into a DateTime. A number becomes a Decimal,
 * one section of the format is chosen for it, Analyze counts that section's placeholders, and
 * FormatSection scales, rounds and writes. Analyze and FormatSection scan the section separately,
 * so a change to quoting, escaping or placeholders has to be made in both.
 */
#include "platform/engine/base/custom_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/base/errors.h"

namespace engine {

// ---------------------------------------------------------------- dates

namespace {

using namespace std::chrono;

// Indexed by DayOfWeek(), so Sunday has to stay first.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayAbbrev[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by month - 1.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Pads the magnitude and puts the minus in front, so the sign is not counted in the width: -5 at
// width 2 gives "-05".
void AppendPadded(std::string& out, int64_t value, int width) {
  char buf[32];
  bool negative = value < 0;
  // Adding 1 before negating keeps the lowest int64_t from overflowing; the 1 is added back once
  // the value is unsigned. For -5 this is 4 + 1.
  uint64_t v = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  int n = std::snprintf(buf, sizeof buf, "%0*llu", width, static_cast<unsigned long long>(v));
  if (negative) out.push_back('-');
  out.append(buf, static_cast<size_t>(n));
}

// Length of the run of equal characters starting at i. It is at least 1 while i is inside the
// string, and the callers' loops rely on that to move forward.
int RepeatCount(std::string_view f, size_t i) {
  size_t j = i;
  while (j < f.size() && f[j] == f[i]) ++j;
  return static_cast<int>(j - i);
}

// Appends a quoted literal starting at f[i] (the quote); returns the index past it.
size_t AppendQuoted(std::string& out, std::string_view f, size_t i) {
  char quote = f[i++];
  while (i < f.size() && f[i] != quote) {
    // A backslash inside the literal makes the next character plain text, so the quote character
    // itself can be written.
    if (f[i] == '\\' && i + 1 < f.size()) ++i;
    out.push_back(f[i++]);
  }
  if (i >= f.size()) throw FormatError();  // unterminated literal
  return i + 1;
}

// The sign is written first and the rest works on the absolute value, so hours and minutes cannot
// both carry a minus: -330 gives "-05:30" at width 2 with minutes, and "-5" at width 1 without.
void AppendOffset(std::string& out, int minutes, int width, bool with_minutes) {
  out.push_back(minutes < 0 ? '-' : '+');
  int a = std::abs(minutes);
  AppendPadded(out, a / 60, width);
  if (with_minutes) {
    out.push_back(':');
    AppendPadded(out, a % 60, 2);
  }
}

// Literal letters that are also specifiers must be quoted here: without its quotes the M in GMT
// would print the month. An empty result means the letter is unknown.
std::string_view StandardPattern(char c) {
  switch (c) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm': case 'M': return "MMMM dd";
    case 'o': case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r': case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y': case 'Y': return "yyyy MMMM";
    default: return {};
  }
}

// Each case leaves in n the number of format characters it used, and the end of the loop moves i
// by that much. The quoted-literal case sets i itself and therefore skips that step.
void FormatCustomDate(std::string& out, const DateTime& v, std::string_view f) {
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    int n = 1;
    switch (c) {
      case 'd':
        n = RepeatCount(f, i);
        // One or two letters print the number, three the short name, four or more the full name.
        if (n <= 2) AppendPadded(out, v.day, n);
        else out += (n == 3 ? kDayAbbrev : kDayNames)[v.DayOfWeek()];
        break;
      case 'f':
      case 'F': {
        n = RepeatCount(f, i);
        if (n > 7) throw FormatError();
        int64_t frac = v.nanosecond;
        // Drops 9 - n digits, which cuts the fraction off rather than rounding it: 129000000 ns
        // with "ff" gives 12. Padding to n then keeps leading zeros, so 5000000 ns with "fff"
        // gives 005.
        for (int k = n; k < 9; ++k) frac /= 10;
        if (c == 'f') {
          AppendPadded(out, frac, n);
        } else {
          std::string digits;
          AppendPadded(digits, frac, n);
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          if (digits.empty()) {
            // With no fraction left, the point already written goes too: "ss.FFF" at exactly 7
            // seconds gives "07".
            if (!out.empty() && out.back() == '.') out.pop_back();
          } else {
            out += digits;
          }
        }
        break;
      }
      case 'g':
        n = RepeatCount(f, i);
        out += "A.D.";
        break;
      case 'h': {
        n = RepeatCount(f, i);
        // Hours 0 and 12 both leave remainder 0 and print as 12; hour 13 prints as 1.
        int h = v.hour % 12;
        AppendPadded(out, h == 0 ? 12 : h, std::min(n, 2));
        break;
      }
      case 'H':
        n = RepeatCount(f, i);
        AppendPadded(out, v.hour, std::min(n, 2));
        break;
      case 'K':
        // An unknown offset prints nothing here, whereas "z" below treats it as zero and prints a
        // plus sign with zeros.
        if (v.utc_offset_minutes) {
          if (*v.utc_offset_minutes == 0) out.push_back('Z');
          else AppendOffset(out, *v.utc_offset_minutes, 2, true);
        }
        break;
      case 'm':
        n = RepeatCount(f, i);
        AppendPadded(out, v.minute, std::min(n, 2));
        break;
      case 'M':
        n = RepeatCount(f, i);
        if (n <= 2) AppendPadded(out, v.month, n);
        else out += (n == 3 ? kMonthAbbrev : kMonthNames)[v.month - 1];
        break;
      case 's':
        n = RepeatCount(f, i);
        AppendPadded(out, v.second, std::min(n, 2));
        break;
      case 't':
        n = RepeatCount(f, i);
        if (n == 1) out.push_back(v.hour < 12 ? 'A' : 'P');
        else out += v.hour < 12 ? "AM" : "PM";
        break;
      case 'y':
        n = RepeatCount(f, i);
        // Up to two letters keep only the last two digits of the year, so 2024 gives 24; longer
        // runs pad the whole year, so year 33 with "yyyy" gives 0033.
        if (n <= 2) AppendPadded(out, v.year % 100, n);
        else AppendPadded(out, v.year, n);
        break;
      case 'z': {
        n = RepeatCount(f, i);
        int off = v.utc_offset_minutes.value_or(0);
        AppendOffset(out, off, n == 1 ? 1 : 2, n >= 3);
        break;
      }
      case ':': out.push_back(':'); break;
      case '/': out.push_back('/'); break;
      case '\'':
      case '"':
        i = AppendQuoted(out, f, i);
        continue;
      case '%':
        // "%x" formats x as a one-letter custom specifier.
        if (i + 1 < f.size() && f[i + 1] != '%') {
          // Calling FormatCustomDate directly avoids the one-letter rule of FormatDateTime: "%d"
          // prints the day number, while "d" prints the MM/dd/yyyy form.
          FormatCustomDate(out, v, f.substr(i + 1, 1));
          n = 2;
        } else {
          throw FormatError();
        }
        break;
      case '\\':
        if (i + 1 >= f.size()) throw FormatError();
        out.push_back(f[i + 1]);
        n = 2;
        break;
      default:
        out.push_back(c);
        break;
    }
    i += static_cast<size_t>(n);
  }
}

}  // namespace

DateTime DateTime::FromTimePoint(system_clock::time_point tp) {
  auto ns = duration_cast<nanoseconds>(tp.time_since_epoch());
  // floor rounds towards the past, so the rest of the day is never negative, even before 1970: one
  // nanosecond before the epoch becomes 1969-12-31 23:59:59.999999999.
  auto days = floor<std::chrono::days>(ns);
  year_month_day ymd{sys_days{days}};
  auto rest = ns - days;
  DateTime d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  int64_t total = rest.count();
  d.nanosecond = total % 1000000000;
  int64_t secs = total / 1000000000;
  d.hour = static_cast<int>(secs / 3600);
  d.minute = static_cast<int>(secs / 60 % 60);
  d.second = static_cast<int>(secs % 60);
  return d;
}

system_clock::time_point DateTime::ToTimePoint() const {
  sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                std::chrono::day{static_cast<unsigned>(day)}};
  // In whole seconds first (years 1..9999 fit easily), then clamped to what the
  // clock's nanoseconds can hold: the date 0001-01-01 is far outside them.
  const int64_t secs = duration_cast<seconds>(days.time_since_epoch()).count() + int64_t{hour} * 3600 +
                       int64_t{minute} * 60 + second;
  using Rep = system_clock::duration;
  // The spare second leaves room for the nanoseconds added in the last step.
  constexpr int64_t kMaxSecs = duration_cast<seconds>(Rep::max()).count() - 1;
  if (secs > kMaxSecs) return system_clock::time_point::max();
  if (secs < -kMaxSecs) return system_clock::time_point::min();
  return system_clock::time_point(duration_cast<Rep>(seconds{secs}) + duration_cast<Rep>(nanoseconds{nanosecond}));
}

int DateTime::DayOfWeek() const {
  sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                std::chrono::day{static_cast<unsigned>(day)}};
  return static_cast<int>(weekday{days}.c_encoding());
}

DateTime DateTime::Date() const {
  DateTime d = *this;
  d.hour = d.minute = d.second = 0;
  d.nanosecond = 0;
  return d;
}

DateTime DateTime::Make(int y, int mo, int d, int h, int mi, int s, int ms) {
  year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                     std::chrono::day{static_cast<unsigned>(d)}};
  // ok() applies month lengths and leap years, so 30 February throws while 29 February 2024
  // passes.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || !ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      s < 0 || s > 59 || ms < 0 || ms > 999) {
    throw ArgumentOutOfRangeError(std::string(), "Year, Month, and Day parameters describe an un-representable DateTime.");
  }
  DateTime v;
  v.year = y;
  v.month = mo;
  v.day = d;
  v.hour = h;
  v.minute = mi;
  v.second = s;
  // Milliseconds are widened before the multiplication and kept as nanoseconds: 250 becomes
  // 250000000.
  v.nanosecond = static_cast<int64_t>(ms) * 1000000;
  return v;
}

std::string FormatDateTime(const DateTime& value, std::string_view format) {
  std::string out;
  if (format.empty()) format = "G";
  // A single character is always taken as a standard form, so a lone custom specifier needs the
  // "%" prefix. Longer formats go straight to FormatCustomDate.
  if (format.size() == 1) {
    std::string_view pattern = StandardPattern(format[0]);
    if (pattern.empty()) throw FormatError();
    DateTime v = value;
    if (format[0] == 'u' || format[0] == 'U' || format[0] == 'r' || format[0] == 'R') {
      // These forms show universal time; a local time is turned back by its offset.
      if (v.utc_offset_minutes && *v.utc_offset_minutes != 0) {
        auto tp = v.ToTimePoint() - minutes{*v.utc_offset_minutes};
        v = DateTime::FromTimePoint(tp);
        // FromTimePoint leaves the offset empty, so it is set to zero to mark the fields as
        // universal time.
        v.utc_offset_minutes = 0;
      }
    }
    FormatCustomDate(out, v, pattern);
    return out;
  }
  FormatCustomDate(out, value, format);
  return out;
}

// Walks format and text together. A run of n field letters takes exactly n digits, and other
// characters must match one for one: "20240229" with "yyyyMMdd" gives 29 February 2024, but
// "2024229" runs out of digits and gives nullopt.
std::optional<DateTime> ParseExactDateTime(std::string_view text, std::string_view format) {
  // Fields the format does not name keep these values, so "HH:mm" alone yields a time on
  // 0001-01-01.
  int fields[7] = {1, 1, 1, 0, 0, 0, 0};  // y M d H m s fff
  size_t t = 0;
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    int n = RepeatCount(format, i);
    int slot = -1;
    switch (c) {
      case 'y': slot = 0; break;
      case 'M': slot = 1; break;
      case 'd': slot = 2; break;
      case 'H': slot = 3; break;
      case 'm': slot = 4; break;
      case 's': slot = 5; break;
      case 'f': slot = 6; break;
      default: break;
    }
    if (slot < 0) {
      for (int k = 0; k < n; ++k) {
        if (t >= text.size() || text[t] != c) return std::nullopt;
        ++t;
      }
    } else {
      int value = 0;
      for (int k = 0; k < n; ++k) {
        if (t >= text.size() || text[t] < '0' || text[t] > '9') return std::nullopt;
        value = value * 10 + (text[t++] - '0');
      }
      fields[slot] = value;
    }
    i += static_cast<size_t>(n);
  }
  // Text left over after the format ends is a mismatch, not ignored.
  if (t != text.size()) return std::nullopt;
  try {
    // Digits can fit the format and still name no date, such as month 13; Make throws for those
    // and the caller gets nullopt.
    return DateTime::Make(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
  } catch (const ArgumentOutOfRangeError&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- numbers

namespace {

// A non-negative decimal: value = 0.d1 d2 d3 ... x 10^exponent (digits without leading zeros).
struct Decimal {
  // The point sits before the first digit: 1200 is "12" with exponent 4, and 0.05 is "5" with
  // exponent -1. Trailing zeros are stripped, and zero has no digits at all, which is what IsZero
  // tests.
  std::string digits;
  int exponent = 0;
  bool negative = false;
  bool IsZero() const { return digits.empty(); }
};

// Zero, NaN and the infinities all come back without digits, so the caller has to tell non-finite
// values apart itself.
Decimal ToDecimal(const NumberArg& n) {
  Decimal d;
  if (n.IsInteger()) {
    uint64_t mag;
    if (n.kind == NumberArg::Kind::UInt64) {
      mag = n.u;
    } else {
      d.negative = n.i < 0;
      mag = d.negative ? static_cast<uint64_t>(-(n.i + 1)) + 1 : static_cast<uint64_t>(n.i);
    }
    if (mag != 0) {
      d.digits = std::to_string(mag);
      d.exponent = static_cast<int>(d.digits.size());
    }
  } else {
    double v = n.d;
    if (v == 0 || !std::isfinite(v)) return d;
    d.negative = v < 0;
    // Limiting the significant digits hides binary noise: the double sum 0.1 + 0.2 becomes exactly
    // 0.3 at 15 digits.
    int precision = n.kind == NumberArg::Kind::Float ? 7 : 15;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: d.ddddde[+-]xx
    std::string s(buf);
    size_t e = s.find('e');
    int exp10 = std::atoi(s.c_str() + e + 1);
    for (size_t i = 0; i < e; ++i) {
      if (s[i] != '.') d.digits.push_back(s[i]);
    }
    // The printed form has one digit before the point and Decimal has none, so the exponent grows
    // by one: 125 prints as 1.25e+02 and gets exponent 3.
    d.exponent = exp10 + 1;
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void RoundDecimal(Decimal& d, int decimals) {
  // Number of leading digits that survive. For 12.345 at two decimals it is 2 + 2 = 4, so the
  // fifth digit, 5, decides and "1234" becomes "1235", which is 12.35.
  int keep = d.exponent + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The first digit lies beyond the place that decides the rounding, so the value becomes zero:
  // 0.0004 at two decimals gives keep -1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
      d.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    // Every kept digit was 9, or none was kept, so the carry makes a new leading 1 and moves the
    // point: 9.99 at one decimal becomes 10, and 0.5 at none becomes 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
    } else {
      d.digits[static_cast<size_t>(i)] += 1;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Splits at semicolons outside quotes and not escaped by a backslash. The views point into f, and
// there is always at least one section, even for an empty format.
std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\') {
      ++i;
    } else if (c == ';') {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

struct SectionInfo {
  int int_places = 0;        // digit placeholders before the point
  int min_int = 0;           // digits forced by '0' in the integer part
  int frac_places = 0;       // digit placeholders after the point
  int min_frac = 0;          // through the last '0' after the point
  bool has_point = false;
  bool grouping = false;
  int scaling = 0;           // commas right before the point (each divides by 1000)
  int percent = 0;
  int permille = 0;
  bool scientific = false;
  int exp_digits = 0;
  bool exp_plus = false;
};

// Collects what FormatSection must know before it writes a digit, since the number of placeholders
// decides rounding and alignment. A missing closing quote simply ends the scan, unlike in date
// formats, where it throws.
SectionInfo Analyze(std::string_view f) {
  SectionInfo s;
  int first_zero = -1;
  int placeholders_seen = 0;
  int pending_commas = 0;
  bool seen_digit_before_commas = false;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '\'' || c == '"') {
      char q = c;
      ++i;
      while (i < f.size() && f[i] != q) ++i;
      continue;
    }
    if (c == '\\') {
      ++i;
      continue;
    }
    if (s.scientific) continue;
    switch (c) {
      case '0':
      case '#':
        // A comma's meaning depends on what follows. Between integer placeholders it turns on
        // grouping, as in "#,##0"; commas still pending at the point or at the end scale the
        // number instead, so "0,," divides by a million.
        if (pending_commas > 0 && seen_digit_before_commas && !s.has_point) s.grouping = true;
        pending_commas = 0;
        if (s.has_point) {
          ++s.frac_places;
          // Records the position of the last 0, so a # before it is forced as well: "0.#0" always
          // shows two decimals.
          if (c == '0') s.min_frac = s.frac_places;
        } else {
          if (c == '0' && first_zero < 0) first_zero = placeholders_seen;
          ++s.int_places;
          ++placeholders_seen;
          seen_digit_before_commas = true;
        }
        break;
      case '.':
        if (!s.has_point) {
          s.has_point = true;
          s.scaling += pending_commas;
          pending_commas = 0;
        }
        break;
      case ',':
        if (!s.has_point) ++pending_commas;
        break;
      case '%': ++s.percent; break;
      case 'E':
      case 'e': {
        size_t j = i + 1;
        bool plus = false;
        if (j < f.size() && (f[j] == '+' || f[j] == '-')) {
          plus = f[j] == '+';
          ++j;
        }
        size_t k = j;
        while (k < f.size() && f[k] == '0') ++k;
        // Without at least one 0 after it, and after an optional sign, the letter is plain text.
        if (k > j) {
          s.scientific = true;
          s.exp_plus = plus;
          s.exp_digits = static_cast<int>(k - j);
          i = k - 1;
        }
        break;
      }
      default:
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < f.size() && f.substr(i, 3) == "\xE2\x80\xB0") {
          ++s.permille;
          // The match is three bytes long, so the two remaining ones are skipped.
          i += 2;
        }
        break;
    }
  }
  if (!s.has_point) s.scaling += pending_commas;
  // Placeholders from the first 0 onwards are all forced: "#0##" has four places with the 0
  // second, so at least three digits appear.
  if (first_zero >= 0) s.min_int = s.int_places - first_zero;
  return s;
}

// Works on its own copy of d, because scaling and rounding change it. Scaling comes first, then
// rounding, then the digit strings, and only then is the section walked to place them among its
// literals.
std::string FormatSection(Decimal d, std::string_view f, bool with_sign) {
  SectionInfo info = Analyze(f);
  // Powers of ten only shift the exponent, so no digit is lost: 0.125 with "0.##%" goes from
  // exponent 0 to 2 and prints 12.5%.
  if (!d.IsZero()) d.exponent += 2 * info.percent + 3 * info.permille - 3 * info.scaling;
  int exponent_value = 0;
  if (info.scientific && !d.IsZero()) {
    int int_places = std::max(1, info.int_places);
    // Moves the point behind the integer placeholders and remembers the shift: 1234 with "0.00E+0"
    // has exponent 4 and one place, so the shift is 3 and the result is 1.23E+3.
    exponent_value = d.exponent - int_places;
    d.exponent = int_places;
  }
  // Has to follow the scaling: 0.12345 with "0.0%" gives 12.3%, but rounded first it would give
  // 10.0%.
  RoundDecimal(d, info.frac_places);
  // For example, 9.99 with "0.0E+0" rounds to 10, which would show two integer digits; taking one
  // place back gives 1.0E+1.
  if (info.scientific && !d.IsZero() && d.exponent > std::max(1, info.int_places)) {
    exponent_value += 1;  // rounding carried into a new digit
    d.exponent -= 1;
  }
  // Integer and fraction digits.
  std::string int_digits;
  std::string frac_digits;
  for (int p = d.exponent - 1, k = 0; p >= 0; --p, ++k) {
    int idx = d.exponent - 1 - p;
    int_digits.push_back(idx < static_cast<int>(d.digits.size()) && idx >= 0 ? d.digits[static_cast<size_t>(idx)] : '0');
    (void)k;
  }
  if (static_cast<int>(int_digits.size()) < info.min_int) {
    int_digits.insert(0, static_cast<size_t>(info.min_int) - int_digits.size(), '0');
  }
  for (int j = 0; j < info.frac_places; ++j) {
    // Negative for the zeros between the point and the first digit: 0.05 has exponent -1, so its
    // first decimal is 0 and its second is 5.
    int idx = d.exponent + j;
    frac_digits.push_back(idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(idx)] : '0');
  }
  // Trims optional zeros but stops at the forced ones: with "0.0#", 3 prints as 3.0 and 3.25 stays
  // whole.
  while (static_cast<int>(frac_digits.size()) > info.min_frac && !frac_digits.empty() && frac_digits.back() == '0') {
    frac_digits.pop_back();
  }
  if (info.grouping) {
    std::string grouped;
    for (size_t i = 0; i < int_digits.size(); ++i) {
      grouped.push_back(int_digits[i]);
      size_t left = int_digits.size() - 1 - i;
      // Counts the digits still to come, so groups of three form from the right: 1234567 becomes
      // 1,234,567.
      if (left > 0 && left % 3 == 0) grouped.push_back(',');
    }
    int_digits = grouped;
  }

  std::string out;
  // Tested after rounding, so -0.001 with "0.00" prints 0.00 without a minus.
  if (with_sign && !d.IsZero()) out.push_back('-');
  int int_seen = 0;
  int frac_seen = 0;
  bool after_point = false;
  const int int_len = static_cast<int>(int_digits.size());
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '\'' || c == '"') {
      char q = c;
      ++i;
      while (i < f.size() && f[i] != q) out.push_back(f[i++]);
      continue;
    }
    if (c == '\\') {
      if (i + 1 < f.size()) out.push_back(f[++i]);
      continue;
    }
    switch (c) {
      case '0':
      case '#':
        if (after_point) {
          if (frac_seen < static_cast<int>(frac_digits.size())) out.push_back(frac_digits[static_cast<size_t>(frac_seen)]);
          ++frac_seen;
        } else if (info.grouping) {
          // With grouping on, the whole integer part goes in at the first placeholder and the
          // others print nothing.
          if (int_seen == 0) out += int_digits;
          ++int_seen;
        } else {
          // Right-align the digits on the placeholders; extra digits go to the first one.
          int pos_from_right = info.int_places - 1 - int_seen;
          // Writes the digits that have no placeholder: 1234 with "00" puts out 12 here, then 3
          // and 4 on the two places. With too few digits idx is negative and the place stays
          // blank.
          if (int_seen == 0 && int_len > info.int_places) out.append(int_digits, 0, static_cast<size_t>(int_len - info.int_places));
          int idx = int_len - 1 - pos_from_right;
          if (idx >= 0) out.push_back(int_digits[static_cast<size_t>(idx)]);
          ++int_seen;
        }
        break;
      case '.':
        if (!after_point) {
          after_point = true;
          // Without decimals the point is left out as well, so 3 with "0.##" prints as 3.
          if (!frac_digits.empty()) out.push_back('.');
        } else {
          out.push_back('.');
        }
        break;
      case ',':
        break;
      case 'E':
      case 'e': {
        size_t j = i + 1;
        bool sign_given = j < f.size() && (f[j] == '+' || f[j] == '-');
        if (sign_given) ++j;
        size_t k = j;
        while (k < f.size() && f[k] == '0') ++k;
        if (k > j && info.scientific) {
          out.push_back(c);
          if (exponent_value < 0) out.push_back('-');
          else if (info.exp_plus) out.push_back('+');
          // The width is only a minimum: an exponent of 3 with "E+00" prints as E+03, and longer
          // exponents appear in full.
          AppendPadded(out, std::abs(exponent_value), info.exp_digits);
          i = k - 1;
        } else {
          out.push_back(c);
        }
        break;
      }
      default:
        out.push_back(c);
        break;
    }
  }
  return out;
}

}  // namespace

// Non-finite values return fixed words whatever the format says. Otherwise the sign is taken off
// the Decimal and handed on separately, because the chosen section decides whether a minus is
// written.
std::string FormatCustomNumber(const NumberArg& n, std::string_view format) {
  Decimal d = ToDecimal(n);
  if (!n.IsInteger() && !std::isfinite(n.d)) {
    if (std::isnan(n.d)) return "NaN";
    return n.d > 0 ? "Infinity" : "-Infinity";
  }
  auto sections = SplitSections(format);
  if (sections.size() > 3) sections.resize(3);
  bool negative = d.negative;
  d.negative = false;
  if (d.IsZero() && sections.size() == 3) return FormatSection(d, sections[2], false);
  // A negative section supplies its own marks, so no minus is added: -5 with "#;(#)" gives (5). If
  // that section is empty, the first one is used with a minus.
  if (negative && sections.size() >= 2 && !sections[1].empty()) return FormatSection(d, sections[1], false);
  return FormatSection(d, sections[0], negative);
}

// Stores the same function pointer on each call, which is why repeating it is harmless and
// CustomFormatsInstalled can simply compare pointers.
void InstallCustomFormats() { SetCustomNumberFormatter(&FormatCustomNumber); }

bool CustomFormatsInstalled() { return GetCustomNumberFormatter() == &FormatCustomNumber; }

}  // namespace engine
