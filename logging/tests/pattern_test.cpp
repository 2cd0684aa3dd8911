/*
 * Checks the text that PatternHelper builds from log patterns and named layouts. The fixture
 * freezes the clock and sets a zero UTC offset, so date fields can be compared with fixed strings.
 * Tables of cases go through Format or FormatWithLayout, while some tests also fetch a single
 * field's resolver and call it directly. The date tests repeat or shift calls within one second,
 * because date text kept per second must still follow each pattern's format and the current
 * milliseconds.
 */
#include <gtest/gtest.h>

#include "logging/log4tarn/pattern_helper.h"
#include "logging/log4tarn/ulogger_default.h"
#include "logging/tests/test_support.h"
#include "platform/engine/base/custom_format.h"
#include "platform/engine/time/time.h"

using namespace VK::Log4Tarn;

namespace {

class PatternTest : public logtest::LoggingFixture {
 protected:
  void SetUp() override {
    LoggingFixture::SetUp();
    engine::Clock::SetUtcOffset(std::chrono::seconds(0));
    // The fraction of 250 ms is there for the {fff} cases, and the hour 13 tells HH (13) from hh
    // (01).
    engine::Clock::SetUtcNow(engine::DateTime::Make(2024, 1, 5, 13, 5, 9, 250).ToTimePoint());
  }
  void TearDown() override {
    // The clock is static state, so a frozen time would otherwise carry over into later tests.
    engine::Clock::UseSystemClock();
    LoggingFixture::TearDown();
  }
  ULoggerDefault logger{"GameClient"};
};

TEST_F(PatternTest, PatternLanguage) {
  struct Case {
    const char* pattern;
    LogType type;
    const char* expected;
  };
  // These rows fix the edge rules of the syntax. Info has no colour, so %[ and %] vanish without a
  // tag. With two parameters the last one wins: %d{a}{HH} gives 13. An unclosed brace, as in
  // %d{HH, falls back to the default date format. An unknown field is dropped but its braces stay
  // as text, so %x{y}z gives {y}z. A doubled or trailing percent sign writes nothing.
  const Case cases[] = {
      {"[%p] %c - %m", LogType::Warn, "[Warn] GameClient - timeout"},
      {"%[[%p] %c%] - %m", LogType::Warn, "<color=\"yellow\">[Warn] GameClient</color> - timeout"},
      {"%[[%p] %c%] - %m", LogType::Info, "[Info] GameClient - timeout"},
      {"%[x%]", LogType::Debug, "<color=\"#4169E1\">x</color>"},
      {"%[x%]", LogType::Error, "<color=\"red\">x</color>"},
      {"%[x%]", LogType::Fatal, "<color=\"magenta\">x</color>"},
      {"%d{HH:mm} %m", LogType::Info, "13:05 timeout"},
      {"%d{yyyy-MM-dd HH:mm:ss}", LogType::Info, "2024-01-05 13:05:09"},
      {"%d{yyyyMMdd}|%d{hh:mm:ss tt}|%d{fff}", LogType::Info, "20240105|01:05:09 PM|250"},
      {"%d", LogType::Info, "01/05/2024 13:05:09"},
      {"%r", LogType::Info, "13:05:09"},
      {"%d{a}{HH}", LogType::Info, "13"},
      {"%d{HH", LogType::Info, "01/05/2024 13:05:09"},
      {"100%%", LogType::Info, "100"},
      {"%x{y}z", LogType::Info, "{y}z"},
      {"end%", LogType::Info, "end"},
      {"%m%", LogType::Info, "timeout"},
      {"%m%n%m", LogType::Info, "timeout\ntimeout"},
      {"%p%p", LogType::Debug, "DebugDebug"},
      {"{%m}", LogType::Info, "{timeout}"},
      {"%m}", LogType::Info, "timeout}"},
      {"", LogType::Info, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PatternHelper::Format(c.pattern, &logger, c.type, engine::Value("timeout")), c.expected) << c.pattern;
  }
}

TEST_F(PatternTest, SubSecondDatesFollowTheClockInsideASecond) {
  struct Case {
    int second, millisecond;
    const char* pattern;
    const char* expected;
  };
  // Order matters: the first two rows share second 9, so text cached for that second alone would
  // still show .250 in the second row. Fractions are cut, not rounded up (1 ms as ff is 00), FFF
  // drops trailing zeros (120 ms becomes 12), and a quoted 'fff' stays literal.
  const Case cases[] = {
      {9, 250, "%d{yyyy-MM-dd HH:mm:ss.fff} %m", "2024-01-05 13:05:09.250 m"},
      {9, 999, "%d{yyyy-MM-dd HH:mm:ss.fff} %m", "2024-01-05 13:05:09.999 m"},  // same second, new digits
      {10, 1, "%d{yyyy-MM-dd HH:mm:ss.fff} %m", "2024-01-05 13:05:10.001 m"},
      {10, 1, "%d{ss.ff}", "10.00"},
      {10, 1, "%d{ss.fffffff}", "10.0010000"},
      {10, 1, "%d{'fff' ss.fff}", "fff 10.001"},
      {10, 1, "%d{fff}", "001"},
      {10, 120, "%d{ss.FFF}", "10.12"},
      {10, 120, "%d{ss.fff.fff}", "10.120.120"},
  };
  for (const auto& c : cases) {
    engine::Clock::SetUtcNow(engine::DateTime::Make(2024, 1, 5, 13, 5, c.second, c.millisecond).ToTimePoint());
    EXPECT_EQ(PatternHelper::Format(c.pattern, &logger, LogType::Info, engine::Value("m")), c.expected) << c.pattern;
  }
}

TEST_F(PatternTest, NamedLayouts) {
  using Configurations::Layout;
  struct Case {
    Layout layout;
    const char* expected;
  };
  // An unknown layout type, or "pattern" without a pattern string, falls back to the bare message.
  const Case cases[] = {
      {{"basic", std::nullopt}, "[Warn] GameClient - m"},
      {{"basic-time", std::nullopt}, "[01/05/2024 13:05:09] [Warn] GameClient - m"},
      {{"coloured-time", std::nullopt}, "<color=\"yellow\">[01/05/2024 13:05:09] [Warn] GameClient</color> - m"},
      {{"messagePassThrough", std::nullopt}, "m"},
      {{"unknown", std::nullopt}, "m"},
      {{"pattern", std::nullopt}, "m"},
      {{"pattern", "<%m>"}, "<m>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PatternHelper::FormatWithLayout(c.layout, &logger, LogType::Warn, engine::Value("m")), c.expected)
        << c.layout.type;
  }
  // An empty Value prints as no text, and the separator before it stays.
  EXPECT_EQ(PatternHelper::FormatWithLayout({"basic", std::nullopt}, &logger, LogType::Info, engine::Value()),
            "[Info] GameClient - ");
}

TEST_F(PatternTest, RegisteredFieldsAndLayouts) {
  PatternHelper::RegisterPatternFieldResolver('u', [](const PatternFieldResolveContext& ctx) -> std::optional<std::string> {
    return ctx.parameter ? "<" + *ctx.parameter + ">" : std::string("?");
  });
  EXPECT_THROW(PatternHelper::RegisterPatternFieldResolver('m', {}), engine::ArgumentError);
  // The resolver is registered first; %u{x} hands it "x" and gives <x>, while the bare %u has no
  // parameter and gives a question mark.
  PatternHelper::RegisterLayout({"mine", "%u{x}%u %m"});
  EXPECT_THROW(PatternHelper::RegisterLayout({"basic", "x"}), engine::ArgumentError);
  EXPECT_EQ(PatternHelper::FormatWithLayout({"mine", std::nullopt}, &logger, LogType::Info, engine::Value("m")),
            "<x>? m");
  EXPECT_TRUE(PatternHelper::TryGetResolver('c'));
  EXPECT_FALSE(PatternHelper::TryGetResolver('q'));
  EXPECT_EQ((*PatternHelper::TryGetResolver('c'))({&logger, LogType::Info, "", std::nullopt}), "GameClient");
  EXPECT_EQ(PatternHelper::TryGetColor(LogType::Warn).value_or(""), "yellow");
  EXPECT_FALSE(PatternHelper::TryGetColor(LogType::Info));
}

TEST_F(PatternTest, DateFieldsOfDifferentFormatsNeverShareText) {
  // Patterns compiled one after another may reuse each other's memory; the
  // per-second date text must still follow each pattern's own format.
  auto resolver = PatternHelper::TryGetResolver('d');
  // Must stop here on failure, since the loop dereferences the resolver.
  ASSERT_TRUE(resolver);
  // The clock stands still, so all four formats are asked for within the same second. Text cached
  // by second alone would return 2024 for the month as well.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(PatternHelper::Format("%d{yyyy}", &logger, LogType::Info, engine::Value("m")), "2024");
    EXPECT_EQ(PatternHelper::Format("%d{MM}", &logger, LogType::Info, engine::Value("m")), "01");
    EXPECT_EQ((*resolver)({&logger, LogType::Info, "", std::string("dd")}), "05");
    EXPECT_EQ((*resolver)({&logger, LogType::Info, "", std::string("HH")}), "13");
  }
}

TEST_F(PatternTest, ABadDateFormatWritesNothingAndWarnsOnce) {
  // The bad field becomes empty while the brackets around it survive. Three calls must still leave
  // a single warning, so a broken pattern cannot flood the log.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PatternHelper::Format("[%d{Q}]", &logger, LogType::Info, engine::Value("m")), "[]");
  }
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "bad date format in log pattern: Q"), 1);
}

}  // namespace
