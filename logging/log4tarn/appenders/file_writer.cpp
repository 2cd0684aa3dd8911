/*
 * Moves log lines from the calling threads to a rolling file through one background thread,
 * started by the first queued line. Callers append to queue_ under mutex_; Run swaps that buffer
 * for its own empty one and does the file work with the lock released. Progress is kept as running
 * line counts (queued_, written_, flushed_), so a waiting caller notes the count it needs and
 * sleeps until the counter gets there. Lines that fail to write move to pending_ and go out before
 * newer ones. Stop is final: lines queued after it are ignored.
 */
#include "logging/log4tarn/appenders/file_writer.h"

#include "logging/util/console.h"
#include "platform/engine/base/errors.h"

namespace VK::Log4Tarn {

namespace {
constexpr auto kRetryDelay = std::chrono::milliseconds(1000);
constexpr auto kPoll = std::chrono::milliseconds(50);  // an injected clock may move without notice
// The longest a caller of Queue waits for room; a line still without room after that counts as
// dropped.
constexpr auto kRoomWait = std::chrono::milliseconds(5000);
}  // namespace

FileWriter::FileWriter(std::unique_ptr<FileRoller::BaseRollingFileStream> stream, int32_t flush_interval_ms,
                       FileRoller::RollClock clock, size_t max_queued)
    : max_queued_(max_queued),
      stream_(std::move(stream)),
      flush_interval_ms_(flush_interval_ms),
      clock_(clock ? std::move(clock) : FileRoller::DefaultRollClock()) {}

FileWriter::~FileWriter() { Stop(std::chrono::milliseconds(2000)); }

std::chrono::system_clock::time_point FileWriter::WallNow() const { return clock_().ToTimePoint(); }

// The caller holds mutex_. After Stop has set stop_ no new thread starts.
void FileWriter::EnsureThread() {
  if (!thread_.joinable() && !stop_) thread_ = std::thread([this] { Run(); });
}

void FileWriter::Queue(std::string_view line) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_) return;
  // Both bounds are tested before the push, so the last line may overshoot the byte bound: with
  // 33554431 bytes queued a line of 100 bytes is still taken, and the next one waits.
  auto full = [&] { return queue_.count() >= max_queued_ || queue_.bytes.size() >= kMaxQueuedBytes; };
  if (full()) {
    wake_.notify_one();
    // While the file works, wait for the writer to make room; a failing file drops.
    if (failing_ || !room_.wait_for(lock, kRoomWait, [&] { return !full() || failing_ || stop_; }) || full()) {
      ++dropped_;
      return;
    }
  }
  queue_.push(line);
  ++queued_;
  EnsureThread();
  // A writer that has nothing to do is woken at once; one that is busy or
  // waiting to flush picks the lines up on its own, and is nudged now and then
  // so a burst never waits long.
  if (writer_idle_ || (!writer_busy_ && (queue_.count() & 1023) == 0)) wake_.notify_one();
}

void FileWriter::HandleAppEvent(AppTrack::AppEvent appEvent) {
  if (appEvent.eventType != AppTrack::AppEventType::Quit &&
      appEvent.eventType != AppTrack::AppEventType::ExitingEditMode) {
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The lock makes this test reliable, since Queue starts the thread under the same mutex.
  if (!thread_.joinable()) return;  // nothing was ever written
  const uint64_t target = queued_;
  flush_target_ = std::max(flush_target_, target);
  close_target_ = target;
  close_pending_ = true;
  wake_.notify_one();
  // On a timeout close_pending_ stays set, so the writer still closes the file once it gets that
  // far.
  done_.wait_for(lock, std::chrono::milliseconds(2000), [&] { return !close_pending_ || stop_; });
}

bool FileWriter::FlushNow(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Fixes the goal at the time of the call: with queued_ at 10 and flushed_ at 7 this waits for
  // 10, and lines queued meanwhile do not prolong the wait.
  const uint64_t target = queued_;
  if (flushed_ >= target) return true;
  flush_target_ = std::max(flush_target_, target);
  EnsureThread();
  wake_.notify_one();
  return done_.wait_for(lock, timeout, [&] { return flushed_ >= target; });
}

bool FileWriter::WaitUntilWritten(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = queued_;
  // written_ rises in the middle of a pass, before the flush and close steps, so the busy flag is
  // needed to know that the pass has ended.
  return done_.wait_for(lock, timeout, [&] { return written_ >= target && !writer_busy_; });
}

uint64_t FileWriter::FlushCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flush_count_;
}

bool FileWriter::WaitForFlushCount(uint64_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return done_.wait_for(lock, timeout, [&] { return flush_count_ >= count; });
}

uint64_t FileWriter::DroppedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void FileWriter::Stop(std::chrono::milliseconds timeout) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return;
    if (thread_.joinable()) {
      const uint64_t target = queued_;
      flush_target_ = std::max(flush_target_, target);
      wake_.notify_one();
      done_.wait_for(lock, timeout, [&] { return flushed_ >= target; });
    }
    // Set after the bounded drain, because Run leaves as soon as it sees the flag, even with lines
    // still queued.
    stop_ = true;
    wake_.notify_all();
    room_.notify_all();
    done_.notify_all();
  }
  // Joined without the lock, which Run needs to see stop_ and return.
  if (thread_.joinable()) thread_.join();
  try {
    // With the thread gone, this thread may use stream_. Exceptions end here because the
    // destructor calls Stop, and one escaping a destructor would end the program.
    stream_->Close();
  } catch (...) {
  }
}

// done and offset advance together, as lines and as bytes. With lengths 5, 3 and 4 and a third
// line that is refused, they end at 2 and 8, which is where the retry resumes.
bool FileWriter::WriteLines(const Lines& lines, size_t& done, size_t& offset) {
  try {
    for (; done < lines.count(); ++done) {
      const uint32_t len = lines.lengths[done];
      // Compared after an exception to tell whether the line was taken; retrying a taken line
      // would write it twice.
      const uint64_t accepted = stream_->AcceptedLines();
      try {
        stream_->WriteLine(std::string_view(lines.bytes.data() + offset, len));
      } catch (...) {
        // A line the stream took before failing is on its way already.
        if (stream_->AcceptedLines() != accepted) {
          offset += len;
          ++done;
        }
        throw;
      }
      offset += len;
    }
    return true;
  } catch (const std::exception& e) {
    ReportFailure("write", e);
    return false;
  }
}

void FileWriter::ReportFailure(const char* what, const std::exception& e) {
  // Limits an outage to one console warning; Run clears the flag after the first good pass.
  if (error_reported_) return;
  error_reported_ = true;
  tarnlog::ConsoleWarning(std::string("log file ") + what + " failed, will retry: " + e.what());
}

bool FileWriter::TryFlush() {
  try {
    stream_->Flush();
    return true;
  } catch (const std::exception& e) {
    ReportFailure("flush", e);
    return false;
  }
}

void FileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  Lines batch;
  while (true) {
    // Wait for work: lines, a flush that is due or asked for, a close, or the end.
    while (true) {
      if (stop_) return;
      if (failing_) {
        if (Clock::now() >= retry_at_) break;
        // Sleeps in short steps until the retry is due. Early wakeups from Queue or FlushNow do
        // not bring the retry forward.
        wake_.wait_until(lock, std::min(retry_at_, Clock::now() + kPoll));
        continue;
      }
      if (!queue_.empty()) break;
      const bool unflushed = written_ > flushed_;
      // A close request needs a pass even when everything is flushed already, since the file may
      // still be open.
      if (close_pending_ || (unflushed && flush_target_ > flushed_)) break;
      if (unflushed) {
        auto due = last_flush_ + std::chrono::milliseconds(flush_interval_ms_);
        if (WallNow() >= due) break;
        // The due time is on the injected clock, which a timed wait cannot follow, so it is
        // checked again every 50 ms.
        wake_.wait_for(lock, kPoll);
        continue;
      }
      writer_idle_ = true;
      wake_.wait(lock);
      writer_idle_ = false;
    }
    writer_busy_ = true;
    // While failing, new lines stay in queue_ so that its bound applies; taking them here would
    // let pending_ grow with each retry.
    if (!failing_) {
      std::swap(batch, queue_);  // both keep their capacity
      room_.notify_all();
    }
    const uint64_t dropped_now = dropped_;
    lock.unlock();

    // Retry what an earlier error left, then the new batch.
    bool ok = true;
    uint64_t wrote = 0;
    if (!pending_.empty()) {
      size_t done = 0, offset = 0;
      ok = WriteLines(pending_, done, offset);
      wrote += done;
      pending_.bytes.erase(0, offset);
      pending_.lengths.erase(pending_.lengths.begin(), pending_.lengths.begin() + static_cast<std::ptrdiff_t>(done));
    }
    // The notice is left out of wrote because it was never counted in queued_. Counting it would
    // put written_ one ahead and release a waiter a line too early. With 40 drops reported and 55
    // now, it says 15.
    if (ok && dropped_now > dropped_reported_) {
      Lines notice;
      notice.push("[log] " + std::to_string(dropped_now - dropped_reported_) +
                  " lines were dropped while the log file could not be written");
      size_t done = 0, offset = 0;
      if (WriteLines(notice, done, offset)) dropped_reported_ = dropped_now;
    }
    if (!batch.empty()) {
      size_t done = 0, offset = 0;
      if (ok) {
        ok = WriteLines(batch, done, offset);
        wrote += done;
      }
      // Keeps the unwritten tail in order: if the second of three lines is refused, lines two and
      // three go to pending_.
      if (done < batch.count()) {
        pending_.bytes.append(batch.bytes, offset, std::string::npos);
        pending_.lengths.insert(pending_.lengths.end(), batch.lengths.begin() + static_cast<std::ptrdiff_t>(done),
                                batch.lengths.end());
      }
      batch.clear();
    }

    lock.lock();
    written_ += wrote;
    bool flush = false;
    if (ok) {
      const bool asked = flush_target_ > flushed_ || close_pending_;
      // last_flush_ starts at the clock's epoch, so with a present-day clock the first lines are
      // due at once.
      const auto due = last_flush_ + std::chrono::milliseconds(flush_interval_ms_);
      flush = written_ > flushed_ && (asked || WallNow() >= due);
    }
    if (flush) {
      const uint64_t reached = written_;
      lock.unlock();
      ok = TryFlush();
      lock.lock();
      if (ok) {
        flushed_ = reached;
        ++flush_count_;
        last_flush_ = WallNow();
      }
    }
    // Lines queued after the close request hold the close back for another pass, so they are
    // written before the file closes.
    if (ok && close_pending_ && written_ >= close_target_ && flushed_ >= close_target_ && queue_.empty()) {
      lock.unlock();
      stream_->Close();
      lock.lock();
      close_pending_ = false;
    }
    if (!ok) {
      failing_ = true;
      retry_at_ = Clock::now() + kRetryDelay;
      room_.notify_all();  // callers waiting for room drop instead
      lock.unlock();
      stream_->Close();  // reopened on the next attempt; unwritten bytes stay buffered
      lock.lock();
    } else if (failing_) {
      // From the next pass on queue_ is taken again, and a new failure is reported again.
      failing_ = false;
      error_reported_ = false;
    }
    writer_busy_ = false;
    done_.notify_all();
  }
}

}  // namespace VK::Log4Tarn
