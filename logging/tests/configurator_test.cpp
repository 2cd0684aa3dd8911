/*
 * Checks how configuration text becomes categories, levels and appenders, and what is left
 * standing when part of it is wrong. Tests load JSON through the Configurator and then ask for
 * categories, loggers or appenders by name. Broken text as a whole is refused and the previous
 * configuration stays, while a single bad entry is reported and skipped or given a default.
 * Loggers configure themselves on first use, so a test loads its text before it touches them.
 */
#include <gtest/gtest.h>

#include <string>

#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/appenders/catagory_filter_appender.h"
#include "logging/log4tarn/configurator.h"
#include "logging/log4tarn/ulogger_default.h"
#include "logging/tests/test_support.h"
#include "logging/util/regex.h"

using namespace VK::Log4Tarn;

namespace {

class ConfiguratorTest : public logtest::LoggingFixture {};

TEST(ConfigRegex, UnanchoredSearchWithinItsLimits) {
  struct Case {
    const char* pattern;
    // A std::string, not a pointer, so that a case can hold a subject built at run time.
    std::string subject;
    bool found;
  };
  const Case cases[] = {
      {"Net", "NetEngine.io.MessageSender", true},
      {"^Net", "GameClient", false},
      {"(Net)(Engine)\\.(io)", "x.NetEngine.io", true},  // more groups than a yes-or-no search keeps
      {"Net", "\xff\xfeNetEngine", true},                 // bytes that are no UTF-8 do not stop the search
      {"(a+)+$", std::string(40, 'a') + "b", false},       // gives up at the match limit
  };
  // Search gives false both for no match and for giving up. Nested repeats over forty letters that
  // cannot reach the end make the number of ways to try explode, so the limit ends the search.
  for (const auto& c : cases) EXPECT_EQ(tarnlog::Regex(c.pattern).Search(c.subject), c.found) << c.pattern;
  // A pattern that does not compile is refused on construction, not on the first search.
  EXPECT_THROW(tarnlog::Regex("(unclosed"), engine::ArgumentError);
}

TEST_F(ConfiguratorTest, ExactThenRegexThenDefault) {
  // The sender's name fits the exact entry and both expressions, and exact wins. The KcpConnection
  // name fits both expressions, and the one listed first wins, giving Warn. MyNetThing fits just
  // "Net", which may match in the middle of a name.
  ASSERT_TRUE(Configurator::TryLoadFromText(R"({"catagories": [
      {"name": "NetEngine.io.MessageSender", "level": "Error"},
      {"name": "NetEngine", "matchType": "regex", "level": "Warn"},
      {"name": "Net", "matchType": "regex", "level": "Info"},
      {"name": "default", "matchType": "exact", "level": "Debug"}]})"));
  struct Case {
    const char* name;
    const char* level;  // nullopt: no category
  };
  const Case cases[] = {{"NetEngine.io.MessageSender", "Error"}, {"NetEngine.KcpConnection", "Warn"},
                        {"MyNetThing", "Info"}, {"default", "Debug"}};
  for (const auto& c : cases) {
    auto cat = Configurator::GetCatagory(c.name);
    // ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(cat) << c.name;
    EXPECT_EQ(cat->level.value_or(""), c.level) << c.name;
  }
  // The lookup itself does not fall back to "default"; the logger does that when it configures
  // itself, as the next lines show.
  EXPECT_FALSE(Configurator::GetCatagory("GameClient"));
  ULogger* gc = LogFactory::GetLogger("GameClient");
  EXPECT_EQ(gc->level(), LogLevel::Debug);  // falls back to "default"
}

TEST_F(ConfiguratorTest, MatchTypeAndLevelTexts) {
  // Bad entries do not fail the load. matchType is case-sensitive, so "Exact" drops entry b, while
  // level texts ignore case and may be numbers. A level that cannot be read, like "loud", leaves
  // the logger at All.
  ASSERT_TRUE(Configurator::TryLoadFromText(R"({"catagories": [
      {"name": "a"}, {"name": "b", "matchType": "Exact"}, {"matchType": "exact"},
      {"name": "c", "level": "warn"}, {"name": "d", "level": "WARN"}, {"name": "e", "level": "loud"},
      {"name": "f", "level": "6"}]})"));
  ExpectLog(engine::LogType::Warning, "unknown matchType Exact");
  ExpectLog(engine::LogType::Warning, "name required for catagory");
  // No matchType was given here, which counts as exact.
  EXPECT_TRUE(Configurator::GetCatagory("a"));
  EXPECT_FALSE(Configurator::GetCatagory("b"));
  struct Case {
    const char* name;
    LogLevel level;
  };
  for (auto c : {Case{"a", LogLevel::All}, Case{"c", LogLevel::Warn}, Case{"d", LogLevel::Warn},
                 Case{"e", LogLevel::All}, Case{"f", static_cast<LogLevel>(6)}}) {
    EXPECT_EQ(LogFactory::GetLogger(c.name)->level(), c.level) << c.name;
  }
  ExpectLog(engine::LogType::Warning, "failed to parse loud to LogLevel");
}

TEST_F(ConfiguratorTest, MissingDefaultResourceWarnsOnce) {
  // Ten different names, so ten loggers each go through their own first configuration, yet the
  // missing file is reported once between them.
  for (int i = 0; i < 10; ++i) LogFactory::GetLogger("quiet" + std::to_string(i))->Info("x");
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "config file must be loaded first"), 1);
  EXPECT_FALSE(Configurator::IsConfigurationLoaded());
}

TEST_F(ConfiguratorTest, DefaultResourceIsLoadedOnFirstUse) {
  // The resource must exist before the first logger is used; no load call is made, so the logger's
  // first message has to trigger it.
  WriteResource("log4tarn.json", R"({"appenders": {"console": {"type": "TarnLogAppender", "configs": {"layout": {"type": "basic"}}}},
      "catagories": [{"name": "default", "appenders": ["console"]}]})");
  LogFactory::GetLogger("GameClient")->Warn("timeout");
  ExpectLog(engine::LogType::Warning, "[Warn] GameClient - timeout");
}

TEST_F(ConfiguratorTest, InvalidJsonWithNothingLoadedInstallsAnEmptyConfiguration) {
  // LoadFromText reports bad JSON in the log and does not throw. With nothing loaded before, it
  // leaves an empty configuration that counts as loaded.
  Configurator::LoadFromText("{not json");
  ExpectLog(engine::LogType::Exception, "parse");
  EXPECT_TRUE(Configurator::IsConfigurationLoaded());
  LogFactory::GetLogger("x")->Info("y");
  // Because a configuration counts as loaded, using a logger no longer warns that one is missing.
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "config file must be loaded first"), 0);
}

TEST_F(ConfiguratorTest, FailedLoadsKeepThePreviousConfigurationWhole) {
  ASSERT_TRUE(Configurator::TryLoadFromText(R"({"catagories": [{"name": "keep", "level": "Error"}]})"));
  // The first two texts begin with a valid entry, a or b, and fail on the second. Had entries been
  // installed one by one, a or b would be found at the end of the test.
  const char* bad[] = {
      R"({"catagories": [{"name": "a"}, {"name": "a"}]})",                       // duplicate exact name
      R"({"catagories": [{"name": "b"}, {"name": "(", "matchType": "regex"}]})",  // bad expression
      R"({"catagories": {"name": "c"}})",                                         // wrong type
      R"({"catagories": [{"name": 5}]})",
      R"({"appenders": []})",
  };
  for (const char* text : bad) EXPECT_FALSE(Configurator::TryLoadFromText(text)) << text;
  // Nested ten thousand levels deep: refused before anything walks it.
  const std::string deep = R"({"catagories": [{"name": "d", "appenders": [)" + std::string(10000, '[') +
                           std::string(10000, ']') + "]}]}";
  // The text is well-formed JSON, so it is the depth alone that gets it refused.
  EXPECT_FALSE(Configurator::TryLoadFromText(deep));
  ExpectLog(engine::LogType::Exception, "nested deeper");
  ExpectLog(engine::LogType::Exception, "same key");
  ExpectLog(engine::LogType::Exception, "parsing \"(\"");
  ExpectLog(engine::LogType::Exception, "must be");
  // The entry loaded first must outlive all six failed loads.
  EXPECT_TRUE(Configurator::GetCatagory("keep"));
  EXPECT_FALSE(Configurator::GetCatagory("a"));
  EXPECT_FALSE(Configurator::GetCatagory("b"));
}

TEST_F(ConfiguratorTest, LoadAndLoadFromResourcesRaiseWhenMissing) {
  // Unlike TryLoadFromText, which returns false, these two raise when the source cannot be found.
  EXPECT_THROW(Configurator::Load(TempDir() + "/none.json"), engine::IOError);
  EXPECT_THROW(Configurator::LoadFromResources("none"), engine::IOError);
  WriteFile(TempDir() + "/cfg.json", R"({"catagories": []})");
  EXPECT_NO_THROW(Configurator::Load(TempDir() + "/cfg.json"));
}

TEST_F(ConfiguratorTest, ConfigsReaderTreatsWrongTypesAsMissing) {
  Configurations::ConfigsReader r(nlohmann::ordered_json::parse(
      R"({"n": 5, "big": 5000000000, "t": "x", "b": true, "f": 2.0, "arr": ["a", "b"], "obj": {"k": 1}})"));
  EXPECT_EQ(r.GetInt("n", 1), 5);
  // Five billion is above 2147483647, the largest 32-bit int, so the default comes back and not a
  // wrapped number.
  EXPECT_EQ(r.GetInt("big", 1), 1);
  EXPECT_EQ(r.GetInt("t", 1), 1);
  // Written as 2.0, a floating number in JSON, but accepted because its value is whole.
  EXPECT_EQ(r.GetInt("f", 1), 2);
  // A number is not turned into text; the default is used.
  EXPECT_EQ(r.GetString("n", "d"), "d");
  EXPECT_TRUE(r.GetBool("b", false));
  EXPECT_EQ(r.GetStringArray("arr", {}), (std::vector<std::string>{"a", "b"}));
  // A lone string is not taken as an array of one.
  EXPECT_EQ(r.GetStringArray("t", {"z"}), std::vector<std::string>{"z"});
  ASSERT_TRUE(r.GetConfigs("obj"));
  EXPECT_EQ(r.GetConfigs("obj")->GetInt("k", 0), 1);
  EXPECT_FALSE(r.GetConfigs("missing"));
  EXPECT_TRUE(r.Has("t"));
}

TEST_F(ConfiguratorTest, AppendersAreSharedAndBadOnesAreReported) {
  // Category "one" names three appenders, of which "missing" is not defined and "odd" has an
  // unknown type. The register maps the short name Console to a full class name, so the same type
  // can be reached by three spellings.
  ASSERT_TRUE(Configurator::TryLoadFromText(R"({
      "appenderTypesRegister": {"Console": "VK.Log4Tarn.TarnLogAppender"},
      "appenders": {
        "c": {"type": "TarnLogAppender"},
        "byName": {"type": "Console"},
        "byClass": {"type": "VK.Log4Tarn.TarnLogAppender"},
        "odd": {"type": "Nope"},
        "editorOnly": {"type": "TarnLogAppender", "configs": {"env": "EditorPlayer"}},
        "built": {"type": "TarnLogAppender", "configs": {"env": "builtplayer", "level": "Error"}},
        "badEnv": {"type": "TarnLogAppender", "configs": {"env": "Phone"}}},
      "catagories": [{"name": "one", "appenders": ["c", "missing", "odd"]}, {"name": "two", "appenders": ["c"]}]})"));
  auto* one = static_cast<ULoggerDefault*>(LogFactory::GetLogger("one"));
  auto* two = static_cast<ULoggerDefault*>(LogFactory::GetLogger("two"));
  // Needed because Appenders() does not configure the logger; without this call the list would
  // still be empty.
  one->level();  // first use configures
  two->level();
  // The two bad names are skipped and "c" stays; the size must be known before the element is read
  // below.
  ASSERT_EQ(one->Appenders().size(), 1u);
  ASSERT_EQ(two->Appenders().size(), 1u);
  // Compares pointers: both categories hold the same instance, not two built from the same
  // settings.
  EXPECT_EQ(one->Appenders()[0], two->Appenders()[0]);
  ExpectLog(engine::LogType::Warning, "can not find appender by name = missing");
  ExpectLog(engine::LogType::Warning, "unknown appender name:missing");
  ExpectLog(engine::LogType::Warning, "unknown appender type:Nope");
  EXPECT_TRUE(AppendersManager::GetAppender("byName"));
  EXPECT_TRUE(AppendersManager::GetAppender("byClass"));

  LogEvent ev{one, LogType::Warn, engine::Value("x")};
  // Refused by its env setting, as the test does not run as an editor player.
  EXPECT_FALSE(AppendersManager::GetAppender("editorOnly")->HandleLogEvent(ev));
  // Its env fits, whatever the case of the letters, but its own level Error refuses a Warn event.
  // The Error event below gets through.
  EXPECT_FALSE(AppendersManager::GetAppender("built")->HandleLogEvent(ev));
  LogEvent err{one, LogType::Error, engine::Value("x")};
  EXPECT_TRUE(AppendersManager::GetAppender("built")->HandleLogEvent(err));
  // An env that cannot be read falls back to All, so the appender still works.
  EXPECT_EQ(AppendersManager::GetAppender("badEnv")->env(), Env::All);
  ExpectLog(engine::LogType::Warning, "failed to parse Phone to Env");
}

TEST_F(ConfiguratorTest, CategoryFilterRedirectsMatchingCategoriesAndRefusesCycles) {
  // The default category feeds three filters. "net" passes names that start with Net on to the
  // console, loopA and loopB redirect to each other, and "bad" has an expression that does not
  // compile.
  ASSERT_TRUE(Configurator::TryLoadFromText(R"({
      "appenders": {
        "console": {"type": "TarnLogAppender", "configs": {"layout": {"type": "basic"}}},
        "net": {"type": "CatagoryFilterAppender", "configs": {"catagory": "^Net", "appenders": ["console"]}},
        "loopA": {"type": "CatagoryFilterAppender", "configs": {"appenders": ["loopB"]}},
        "loopB": {"type": "CatagoryFilterAppender", "configs": {"appenders": ["loopA"]}},
        "bad": {"type": "CatagoryFilterAppender", "configs": {"catagory": "[", "appenders": ["console"]}}},
      "catagories": [{"name": "default", "appenders": ["net", "loopA", "bad"]}]})"));
  LogFactory::GetLogger("NetEngine.KcpConnection")->Info("kcp");
  LogFactory::GetLogger("GameClient")->Info("game");
  ExpectLog(engine::LogType::Log, "[Info] NetEngine.KcpConnection - kcp");
  // GameClient does not match "^Net", and neither the loop nor the broken filter gives it another
  // way to the console.
  EXPECT_EQ(CountLogs(engine::LogType::Log, "game"), 0);
  ExpectLog(engine::LogType::Warning, "appender redirect cycle: loopA -> loopB -> loopA");
  ExpectLog(engine::LogType::Warning, "failed to make appender bad");
  // The manager hands out the base type, so a cast is needed to look at the redirects.
  auto loopA = std::dynamic_pointer_cast<CatagoryFilterAppender>(AppendersManager::GetAppender("loopA"));
  ASSERT_TRUE(loopA);
  // The link to loopB is kept; the cycle is cut where loopB would lead back to loopA.
  ASSERT_EQ(loopA->redirectAppenders().size(), 1u);
}

}  // namespace
