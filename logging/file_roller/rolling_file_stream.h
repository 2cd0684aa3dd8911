#pragma once
// A log file that rolls: after every write the stream asks whether it is due
// (by size, or by size and calendar day) and a roll moves it into a backup.
// Writes are buffered in memory until Flush (or until the buffer is large).
// Not thread-safe: the file appender's one writer thread owns it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logging/file_roller/file_roll_util.h"

namespace VK::FileRoller {

class BaseRollingFileStream {
 public:
  explicit BaseRollingFileStream(std::string path);
  virtual ~BaseRollingFileStream();
  BaseRollingFileStream(const BaseRollingFileStream&) = delete;
  BaseRollingFileStream& operator=(const BaseRollingFileStream&) = delete;

  const std::string& path() const { return _filePath; }
  const std::string& dir() const { return _dir; }
  const std::string& fileName() const { return _fileName; }

  // Opens the file for appending when it is not open (creating folder and file).
  // Throws engine::IOError.
  void EnsureFileStream();
  bool IsOpen() const { return fd_ >= 0; }
  // Appends bytes, then rolls when due. Callers write a line and its line end
  // in one call, so a roll never separates them. Throws engine::IOError.
  void Write(std::string_view bytes);
  // Appends a line and its "\n" as one write, then rolls when due. A failure
  // after the line was taken (its spill to the file, or the roll) still
  // throws, but the line stays buffered and counts in AcceptedLines: the
  // caller must not hand it over again.
  void WriteLine(std::string_view line);
  // Lines WriteLine has taken so far.
  uint64_t AcceptedLines() const { return accepted_lines_; }
  // Hands the buffered bytes to the file. Throws engine::IOError.
  void Flush();
  // Flushes (best effort) and closes; the next write opens the file again. Bytes
  // that could not be written stay buffered for the next open.
  void Close();
  // Size of the open file with what is buffered; 0 when none is open.
  int64_t Length() const { return IsOpen() ? file_size_ + static_cast<int64_t>(buffer_.size()) : 0; }
  // Closes when open, then rolls when the live file exists.
  void Roll();
  void RollIfNeed();
  // Drops buffered bytes that could not be written (after an error).
  void DiscardBuffer() { buffer_.clear(); }

 protected:
  virtual bool ShouldRoll() = 0;
  // Asked before a write: a file that is already due (a new day) rolls first, so
  // the write lands in the new file.
  virtual bool ShouldRollBeforeWrite() { return false; }
  virtual void StartRoll() = 0;
  virtual void BeforeFileStreamCreate() {}
  virtual void OnFileStreamCreated(bool created) { (void)created; }
  virtual void OnFileStreamClosed() {}

  std::string _dir;
  std::string _fileName;
  std::string _filePath;

 private:
  // Buffers the bytes (and a line end), rolling first when the file is due.
  void Append(std::string_view bytes, bool line_end);

  int fd_ = -1;
  int64_t file_size_ = 0;
  uint64_t accepted_lines_ = 0;
  std::string buffer_;
};

class IndexedRollingFileStream : public BaseRollingFileStream {
 public:
  struct Options {
    int maxBackups = 3;
    int maxFileSize = 1048576;
    bool keepExts = true;
  };
  IndexedRollingFileStream(std::string path, Options options);

  int maxFileSize() const { return _maxFileSize; }
  int maxBackups() const { return _maxBackups; }

 protected:
  bool ShouldRoll() override;
  void StartRoll() override;

 private:
  int _maxFileSize;
  int _maxBackups;
  bool _keepExts;
};

// Rolls when the day changes (by the injected clock) or by size. The live file's
// creation time is kept beside it in a small marker file ("." + name +
// ".created"), written when the stream creates the file, because Linux file
// systems need not keep a creation time; without a marker the file's last
// write time stands in (its content is no newer than that).
class DateRollingFileStream : public BaseRollingFileStream {
 public:
  struct Options {
    int maxBackups = 3;
    int maxFileSize = 1048576;
    bool keepExt = true;
  };
  DateRollingFileStream(std::string path, Options options, RollClock clock = DefaultRollClock());

  // The marker file that holds a live file's creation time.
  static std::string CreationMarkPath(const std::string& path);
  // The recorded creation time of a file, when it exists.
  static std::optional<engine::DateTime> ReadCreationTime(const std::string& path);
  static void WriteCreationTime(const std::string& path, const engine::DateTime& time);

  const engine::DateTime& creationTime() const { return _creationTime; }

 protected:
  bool ShouldRoll() override;
  bool ShouldRollBeforeWrite() override;
  void StartRoll() override;
  void BeforeFileStreamCreate() override;
  void OnFileStreamCreated(bool created) override;

 private:
  void RollDated(const engine::DateTime& fileDate);

  int _maxBackups;
  int _maxFileSize;
  bool _keepExt;
  engine::DateTime _creationTime;
  RollClock clock_;
};

}  // namespace VK::FileRoller
