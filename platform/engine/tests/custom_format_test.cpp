/*
 * Formats fixed dates and numbers with custom patterns and compares the exact text, mostly through
 * tables of pattern and expected result. The date half also covers UTC offsets and strict parsing,
 * and the number half relies on a custom formatter being installed before the general Format call
 * can use such patterns.
 */
#include <gtest/gtest.h>

#include "platform/engine/base/custom_format.h"
#include "platform/engine/base/format.h"

namespace {

using engine::DateTime;

TEST(CustomDateFormat, CustomAndStandardForms) {
  DateTime t = DateTime::Make(2024, 1, 5, 13, 5, 9, 250);
  // The fraction becomes 250000300 ns, so seven digits read 2500003 while three digits read 250.
  t.nanosecond += 300;  // sub-millisecond digits
  struct Case {
    const char* format;
    const char* expected;
  };
  // A single letter selects a standard form, and a leading % makes it a custom one: "d" gives the
  // whole date, "%d" just 5. Lower-case f keeps trailing zeros, upper-case F drops them, so .250
  // prints as 25 under FFF.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2024-01-05 13:05:09"},
      {"hh:mm:ss", "01:05:09"},
      {"yyyyMMdd", "20240105"},
      {"h:m:s tt", "1:5:9 PM"},
      {"d/M/yy", "5/1/24"},
      {"ddd dddd MMM MMMM", "Fri Friday Jan January"},
      {"fff FFFFFFF", "250 2500003"},
      {"HH.FF", "13.25"},
      {"ss.FFF", "09.25"},
      {"'literal' \"q\" \\d", "literal q d"},
      {"%d", "5"},
      {"%H", "13"},
      {"yyyyy", "02024"},
      {"%t", "P"},
      {"t", "13:05"},
      {"d", "01/05/2024"},
      {"G", "01/05/2024 13:05:09"},
      {"T", "13:05:09"},
      {"s", "2024-01-05T13:05:09"},
      {"D", "Friday, 05 January 2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::FormatDateTime(t, c.format), c.expected) << c.format;
  // Hour 0 prints as 12 on the twelve-hour clock.
  EXPECT_EQ(engine::FormatDateTime(DateTime::Make(2024, 1, 5, 0, 30), "hh tt"), "12 AM");
  EXPECT_THROW(engine::FormatDateTime(t, "Q"), engine::FormatError);
  EXPECT_THROW(engine::FormatDateTime(t, "'open"), engine::FormatError);
}

TEST(CustomDateFormat, ZoneAndParse) {
  DateTime t = DateTime::Make(2024, 1, 5, 13, 5, 9);
  t.utc_offset_minutes = 8 * 60;
  EXPECT_EQ(engine::FormatDateTime(t, "zzz|zz|z|K"), "+08:00|+08|+8|+08:00");
  // This form converts to UTC first: 13:05 at +08:00 becomes 05:05.
  EXPECT_EQ(engine::FormatDateTime(t, "u"), "2024-01-05 05:05:09Z");
  auto p = engine::ParseExactDateTime("20240229", "yyyyMMdd");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->day, 29);
  // In turn: 29 February in a non-leap year, a digit short, a letter in the day, and a digit too
  // many.
  for (const char* bad : {"20230229", "2024011", "2024010a", "202401051"}) {
    EXPECT_FALSE(engine::ParseExactDateTime(bad, "yyyyMMdd")) << bad;
  }
  EXPECT_EQ(DateTime::FromTimePoint(t.ToTimePoint()).second, 9);
  EXPECT_THROW(DateTime::Make(2024, 2, 30), engine::ArgumentOutOfRangeError);
}

TEST(CustomNumberFormat, Placeholders) {
  ASSERT_TRUE(engine::CustomFormatsInstalled());
  struct Case {
    double value;
    const char* format;
    const char* expected;
  };
  // A trailing comma divides by a thousand (1234567 becomes 1,235) and % multiplies by a hundred.
  // An empty negative section falls back to the first one with a minus sign, so -5 under "#;;zero"
  // gives -5.
  const Case cases[] = {
      {3.14159, "0.00", "3.14"},      {2.675, "0.00", "2.68"},        {-2.5, "0", "-3"},
      {0.5, "#", "1"},                {0, "#", ""},                   {0, "0.##", "0"},
      {1234567.891, "#,##0.00", "1,234,567.89"}, {1234567, "#,##0,", "1,235"}, {0.256, "0.#%", "25.6%"},
      {42, "0000", "0042"},           {12345, "00", "12345"},         {123456789, "000-00-0000", "123-45-6789"},
      {1.5, "#.##", "1.5"},           {-0.001, "0.00", "0.00"},       {5, "#;(#);zero", "5"},
      {-5, "#;(#);zero", "(5)"},      {0, "#;(#);zero", "zero"},      {-5, "#;;zero", "-5"},
      {12345.678, "0.00E+00", "1.23E+04"}, {0.00012, "0.0e0", "1.2e-4"}, {7, "'#'0", "#7"},
      {7, "\\#0", "#7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::FormatNumber(c.value, c.format), c.expected) << c.value << " " << c.format;
  }
  EXPECT_EQ(engine::Format("{0:0.0}|{1:X4}|{2:#,0}", 2.25, 255, 1000000), "2.3|00FF|1,000,000");
  // The lowest int64 has no positive counterpart, so its digits cannot be obtained by plain
  // negation.
  EXPECT_EQ(engine::FormatNumber(static_cast<int64_t>(-9223372036854775807LL - 1), "#,0"),
            "-9,223,372,036,854,775,808");
}

}  // namespace
