#pragma once
// The recent messages of the engine's log console, for the in-game console and
// the dump file "/logs/tarn_debug.log". Messages arrive on any thread; one lock
// guards the entries, and each entry keeps its kind, text and stack together.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"

namespace ULog {

class ULogCache {
 public:
  struct Entry {
    engine::LogType type = engine::LogType::Log;
    std::string condition;
    std::string stackTrace;
  };
  static constexpr int32_t kMaxCacheCount = 500;

  static int32_t Count();
  // Throw engine::ArgumentOutOfRangeError for an index outside the cache.
  static std::string GetCondition(int32_t index);
  static std::string GetStackTraces(int32_t index);
  static engine::LogType GetLogType(int32_t index);
  // The entries as they stand, oldest first (cheap: entries are shared).
  static std::vector<std::shared_ptr<const Entry>> Snapshot();
  // The same, with the Version() it was taken at.
  static std::vector<std::shared_ptr<const Entry>> Snapshot(uint64_t& version);
  // Bumped on every change; readers refresh their snapshot when it moves.
  static uint64_t Version();

  static bool hasError();
  static bool hasWarning();
  static void SetEnable(bool enable);
  static bool Enable();
  static bool keepErrorLog();
  static void SetKeepErrorLog(bool keep);

  static void OnReceiveLog(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  static void Clear();
  static std::string ToPlainText();
  static std::string LogFilePath();
  // Writes the dump; throws engine::IOError when the file cannot be written.
  static std::string SaveToFile();
  static bool DeleteLogFileIfExists();

  static void ResetForTests();
};

}  // namespace ULog
