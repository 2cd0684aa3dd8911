#pragma once
// Per-class loggers: one ULogSystem::Logger per class name, with info, warning
// and error switches and an optional output format (%m message, %d time of day
// on the 12-hour clock, %c class name), set from the YAML resource named by the
// build property "logConfigFile", else "ULogSystemConfig". Loggers write
// straight to the engine's log console. Safe from any thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logging/util/regex.h"
#include "platform/engine/base/format.h"
#include "platform/engine/base/type_info.h"

class ULogSystem {
 public:
  struct Filter {
    std::optional<std::string> outputFormat;
    std::optional<std::string> pattern;
    std::optional<bool> logEnable;
    std::optional<bool> warnEnable;
    std::optional<bool> errorEnable;
    std::optional<bool> editor;
    std::shared_ptr<const tarnlog::Regex> _regex;  // compiled when the configuration is read
  };

  struct Config {
    std::optional<std::vector<Filter>> filters;
    // The filters that apply to a class name, in order; nullopt when there are no filters.
    std::optional<std::vector<const Filter*>> GetFilters(const std::string& typeName) const;
    // Reads a YAML document; throws on bad YAML or a document that does not fit.
    static Config Parse(const std::string& yaml);
  };

  class Logger {
   public:
    static constexpr const char* TS_FORMAT = "hh:mm:ss";
    explicit Logger(std::string typeName) : _typeName(std::move(typeName)) {}

    template <class M>
    void Log(const M& message) {
      if (IsLogEnable()) Write(0, ToText(message));
    }
    template <class M>
    void Warn(const M& message) {
      if (IsWarnEnable()) Write(1, ToText(message));
    }
    template <class M>
    void Error(const M& message) {
      if (IsErrorEnable()) Write(2, ToText(message));
    }
    template <class... Args>
    void LogFormat(std::string_view format, const Args&... args) {
      if (IsLogEnable()) Write(0, engine::Format(format, args...));
    }
    template <class... Args>
    void WarnFormat(std::string_view format, const Args&... args) {
      if (IsWarnEnable()) Write(1, engine::Format(format, args...));
    }
    template <class... Args>
    void ErrorFormat(std::string_view format, const Args&... args) {
      if (IsErrorEnable()) Write(2, engine::Format(format, args...));
    }

    std::string FormatMessage(const std::string& message) const;
    static std::string timestamp();

    const std::string& typeName() const { return _typeName; }
    bool IsLogEnable() const { return logEnable_.load(std::memory_order_relaxed); }
    bool IsWarnEnable() const { return warnEnable_.load(std::memory_order_relaxed); }
    bool IsErrorEnable() const { return errorEnable_.load(std::memory_order_relaxed); }
    void SetLogEnable(bool on) { logEnable_.store(on, std::memory_order_relaxed); }
    void SetWarnEnable(bool on) { warnEnable_.store(on, std::memory_order_relaxed); }
    void SetErrorEnable(bool on) { errorEnable_.store(on, std::memory_order_relaxed); }
    std::optional<std::string> outputFormat() const;
    void SetOutputFormat(std::optional<std::string> format);

   private:
    template <class M>
    static std::string ToText(const M& message) {
      if constexpr (std::is_constructible_v<std::string, const M&>) {
        return std::string(message);
      } else {
        return engine::Value(message).ToString();
      }
    }
    static std::string ToText(std::nullptr_t) { return {}; }
    static std::string ToText(const char* message) { return message ? message : ""; }
    void Write(int kind, const std::string& message) const;

    const std::string _typeName;
    std::atomic<bool> logEnable_{true};
    std::atomic<bool> warnEnable_{true};
    std::atomic<bool> errorEnable_{true};
    mutable std::mutex format_mutex_;
    std::optional<std::string> outputFormat_;
  };

  static constexpr const char* DEFAULT_CONFIG = "ULogSystemConfig";

  static void Initialize(const std::string& configFileName);
  static bool ReloadConfig(const std::string& configFileName);
  static void ReloadConfigDefault();
  static void EnsureLogConfig();
  static Logger& GetLogger(const std::string& typeName);
  static Logger& GetLogger(const engine::TypeInfo& classType) { return GetLogger(classType.FullName()); }
  // Whether a configuration is installed.
  static bool HasConfig();

  // Forgets the configuration; loggers made so far stay valid but are reset to
  // fully on and are configured again on their next GetLogger. Tests only.
  static void ResetForTests();
};
