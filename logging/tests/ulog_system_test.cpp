/*
 * Checks how ULogSystem turns YAML filters into per-name loggers and how those loggers format and
 * write messages. Each test writes its configuration as a resource before the first load, then
 * asks for loggers and compares their switches, format and logged output. A logger takes its
 * settings from the configuration in force when its name is first requested and keeps them
 * afterwards. The remaining tests cover missing, malformed and partly usable configurations.
 */
#include <gtest/gtest.h>

#include "logging/tests/test_support.h"
#include "logging/ulog/ulog_system.h"
#include "platform/engine/base/custom_format.h"
#include "platform/engine/time/time.h"

namespace {

class ULogSystemTest : public logtest::LoggingFixture {};

TEST_F(ULogSystemTest, LaterFiltersOverrideEarlierOnesFieldByField) {
  // Written before the first GetLogger call, which loads this file. Each filter changes just the
  // fields it names, and all its conditions must hold, so the last one needs both a non-editor run
  // and a name containing Jump.
  WriteResource("ULogSystemConfig.yaml", R"(filters:
  - pattern: ^UI
    logEnable: false
  - pattern: UIScene$
    logEnable: true
  - pattern: Manager
    warnEnable: false
    outputFormat: "<%c> %m"
  - editor: true
    errorEnable: false
  - editor: false
    outputFormat: "[%c] %m"
    pattern: Jump
)");
  struct Case {
    const char* name;
    bool log, warn, error;
    std::optional<std::string> format;
  };
  // UIScene is switched off by ^UI and on again by UIScene$. SceneJumpManager loses warnings
  // through Manager, whose format is then replaced by the Jump filter while the warning switch
  // stays off. Errors remain on in every row because the editor filter does not apply here.
  const Case cases[] = {
      {"UIScene", true, true, true, std::nullopt},
      {"UIPageManager", false, false, true, "<%c> %m"},
      {"SceneJumpManager", true, false, true, "[%c] %m"},
      {"Other", true, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    auto& l = ULogSystem::GetLogger(c.name);
    EXPECT_EQ(l.IsLogEnable(), c.log) << c.name;
    EXPECT_EQ(l.IsWarnEnable(), c.warn) << c.name;
    EXPECT_EQ(l.IsErrorEnable(), c.error) << c.name;
    EXPECT_EQ(l.outputFormat(), c.format) << c.name;
  }
  ULogSystem::GetLogger("UIScene").Log("shown");
  ULogSystem::GetLogger("UIPageManager").Log("hidden");
  ULogSystem::GetLogger("UIPageManager").Error("err");
  ExpectLog(engine::LogType::Log, "shown");
  EXPECT_EQ(CountLogs(engine::LogType::Log, "hidden"), 0);
  ExpectLog(engine::LogType::Error, "<UIPageManager> err");
  ExpectLog(engine::LogType::Log, "ULogSystem.LoadConfig = ULogSystemConfig");
}

TEST_F(ULogSystemTest, OutputFormatFields) {
  engine::Clock::SetUtcOffset(std::chrono::seconds(0));
  engine::Clock::SetUtcNow(engine::DateTime::Make(2024, 1, 5, 13, 5, 9).ToTimePoint());
  ULogSystem::Logger logger("UIScene");
  struct Case {
    const char* format;
    const char* expected;
  };
  // The date field prints a 12-hour time without AM or PM, so 13:05:09 becomes 01:05:09. A format
  // without %m, such as "plain", loses the message altogether.
  const Case cases[] = {{"[%d] %c: %m", "[01:05:09] UIScene: hello"}, {"%x%m", "hello"}, {"%m%", "hello"},
                        {"100%%", "100"}, {"plain", "plain"}};
  for (const auto& c : cases) {
    logger.SetOutputFormat(c.format);
    EXPECT_EQ(logger.FormatMessage("hello"), c.expected) << c.format;
  }
  // With no format set, the message passes through unchanged.
  logger.SetOutputFormat(std::nullopt);
  EXPECT_EQ(logger.FormatMessage("hello"), "hello");
  logger.LogFormat("{0} of {1}", 3, "five");
  ExpectLog(engine::LogType::Log, "3 of five");
  // A null message is accepted and still writes one warning.
  logger.Warn(nullptr);
  EXPECT_EQ(CountLogs(engine::LogType::Warning, ""), 1);
  // Restored here because this fixture has no TearDown of its own to do it.
  engine::Clock::UseSystemClock();
}

TEST_F(ULogSystemTest, LoggersAreMadeOncePerName) {
  WriteResource("ULogSystemConfig.yaml", "filters:\n  - pattern: Corvid\n    logEnable: false\n");
  auto& a = ULogSystem::GetLogger("Corvid");
  EXPECT_EQ(&a, &ULogSystem::GetLogger("Corvid"));
  WriteResource("Other.yaml", "filters:\n  - pattern: Corvid\n    warnEnable: false\n");
  EXPECT_TRUE(ULogSystem::ReloadConfig("Other"));
  EXPECT_TRUE(ULogSystem::GetLogger("Corvid").IsWarnEnable());  // a later reload does not reach it
  EXPECT_FALSE(ULogSystem::GetLogger("Corvid").IsLogEnable());
  // This name is first requested after the reload and matches the unanchored pattern Corvid, so it
  // gets the new settings.
  EXPECT_FALSE(ULogSystem::GetLogger("Corvid2").IsWarnEnable());
}

TEST_F(ULogSystemTest, MissingNamedConfigFallsBackToTheDefault) {
  WriteResource("ULogSystemConfig.yaml", "filters:\n  - logEnable: false\n");
  ULogSystem::Initialize("Missing");
  // A failed Initialize does not load the default at once; that happens on the GetLogger call
  // below. The default's filter has no pattern and so matches any name.
  EXPECT_FALSE(ULogSystem::HasConfig());
  EXPECT_FALSE(ULogSystem::GetLogger("X").IsLogEnable());
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "No ULogSystemConfig found!"), 0);
}

TEST_F(ULogSystemTest, NoConfigurationAnywhereMeansFullyOnAfterOneWarning) {
  EXPECT_TRUE(ULogSystem::GetLogger("A").IsLogEnable());
  // The second name must not repeat the warning given for the first.
  EXPECT_TRUE(ULogSystem::GetLogger("B").IsErrorEnable());
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "No ULogSystemConfig found!"), 1);
}

TEST_F(ULogSystemTest, BadDocumentsAreReportedAndChangeNothing) {
  WriteResource("Good.yaml", "filters:\n  - logEnable: false\n");
  ASSERT_TRUE(ULogSystem::ReloadConfig("Good"));
  // One document per kind of failure: broken YAML, a value that is not a boolean, an unknown
  // filter key, an unknown top-level key, and filters that are not a list.
  const char* bad[] = {"filters: [", "filters:\n  - logEnable: maybe\n", "filters:\n  - colour: red\n",
                       "other: 1\n", "filters: 5\n"};
  for (const char* text : bad) {
    WriteResource("Bad.yaml", text);
    EXPECT_FALSE(ULogSystem::ReloadConfig("Bad")) << text;
  }
  ExpectLog(engine::LogType::Exception, "");
  EXPECT_FALSE(ULogSystem::ReloadConfig(""));
  EXPECT_FALSE(ULogSystem::ReloadConfig("Nowhere"));
  // The filter from Good must still be in force after all seven failed reloads.
  EXPECT_FALSE(ULogSystem::GetLogger("Y").IsLogEnable());
}

TEST_F(ULogSystemTest, AFilterWithABadPatternIsSkipped) {
  WriteResource("ULogSystemConfig.yaml", "filters:\n  - pattern: \"(\"\n    logEnable: false\n  - warnEnable: false\n");
  auto& l = ULogSystem::GetLogger("Z");
  // The whole filter is dropped along with its bad pattern, so its logEnable has no effect, yet
  // the filter after it still applies.
  EXPECT_TRUE(l.IsLogEnable());
  EXPECT_FALSE(l.IsWarnEnable());
  ExpectLog(engine::LogType::Warning, "ULogSystem filter skipped, bad pattern (");
}

}  // namespace
