/*
 * Runs the file appender against a real folder and checks what ends up in which file: rolling by
 * size, session and date, the flush interval, quitting, and recovery from failed writes. The
 * fixture gives the appender a clock moved by hand, so date rolls and flush delays do not depend
 * on real time. Lines go through a queue and are written in the background, so tests call
 * FlushNow, wait, or quit before they read a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "logging/file_roller/rolling_file_stream.h"
#include "logging/log4tarn/app_track.h"
#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/appenders/file_appender.h"
#include "logging/log4tarn/configurator.h"
#include "logging/tests/test_support.h"

using namespace VK::Log4Tarn;
namespace fs = std::filesystem;

namespace {

// A wall clock the test moves by hand.
struct FakeClock {
  // Needed because the appender can read the clock in the background while the test moves it.
  std::mutex mutex;
  // Dated names in the tests follow from this start: a file begun now and rolled later becomes
  // app.20240105.log.
  engine::DateTime now = engine::DateTime::Make(2024, 1, 5, 10, 0, 0);
  engine::DateTime Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return now;
  }
  void Set(engine::DateTime t) {
    std::lock_guard<std::mutex> lock(mutex);
    now = t;
  }
  void AdvanceSeconds(int s) {
    std::lock_guard<std::mutex> lock(mutex);
    // Goes through a time point so that added seconds carry over into minutes, hours and days.
    now = engine::DateTime::FromTimePoint(now.ToTimePoint() + std::chrono::seconds(s));
  }
};

// Sets up the clock and the log folder for each test, builds the appender through a configuration,
// and reads the results back.
class FileAppenderTest : public logtest::LoggingFixture {
 protected:
  void SetUp() override {
    LoggingFixture::SetUp();
    // Installed before a test makes an appender. The lambda holds this fixture's address, so
    // TearDown has to take it out again.
    FileAppender::SetClockForTests([this] { return clock.Get(); });
    logs = PersistentPath("Logs");
  }
  void TearDown() override {
    // The appenders go first, since they may still ask for the time; after that the clock can be
    // removed without a call reaching a dead fixture.
    AppendersManager::ResetForTests();
    FileAppender::SetClockForTests(nullptr);
    // Undoes the small queue limit that one test sets, so that it does not carry over to the next.
    FileAppender::SetMaxQueuedLinesForTests(0);
    LoggingFixture::TearDown();
  }

  // Loads a configuration with one file appender "file" used by every category.
  std::shared_ptr<FileAppender> Make(const std::string& configs) {
    // The argument is pasted in as it stands and must be a whole JSON object, "{}" at the least.
    std::string text = R"({"appenders": {"file": {"type": "FileAppender", "configs": )" + configs +
                       R"(}}, "catagories": [{"name": "default", "appenders": ["file"]}]})";
    EXPECT_TRUE(Configurator::TryLoadFromText(text));
    // Asking for the appender builds it, and building can already roll files, as the session tests
    // show. The result is null if there is no such appender.
    return std::dynamic_pointer_cast<FileAppender>(AppendersManager::GetAppender("file"));
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    // The folder may not exist yet, which counts as no files.
    if (!fs::exists(logs)) return out;
    for (const auto& e : fs::directory_iterator(logs)) out.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorted by bytes, digits come before letters, so app.1.log
    // stands ahead of app.log.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Read(const std::string& name) const { return ReadFile(logs + "/" + name); }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the line ends, and it would also return a last line that has none; tests that
    // care check the final byte themselves.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  FakeClock clock;
  std::string logs;
};

std::string Line(int i) {
  std::string s = "line " + std::to_string(i) + " ";
  s.resize(99, 'x');
  return s;  // 100 bytes with its "\n"
}

TEST_F(FileAppenderTest, SettingsAndTheirMinimums) {
  struct Case {
    const char* configs;
    int backups, size, interval;
    bool keep;
    FileAppender::RollType roll;
  };
  // Values below the minimum are raised: 0 backups to 1, 100 bytes to 10240, an interval of -5 to
  // 0. A text where a number belongs gives the default. rollType is case-sensitive, so "size" is
  // reported and becomes Session.
  const Case cases[] = {
      {"{}", 3, 1048576, 1000, true, FileAppender::RollType::Session},
      {R"({"maxBackups": 0, "maxFileSize": 100, "flushInterval": -5, "keepExt": false, "rollType": "Size"})", 1, 10240,
       0, false, FileAppender::RollType::Size},
      {R"({"rollType": "size"})", 3, 1048576, 1000, true, FileAppender::RollType::Session},
      {R"({"rollType": "Date", "maxFileSize": "big"})", 3, 1048576, 1000, true, FileAppender::RollType::Date},
  };
  for (const auto& c : cases) {
    // Drops the appender of the case before, so that this one is built from its own settings.
    AppendersManager::ResetForTests();
    auto app = Make(c.configs);
    ASSERT_TRUE(app) << c.configs;
    EXPECT_EQ(app->maxFileCount(), c.backups) << c.configs;
    EXPECT_EQ(app->maxFileSize(), c.size) << c.configs;
    EXPECT_EQ(app->flushIntervalMillSeconds(), c.interval) << c.configs;
    EXPECT_EQ(app->keepExt(), c.keep) << c.configs;
    EXPECT_EQ(app->rollType(), c.roll) << c.configs;
    EXPECT_EQ(app->filePath(), PersistentPath("Logs/app.log"));
  }
  ExpectLog(engine::LogType::Warning, "bad rollType:size");
}

TEST_F(FileAppenderTest, SizeRollingKeepsNumberedBackups) {
  auto app = Make(R"({"maxFileSize": 10240, "rollType": "Size", "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("roll");
  // 250 lines of 100 bytes are 25000 bytes. At a limit of 10240 that fills two files and part of a
  // third, hence two backups and the live file.
  for (int i = 0; i < 250; ++i) logger->Info(Line(i));
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.1.log", "app.2.log", "app.log"}));
  // Higher numbers are older: each roll moves app.1.log up to app.2.log, so the very first line is
  // found there.
  EXPECT_EQ(Lines(Read("app.2.log")).front(), Line(0));
  EXPECT_EQ(Lines(Read("app.log")).back(), Line(249));
  // Every file ends on a whole line.
  for (const auto& f : Files()) {
    std::string text = Read(f);
    EXPECT_EQ(text.back(), '\n') << f;
    // Lines are 100 bytes each, so a line split over two files would leave a remainder in both.
    EXPECT_EQ(text.size() % 100, 0u) << f;
  }
}

TEST_F(FileAppenderTest, RollsLeaveUnrelatedFilesAlone) {
  fs::create_directories(logs);
  // Names that come close to the backup pattern without fitting it: a longer prefix, a further
  // ending, or a letter where the number belongs.
  for (const char* name : {"webapp.log", "app.log.gz", "app.x.log", "myapp.1.log", "app.9.log.bak"}) {
    WriteFile(logs + "/" + name, "keep");
  }
  auto app = Make(R"({"maxFileSize": 10240, "maxBackups": 1, "rollType": "Size", "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("roll");
  // 40000 bytes roll the file several times with room for one backup, so old backups do get
  // deleted while the lookalikes are in the folder.
  for (int i = 0; i < 400; ++i) logger->Info(Line(i));
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.1.log", "app.9.log.bak", "app.log", "app.log.gz", "app.x.log",
                                               "myapp.1.log", "webapp.log"}));
  EXPECT_EQ(Read("webapp.log"), "keep");
}

TEST_F(FileAppenderTest, WithoutKeepExtBackupsAppendTheNumber) {
  auto app = Make(R"({"maxFileSize": 10240, "keepExt": false, "rollType": "Size", "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("roll");
  for (int i = 0; i < 250; ++i) logger->Info(Line(i));
  ASSERT_TRUE(app->FlushNow());
  // The number follows the whole name here, where keepExt would have put it before the extension.
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.log", "app.log.1", "app.log.2"}));
}

TEST_F(FileAppenderTest, SessionRollsThePreviousRunsFileFirst) {
  fs::create_directories(logs);
  WriteFile(logs + "/app.log", "first run\n");
  auto app = Make(R"({"layout": {"type": "messagePassThrough"}})");
  // The roll happens when the appender is made, and no new live file exists until the first line
  // is written.
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.1.log"}));
  LogFactory::GetLogger("s")->Info("second run");
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Read("app.1.log"), "first run\n");
  EXPECT_EQ(Read("app.log"), "second run\n");
}

TEST_F(FileAppenderTest, SessionWithoutAPreviousFileKeepsTheBackups) {
  // The previous run wrote nothing, so it left no live file behind.
  fs::create_directories(logs);
  // Three backups, as many as the default allows, so one needless roll would push out the oldest.
  for (int i = 1; i <= 3; ++i) WriteFile(logs + "/app." + std::to_string(i) + ".log", "run -" + std::to_string(i) + "\n");
  Make(R"({"layout": {"type": "messagePassThrough"}})");
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.1.log", "app.2.log", "app.3.log"}));
  // Checks the content as well as the names: a shift would have put run -2 here.
  EXPECT_EQ(Read("app.3.log"), "run -3\n");
}

TEST_F(FileAppenderTest, DateRollingUsesTheRecordedCreationDay) {
  fs::create_directories(logs);
  WriteFile(logs + "/app.log", "yesterday\n");
  // Records the 4th as the day the file was begun, one day before the test clock. The file itself
  // was created just now, so its own time stamps could not tell.
  VK::FileRoller::DateRollingFileStream::WriteCreationTime(logs + "/app.log", engine::DateTime::Make(2024, 1, 4, 9, 0, 0));
  auto app = Make(R"({"rollType": "Date", "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("d");
  logger->Info("today");
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Read("app.20240104.log"), "yesterday\n");
  EXPECT_EQ(Read("app.log"), "today\n");

  // The day changes while running: the next write rolls to today's dated name.
  clock.Set(engine::DateTime::Make(2024, 1, 6, 0, 0, 1));
  // The clock stands one second past midnight on the 6th, and the old file takes the name of the
  // 5th, the day it was begun.
  logger->Info("tomorrow");
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Read("app.20240105.log"), "today\n");
  EXPECT_EQ(Read("app.log"), "tomorrow\n");
  EXPECT_EQ(Read("app.20240104.log"), "yesterday\n");
}

TEST_F(FileAppenderTest, DatedRollNeverOverwritesThatDaysBackup) {
  fs::create_directories(logs);
  WriteFile(logs + "/app.20240104.log", "size roll of the 4th\n");
  WriteFile(logs + "/app.20240105.log", "a later day\n");
  WriteFile(logs + "/app.log", "rest of the 4th\n");
  // The live file belongs to the 4th although the clock is set to the 6th, so the roll wants the
  // name app.20240104.log, which is taken.
  VK::FileRoller::DateRollingFileStream::WriteCreationTime(logs + "/app.log", engine::DateTime::Make(2024, 1, 4, 9, 0, 0));
  clock.Set(engine::DateTime::Make(2024, 1, 6, 8, 0, 0));
  // Five backups leave room for the three that result, so none is deleted for being too many.
  auto app = Make(R"({"rollType": "Date", "maxBackups": 5, "layout": {"type": "messagePassThrough"}})");
  LogFactory::GetLogger("d")->Info("the 6th");
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Read("app.20240104.log"), "rest of the 4th\n");
  // The older backup of that day moves aside to number 1, and the file rolled last gets the plain
  // dated name. The 5th is left as it was.
  EXPECT_EQ(Read("app.20240104.1.log"), "size roll of the 4th\n");
  EXPECT_EQ(Read("app.20240105.log"), "a later day\n");
  EXPECT_EQ(Read("app.log"), "the 6th\n");
}

// Numbered backups left by the size policy, and digits that read as no date,
// meet the dated roll when a configuration switches to date rolling.
TEST_F(FileAppenderTest, DatedRollCopesWithBackupsWhoseDigitsAreNoDate) {
  fs::create_directories(logs);
  WriteFile(logs + "/app.1.log", "numbered\n");
  // Eight digits, as in a date, but there is no month 99.
  WriteFile(logs + "/app.99999999.log", "no date\n");
  WriteFile(logs + "/app.20240103.log", "the 3rd\n");
  WriteFile(logs + "/app.log", "the 4th\n");
  VK::FileRoller::DateRollingFileStream::WriteCreationTime(logs + "/app.log", engine::DateTime::Make(2024, 1, 4, 9, 0, 0));
  auto app = Make(R"({"rollType": "Date", "maxBackups": 5, "layout": {"type": "messagePassThrough"}})");
  LogFactory::GetLogger("d")->Info("the 5th");
  ASSERT_TRUE(app->FlushNow());
  // The odd names must neither stop the roll nor push out the dated backups. What becomes of the
  // two odd files themselves is left open here.
  EXPECT_EQ(Read("app.20240104.log"), "the 4th\n");
  EXPECT_EQ(Read("app.20240103.log"), "the 3rd\n");
  EXPECT_EQ(Read("app.log"), "the 5th\n");
}

TEST(DateTimeTest, TheZeroDateAsATimePointIsClampedNotOverflowed) {
  // Where system_clock counts nanoseconds in 64 bits it reaches from about 1677 to 2262. The zero
  // date and the year 9999 lie outside and become the nearest end.
  EXPECT_EQ(engine::DateTime().ToTimePoint(), std::chrono::system_clock::time_point::min());
  EXPECT_EQ(engine::DateTime::Make(9999, 12, 31).ToTimePoint(), std::chrono::system_clock::time_point::max());
  const auto t = engine::DateTime::Make(2024, 1, 5, 1, 2, 3, 4).ToTimePoint();
  // The 4 milliseconds given above come back as 4000000 nanoseconds.
  EXPECT_EQ(engine::DateTime::FromTimePoint(t).nanosecond, 4000000);
  EXPECT_EQ(engine::DateTime::FromTimePoint(t).second, 3);
}

TEST_F(FileAppenderTest, DatedSizeRollsNumberTodaysBackups) {
  auto app = Make(R"({"rollType": "Date", "maxFileSize": 10240, "maxBackups": 5, "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("d");
  for (int i = 0; i < 250; ++i) logger->Info(Line(i));
  ASSERT_TRUE(app->FlushNow());
  // Two size rolls on one day: the first backup takes the dated name and is renumbered to 1 when
  // the second one needs it. The dot file holds the recorded creation time.
  EXPECT_EQ(Files(), (std::vector<std::string>{".app.log.created", "app.20240105.1.log", "app.20240105.log", "app.log"}));
  EXPECT_EQ(Lines(Read("app.20240105.1.log")).front(), Line(0));
}

TEST_F(FileAppenderTest, FourThreadsLoseAndTearNoLine) {
  // 20000 lines of about 29 bytes come to some 580000 bytes, so the file rolls while the threads
  // log, and 50 backups are enough to keep every line for the count.
  auto app = Make(R"({"rollType": "Size", "maxFileSize": 200000, "maxBackups": 50, "flushInterval": 0,
      "layout": {"type": "pattern", "pattern": "[%p] %c - %m"}})");
  constexpr int kThreads = 4, kLines = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      ULogger* logger = LogFactory::GetLogger("T" + std::to_string(t));
      for (int i = 0; i < kLines; ++i) logger->Info("message " + std::to_string(i) + " end");
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(app->FlushNow(std::chrono::milliseconds(10000)));
  std::set<std::string> seen;
  size_t total = 0;
  for (const auto& f : Files()) {
    std::string text = Read(f);
    ASSERT_EQ(text.back(), '\n') << f;
    for (const auto& l : Lines(text)) {
      ++total;
      // Two lines written into each other would fail at the head or at the tail.
      ASSERT_EQ(l.rfind("[Info] T", 0), 0u) << l;
      ASSERT_EQ(l.substr(l.size() - 4), " end") << l;
      seen.insert(l);
    }
  }
  EXPECT_EQ(total, static_cast<size_t>(kThreads * kLines));
  // The total alone could hide one lost line behind one doubled line; as each text is unique, the
  // set must reach the same 20000.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(app->DroppedCount(), 0u);
}

TEST_F(FileAppenderTest, QuitWritesWhatIsQueuedAndALaterLineReopens) {
  auto app = Make(R"({"rollType": "Size", "flushInterval": 60000, "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("q");
  for (int i = 0; i < 100; ++i) logger->Info("q" + std::to_string(i));
  // With a 60 second interval and a clock that stands still, the queued lines would not be flushed
  // by time. The file is read right after this call, so quitting has to finish the writing before
  // it returns.
  AppTrack::DispatchAppEvent(AppTrack::AppEventType::Quit);
  EXPECT_EQ(Lines(Read("app.log")).size(), 100u);
  // Quitting closes the file but does not end the appender; the next line opens it again and is
  // added at the end.
  logger->Info("after quit");
  ASSERT_TRUE(app->FlushNow());
  EXPECT_EQ(Lines(Read("app.log")).back(), "after quit");
}

TEST_F(FileAppenderTest, FlushWaitsOnlyForWhatIsLeftOfTheInterval) {
  auto app = Make(R"({"rollType": "Size", "flushInterval": 1000, "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("f");
  logger->Info("one");
  ASSERT_TRUE(app->WaitForFlushCount(1));  // the first flush is never held back
  logger->Info("two");
  // The line has left the queue but is not flushed yet, which is why the file still shows just the
  // first one.
  ASSERT_TRUE(app->WaitUntilWritten());
  EXPECT_EQ(Read("app.log"), "one\n");  // the interval since the last flush has not passed
  EXPECT_EQ(app->FlushCount(), 1u);
  // The clock moves by 5 seconds, more than the 1000 ms interval, so the held flush becomes due
  // without a real wait.
  clock.AdvanceSeconds(5);
  ASSERT_TRUE(app->WaitForFlushCount(2));
  EXPECT_EQ(Read("app.log"), "one\ntwo\n");
}

TEST_F(FileAppenderTest, RecoversAfterAnIoErrorWithABoundedQueue) {
  FileAppender::SetMaxQueuedLinesForTests(50);
  // A plain file sits at the folder's path, so the folder cannot be made and each write fails
  // until the file is removed below.
  WriteFile(logs, "a file where the folder should be");
  auto app = Make(R"({"rollType": "Size", "flushInterval": 0, "layout": {"type": "messagePassThrough"}})");
  ULogger* logger = LogFactory::GetLogger("io");
  logger->Info("first");
  // With 50 places in the queue and writing blocked, 200 more lines cannot all be kept, so some
  // must be dropped and counted.
  for (int i = 0; i < 200; ++i) logger->Info("while broken " + std::to_string(i));
  EXPECT_GT(app->DroppedCount(), 0u);
  ExpectLog(engine::LogType::Warning, "log file write failed, will retry");
  fs::remove(logs);
  ASSERT_TRUE(app->FlushNow(std::chrono::milliseconds(5000)));
  auto lines = Lines(Read("app.log"));
  ASSERT_FALSE(lines.empty());
  // The line that met the error first is kept for the retry and still comes out ahead of the
  // others.
  EXPECT_EQ(lines.front(), "first");
  // The bound is the first line, two queues' worth of 50 and one notice, 102 in all, well below
  // the 201 lines logged.
  EXPECT_LE(lines.size(), 1u + 50u + 50u + 1u);
  bool notice = false;
  // The file itself must say that lines are missing, not just the counter.
  for (const auto& l : lines) notice = notice || l.find("lines were dropped") != std::string::npos;
  EXPECT_TRUE(notice);
}

TEST_F(FileAppenderTest, ALineCaughtInAFailedWriteReachesTheFileOnce) {
  // The live file points at a device that refuses every byte; a line large
  // enough to go out at once fails after the stream has taken it.
  fs::create_directories(logs);
  // On Linux, /dev/full accepts being opened but fails each write with "no space left".
  fs::create_symlink("/dev/full", logs + "/app.log");
  auto app = Make(R"({"rollType": "Size", "flushInterval": 0, "layout": {"type": "messagePassThrough"}})");
  const std::string big = "big " + std::string(70000, 'x');
  LogFactory::GetLogger("full")->Info(big);
  // The failure comes up in the background, so the test polls for its warning, at most 500 times
  // 10 ms, which is 5 seconds.
  for (int i = 0; i < 500 && CountLogs(engine::LogType::Warning, "log file write failed") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ExpectLog(engine::LogType::Warning, "log file write failed, will retry");
  // Removes the link, not the device, so that the retry can create a regular file.
  fs::remove(logs + "/app.log");
  ASSERT_TRUE(app->FlushNow(std::chrono::milliseconds(5000)));
  const std::string text = Read("app.log");
  // 70004 characters and the line end. A retry that sent the line again on top of buffered bytes
  // would make the file longer.
  EXPECT_EQ(text.size(), big.size() + 1);  // not twice
  // Compared as a bool so that a failure does not print two texts of 70000 characters.
  EXPECT_TRUE(text == big + "\n");
}

}  // namespace

namespace {

class AppTrackTest : public logtest::LoggingFixture {};

TEST_F(AppTrackTest, EngineQuitReachesTheFileAppender) {
  // As in the quit test above, the long interval means that the lines depend on the quit to reach
  // the file.
  auto ok = Configurator::TryLoadFromText(R"({"appenders": {"file": {"type": "FileAppender",
      "configs": {"rollType": "Size", "flushInterval": 60000, "layout": {"type": "messagePassThrough"}}}},
      "catagories": [{"name": "default", "appenders": ["file"]}]})");
  ASSERT_TRUE(ok);
  ULogger* logger = LogFactory::GetLogger("quit");
  for (int i = 0; i < 10; ++i) logger->Info("before quit " + std::to_string(i));
  // Starts from the engine's own quit and not from AppTrack, so the link between the two is tested
  // as well.
  engine().Quit();
  // "before quit 0" is 13 characters and the line end makes 14; the ten numbers have one digit
  // each, so the file is 140 bytes.
  EXPECT_EQ(ReadFile(PersistentPath("Logs/app.log")).size(), 10u * 14u);
}

}  // namespace
