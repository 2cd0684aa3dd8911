/*
 * Collects log messages that a console listener delivers and serves them as shared, immutable
 * entries. SetEnable hooks the listener up; from then on OnReceiveLog appends each message, drops
 * an older one when the list is over its limit, and bumps a version counter. Readers compare that
 * counter without the lock and take a new snapshot once it has moved. The other state sits behind
 * one non-recursive mutex, so a method must not call another locking method while it holds it.
 */
#include "logging/ulog/ulog_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/engine/app/application.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"

namespace ULog {

namespace {

struct State {
  std::mutex mutex;
  std::vector<std::shared_ptr<const ULogCache::Entry>> entries;
  bool hasWarning = false;
  bool hasError = false;
  // Where the search for a removable entry resumes; it matters only while keepErrorLog is on.
  int32_t nextToBeRemoveLogIndex = 0;
  bool keepErrorLog = false;
  bool enable = false;
  engine::LogConsole* console = nullptr;
  engine::LogConsole::ListenerId listener = 0;
  // Atomic so that Version() can be polled without taking the mutex.
  std::atomic<uint64_t> version{0};
};

State& S() {
  // Never deleted, so a message arriving on another thread during shutdown still finds a live
  // mutex.
  static auto* state = new State();
  return *state;
}

const int g_reset = engine::RegisterReset([] { ULogCache::ResetForTests(); });

bool IsErrorKind(engine::LogType t) { return engine::IsErrorLogType(t); }

// Under the lock: the entry to drop when the cache is full.
int32_t CalculateToBeRemoveLogIndex() {
  State& s = S();
  const int32_t count = static_cast<int32_t>(s.entries.size());
  if (!s.keepErrorLog) {
    s.nextToBeRemoveLogIndex = 0;
    return 0;
  }
  // Erasing at the returned index moves the following entry into it, so the next scan can resume
  // there. With E, L, E, L (E an error) the scan returns 1; the erase leaves E, E, L, and the next
  // scan moves on from 1 to 2.
  while (s.nextToBeRemoveLogIndex < count && IsErrorKind(s.entries[static_cast<size_t>(s.nextToBeRemoveLogIndex)]->type)) {
    ++s.nextToBeRemoveLogIndex;
  }
  // With only errors from the resume point on, the oldest entry goes instead.
  return s.nextToBeRemoveLogIndex < count ? s.nextToBeRemoveLogIndex : 0;
}

// The returned pointer keeps the entry alive after the lock is released, even if it is evicted
// meanwhile. Count() and At() lock separately, so an index can go stale between the two; a
// Snapshot does not.
std::shared_ptr<const ULogCache::Entry> At(int32_t index) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (index < 0 || index >= static_cast<int32_t>(S().entries.size())) throw engine::ArgumentOutOfRangeError("index");
  return S().entries[static_cast<size_t>(index)];
}

}  // namespace

int32_t ULogCache::Count() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return static_cast<int32_t>(S().entries.size());
}

std::string ULogCache::GetCondition(int32_t index) { return At(index)->condition; }
std::string ULogCache::GetStackTraces(int32_t index) { return At(index)->stackTrace; }
engine::LogType ULogCache::GetLogType(int32_t index) { return At(index)->type; }

std::vector<std::shared_ptr<const ULogCache::Entry>> ULogCache::Snapshot() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().entries;
}

std::vector<std::shared_ptr<const ULogCache::Entry>> ULogCache::Snapshot(uint64_t& version) {
  std::lock_guard<std::mutex> lock(S().mutex);
  // Writers bump the version under this same lock, so the number and the copied list belong
  // together.
  version = S().version.load(std::memory_order_relaxed);
  return S().entries;
}

uint64_t ULogCache::Version() { return S().version.load(std::memory_order_acquire); }

bool ULogCache::hasError() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().hasError;
}

bool ULogCache::hasWarning() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().hasWarning;
}

void ULogCache::SetEnable(bool enable) {
  (void)g_reset;
  engine::LogConsole* console = engine::LogConsole::Current();
  std::lock_guard<std::mutex> lock(S().mutex);
  // A repeated call must not register a second listener.
  if (S().enable == enable) return;
  S().enable = enable;
  if (enable) {
    if (!console) return;
    S().console = console;
    S().listener = console->AddThreadedListener(
        [](const std::string& text, const std::string& stack, engine::LogType type) { OnReceiveLog(text, stack, type); });
  } else if (S().console) {
    // Removing waits for calls in flight, which take our lock: release it first.
    auto* c = S().console;
    auto id = S().listener;
    // Cleared before the unlock, so a call that gets in meanwhile does not remove the same
    // listener again.
    S().console = nullptr;
    S().mutex.unlock();
    // Once another console is current, c is only compared and not dereferenced.
    if (engine::LogConsole::Current() == c) c->RemoveThreadedListener(id);
    // The lock_guard unlocks at the end of the scope, so the mutex must be held again by then.
    S().mutex.lock();
  }
}

bool ULogCache::Enable() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().enable;
}

bool ULogCache::keepErrorLog() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().keepErrorLog;
}

void ULogCache::SetKeepErrorLog(bool keep) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().keepErrorLog = keep;
}

void ULogCache::OnReceiveLog(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  // Built before locking, so copying the strings does not hold up other threads.
  auto entry = std::make_shared<const Entry>(Entry{type, condition, stackTrace});
  std::lock_guard<std::mutex> lock(S().mutex);
  auto& entries = S().entries;
  if (static_cast<int32_t>(entries.size()) > kMaxCacheCount) {
    entries.erase(entries.begin() + CalculateToBeRemoveLogIndex());
  }
  entries.push_back(std::move(entry));
  if (type == engine::LogType::Error) S().hasError = true;
  if (type == engine::LogType::Warning) S().hasWarning = true;
  S().version.fetch_add(1, std::memory_order_release);
}

void ULogCache::Clear() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().entries.clear();
  S().hasError = S().hasWarning = false;
  S().nextToBeRemoveLogIndex = 0;
  S().version.fetch_add(1, std::memory_order_release);
}

std::string ULogCache::ToPlainText() {
  std::string out;
  // Works on a snapshot, so messages can keep arriving while the text is built.
  for (const auto& e : Snapshot()) {
    out += "[";
    out += engine::LogTypeName(e->type);
    out += "]\n";
    out += e->condition;
    out += "\n";
    out += e->stackTrace;
    out += "\n";
  }
  return out;
}

std::string ULogCache::LogFilePath() { return engine::Application::persistentDataPath() + "/logs/tarn_debug.log"; }

std::string ULogCache::SaveToFile() {
  const std::string path = LogFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::string text = ToPlainText();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // Tested after close(), so a failure while flushing the last buffered bytes is reported too.
  if (!out) throw engine::IOError("cannot write " + path);
  return path;
}

bool ULogCache::DeleteLogFileIfExists() {
  // The error_code overload does not throw for file system errors: a missing file and a failed
  // removal both give false.
  std::error_code ec;
  return std::filesystem::remove(LogFilePath(), ec);
}

void ULogCache::ResetForTests() {
  // Must come before the lock below, because SetEnable takes the same mutex.
  SetEnable(false);
  std::lock_guard<std::mutex> lock(S().mutex);
  S().entries.clear();
  S().hasError = S().hasWarning = false;
  S().nextToBeRemoveLogIndex = 0;
  S().keepErrorLog = false;
  S().console = nullptr;
  S().version.fetch_add(1);
}

}  // namespace ULog
