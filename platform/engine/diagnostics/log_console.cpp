#include "platform/engine/diagnostics/log_console.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/engine/base/errors.h"

namespace engine {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

namespace {

void WriteStderr(LogType type, const std::string& text, const std::string& stack) {
  std::string line = "[";
  line += LogTypeName(type);
  line += "] ";
  line += text;
  line += '\n';
  if (!stack.empty()) {
    line += stack;
    if (stack.back() != '\n') line += '\n';
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
}

struct Slot {
  LogConsole::ListenerId id = 0;
  LogConsole::Listener fn;
  int active = 0;        // calls running now; guarded by the core's mutex
  bool removed = false;  // guarded by the core's mutex
};

// The listener calls the current thread is inside, innermost last.
thread_local std::vector<const Slot*> t_in_call;
thread_local int t_depth = 0;

bool InCall(const Slot* s) { return std::find(t_in_call.begin(), t_in_call.end(), s) != t_in_call.end(); }

}  // namespace

struct LogConsole::Core {
  std::mutex mutex;
  std::condition_variable idle;
  std::vector<std::shared_ptr<Slot>> listeners;
  std::deque<LogEntry> entries;
  size_t limit = kDefaultEntryLimit;
  bool capture = true;
  bool echo = false;
  bool closed = false;
  ListenerId next_id = 1;

  void Log(LogType type, std::string text, std::string stack) {
    std::vector<std::shared_ptr<Slot>> snapshot;
    bool echo_now;
    const bool dispatch = t_depth < kMaxListenerDepth;
    {
      std::lock_guard lock(mutex);
      if (capture) {
        entries.push_back(LogEntry{type, text, stack});
        while (entries.size() > limit) entries.pop_front();
      }
      echo_now = echo || closed;
      if (dispatch && !closed) snapshot = listeners;
    }
    if (echo_now) WriteStderr(type, text, stack);
    if (snapshot.empty()) return;
    ++t_depth;
    for (auto& slot : snapshot) {
      {
        std::lock_guard lock(mutex);
        if (slot->removed) continue;
        ++slot->active;
      }
      t_in_call.push_back(slot.get());
      try {
        slot->fn(text, stack, type);
      } catch (const std::exception& e) {
        std::string what = "A log listener threw: ";
        what += DescribeError(e);
        WriteStderr(LogType::Exception, what, {});
      } catch (...) {
        WriteStderr(LogType::Exception, "A log listener threw an unknown error.", {});
      }
      t_in_call.pop_back();
      {
        std::lock_guard lock(mutex);
        if (--slot->active == 0 && slot->removed) idle.notify_all();
      }
    }
    --t_depth;
  }

  // Marks the slot removed and waits for its calls on other threads to finish.
  // Called with `lock` held; returns with it held.
  void Retire(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Slot>& slot) {
    slot->removed = true;
    if (InCall(slot.get())) return;  // removing itself from inside its own call: cannot wait for itself
    idle.wait(lock, [&] { return slot->active == 0; });
    slot->fn = nullptr;  // never called again; drop what it captured now, on this thread
  }

  void Close() {
    std::unique_lock lock(mutex);
    closed = true;
    auto all = std::move(listeners);
    listeners.clear();
    for (auto& s : all) Retire(lock, s);
  }
};

namespace {
std::mutex g_current_mutex;
LogConsole* g_current = nullptr;
std::shared_ptr<LogConsole::Core> g_current_core;

std::shared_ptr<LogConsole::Core> CurrentCore() {
  std::lock_guard lock(g_current_mutex);
  return g_current_core;
}
}  // namespace

LogConsole::LogConsole() : core_(std::make_shared<Core>()) {}

LogConsole::~LogConsole() {
  {
    std::lock_guard lock(g_current_mutex);
    if (g_current == this) {
      g_current = nullptr;
      g_current_core.reset();
    }
  }
  core_->Close();
}

void LogConsole::Log(LogType type, std::string text, std::string stack) {
  core_->Log(type, std::move(text), std::move(stack));
}

LogConsole::ListenerId LogConsole::AddThreadedListener(Listener listener) {
  if (!listener) return 0;
  auto slot = std::make_shared<Slot>();
  slot->fn = std::move(listener);
  std::lock_guard lock(core_->mutex);
  slot->id = core_->next_id++;
  core_->listeners.push_back(slot);
  return slot->id;
}

bool LogConsole::RemoveThreadedListener(ListenerId id) {
  std::unique_lock lock(core_->mutex);
  auto& v = core_->listeners;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& s) { return s->id == id; });
  if (it == v.end()) return false;
  auto slot = *it;
  v.erase(it);
  core_->Retire(lock, slot);
  return true;
}

int LogConsole::ThreadedListenerCount() const {
  std::lock_guard lock(core_->mutex);
  return static_cast<int>(core_->listeners.size());
}

std::vector<LogEntry> LogConsole::Entries() const {
  std::lock_guard lock(core_->mutex);
  return std::vector<LogEntry>(core_->entries.begin(), core_->entries.end());
}

void LogConsole::ClearEntries() {
  std::lock_guard lock(core_->mutex);
  core_->entries.clear();
}

size_t LogConsole::EntryCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->entries.size();
}

void LogConsole::SetEntryLimit(size_t limit) {
  std::lock_guard lock(core_->mutex);
  core_->limit = limit;
  while (core_->entries.size() > limit) core_->entries.pop_front();
}

size_t LogConsole::EntryLimit() const {
  std::lock_guard lock(core_->mutex);
  return core_->limit;
}

void LogConsole::SetCaptureEntries(bool on) {
  std::lock_guard lock(core_->mutex);
  core_->capture = on;
}

void LogConsole::SetEchoToStderr(bool on) {
  std::lock_guard lock(core_->mutex);
  core_->echo = on;
}

LogConsole* LogConsole::Current() {
  std::lock_guard lock(g_current_mutex);
  return g_current;
}

void LogConsole::SetCurrent(LogConsole* console) {
  std::lock_guard lock(g_current_mutex);
  g_current = console;
  g_current_core = console ? console->core_ : nullptr;
}

void Debug::LogMessage(LogType type, std::string text, std::string stack) {
  // Holding the core keeps it valid even if its console is destroyed meanwhile.
  if (auto core = CurrentCore()) {
    core->Log(type, std::move(text), std::move(stack));
  } else {
    WriteStderr(type, text, stack);
  }
}

void Debug::Log(std::string_view text) { LogMessage(LogType::Log, std::string(text)); }
void Debug::LogWarning(std::string_view text) { LogMessage(LogType::Warning, std::string(text)); }
void Debug::LogError(std::string_view text) { LogMessage(LogType::Error, std::string(text)); }
void Debug::LogAssertion(std::string_view text) { LogMessage(LogType::Assert, std::string(text)); }
void Debug::LogException(const std::exception& e) { LogMessage(LogType::Exception, DescribeError(e)); }
void Debug::LogException(const std::exception_ptr& e) {
  if (e) LogMessage(LogType::Exception, DescribeError(e));
}

}  // namespace engine
