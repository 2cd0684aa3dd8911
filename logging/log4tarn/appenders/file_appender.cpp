/*
 * Filters and formats log events on the calling thread and queues the lines to a FileWriter, which
 * is given the rolling file. OnInitialize reads the settings, picks a stream by roll type, and
 * only then creates the writer and registers it for app events. Methods that use the writer check
 * it first, because it is null before initialisation and when the roll type is unknown. The test
 * clock and queue limit are process-wide and read during OnInitialize, so they must be set before
 * it.
 */
#include "logging/log4tarn/appenders/file_appender.h"

#include <algorithm>
#include <mutex>

#include "logging/log4tarn/appenders/file_writer.h"
#include "logging/util/console.h"
#include "platform/engine/app/application.h"

namespace VK::Log4Tarn {

namespace {

std::mutex g_clock_mutex;
FileRoller::RollClock g_clock;
size_t g_max_queued = 0;

FileRoller::RollClock CurrentClock() {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  return g_clock ? g_clock : FileRoller::DefaultRollClock();
}

std::optional<FileAppender::RollType> ParseRollType(const nlohmann::ordered_json& v) {
  if (v.is_number_integer()) return static_cast<FileAppender::RollType>(v.get<int32_t>());
  if (!v.is_string()) return std::nullopt;
  const auto text = v.get<std::string>();
  if (text == "Size") return FileAppender::RollType::Size;
  if (text == "Session") return FileAppender::RollType::Session;
  if (text == "Date") return FileAppender::RollType::Date;
  // a number written as text
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      text.size() < 10) {
    // Fewer than ten digits keeps std::stoi in range: the largest text, "999999999", fits a 32-bit
    // int. Whether the number names a roll type is left to the switch in OnInitialize.
    return static_cast<FileAppender::RollType>(std::stoi(text));
  }
  return std::nullopt;
}

}  // namespace

void FileAppender::SetClockForTests(FileRoller::RollClock clock) {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  g_clock = std::move(clock);
}

void FileAppender::SetMaxQueuedLinesForTests(size_t lines) {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  // 0 goes back to kMaxQueuedLines.
  g_max_queued = lines;
}

FileAppender::FileAppender() = default;

FileAppender::~FileAppender() {
  if (writer_) {
    // The handler is removed before the writer stops, so dispatches begun later do not reach a
    // stopped writer.
    AppTrack::RemoveHandleAppEvent(handler_);
    writer_->Stop(kDrainTimeout);
  }
}

void FileAppender::OnInitialize(const Configurations::ConfigsReader& configs) {
  LayoutAppender::OnInitialize(configs);
  _filePath = configs.GetString("fileName", FILE_NAME);
  // A path without a leading slash goes under the persistent data folder: "logs/a.txt" with root
  // "/data" becomes "/data/logs/a.txt".
  if (_filePath.empty() || _filePath.front() != '/') {
    std::string root = engine::Application::persistentDataPath();
    if (!root.empty() && root.back() != '/') root += '/';
    _filePath = root + _filePath;
  }
  // Settings that are too low are raised rather than refused: maxBackups 0 becomes 1, maxFileSize
  // 500 becomes 10240 and a flushInterval of -5 becomes 0.
  _maxFileCount = std::max(1, configs.GetInt("maxBackups", DEFAULT_MAX_BACK_UPS));
  _maxFileSize = std::max(10240, configs.GetInt("maxFileSize", DEFAULT_MAX_FILE_SIZE));
  _flushIntervalMillSeconds = std::max(0, configs.GetInt("flushInterval", 1000));
  keepExt_ = configs.GetBool("keepExt", DEFAULT_KEEP_EXT);
  rollType_ = RollType::Session;
  if (const auto* v = configs.Get("rollType"); v && !v->is_null()) {
    if (auto parsed = ParseRollType(*v)) {
      rollType_ = *parsed;
    } else {
      tarnlog::ConsoleWarning("bad rollType:" + (v->is_string() ? v->get<std::string>() : v->dump()));
    }
  }

  auto clock = CurrentClock();
  std::unique_ptr<FileRoller::BaseRollingFileStream> stream;
  switch (rollType_) {
    case RollType::Size:
    case RollType::Session:
      stream = std::make_unique<FileRoller::IndexedRollingFileStream>(
          _filePath, FileRoller::IndexedRollingFileStream::Options{_maxFileCount, _maxFileSize, keepExt_});
      // Rolled here, before the writer gets the stream, because the stream is not thread-safe. A
      // failure only warns, and the stream is still used for logging.
      if (rollType_ == RollType::Session) {
        try {
          stream->Roll();  // the previous run's file becomes backup 1
        } catch (const std::exception& e) {
          tarnlog::ConsoleWarning(std::string("log file roll failed: ") + e.what());
        }
      }
      break;
    case RollType::Date:
      stream = std::make_unique<FileRoller::DateRollingFileStream>(
          _filePath, FileRoller::DateRollingFileStream::Options{_maxFileCount, _maxFileSize, keepExt_}, clock);
      break;
  }
  if (!stream) return;  // an unknown roll number: the appender accepts nothing
  size_t max_queued = kMaxQueuedLines;
  {
    std::lock_guard<std::mutex> lock(g_clock_mutex);
    if (g_max_queued) max_queued = g_max_queued;
  }
  writer_ = std::make_shared<FileWriter>(std::move(stream), _flushIntervalMillSeconds, clock, max_queued);
  // Bound to the writer, not to this appender, and kept so the destructor can remove the same
  // handler.
  handler_ = AppTrack::Handler::Bind(writer_, &FileWriter::HandleAppEvent);
  AppTrack::AddHandleAppEvent(handler_);
}

bool FileAppender::HasStream() const { return writer_ != nullptr; }

namespace {
// Each logging thread formats into its own buffer; the writer queue copies it.
std::string& Scratch() {
  thread_local std::string line;
  // The buffer is reused, so its text lasts only until this thread calls Scratch again.
  line.clear();
  return line;
}
}  // namespace

bool FileAppender::HandleLogEvent(LogEvent& event) {
  // Calls the base test rather than LayoutAppender's handler, which would replace the event's
  // message; here the event is left unformatted.
  if (!BaseAppender::HandleLogEvent(event) || !writer_) return false;
  std::string& line = Scratch();
  FormatMessageTo(line, event.logger, event.logType, event.message);
  writer_->Queue(line);
  return true;
}

bool FileAppender::HandleText(ULogger* logger, LogType type, std::string_view text, bool& used) {
  // The method returns true either way; used alone tells whether the line was handed to the
  // writer.
  used = EnvIncludesBuiltPlayer(env()) && CheckLevel(type) && writer_;
  if (!used) return true;
  std::string& line = Scratch();
  FormatTextTo(line, logger, type, text);
  writer_->Queue(line);
  return true;
}

void FileAppender::QueueMessage(std::string message) {
  if (writer_) writer_->Queue(message);
}

void FileAppender::HandleAppEvent(AppTrack::AppEvent appEvent) {
  if (writer_) writer_->HandleAppEvent(appEvent);
}

// Without a writer there is nothing to wait for, so this and WaitUntilWritten return true at once.
bool FileAppender::FlushNow(std::chrono::milliseconds timeout) { return !writer_ || writer_->FlushNow(timeout); }

bool FileAppender::WaitUntilWritten(std::chrono::milliseconds timeout) {
  return !writer_ || writer_->WaitUntilWritten(timeout);
}

uint64_t FileAppender::FlushCount() const { return writer_ ? writer_->FlushCount() : 0; }
bool FileAppender::WaitForFlushCount(uint64_t count, std::chrono::milliseconds timeout) {
  // False without a writer, even for count 0, since no flush can happen.
  return writer_ && writer_->WaitForFlushCount(count, timeout);
}

uint64_t FileAppender::DroppedCount() const { return writer_ ? writer_->DroppedCount() : 0; }

}  // namespace VK::Log4Tarn
