/*
 * Checks composite formatting from the pattern syntax down to the digits of single numbers. A
 * large table covers alignment, brace escapes, standard specifiers, rounding and the default text
 * of each argument type. Smaller cases cover malformed patterns, the hook that receives custom
 * specifiers, and the entry point that takes a span of values. The hook is process-wide state, so
 * the case that replaces it also puts the former one back.
 */
#include "platform/engine/base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Offers ToString without arguments, so an item made from it shows this text.
struct Point {
  int x, y;
  std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

struct Money {
  double amount;
  // An empty specifier falls back to two decimals; otherwise it is passed on, so 2.25 with F1
  // gives $2.3.
  std::string ToString(std::string_view specifier) const { return "$" + FormatNumber(amount, specifier.empty() ? "F2" : specifier); }
};

// The got text is computed while the table is being built, so an exception in one row ends the
// test before any row is compared.
struct Case {
  const char* name;
  std::string got;
  const char* want;
};

TEST(FormatTest, CompositeCases) {
  // Halves round away from zero on the decimal digits: 1.005 gives 1.01 although its binary value
  // lies slightly below the half. Hex width follows the argument's type, so -1 has 8 digits as int
  // and 16 as int64. Alignment counts UTF-16 units, so a two-byte accented letter in width 3 gets
  // two spaces. The currency literal is split in two because a hex escape would otherwise swallow
  // the digit after it.
  const Case cases[] = {
      {"plain", Format("no items"), "no items"},
      {"index", Format("{0}", 1), "1"},
      {"reordered", Format("{1} {0} {1}", "a", "b"), "b a b"},
      {"right align", Format("[{0,5}]", 42), "[   42]"},
      {"left align", Format("[{0,-5}]", 42), "[42   ]"},
      {"align shorter than text", Format("[{0,2}]", "abcdef"), "[abcdef]"},
      {"align and specifier", Format("[{0,6:F1}]", 3.14159), "[   3.1]"},
      {"spaces around alignment", Format("[{0 , -4}]", "ab"), "[ab  ]"},
      {"align counts UTF-16 units", Format("[{0,3}]", "\xC3\xA9"), "[  \xC3\xA9]"},
      {"escaped braces", Format("{{0}}"), "{0}"},
      {"escaped around item", Format("{{{0}}}", 5), "{5}"},
      {"F2 half away from zero", Format("{0:F2}", 2.345), "2.35"},
      {"F2 below half", Format("{0:F2}", 2.3449), "2.34"},
      {"F2 decimal halves", Format("{0:F2}", 1.005), "1.01"},
      {"F0 negative half", Format("{0:F0}", -2.5), "-3"},
      {"F0 positive half", Format("{0:F0}", 2.5), "3"},
      {"F0 of a half", Format("{0:F0}", 0.5), "1"},
      {"F on float", Format("{0:F2}", 2.345f), "2.35"},
      {"F on integer", Format("{0:F2}", 7), "7.00"},
      {"F default precision", Format("{0:F}", 1.0), "1.00"},
      {"F rounds to zero without sign", Format("{0:F2}", -0.001), "0.00"},
      {"F carries", Format("{0:F1}", 9.96), "10.0"},
      {"X4", Format("{0:X4}", 255), "00FF"},
      {"x lower", Format("{0:x}", 255), "ff"},
      {"X of negative int32", Format("{0:X}", -1), "FFFFFFFF"},
      {"X of negative int64", Format("{0:X}", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
      {"D5", Format("{0:D5}", 42), "00042"},
      {"D5 negative", Format("{0:D5}", -42), "-00042"},
      {"N2 grouping", Format("{0:N2}", 1234567.891), "1,234,567.89"},
      {"N0 negative", Format("{0:N0}", -1234.5), "-1,235"},
      {"E2", Format("{0:E2}", 12345.678), "1.23E+004"},
      {"e default", Format("{0:e}", 0.000123), "1.230000e-004"},
      {"P1", Format("{0:P1}", 0.1234), "12.3 %"},
      {"C", Format("{0:C}", -1234.5), "(\xC2\xA4" "1,234.50)"},
      {"G3 scientific", Format("{0:G3}", 1234.5), "1.23E+03"},
      {"G on integer", Format("{0:G2}", 12345), "1.2E+04"},
      {"double default 15 digits", Format("{0}", 1.0 / 3.0), "0.333333333333333"},
      {"float default 7 digits", Format("{0}", 1.0f / 3.0f), "0.3333333"},
      {"float 0.1", Format("{0}", 0.1f), "0.1"},
      {"float product", Format("{0}", 1.1f * 1.1f), "1.21"},
      {"large double", Format("{0}", 1e20), "1E+20"},
      {"small double", Format("{0}", 1.5e-5), "1.5E-05"},
      {"small fixed", Format("{0}", 0.0001), "0.0001"},
      {"large float", Format("{0}", 123456789.0f), "1.234568E+08"},
      {"R round trip", Format("{0:R}", 0.1 + 0.2), "0.30000000000000004"},
      {"negative zero", Format("{0}", -0.0), "0"},
      {"NaN", Format("{0:F2}", std::nan("")), "NaN"},
      {"infinity", Format("{0}", -std::numeric_limits<double>::infinity()), "-Infinity"},
      {"int64 min", Format("{0}", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {"bool", Format("{0}/{1}", true, false), "True/False"},
      {"null value", Format("[{0}]", Value()), "[]"},
      {"null aligned", Format("[{0,3}]", Value()), "[   ]"},
      {"string ignores specifier", Format("{0:F2}", "text"), "text"},
      {"ToString type", Format("at {0}", Point{1, 2}), "at (1, 2)"},
      {"ToString(specifier) type", Format("{0:F1}", Money{2.25}), "$2.3"},
      {"value argument", Format("{0:X2}", Value(10)), "0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FormatTest, NegativeZeroAndRoundingStaySigned) {
  // Framework-style rounding drops the sign once the digits are all zero, and keeps it otherwise.
  EXPECT_EQ(FormatNumber(-0.004, "F2"), "0.00");
  // Rounds away from zero to 0.01, so a non-zero digit is left and the sign stays, unlike -0.004
  // above.
  EXPECT_EQ(FormatNumber(-0.005, "F2"), "-0.01");
  EXPECT_EQ(FormatNumber(-1.25f, "F1"), "-1.3");
}

TEST(FormatTest, MalformedPatternsThrow) {
  // Covers unclosed items, stray braces, a missing or non-numeric index or alignment, a negative
  // index and a brace inside a specifier. A space before the index is refused, although spaces
  // around the alignment are accepted.
  const char* bad[] = {"{", "}", "{0", "{a}", "{0,}", "{0,a}", "{-1}", "{0:F2", "x}y", "{ 0}", "{0:a{b}"};
  // One argument is supplied, so index 0 is valid and only the pattern can be the cause.
  for (const char* p : bad) EXPECT_THROW(Format(p, 1), FormatError) << p;
}

TEST(FormatTest, IndexBeyondArgumentsThrows) {
  // Caught by hand because the message text is checked too; FAIL is reached only if nothing was
  // thrown.
  try {
    Format("{0} {1}", 1);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(),
                 "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
  }
}

TEST(FormatTest, InvalidNumericSpecifiersThrow) {
  EXPECT_THROW(FormatNumber(1, "Z"), FormatError);
  // The hex and decimal specifiers accept integers only, so a double is refused even though the
  // letters are known.
  EXPECT_THROW(FormatNumber(1.5, "X"), FormatError);
  EXPECT_THROW(FormatNumber(1.5, "D"), FormatError);
}

// Echoes the specifier and whether the number is an integer, which lets the test see exactly what
// the hook was given.
std::string FakeCustom(const NumberArg& n, std::string_view specifier) {
  return "custom[" + std::string(specifier) + "]" + (n.IsInteger() ? "i" : "f");
}

TEST(FormatTest, CustomSpecsGoThroughTheHook) {
  // Keeps the formatter installed by the rest of the program, so that other tests which rely on
  // custom patterns find it again.
  const CustomNumberFormatter previous = GetCustomNumberFormatter();
  SetCustomNumberFormatter(nullptr);
  EXPECT_EQ(Format("{0:0.00}", 1.5), "1.5");  // no hook: the default text
  SetCustomNumberFormatter(&FakeCustom);
  EXPECT_EQ(Format("{0:0.00}|{1:#,##0}", 1.5, 7), "custom[0.00]f|custom[#,##0]i");
  // 1.25 becomes 1.3 by the built-in rounding; text starting with "custom" here would mean the
  // hook had been used.
  EXPECT_EQ(Format("{0:F1}", 1.25), "1.3");  // standard specs never reach the hook
  SetCustomNumberFormatter(previous);
}

// A standard specifier is one letter with optional digits and nothing after them, so "F2x" and
// "yyyy" count as custom and an empty one as neither.
TEST(FormatTest, StandardSpecDetection) {
  EXPECT_TRUE(IsStandardNumericSpec("F2"));
  EXPECT_TRUE(IsStandardNumericSpec("x"));
  EXPECT_TRUE(IsStandardNumericSpec("N10"));
  EXPECT_FALSE(IsStandardNumericSpec(""));
  EXPECT_FALSE(IsStandardNumericSpec("0.00"));
  EXPECT_FALSE(IsStandardNumericSpec("F2x"));
  EXPECT_FALSE(IsStandardNumericSpec("yyyy"));
}

TEST(FormatTest, FormatValuesOverASpan) {
  const Value args[] = {Value("a"), Value(2.5)};
  // A plain array serves as the span, and 2.5 under F0 rounds away from zero to 3.
  EXPECT_EQ(FormatValues("{0}={1:F0}", args), "a=3");
}

}  // namespace
}  // namespace engine
