#pragma once
// The writer thread behind a FileAppender (see file_appender.h for the rules it keeps).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/file_roller/rolling_file_stream.h"
#include "logging/log4tarn/app_track.h"

namespace VK::Log4Tarn {

class FileWriter {
 public:
  FileWriter(std::unique_ptr<FileRoller::BaseRollingFileStream> stream, int32_t flush_interval_ms,
             FileRoller::RollClock clock, size_t max_queued);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Copies the line into the queue (no allocation once the buffers have grown).
  void Queue(std::string_view line);
  // Quit and leaving edit mode: write what is queued (bounded in time), then close the file.
  void HandleAppEvent(AppTrack::AppEvent appEvent);
  bool FlushNow(std::chrono::milliseconds timeout);
  bool WaitUntilWritten(std::chrono::milliseconds timeout);
  // Drains (bounded in time) and ends the thread.
  void Stop(std::chrono::milliseconds timeout);

  uint64_t FlushCount() const;
  bool WaitForFlushCount(uint64_t count, std::chrono::milliseconds timeout);
  uint64_t DroppedCount() const;

 private:
  using Clock = std::chrono::steady_clock;
  // Lines back to back with their lengths; swapped whole between the callers and the writer.
  struct Lines {
    std::string bytes;
    std::vector<uint32_t> lengths;
    size_t count() const { return lengths.size(); }
    bool empty() const { return lengths.empty(); }
    void clear() {
      bytes.clear();
      lengths.clear();
    }
    void push(std::string_view line) {
      bytes.append(line.data(), line.size());
      lengths.push_back(static_cast<uint32_t>(line.size()));
    }
  };
  void Run();
  void EnsureThread();
  // Writer thread: writes lines from `done` on; false on an I/O error (the rest is kept for a retry).
  bool WriteLines(const Lines& lines, size_t& done, size_t& offset);
  bool TryFlush();
  // Writer thread: the first failure after a good stretch goes to the console.
  void ReportFailure(const char* what, const std::exception& e);
  std::chrono::system_clock::time_point WallNow() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // the writer waits here
  std::condition_variable done_;   // callers waiting for progress
  std::condition_variable room_;   // callers waiting for room in the queue
  Lines queue_;
  uint64_t queued_ = 0;    // lines ever queued (dropped ones excluded)
  uint64_t written_ = 0;   // lines handed to the stream
  uint64_t flushed_ = 0;   // lines known to be in the file
  uint64_t flush_target_ = 0;  // a caller wants everything up to here flushed
  uint64_t close_target_ = 0;  // ... and then the file closed
  uint64_t closed_at_ = 0;     // written_ when the file was last closed on request
  bool close_pending_ = false;
  bool stop_ = false;
  bool failing_ = false;
  bool writer_busy_ = false;
  bool writer_idle_ = false;  // waiting with nothing at all to do: wake it on the first line
  uint64_t dropped_ = 0;
  uint64_t dropped_reported_ = 0;
  uint64_t flush_count_ = 0;
  const size_t max_queued_;
  static constexpr size_t kMaxQueuedBytes = 32u << 20;
  std::thread thread_;

  // Writer thread only.
  std::unique_ptr<FileRoller::BaseRollingFileStream> stream_;
  Lines pending_;  // taken but not yet written (after an error)
  const int32_t flush_interval_ms_;
  FileRoller::RollClock clock_;
  std::chrono::system_clock::time_point last_flush_{};
  Clock::time_point retry_at_{};
  bool error_reported_ = false;
};

}  // namespace VK::Log4Tarn
