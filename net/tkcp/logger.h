#pragma once
// The reliable-UDP module's own logging interface and its default logger.
// Callers test isLogEnable() before they build a costly line (hex dumps,
// per-packet lines); lines that are "always" logged skip the test.
//
// LoggerUtil::defaultLogger() is read from every thread of the client; it is
// set once at set-up, before connections exist (the connection layer installs
// its own adapter then).

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/base/format.h"
#include "platform/engine/base/value.h"

namespace TKCP {

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual bool isLogEnable() const = 0;
  virtual void LogFormat(std::string_view format, std::span<const engine::Value> args) = 0;
  virtual void Log(std::string_view message) = 0;
  virtual void ErrorFormat(std::string_view format, std::span<const engine::Value> args) = 0;

  template <class... A>
  void LogF(std::string_view format, const A&... a) {
    const engine::Value args[] = {engine::Value(a)..., engine::Value()};
    LogFormat(format, std::span<const engine::Value>(args, sizeof...(A)));
  }
  template <class... A>
  void ErrorF(std::string_view format, const A&... a) {
    const engine::Value args[] = {engine::Value(a)..., engine::Value()};
    ErrorFormat(format, std::span<const engine::Value>(args, sizeof...(A)));
  }
};

class LoggerUtil {
 public:
  class TarnLogger;
  // The logger every TKCP class writes to; a TarnLogger when none was set.
  static ILogger& defaultLogger();
  // Replaces it for all later lines (null: back to a fresh TarnLogger on next read).
  static void setDefaultLogger(std::shared_ptr<ILogger> logger);
};

// Writes to the engine's log console: LogFormat and Log as information lines,
// ErrorFormat as error lines. The flags are stored only.
class LoggerUtil::TarnLogger : public ILogger {
 public:
  bool isLogEnable() const override { return _isLogEnable; }
  void LogFormat(std::string_view format, std::span<const engine::Value> args) override;
  void Log(std::string_view message) override;
  void ErrorFormat(std::string_view format, std::span<const engine::Value> args) override;
  virtual void setIsLogEnable(bool v) { _isLogEnable = v; }
  virtual void setIsWarnEnable(bool v) { _isWarnEnable = v; }
  virtual void setIsErrorEnable(bool v) { _isErrorEnable = v; }
  bool isWarnEnable() const { return _isWarnEnable; }
  bool isErrorEnable() const { return _isErrorEnable; }

 private:
  bool _isLogEnable = true;
  bool _isWarnEnable = true;
  bool _isErrorEnable = true;
};

namespace Utils {

// The module's hex dump: "\n" then lines of "[0000]  xx xx ... " with the
// printable characters after them. A full last line is followed by a padded
// empty line (48 + 1 spaces and an empty character column).
class BinUtils {
 public:
  static std::string getHex(std::span<const std::uint8_t> bytes);
  static std::string getHex(std::span<const std::uint8_t> bytes, int offset, int length);
  static std::uint8_t getPrintByte(std::uint8_t b) { return readable(b) ? b : static_cast<std::uint8_t>('.'); }
  static bool readable(std::uint8_t b) { return b >= 32 && b <= 126; }
};

}  // namespace Utils
}  // namespace TKCP
