#include "logging/file_roller/rolling_file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "logging/file_roller/file_rollers.h"
#include "platform/engine/base/errors.h"

namespace VK::FileRoller {

namespace {
constexpr size_t kSpillSize = 64 * 1024;
}

BaseRollingFileStream::BaseRollingFileStream(std::string path) : _filePath(std::move(path)) {
  auto slash = _filePath.rfind('/');
  if (slash == std::string::npos) {
    _fileName = _filePath;
  } else {
    _dir = _filePath.substr(0, slash == 0 ? 1 : slash);
    _fileName = _filePath.substr(slash + 1);
  }
}

BaseRollingFileStream::~BaseRollingFileStream() {
  if (fd_ >= 0) {
    try {
      Flush();
    } catch (...) {
    }
    ::close(fd_);
  }
}

void BaseRollingFileStream::EnsureFileStream() {
  if (fd_ >= 0) return;
  EnsureDirectory(_dir);
  BeforeFileStreamCreate();
  const bool existed = PathExists(_filePath);
  int fd = ::open(_filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw engine::IOError("cannot open " + _filePath + ": " + std::strerror(errno));
  struct stat st;
  file_size_ = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  fd_ = fd;
  OnFileStreamCreated(!existed);
}

void BaseRollingFileStream::Write(std::string_view bytes) { Append(bytes, false); }

void BaseRollingFileStream::WriteLine(std::string_view line) { Append(line, true); }

void BaseRollingFileStream::Append(std::string_view bytes, bool line_end) {
  if (IsOpen() && ShouldRollBeforeWrite()) {
    Flush();
    Close();
    StartRoll();
  }
  EnsureFileStream();
  buffer_.append(bytes.data(), bytes.size());
  if (line_end) {
    buffer_.push_back('\n');
    ++accepted_lines_;
  }
  if (buffer_.size() >= kSpillSize) Flush();
  RollIfNeed();
}

void BaseRollingFileStream::Flush() {
  if (buffer_.empty()) return;
  if (fd_ < 0) EnsureFileStream();  // bytes kept from a failed write go to the reopened file
  // On failure the buffer keeps what was not written, so a retry writes it.
  size_t done = 0;
  try {
    while (done < buffer_.size()) {
      ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw engine::IOError("cannot write " + _filePath + ": " + std::strerror(errno));
      }
      done += static_cast<size_t>(n);
      file_size_ += n;
    }
  } catch (...) {
    buffer_.erase(0, done);
    throw;
  }
  buffer_.clear();
}

void BaseRollingFileStream::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    // kept for the next open
  }
  ::close(fd_);
  fd_ = -1;
  file_size_ = 0;
  OnFileStreamClosed();
}

void BaseRollingFileStream::Roll() {
  Close();
  // Without a live file there is nothing to turn into a backup; shifting the
  // backups anyway would push the oldest one out for a run that wrote nothing.
  if (PathExists(_filePath)) StartRoll();
}

void BaseRollingFileStream::RollIfNeed() {
  if (!ShouldRoll()) return;
  Flush();
  Close();
  StartRoll();
}

// ---------------------------------------------------------------- indexed

IndexedRollingFileStream::IndexedRollingFileStream(std::string path, Options options)
    : BaseRollingFileStream(std::move(path)),
      _maxFileSize(std::max(10240, options.maxFileSize)),
      _maxBackups(std::max(1, options.maxBackups)),
      _keepExts(options.keepExts) {}

bool IndexedRollingFileStream::ShouldRoll() { return IsOpen() && Length() != 0 && Length() >= _maxFileSize; }

void IndexedRollingFileStream::StartRoll() { IndexedFileRoller(_dir, _fileName, _keepExts, _maxBackups).Roll(); }

// ---------------------------------------------------------------- dated

DateRollingFileStream::DateRollingFileStream(std::string path, Options options, RollClock clock)
    : BaseRollingFileStream(std::move(path)),
      _maxBackups(std::max(1, options.maxBackups)),
      _maxFileSize(std::max(10240, options.maxFileSize)),
      _keepExt(options.keepExt),
      clock_(clock ? std::move(clock) : DefaultRollClock()) {
  _creationTime = clock_();
}

std::string DateRollingFileStream::CreationMarkPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + ".created";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".created";
}

std::optional<engine::DateTime> DateRollingFileStream::ReadCreationTime(const std::string& path) {
  std::ifstream in(CreationMarkPath(path));
  std::string text;
  if (in && std::getline(in, text)) {
    if (auto t = engine::ParseExactDateTime(text, "yyyy-MM-dd HH:mm:ss")) return t;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::time_t mtime = st.st_mtime;
  std::tm local{};
  ::localtime_r(&mtime, &local);
  return engine::DateTime::Make(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                std::min(local.tm_sec, 59));
}

void DateRollingFileStream::WriteCreationTime(const std::string& path, const engine::DateTime& time) {
  std::ofstream out(CreationMarkPath(path), std::ios::trunc);
  out << engine::FormatDateTime(time, "yyyy-MM-dd HH:mm:ss") << "\n";
}

bool DateRollingFileStream::ShouldRoll() {
  if (!_creationTime.SameDate(clock_())) return true;
  return Length() >= _maxFileSize;
}

bool DateRollingFileStream::ShouldRollBeforeWrite() { return !_creationTime.SameDate(clock_()); }

void DateRollingFileStream::RollDated(const engine::DateTime& fileDate) {
  DatedFileRoller(_dir, _fileName, _keepExt, _maxBackups, fileDate).Roll();
}

void DateRollingFileStream::StartRoll() { RollDated(_creationTime); }

void DateRollingFileStream::BeforeFileStreamCreate() {
  if (!PathExists(_filePath)) return;
  if (auto created = ReadCreationTime(_filePath)) {
    _creationTime = *created;
    if (!_creationTime.SameDate(clock_())) RollDated(_creationTime);
  }
}

void DateRollingFileStream::OnFileStreamCreated(bool created) {
  if (created) {
    _creationTime = clock_();
    WriteCreationTime(_filePath, _creationTime);
  } else if (auto t = ReadCreationTime(_filePath)) {
    _creationTime = *t;
  }
}

}  // namespace VK::FileRoller
