/*
 * Feeds tables of values to ChangeType and checks either the result or the type of error thrown.
 * Each test converts to one target type or a close pair, and nearly every row goes through Check,
 * which picks the expectation from the row's Fails field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "boot/config/value_conversion.h"

namespace {

using boot::ChangeType;
using engine::Value;

enum class Fails { No, Format, Overflow, Cast };

// When fails is not No, out is never compared and its value in the row means nothing.
template <class T>
struct Case {
  Value in;
  T out;
  Fails fails = Fails::No;
};

template <class T>
void Check(const Case<T>& c) {
  // The kind is part of the label because the text alone is ambiguous: the number 1 and the string
  // "1" look the same but convert differently.
  const std::string label = "from '" + c.in.ToString() + "' (" + engine::ValueKindName(c.in.Kind()) + ")";
  switch (c.fails) {
    case Fails::No:
      EXPECT_EQ(ChangeType<T>(c.in), c.out) << label;
      break;
    case Fails::Format:
      EXPECT_THROW(ChangeType<T>(c.in), engine::FormatError) << label;
      break;
    case Fails::Overflow:
      EXPECT_THROW(ChangeType<T>(c.in), boot::OverflowError) << label;
      break;
    case Fails::Cast:
      EXPECT_THROW(ChangeType<T>(c.in), engine::InvalidCastError) << label;
      break;
  }
}

// Any number other than zero is true, NaN included. Text must be "true" or "false" in any letter
// case with optional white space around it, so "1" fails although the number 1 works.
TEST(ValueConversionTest, ToBool) {
  const Case<bool> cases[] = {
      {true, true},           {int64_t{1}, true},       {int64_t{0}, false},     {2.5, true},
      {0.0, false},           {std::nan(""), true},     {"true", true},          {"True", true},
      {" FALSE\t", false},    {"false", false},         {"1", false, Fails::Format},
      {"yes", false, Fails::Format}, {"", false, Fails::Format}, {Value(), false, Fails::Cast},
  };
  for (const auto& c : cases) Check(c);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
// rounding, so 2147483647.4 fits while 2147483647.5 rounds to 2147483648 and overflows. Text is
// not rounded: "1.5" is a format error.
TEST(ValueConversionTest, ToInt32) {
  const Case<int32_t> cases[] = {
      {int64_t{7}, 7},
      {int64_t{-2147483648LL}, std::numeric_limits<int32_t>::min()},
      {int64_t{2147483648LL}, 0, Fails::Overflow},
      {true, 1},
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {2147483647.4, 2147483647},
      {2147483647.5, 0, Fails::Overflow},
      {std::nan(""), 0, Fails::Overflow},
      {" -42 ", -42},
      {"+8", 8},
      {"2147483648", 0, Fails::Overflow},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"1.5", 0, Fails::Format},
      {"1,000", 0, Fails::Format},
      {"", 0, Fails::Format},
      {"-", 0, Fails::Format},
      {Value(), 0, Fails::Cast},
  };
  for (const auto& c : cases) Check(c);
}

// The lower limit is a power of two and exact as a double, so it converts; 9.3e18 lies above the
// upper limit of about 9.22e18.
TEST(ValueConversionTest, ToInt64) {
  const Case<int64_t> cases[] = {
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", 0, Fails::Overflow},
      {9.3e18, 0, Fails::Overflow},
      {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
      {int32_t{-5}, -5},
  };
  for (const auto& c : cases) Check(c);
}

// Unlike the integer targets, values out of range do not throw: they become infinity or zero.
// Commas are accepted between digits but not in front.
TEST(ValueConversionTest, ToDoubleAndSingle) {
  const Case<double> doubles[] = {
      {int64_t{3}, 3.0},     {"1.5", 1.5},          {" -2.5e3 ", -2500.0}, {"1,234.5", 1234.5},
      {".5", 0.5},           {"5.", 5.0},           {"1e400", std::numeric_limits<double>::infinity()},
      {"1e-400", 0.0},       {"-Infinity", -std::numeric_limits<double>::infinity()},
      {true, 1.0},           {"1.2.3", 0, Fails::Format}, {",5", 0, Fails::Format},
      {"e5", 0, Fails::Format}, {"0x10", 0, Fails::Format}, {"", 0, Fails::Format},
  };
  for (const auto& c : doubles) Check(c);
  // NaN is not equal to itself, so it cannot be a row checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(ChangeType<double>(Value("NaN"))));
  const Case<float> floats[] = {
      {0.1, 0.1f},
      {1e39, std::numeric_limits<float>::infinity()},
      {-1e39, -std::numeric_limits<float>::infinity()},
      {"0.25", 0.25f},
  };
  for (const auto& c : floats) Check(c);
}

// Text is the one target tested here that takes null, giving nullopt instead of a cast error.
TEST(ValueConversionTest, ToTextKeepsNullAndWritesInvariantText) {
  EXPECT_EQ(ChangeType<std::string>(Value()), std::nullopt);
  EXPECT_EQ(ChangeType<std::string>(Value("x")), "x");
  EXPECT_EQ(ChangeType<std::string>(Value(true)), "True");
  EXPECT_EQ(ChangeType<std::string>(Value(int64_t{-12})), "-12");
  EXPECT_EQ(ChangeType<std::string>(Value(1.5)), "1.5");
}

}  // namespace
