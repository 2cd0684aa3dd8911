#include "logging/errors/log_processer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "logging/errors/collector_text.h"
#include "logging/errors/log_collector.h"
#include "logging/errors/tests/errors_fixture.h"
#include "platform/engine/time/time.h"

namespace {

using engine::LogType;
using engine::testing::HttpTestServer;
using log_collector_detail::LogProcesser;
using log_collector_detail::MetaInfos;
using log_collector_detail::TextHash;
using errors_testing::BodyConditions;
using Json = nlohmann::ordered_json;
using RawLog = LogProcesser::RawLog;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

class LogProcesserTest : public errors_testing::ErrorsFixture {
 protected:
  // A processer that rests 20 ms between passes instead of a second.
  std::unique_ptr<LogProcesser> MakeProcesser() {
    auto p = std::make_unique<LogProcesser>();
    p->SetPassInterval(20ms);
    return p;
  }
};

std::vector<std::string> Conditions(const std::vector<RawLog>& logs) {
  std::vector<std::string> out;
  for (const RawLog& l : logs) out.push_back(l.condition);
  return out;
}

std::vector<std::string> Names(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST_F(LogProcesserTest, KeepsOnlyErrorAssertAndException) {
  const std::pair<LogType, bool> cases[] = {
      {LogType::Error, true}, {LogType::Assert, true}, {LogType::Warning, false},
      {LogType::Log, false},  {LogType::Exception, true},
  };
  LogProcesser p;
  std::vector<std::string> expected;
  for (const auto& [type, kept] : cases) {
    const std::string text = std::string("kind ") + engine::LogTypeName(type);
    p.Receive(text, "stack", type);
    if (kept) expected.push_back(text);
  }
  EXPECT_EQ(Conditions(p.ReceivedLogs()), expected);
  EXPECT_EQ(p.sendLogCount(), 3);
}

TEST_F(LogProcesserTest, SameTextIsCollectedOncePerRun) {
  LogProcesser p;
  p.Receive("boom", "s1", LogType::Error);
  p.Receive("boom", "s2", LogType::Exception);  // another kind and stack: still the same text
  p.Receive("boom\nline two", "s", LogType::Error);
  p.Receive("boom\nline three", "s", LogType::Error);  // the whole text decides, not its first line
  EXPECT_EQ(Conditions(p.ReceivedLogs()), (std::vector<std::string>{"boom", "boom\nline two", "boom\nline three"}));
  EXPECT_EQ(p.ReceivedLogs()[0].stackTrace, "s1");
  EXPECT_EQ(p.sendLogCount(), 3);
}

TEST_F(LogProcesserTest, AcceptsAtMost101MessagesPerRun) {
  LogProcesser p;
  p.maxReceiveQueueSize(1000);
  for (const std::string& text : Names("error ", 0, 150)) p.Receive(text, "", LogType::Error);
  EXPECT_EQ(p.sendLogCount(), 101);
  EXPECT_EQ(Conditions(p.ReceivedLogs()), Names("error ", 0, 101));
}

TEST_F(LogProcesserTest, ReceiveQueueKeepsTheNewestTen) {
  LogProcesser p;
  for (const std::string& text : Names("e", 0, 15)) p.Receive(text, "", LogType::Error);
  EXPECT_EQ(Conditions(p.ReceivedLogs()), Names("e", 5, 15));
}

TEST_F(LogProcesserTest, ManyThreadsLoggingAtOnceKeepTheLimits) {
  LogProcesser p;
  p.maxReceiveQueueSize(10000);
  constexpr int kThreads = 8;
  // Every thread logs the same 30 shared texts and 40 of its own.
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&p, t] {
      for (int i = 0; i < 40; ++i) {
        p.Receive("shared " + std::to_string(i % 30), "", LogType::Error);
        p.Receive("own " + std::to_string(t) + "/" + std::to_string(i), "", LogType::Exception);
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto logs = p.ReceivedLogs();
  EXPECT_EQ(p.sendLogCount(), 101);
  ASSERT_EQ(logs.size(), 101u);
  std::set<std::string> distinct;
  for (const RawLog& l : logs) distinct.insert(l.condition);
  EXPECT_EQ(distinct.size(), 101u);
}

TEST_F(LogProcesserTest, BatchCarriesTheFactsInOrder) {
  LogProcesser p;
  MetaInfos meta;
  meta.gameMode = "ranked";
  meta.gameVersion = 345;
  meta.deviceModel = "Pixel";
  meta.os = "Android";
  meta.udid = "id-1";
  meta.osVersion = "33";
  meta.machineName = "phone";
  meta.deviceUserName = std::nullopt;
  p.ConfigMeta(meta);
  const Json batch = p.MakeBatchLog({RawLog{LogType::Exception, "Oops: bad\nmore", "at A()\nat B()"}});
  std::vector<std::string> keys;
  for (const auto& item : batch.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"logs", "device", "deviceName", "deivceUserName", "os", "osVersion", "guid",
                                            "gameVersion", "gameMode"}));
  EXPECT_EQ(batch["device"], "Pixel");
  EXPECT_EQ(batch["deviceName"], "phone");
  EXPECT_TRUE(batch["deivceUserName"].is_null());
  EXPECT_EQ(batch["os"], "Android");
  EXPECT_EQ(batch["osVersion"], "33");
  EXPECT_EQ(batch["guid"], "id-1");
  EXPECT_EQ(batch["gameVersion"], 345);
  EXPECT_EQ(batch["gameMode"], "ranked");

  ASSERT_EQ(batch["logs"].size(), 1u);
  const Json& log = batch["logs"][0];
  keys.clear();
  for (const auto& item : log.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"exceptionDetail", "exceptionType", "id", "timestamp", "summary", "hash"}));
  EXPECT_EQ(log["exceptionDetail"], "Oops: bad\nmore\nat A()\nat B()");
  EXPECT_EQ(log["exceptionType"], 4);
  EXPECT_EQ(log["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(log["summary"], "Oops: bad");
  EXPECT_EQ(log["hash"], TextHash("Oops: bad"));
  EXPECT_TRUE(log["timestamp"].is_number_integer());
}

TEST_F(LogProcesserTest, BatchWithoutFactsOrGameModeWritesNulls) {
  LogProcesser p;
  Json batch = p.MakeBatchLog({});
  EXPECT_EQ(batch.dump(),
            R"({"logs":[],"device":null,"deviceName":null,"deivceUserName":null,"os":null,"osVersion":null,)"
            R"("guid":null,"gameVersion":0,"gameMode":null})");
  MetaInfos meta;
  meta.gameMode = "";
  p.ConfigMeta(meta);
  EXPECT_TRUE(p.MakeBatchLog({})["gameMode"].is_null());
}

TEST_F(LogProcesserTest, EachBatchMakesFreshIdsAndTheClocksTimestamp) {
  const RawLog raw{LogType::Error, "x", ""};
  engine::Clock::SetUtcNow(engine::Clock::TimePoint(std::chrono::milliseconds(1'700'000'000'123)) +
                           std::chrono::microseconds(999));
  const Json a = LogProcesser::MakeLog(raw);
  const Json b = LogProcesser::MakeLog(raw);
  EXPECT_NE(a["id"], b["id"]);
  EXPECT_EQ(a["timestamp"], 1'700'000'000'123);
  EXPECT_EQ(LogProcesser::currentTimestamp(), 1'700'000'000'123);
  engine::Clock::UseSystemClock();
}

TEST_F(LogProcesserTest, CacheTextRoundTrips) {
  const std::vector<RawLog> logs = {{LogType::Error, "a \"quoted\"", "s\n1"}, {LogType::Exception, "\xC3\xA9", ""}};
  const std::string text = LogProcesser::SerializeLogs(logs);
  EXPECT_EQ(text, R"([{"type":0,"condition":"a \"quoted\"","stackTrace":"s\n1"},)"
                  "{\"type\":4,\"condition\":\"\xC3\xA9\",\"stackTrace\":\"\"}]");
  EXPECT_EQ(LogProcesser::ParseLogs(text), logs);
  EXPECT_EQ(LogProcesser::SerializeLogs({}), "[]");
}

TEST_F(LogProcesserTest, CacheTextThatDoesNotParseIsSkipped) {
  struct Case {
    const char* text;
    std::vector<std::string> conditions;
  };
  const Case cases[] = {
      {"", {}},
      {"not json", {}},
      {"{\"type\":0}", {}},
      {"[{\"type\":0,\"condition\":\"a\",\"stackTrace\":\"s\"}", {}},  // cut short
      {"[1, \"x\", {\"condition\":\"no type\"}, {\"type\":9,\"condition\":\"bad kind\"},"
       " {\"type\":1,\"condition\":2}, {\"type\":1,\"condition\":\"ok\",\"stackTrace\":null}]",
       {"ok"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Conditions(LogProcesser::ParseLogs(c.text)), c.conditions) << c.text;
}

TEST_F(LogProcesserTest, FirstBatchHoldsTheNewestTenOfABurst) {
  HttpTestServer server;
  server.Respond(200, "ok");
  auto p = MakeProcesser();
  for (const std::string& text : Names("burst ", 0, 15)) p->Receive(text, "", LogType::Error);
  p->Start(server.Url("/logs"));
  ASSERT_TRUE(p->WaitForPasses(1, 5s));  // the first pass has posted and read the answer
  p->Stop();
  EXPECT_EQ(BodyConditions(server.Requests()[0].body), Names("burst ", 5, 15));
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(ReadCache(), "[]");
}

TEST_F(LogProcesserTest, LaterErrorsGoInLaterBatches) {
  HttpTestServer server;
  server.Respond(200, "");
  auto p = MakeProcesser();
  p->Start(server.Url());
  ASSERT_TRUE(p->WaitForPasses(2, 5s));
  EXPECT_EQ(server.RequestCount(), 0u);  // nothing to send, nothing sent
  p->Receive("first", "", LogType::Error);
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  p->Receive("second", "", LogType::Assert);
  ASSERT_TRUE(server.WaitForRequests(2, 5s));
  p->Stop();
  const auto requests = server.Requests();
  EXPECT_EQ(BodyConditions(requests[0].body), std::vector<std::string>{"first"});
  EXPECT_EQ(BodyConditions(requests[1].body), std::vector<std::string>{"second"});
}

TEST_F(LogProcesserTest, DeadServerBatchIsRetriedCachedAndSentFirstNextRun) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Fail);
  {
    auto p = MakeProcesser();
    p->Receive("lost 1", "at X()", LogType::Error);
    p->Receive("lost 2", "", LogType::Exception);
    p->Start(server.Url());
    ASSERT_TRUE(server.WaitForRequests(3, 5s));
    p->Stop();
  }
  const auto failed = server.Requests();
  for (const auto& r : failed) EXPECT_EQ(BodyConditions(r.body), (std::vector<std::string>{"lost 1", "lost 2"}));
  EXPECT_NE(Json::parse(failed[0].body)["logs"][0]["id"], Json::parse(failed[1].body)["logs"][0]["id"]);
  EXPECT_EQ(ReadCache(), R"j([{"type":0,"condition":"lost 1","stackTrace":"at X()"},)j"
                         R"j({"type":4,"condition":"lost 2","stackTrace":""}])j");

  // Next run: the cached batch goes first, ahead of the new run's errors.
  server.Respond(200, "ok");
  const size_t before = server.RequestCount();
  auto next = MakeProcesser();
  next->Receive("new", "", LogType::Error);
  next->Start(server.Url());
  ASSERT_TRUE(next->WaitForPasses(1, 5s));
  next->Stop();
  ASSERT_EQ(server.RequestCount(), before + 1);
  EXPECT_EQ(BodyConditions(server.Requests()[before].body), (std::vector<std::string>{"lost 1", "lost 2", "new"}));
  EXPECT_EQ(ReadCache(), "[]");
}

TEST_F(LogProcesserTest, StopDuringAnUploadEndsPromptlyAndKeepsTheBatch) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  auto p = MakeProcesser();
  p->SetUploadTimeout(8000ms);
  p->Receive("in flight", "", LogType::Error);
  p->Start(server.Url());
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto start = SteadyClock::now();
  p->Stop();
  EXPECT_LT(SteadyClock::now() - start, 3s);
  EXPECT_FALSE(p->running());
  EXPECT_EQ(Conditions(LogProcesser::ParseLogs(ReadCache())), std::vector<std::string>{"in flight"});
}

TEST_F(LogProcesserTest, UntrustedTlsServerKeepsTheBatch) {
  HttpTestServer server(HttpTestServer::Options{.tls = true});
  server.Respond(200, "ok");
  auto p = MakeProcesser();
  p->Receive("secret", "", LogType::Error);
  p->Start(server.Url());
  ASSERT_TRUE(server.WaitForConnections(2, 5s));
  p->Stop();
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Conditions(LogProcesser::ParseLogs(ReadCache())), std::vector<std::string>{"secret"});
}

TEST_F(LogProcesserTest, StopKeepsErrorsThatArrivedSinceTheLastPass) {
  HttpTestServer server;
  server.Respond(200, "ok");
  auto p = MakeProcesser();
  p->SetPassInterval(std::chrono::hours(1));
  p->Start(server.Url());
  ASSERT_TRUE(p->WaitForPasses(1, 5s));
  p->Receive("late 1", "", LogType::Error);
  p->Receive("late 2", "", LogType::Error);
  p->Stop();
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Conditions(LogProcesser::ParseLogs(ReadCache())), (std::vector<std::string>{"late 1", "late 2"}));
}

TEST_F(LogProcesserTest, StoppingWithoutStartLeavesThePreviousCache) {
  const std::string previous = R"([{"type":0,"condition":"old","stackTrace":""}])";
  WriteCache(previous);
  {
    LogProcesser p;
    p.Receive("never sent", "", LogType::Error);
    p.Stop();
  }  // and destroyed
  EXPECT_EQ(ReadCache(), previous);
}

TEST_F(LogProcesserTest, SecondStartIsRefused) {
  HttpTestServer server;
  auto p = MakeProcesser();
  p->Start(server.Url());
  ExpectLog(LogType::Log, "[LogCollector] Start");
  p->Start(server.Url());
  ExpectLog(LogType::Error, "LogProcesser is Running. Can not duplicatio start. stop it first");
  EXPECT_TRUE(p->running());
  p->Stop();
  EXPECT_FALSE(p->running());
}

TEST_F(LogProcesserTest, UnreadableCacheStartsEmptyAndIsOverwritten) {
  WriteCache("{ broken");
  HttpTestServer server;
  server.Respond(200, "ok");
  auto p = MakeProcesser();
  p->Start(server.Url());
  ASSERT_TRUE(p->WaitForPasses(3, 5s));
  EXPECT_EQ(server.RequestCount(), 0u);
  p->Stop();
  EXPECT_EQ(ReadCache(), "[]");
}

TEST_F(LogProcesserTest, TextsThatAreNotUtf8AreSentReplaced) {
  HttpTestServer server;
  server.Respond(200, "ok");
  auto p = MakeProcesser();
  p->Receive("bad \xFF byte", "", LogType::Error);
  p->Start(server.Url());
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  p->Stop();
  EXPECT_EQ(BodyConditions(server.Requests()[0].body), std::vector<std::string>{"bad \xEF\xBF\xBD byte"});
}

}  // namespace
