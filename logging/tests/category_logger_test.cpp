/*
 * Checks how one category logger is looked up, filtered, configured and shared between threads.
 * The tests get loggers from LogFactory by name, attach a RecordingAppender or read the engine
 * log, and compare the lines that came through. Configuration has to be loaded before a logger's
 * first use, because that use settles its level and appenders; one test breaks this order on
 * purpose. Each test uses category names of its own where earlier state could matter.
 */
#include <gtest/gtest.h>

#include "logging/log4tarn/configurator.h"
#include "logging/log4tarn/log_factory.h"
#include "logging/log4tarn/ulogger_default.h"
#include "logging/tests/test_support.h"

using namespace VK::Log4Tarn;

namespace NetEngine::io {
// Declared outside the unnamed namespace, which would otherwise become part of the type name that
// the class logger test compares.
struct ChannelMainWorker {};
}  // namespace NetEngine::io

namespace {

class CategoryLoggerTest : public logtest::LoggingFixture {
 protected:
  // Loads a configuration without categories, so a logger has just the appenders its test adds. A
  // failed ASSERT here leaves this helper but not the test that called it.
  void LoadEmptyConfig() { ASSERT_TRUE(LogFactory::Configurate(R"({"catagories": []})")); }
};

TEST(LogLevelTable, MessagePassesWhenLevelNumberIsAtLeastType) {
  struct Case {
    int level;
    LogType type;
    bool passes;
  };
  // Level 4 passes Warn and refuses Info, and level 6 does the same, so a number between the named
  // levels works by plain comparison. Level 0 refuses even Fatal, and 31 passes Debug.
  const Case cases[] = {
      {4, LogType::Warn, true},   {4, LogType::Error, true},   {4, LogType::Fatal, true},
      {4, LogType::Info, false},  {4, LogType::Debug, false},  {0, LogType::Fatal, false},
      {31, LogType::Debug, true}, {6, LogType::Warn, true},    {6, LogType::Info, false},
      {1, LogType::Fatal, true},  {1, LogType::Error, false},  {16, LogType::Debug, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelPasses(static_cast<LogLevel>(c.level), c.type), c.passes) << c.level << " " << LogTypeName(c.type);
  }
}

TEST_F(CategoryLoggerTest, LoggersAndWrappersAreCachedByCategory) {
  LoadEmptyConfig();
  ULogger* a = LogFactory::GetLogger("net");
  EXPECT_EQ(a, LogFactory::GetLogger("net"));
  // Set through one pointer and read back through a fresh lookup, which shows that both share
  // state and not just a name.
  a->set_level(LogLevel::Warn);
  EXPECT_EQ(LogFactory::GetLogger("net")->level(), LogLevel::Warn);
  EXPECT_EQ(&LogFactory::GetConditionalLogger("net"), &LogFactory::GetConditionalLogger("net"));
  EXPECT_EQ(LogFactory::GetLogger(), LogFactory::GetLogger("default"));
  EXPECT_EQ(LogFactory::GetConditionalLogger("net").innerLogger(), a);
}

// The C++ scope separators become dots, the form that category names take in a configuration.
TEST_F(CategoryLoggerTest, ClassLoggersAreNamedByTheFullClassName) {
  EXPECT_EQ(LogFactory::GetLogger<NetEngine::io::ChannelMainWorker>()->catagory(),
            "NetEngine.io.ChannelMainWorker");
  EXPECT_EQ(LogFactory::CppTypeName(typeid(LogFactory)), "VK.Log4Tarn.LogFactory");
}

TEST_F(CategoryLoggerTest, LevelFiltersWhatReachesTheAppenders) {
  LoadEmptyConfig();
  auto rec = std::make_shared<logtest::RecordingAppender>();
  ULogger* logger = LogFactory::GetLogger("levels");
  logger->Append(rec);
  logger->set_level(LogLevel::Warn);
  logger->Debug("d");
  logger->Info("i");
  logger->Warn("w");
  logger->Error("e");
  logger->Fatal("f");
  // Off has to stop Fatal as well, so the last message must not show up among the lines.
  logger->set_level(LogLevel::Off);
  logger->Fatal("never");
  EXPECT_EQ(rec->Lines(), (std::vector<std::string>{"w", "e", "f"}));
}

TEST_F(CategoryLoggerTest, AppendOnAFreshLoggerConfiguresFirstSoTheAppenderStays) {
  ASSERT_TRUE(LogFactory::Configurate(R"({"appenders": {}, "catagories": [{"name": "default", "level": "Info"}]})"));
  auto rec = std::make_shared<logtest::RecordingAppender>();
  ULogger* logger = LogFactory::GetLogger("fresh");
  // The first call on this logger. Had Append not configured it, the Info call below would do so
  // and clear the appender just added.
  logger->Append(rec);
  logger->Info("kept");
  EXPECT_EQ(rec->Lines(), std::vector<std::string>{"kept"});
  EXPECT_EQ(logger->level(), LogLevel::Info);
}

TEST_F(CategoryLoggerTest, EachAppenderFormatsItsOwnCopy) {
  LoadEmptyConfig();
  auto first = std::make_shared<logtest::RecordingAppender>();
  first->set_layout({"basic", std::nullopt});
  auto second = std::make_shared<logtest::RecordingAppender>();
  ULogger* logger = LogFactory::GetLogger("GameClient");
  logger->Append(first);
  logger->Append(second);
  // Appended twice on purpose: the list keeps duplicates, so this appender records the one message
  // two times.
  logger->Append(second);
  logger->Warn("timeout");
  EXPECT_EQ(first->Lines(), std::vector<std::string>{"[Warn] GameClient - timeout"});
  EXPECT_EQ(second->Lines(), (std::vector<std::string>{"timeout", "timeout"}));
}

TEST_F(CategoryLoggerTest, LazyMessagesAreOnlyBuiltWhenTheyPass) {
  LoadEmptyConfig();
  auto rec = std::make_shared<logtest::RecordingAppender>();
  ULogger* logger = LogFactory::GetLogger("lazy");
  logger->Append(rec);
  logger->set_level(LogLevel::Error);
  int built = 0;
  // The level is Error, so this lambda is not run; the next one is, which leaves the count at 1.
  logger->Debug([&] { ++built; return std::string("x"); });
  logger->Error([&] { ++built; return std::string("y"); });
  EXPECT_EQ(built, 1);
  logger->Error(42);
  // A null pointer literal skips the text branch of the template, goes through engine::Value and
  // ends as an empty line.
  logger->Error(nullptr);
  EXPECT_EQ(rec->Lines(), (std::vector<std::string>{"y", "42", ""}));
}

TEST_F(CategoryLoggerTest, SwitchedOffConditionalCallsBuildNothing) {
  LoadEmptyConfig();
  auto rec = std::make_shared<logtest::RecordingAppender>();
  ConditionalLogger& c = LogFactory::GetConditionalLogger("cond");
  c.innerLogger()->Append(rec);
  EXPECT_FALSE(ConditionalLogger::isDebugDefined);
  EXPECT_FALSE(ConditionalLogger::isInfoDefined);
  EXPECT_FALSE(ConditionalLogger::isWarnDefined);
  int built = 0;
  auto make = [&] { ++built; return std::string("m"); };
  // The macros must leave their argument unevaluated, so make() does not run and the count stays
  // 0. The plain calls further down evaluate theirs but write nothing for the switched-off levels.
  LOG4TARN_DEBUG_LOG(c, make());
  LOG4TARN_INFO_LOG(c, make());
  LOG4TARN_WARN_LOG(c, make());
  c.Debug("d");
  c.Info("i");
  c.Warn("w");
  c.Error("e");
  c.Fatal("f");
  EXPECT_EQ(built, 0);
  EXPECT_EQ(rec->Lines(), (std::vector<std::string>{"e", "f"}));
}

TEST_F(CategoryLoggerTest, LoggerUsedBeforeAnyConfigurationStaysSilent) {
  auto rec = std::make_shared<logtest::RecordingAppender>();
  ULogger* logger = LogFactory::GetLogger("early");
  // First use with nothing loaded still marks the logger as configured, so the configuration
  // loaded below no longer reaches it: level All, no appenders.
  logger->Info("nothing configured");
  ExpectLog(engine::LogType::Warning, "config file must be loaded first before you call any api of logger!");
  ASSERT_TRUE(LogFactory::Configurate(R"({"appenders": {"c": {"type": "TarnLogAppender"}},
      "catagories": [{"name": "early", "appenders": ["c"]}]})"));
  logger->Info("still nothing");
  EXPECT_EQ(CountLogs(engine::LogType::Log, "still nothing"), 0);
  EXPECT_EQ(logger->level(), LogLevel::All);
  EXPECT_TRUE(static_cast<ULoggerDefault*>(logger)->Appenders().empty());
}

TEST_F(CategoryLoggerTest, FirstConfigurationRacesResolveToOneConfiguredLogger) {
  ASSERT_TRUE(LogFactory::Configurate(R"({"appenders": {"c": {"type": "TarnLogAppender"}},
      "catagories": [{"name": "race", "level": "Error", "appenders": ["c"]}]})"));
  ULogger* logger = LogFactory::GetLogger("race");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The counter is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) logger->Error("t" + std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  // One appender shows that the set-up ran once; a second run that appended again would leave two,
  // and 400 engine lines in place of 4 x 50 = 200.
  EXPECT_EQ(static_cast<ULoggerDefault*>(logger)->Appenders().size(), 1u);
  EXPECT_EQ(CountLogs(engine::LogType::Error, "t"), 200);
}

}  // namespace
