/*
 * Checks how log messages travel from the static Debug calls to the current LogConsole, and on to
 * its stored entries and its threaded listeners. The fixture makes its own console current for
 * each test and withdraws it afterwards. The later tests cover listeners that log, remove one
 * another or throw, and then removal and destruction of the console while other threads are
 * logging.
 */
#include "platform/engine/diagnostics/log_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/base/errors.h"

namespace engine {
namespace {

class LogConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { LogConsole::SetCurrent(&console); }
  // The console is a member and dies with the fixture, after TearDown, so the global pointer is
  // cleared while it is still valid.
  void TearDown() override { LogConsole::SetCurrent(nullptr); }
  LogConsole console;
};

TEST_F(LogConsoleTest, KindNumbersAndNames) {
  // Pins the numeric values, so reordering the enum fails here; code that stores or passes the
  // kind as a number relies on them.
  EXPECT_EQ(static_cast<int>(LogType::Error), 0);
  EXPECT_EQ(static_cast<int>(LogType::Assert), 1);
  EXPECT_EQ(static_cast<int>(LogType::Warning), 2);
  EXPECT_EQ(static_cast<int>(LogType::Log), 3);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
  EXPECT_STREQ(LogTypeName(LogType::Assert), "Assert");
  EXPECT_TRUE(IsErrorLogType(LogType::Exception));
  EXPECT_FALSE(IsErrorLogType(LogType::Warning));
}

TEST_F(LogConsoleTest, DebugFacadeReachesTheCurrentConsole) {
  Debug::Log("info");
  Debug::LogWarning("warn");
  Debug::LogError("err");
  Debug::LogAssertion("assert");
  Debug::LogException(InvalidOperationError("bad state"));
  Debug::LogFormat("id:{0}", 42);
  auto e = console.Entries();
  // ASSERT stops the test on a wrong count; the loop below indexes want by the size of e and would
  // run past its six elements.
  ASSERT_EQ(e.size(), 6u);
  struct Want {
    LogType type;
    const char* text;
  } want[] = {{LogType::Log, "info"},
              {LogType::Warning, "warn"},
              {LogType::Error, "err"},
              {LogType::Assert, "assert"},
              {LogType::Exception, "System.InvalidOperationException: bad state"},
              {LogType::Log, "id:42"}};
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].type, want[i].type) << i;
    EXPECT_EQ(e[i].text, want[i].text) << i;
  }
  console.ClearEntries();
  EXPECT_EQ(console.EntryCount(), 0u);
}

TEST_F(LogConsoleTest, NoCurrentConsoleGoesToStderr) {
  // The fixture's console still exists but is no longer current, so it must receive nothing.
  LogConsole::SetCurrent(nullptr);
  testing::internal::CaptureStderr();
  Debug::LogWarning("nobody listens");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[Warning] nobody listens"), std::string::npos);
  EXPECT_EQ(console.EntryCount(), 0u);
}

TEST_F(LogConsoleTest, ThreadedListenerGetsWorkerMessageOnTheWorkerThread) {
  std::atomic<int> calls{0};
  std::thread::id seen;
  std::string text, stack;
  LogType type = LogType::Log;
  console.AddThreadedListener([&](const std::string& t, const std::string& s, LogType k) {
    seen = std::this_thread::get_id();
    text = t;
    stack = s;
    type = k;
    ++calls;
  });
  std::thread::id worker_id;
  std::thread worker([&] {
    worker_id = std::this_thread::get_id();
    console.Log(LogType::Error, "from worker", "at Worker()");
  });
  // join orders the worker's writes before the reads below, which is why the plain strings and
  // thread ids need no lock.
  worker.join();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(seen, worker_id);
  EXPECT_EQ(text, "from worker");
  EXPECT_EQ(stack, "at Worker()");
  EXPECT_EQ(type, LogType::Error);
}

TEST_F(LogConsoleTest, ListenerThatLogsIsBounded) {
  int calls = 0;
  console.AddThreadedListener([&](const std::string& t, const std::string&, LogType) {
    ++calls;
    // Each call logs one more message until the depth limit cuts the chain. With a limit of 3
    // there would be 3 calls but 4 entries, as the last message is stored without being handed to
    // the listener.
    Debug::Log("echo of " + t);  // re-enters the console from inside a listener
  });
  Debug::Log("m");
  EXPECT_EQ(calls, LogConsole::kMaxListenerDepth);
  auto e = console.Entries();
  ASSERT_EQ(e.size(), static_cast<size_t>(LogConsole::kMaxListenerDepth) + 1);
  EXPECT_EQ(e[1].text, "echo of m");
  EXPECT_EQ(e[2].text, "echo of echo of m");
}

TEST_F(LogConsoleTest, ListenersMayRemoveThemselvesAndOthers) {
  int a = 0, b = 0, c = 0;
  // Declared ahead of the lambdas, which capture them by reference and read them only when a
  // message arrives, after both ids have been assigned.
  LogConsole::ListenerId id_a = 0, id_b = 0;
  id_a = console.AddThreadedListener([&](auto&, auto&, LogType) {
    ++a;
    // Removal waits for calls in flight, but a listener removing itself is such a call; this must
    // return rather than wait for its own end.
    console.RemoveThreadedListener(id_a);
    console.RemoveThreadedListener(id_b);
  });
  id_b = console.AddThreadedListener([&](auto&, auto&, LogType) { ++b; });
  console.AddThreadedListener([&](auto&, auto&, LogType) { ++c; });
  console.Log(LogType::Log, "1");
  console.Log(LogType::Log, "2");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // removed before its turn in the same message
  EXPECT_EQ(c, 2);
  EXPECT_EQ(console.ThreadedListenerCount(), 1);
  EXPECT_FALSE(console.RemoveThreadedListener(id_a));
}

TEST_F(LogConsoleTest, ThrowingListenerDoesNotStopOthers) {
  int after = 0;
  // Registered first, so the counting listener is reached only if the exception is contained for
  // each listener separately.
  console.AddThreadedListener([](auto&, auto&, LogType) { throw std::runtime_error("listener bug"); });
  console.AddThreadedListener([&](auto&, auto&, LogType) { ++after; });
  testing::internal::CaptureStderr();
  console.Log(LogType::Log, "x");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(after, 1);
}

TEST_F(LogConsoleTest, EntryLimitDropsOldest) {
  console.SetEntryLimit(3);
  for (int i = 0; i < 5; ++i) console.Log(LogType::Log, std::to_string(i));
  auto e = console.Entries();
  ASSERT_EQ(e.size(), 3u);
  // Messages 0 to 4 go in and the limit of 3 leaves 2, 3 and 4. Turning capture off afterwards
  // keeps those and stores nothing new.
  EXPECT_EQ(e.front().text, "2");
  console.SetCaptureEntries(false);
  console.Log(LogType::Log, "not kept");
  EXPECT_EQ(console.EntryCount(), 3u);
}

TEST_F(LogConsoleTest, RemoveWaitsForCallsInFlight) {
  std::atomic<bool> entered{false}, release{false}, finished{false};
  auto id = console.AddThreadedListener([&](auto&, auto&, LogType) {
    entered = true;
    while (!release) std::this_thread::yield();
    finished = true;
  });
  std::thread worker([&] { console.Log(LogType::Log, "slow"); });
  while (!entered) std::this_thread::yield();
  // Needs a thread of its own: the test thread is blocked in RemoveThreadedListener until the
  // listener returns, and the listener spins until release is set.
  std::thread releaser([&] {
    // Lets the listener finish a little after Remove has started waiting.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    release = true;
  });
  console.RemoveThreadedListener(id);
  EXPECT_TRUE(finished.load());  // Remove returned only once the call was over
  worker.join();
  releaser.join();
}

TEST(LogConsoleTeardownTest, ConsoleDestroyedWhileWorkersLog) {
  std::atomic<bool> stop{false};
  std::atomic<int> heard{0};
  // Declared outside the block, like the two atomics, because the workers go on running after the
  // console is gone.
  std::vector<std::thread> workers;
  {
    auto console = std::make_unique<LogConsole>();
    console->AddThreadedListener([&](auto&, auto&, LogType) { ++heard; });
    LogConsole::SetCurrent(console.get());
    for (int i = 0; i < 3; ++i)
      workers.emplace_back([&] {
        while (!stop) Debug::Log("busy");
      });
    while (heard.load() < 100) std::this_thread::yield();
    // By now at least 100 messages have been heard, so the workers are busy when the console goes.
    // Once there is no current console their messages fall through to stderr, which is captured to
    // keep the test output quiet.
    testing::internal::CaptureStderr();
    console.reset();  // the workers keep logging through the façade meanwhile
  }
  // The test never clears the pointer itself, so this shows that the destructor does.
  EXPECT_EQ(LogConsole::Current(), nullptr);
  stop = true;
  // All workers are joined before the capture ends, so none of their late messages reach the real
  // stderr.
  for (auto& w : workers) w.join();
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace engine
