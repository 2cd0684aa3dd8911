#pragma once
// The engine's log console. Any thread may log. Threaded listeners are called
// with (text, stack, kind) on the thread that logged, outside the console's
// lock; a listener may log again (its messages reach the listeners once more,
// up to a small nesting depth, so a listener that logs cannot recurse without
// bound) and may add or remove listeners. Entries are captured for tests.
//
// Debug is the static façade the system logs through; it reaches the current
// console (the running Engine's) and writes to stderr when there is none. It is
// safe to log from any thread while the engine tears its console down.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/format.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception".
const char* LogTypeName(LogType type);
// Error, Assert and Exception.
inline bool IsErrorLogType(LogType type) {
  return type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
}

struct LogEntry {
  LogType type = LogType::Log;
  std::string text;
  std::string stack;
};

class LogConsole {
 public:
  using Listener = std::function<void(const std::string& text, const std::string& stack, LogType type)>;
  using ListenerId = int64_t;

  // How deep listeners may nest: a message logged by a listener that is itself
  // handling a message logged by a listener is captured but not dispatched.
  static constexpr int kMaxListenerDepth = 2;
  static constexpr size_t kDefaultEntryLimit = 10000;

  LogConsole();
  // Stops being current if it is, and waits for listener calls in flight on other threads.
  ~LogConsole();
  LogConsole(const LogConsole&) = delete;
  LogConsole& operator=(const LogConsole&) = delete;

  void Log(LogType type, std::string text, std::string stack = {});

  // Listener ids are never reused. Removing waits until calls of that listener
  // running on other threads have returned (not when called from inside it).
  ListenerId AddThreadedListener(Listener listener);
  bool RemoveThreadedListener(ListenerId id);
  int ThreadedListenerCount() const;

  // Captured entries, oldest first; at most EntryLimit() are kept (oldest dropped).
  std::vector<LogEntry> Entries() const;
  void ClearEntries();
  size_t EntryCount() const;
  void SetEntryLimit(size_t limit);
  size_t EntryLimit() const;
  // Whether entries are captured at all (on by default).
  void SetCaptureEntries(bool on);
  // Whether every message is also written to stderr ("[Kind] text"); off by default.
  void SetEchoToStderr(bool on);

  // The console Debug reaches. Set by the Engine; null when there is none.
  static LogConsole* Current();
  static void SetCurrent(LogConsole* console);

  struct Core;  // shared with in-flight Debug calls; internal

 private:
  std::shared_ptr<Core> core_;
};

// Static logging façade over LogConsole::Current().
class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void LogAssertion(std::string_view text);
  // Logs "<type name>: <message>" as an Exception-kind message.
  static void LogException(const std::exception& e);
  static void LogException(const std::exception_ptr& e);
  // Any kind, with an explicit stack text.
  static void LogMessage(LogType type, std::string text, std::string stack = {});

  // Composite-formatted variants: Debug::LogFormat("Read udid from memory:{0}", id).
  template <class... Args>
  static void LogFormat(std::string_view pattern, const Args&... args) {
    Log(Format(pattern, args...));
  }
  template <class... Args>
  static void LogWarningFormat(std::string_view pattern, const Args&... args) {
    LogWarning(Format(pattern, args...));
  }
  template <class... Args>
  static void LogErrorFormat(std::string_view pattern, const Args&... args) {
    LogError(Format(pattern, args...));
  }
};

}  // namespace engine
