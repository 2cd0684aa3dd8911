#pragma once
// Levels, message types and the event handed to appenders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/base/value.h"

namespace VK::Log4Tarn {

// The threshold of a logger or appender. Any number works: a message of type t
// passes level l when l >= t as numbers.
enum class LogLevel : int32_t { Off = 0, Fatal = 1, Error = 2, Warn = 4, Info = 8, Debug = 16, All = 31 };

// The kind of one message.
enum class LogType : int32_t { Fatal = 1, Error = 2, Warn = 4, Info = 8, Debug = 16 };

inline bool LevelPasses(LogLevel level, LogType type) {
  return static_cast<int32_t>(level) >= static_cast<int32_t>(type);
}

// "Fatal", "Error", "Warn", "Info", "Debug"; the number for any other value.
std::string LogTypeName(LogType type);
// The same name without allocating; null for a value that names no type.
const char* LogTypeNameOrNull(LogType type);

// Matches a level name ignoring case, or a decimal number; nullopt otherwise.
std::optional<LogLevel> TryParseLogLevelName(std::string_view text);

class ULogger;

// One message on its way through the appenders. Each appender gets its own
// copy and may replace the message with its formatted text.
struct LogEvent {
  ULogger* logger = nullptr;
  LogType logType = LogType::Info;
  engine::Value message;
};

}  // namespace VK::Log4Tarn
