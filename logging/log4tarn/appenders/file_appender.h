#pragma once
// The appender type "FileAppender": formats each event with its layout and
// queues the line; one writer thread per appender appends the queued lines to
// a rolling file (a line and its "\n" always together) and flushes at most once
// per flush interval.
//
// The queue is bounded. While the file can be written, a caller that finds it
// full waits for room, so no line is lost. After an I/O error the writer keeps
// the lines it could not write, retries about once a second (reopening the
// file), and while it is failing new lines beyond the bound are dropped and
// counted (a notice with the count is written once the file works again), so
// memory never grows without end. On Quit it writes what is queued (within a
// time bound) before it closes the file.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "logging/file_roller/file_roll_util.h"
#include "logging/log4tarn/app_track.h"
#include "logging/log4tarn/appenders/base_appender.h"

namespace VK::Log4Tarn {

class FileWriter;

class FileAppender : public LayoutAppender {
 public:
  enum class RollType : int32_t { Size = 0, Session = 1, Date = 2 };

  static constexpr const char* FILE_NAME = "Logs/app.log";
  static constexpr int32_t DEFAULT_MAX_FILE_SIZE = 1048576;
  static constexpr int32_t DEFAULT_MAX_BACK_UPS = 3;
  static constexpr bool DEFAULT_KEEP_EXT = true;
  // Lines held at most (while the file works callers wait for room).
  static constexpr size_t kMaxQueuedLines = 65536;
  // How long Quit and destruction wait for the queue to reach the file.
  static constexpr std::chrono::milliseconds kDrainTimeout{2000};

  FileAppender();
  ~FileAppender() override;

  void OnInitialize(const Configurations::ConfigsReader& configs) override;
  bool HandleLogEvent(LogEvent& event) override;
  bool HandleText(ULogger* logger, LogType type, std::string_view text, bool& used) override;
  void QueueMessage(std::string message);
  void HandleAppEvent(AppTrack::AppEvent appEvent);

  const std::string& filePath() const { return _filePath; }
  int32_t maxFileCount() const { return _maxFileCount; }
  int32_t maxFileSize() const { return _maxFileSize; }
  int32_t flushIntervalMillSeconds() const { return _flushIntervalMillSeconds; }
  bool keepExt() const { return keepExt_; }
  RollType rollType() const { return rollType_; }
  bool HasStream() const;

  // Blocks until every line queued before the call is in the file and flushed,
  // or the timeout passes; true when it got there.
  bool FlushNow(std::chrono::milliseconds timeout = kDrainTimeout);
  // Blocks until the queue is empty and the writer idle (lines may still sit in
  // the flush buffer); true when it got there in time.
  bool WaitUntilWritten(std::chrono::milliseconds timeout = kDrainTimeout);
  // How many flushes reached the file so far.
  uint64_t FlushCount() const;
  // Blocks until that many flushes happened or the timeout passes.
  bool WaitForFlushCount(uint64_t count, std::chrono::milliseconds timeout = kDrainTimeout);
  // Lines dropped while the file could not be written.
  uint64_t DroppedCount() const;

  // The clock new file appenders roll and flush by (the engine's local clock
  // when unset). Tests only.
  static void SetClockForTests(FileRoller::RollClock clock);
  // The queue bound of new file appenders (kMaxQueuedLines when 0). Tests only.
  static void SetMaxQueuedLinesForTests(size_t lines);

 private:
  std::string _filePath;
  int32_t _maxFileCount = DEFAULT_MAX_BACK_UPS;
  int32_t _maxFileSize = DEFAULT_MAX_FILE_SIZE;
  int32_t _flushIntervalMillSeconds = 1000;
  bool keepExt_ = DEFAULT_KEEP_EXT;
  RollType rollType_ = RollType::Session;
  std::shared_ptr<FileWriter> writer_;  // null until set up, or when the roll type has no stream
  AppTrack::Handler handler_;
};

}  // namespace VK::Log4Tarn
