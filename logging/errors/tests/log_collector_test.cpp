#include "logging/errors/log_collector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "logging/errors/tests/errors_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/scenes/scene_manager.h"

namespace {

using engine::LogType;
using engine::testing::HttpTestServer;
using Json = nlohmann::ordered_json;
using errors_testing::BodyConditions;
using namespace std::chrono_literals;

class LogCollectorTest : public errors_testing::ErrorsFixture {
 protected:
  void Configure(engine::EngineConfig& config) override {
    config.device_unique_identifier = "udid-42";
    config.device_model = "Pixel 8";
    config.device_name = "test phone";
    config.operating_system = "Android OS API-34";
    config.platform = "Android";
  }

  // A collector as the scene would set one up; it rests 20 ms between passes.
  LogCollector* AddCollector(const std::string& url, bool autoStart = true) {
    engine::SceneObject* object = engine::SceneObject::Create("LogCollector");
    auto* collector = object->AddComponent<LogCollector>();
    collector->postUrl = url;
    collector->_autoStart = autoStart;
    collector->gameMode = "ranked";
    collector->gameVersion = 345;
    collector->processer().SetPassInterval(20ms);
    return collector;
  }
};

TEST_F(LogCollectorTest, StartsOnItsFirstFrameAndUploadsErrorsWithTheDeviceFacts) {
  HttpTestServer server;
  server.Respond(200, "ok");
  LogCollector* collector = AddCollector(server.Url("/collect"));
  EXPECT_FALSE(collector->processer().running());
  Tick();
  ExpectLog(LogType::Log, "[LogCollector] Post url = " + server.Url("/collect"));
  ExpectLog(LogType::Log, "[LogCollector] Cache Path:" + CacheFile());
  EXPECT_EQ(LogCollector::CachePath(), CacheFile());
  ASSERT_TRUE(collector->processer().running());

  engine::Debug::LogWarning("only a warning");
  engine::Debug::Log("only info");
  engine::Debug::LogError("NullReferenceException: boom\nsecond line");
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const Json batch = Json::parse(server.Requests()[0].body);
  EXPECT_EQ(BodyConditions(server.Requests()[0].body), std::vector<std::string>{"NullReferenceException: boom"});
  EXPECT_EQ(batch["logs"][0]["summary"], "NullReferenceException: boom");
  EXPECT_EQ(batch["device"], "Pixel 8");
  EXPECT_EQ(batch["deviceName"], "test phone");
  EXPECT_EQ(batch["os"], "Android");
  EXPECT_EQ(batch["osVersion"], "34");
  EXPECT_EQ(batch["guid"], "udid-42");
  EXPECT_EQ(batch["gameVersion"], 345);
  EXPECT_EQ(batch["gameMode"], "ranked");
  EXPECT_EQ(server.Requests()[0].target, "/collect");
}

TEST_F(LogCollectorTest, ErrorsFromOtherThreadsAreCollected) {
  HttpTestServer server;
  server.Respond(200, "ok");
  LogCollector* collector = AddCollector(server.Url(), /*autoStart=*/false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i) engine::Debug::LogError("thread " + std::to_string(t) + " error " + std::to_string(i % 5));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(collector->processer().sendLogCount(), 20);
  EXPECT_EQ(collector->processer().ReceivedLogs().size(), 10u);
}

TEST_F(LogCollectorTest, CollectsBeforeStartAndInitializeTakesItsOwnFacts) {
  HttpTestServer server;
  server.Respond(200, "ok");
  LogCollector* collector = AddCollector("http://127.0.0.1:1/unused", /*autoStart=*/false);
  engine::Debug::LogError("early");
  Tick();
  EXPECT_FALSE(collector->processer().running());
  LogCollector::MetaInfos meta;
  meta.deviceModel = "custom";
  collector->Initialize(server.Url("/other"), meta);
  collector->Initialize(server.Url("/ignored"));  // already running: nothing happens
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto request = server.Requests()[0];
  EXPECT_EQ(request.target, "/other");
  EXPECT_EQ(BodyConditions(request.body), std::vector<std::string>{"early"});
  const Json batch = Json::parse(request.body);
  EXPECT_EQ(batch["device"], "custom");
  EXPECT_TRUE(batch["guid"].is_null());
  EXPECT_TRUE(batch["gameMode"].is_null());
}

TEST_F(LogCollectorTest, GameModeIsNullWhenEmpty) {
  for (const auto& [mode, expected] : {std::pair<std::string, Json>{"", nullptr}, {"pvp", "pvp"}}) {
    LogCollector* collector = AddCollector("", /*autoStart=*/false);
    collector->gameMode = mode;
    collector->processer().ConfigMeta(collector->DefaultMeta());
    EXPECT_EQ(collector->processer().MakeBatchLog({})["gameMode"], expected) << mode;
  }
}

TEST_F(LogCollectorTest, DisabledCollectorHearsNothing) {
  LogCollector* collector = AddCollector("", /*autoStart=*/false);
  collector->SetEnabled(false);
  engine::Debug::LogError("while off");
  collector->SetEnabled(true);
  engine::Debug::LogError("while on");
  ASSERT_EQ(collector->processer().ReceivedLogs().size(), 1u);
  EXPECT_EQ(collector->processer().ReceivedLogs()[0].condition, "while on");
  collector->LogMessageReceived("direct", "", LogType::Exception);
  EXPECT_EQ(collector->processer().ReceivedLogs().size(), 2u);
}

TEST_F(LogCollectorTest, DeadServerBatchIsCachedOnDestroyAndSentFirstByTheNextRun) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Fail);
  AddCollector(server.Url());
  Tick();
  engine::Debug::LogException(std::runtime_error("first run failure"));
  ExpectLog(LogType::Exception, "first run failure");
  ASSERT_TRUE(server.WaitForRequests(2, 5s));  // retried
  Relaunch();                                  // the old engine destroys the collector
  const auto cached = log_collector_detail::LogProcesser::ParseLogs(ReadCache());
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].type, LogType::Exception);
  EXPECT_NE(cached[0].condition.find("first run failure"), std::string::npos);

  server.Respond(200, "ok");
  const size_t before = server.RequestCount();
  AddCollector(server.Url());
  Tick();
  ASSERT_TRUE(server.WaitForRequests(before + 1, 5s));
  const auto conditions = BodyConditions(server.Requests()[before].body);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_NE(conditions[0].find("first run failure"), std::string::npos);
}

TEST_F(LogCollectorTest, DestroyingACollectorThatNeverStartedKeepsTheCache) {
  const std::string previous = R"([{"type":0,"condition":"from an earlier run","stackTrace":""}])";
  WriteCache(previous);
  LogCollector* collector = AddCollector("", /*autoStart=*/false);
  engine::Debug::LogError("collected, never started");
  Tick();
  engine::DestroyImmediate(collector->GetSceneObject());
  EXPECT_EQ(ReadCache(), previous);
  // Nor does a collector that is torn down with its engine before its first frame.
  AddCollector("");
  Relaunch();
  EXPECT_EQ(ReadCache(), previous);
}

TEST_F(LogCollectorTest, DestroyDuringAHangingUploadEndsPromptly) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  LogCollector* collector = AddCollector(server.Url());
  Tick();
  engine::Debug::LogError("stuck");
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto start = std::chrono::steady_clock::now();
  engine::DestroyImmediate(collector->GetSceneObject());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_NE(ReadCache().find("\"condition\":\"stuck\""), std::string::npos);
}

TEST_F(LogCollectorTest, GameVersionTextParsesItsLastPart) {
  struct Case {
    const char* text;
    int64_t expected;
    bool logs_error;
  };
  const Case cases[] = {
      {"1.2.345", 345, false}, {"7", 7, false},         {"1.2.", 2, false},          {" 1. 42 ", 42, false},
      {"1.2.x", 0, true},      {"", 0, true},           {"1.99999999999", 0, true},  {"1.-3", -3, false},
  };
  for (const Case& c : cases) {
    const int before = CountLogs(LogType::Exception, "");
    EXPECT_EQ(LogCollector::Util::ParseGameVersionToLong(c.text), c.expected) << c.text;
    EXPECT_EQ(CountLogs(LogType::Exception, "") - before, c.logs_error ? 1 : 0) << c.text;
  }
  ExpectLog(LogType::Exception, "System.FormatException: Input string was not in a correct format.");
  ExpectLog(LogType::Exception, "Value was either too large or too small for an Int32.");
}

TEST_F(LogCollectorTest, SurvivesSceneLoadsAndKeepsCollecting) {
  LogCollector* collector = AddCollector("", /*autoStart=*/false);
  engine::Ref<LogCollector> ref(collector);
  engine::SceneManager::LoadScene("Next");
  Tick(2);
  ASSERT_TRUE(ref);
  engine::Debug::LogAssertion("after the load");
  ASSERT_EQ(collector->processer().ReceivedLogs().size(), 1u);
  EXPECT_EQ(collector->processer().ReceivedLogs()[0].type, LogType::Assert);
}

TEST_F(LogCollectorTest, SceneDataCreatesItWithItsSettings) {
  LogCollector::RegisterType();
  const auto tree = engine::Json::parse(R"({"name": "Collector", "components": [{"$type": "LogCollector",
      "postUrl": "http://127.0.0.1:1/c", "gameMode": "coop", "gameVersion": 9000000000, "_autoStart": false}]})");
  engine::SceneObject* object = engine::SceneData::Read(tree);
  ASSERT_NE(object, nullptr);
  auto* collector = object->GetComponent<LogCollector>();
  ASSERT_NE(collector, nullptr);
  EXPECT_EQ(collector->postUrl, "http://127.0.0.1:1/c");
  EXPECT_EQ(collector->gameMode, "coop");
  EXPECT_EQ(collector->gameVersion, 9000000000);
  EXPECT_FALSE(collector->_autoStart);
  Tick();
  EXPECT_FALSE(collector->processer().running());
  engine::Debug::LogError("heard");
  EXPECT_EQ(collector->processer().ReceivedLogs().size(), 1u);
}

TEST_F(LogCollectorTest, DisablingUnsubscribesFromItsOwnConsole) {
  LogCollector* collector = AddCollector("", /*autoStart=*/false);
  const int mine = engine().Console().ThreadedListenerCount();
  engine::EngineConfig other_config;
  other_config.persistent_data_path = TempDir() + "/other";
  engine::Engine other(other_config);  // now the current engine, with its own console and listener ids
  const int theirs = other.Console().ThreadedListenerCount();
  other.Console().AddThreadedListener([](const std::string&, const std::string&, engine::LogType) {});
  collector->SetEnabled(false);
  EXPECT_EQ(engine().Console().ThreadedListenerCount(), mine - 1);
  EXPECT_EQ(other.Console().ThreadedListenerCount(), theirs + 1);
}

TEST_F(LogCollectorTest, OsVersionComesFromTheEngine) { EXPECT_EQ(LogCollector::Util::GetOSVersion(), "34"); }

}  // namespace
