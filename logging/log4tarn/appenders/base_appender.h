#pragma once
// Appender bases: the env and level test, and the layout that formats.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/log4tarn/appenders/iappender.h"
#include "logging/log4tarn/configurations/configuration.h"
#include "logging/log4tarn/pattern_helper.h"

namespace VK::Log4Tarn {

class BaseAppender : public IAppender {
 public:
  void OnInitialize(const Configurations::ConfigsReader& configs) override;
  // True when the env includes a built player and the level passes the type.
  bool HandleLogEvent(LogEvent& event) override;
  Env env() const override { return static_cast<Env>(env_.load(std::memory_order_relaxed)); }
  void set_env(Env env) override { env_.store(static_cast<int32_t>(env), std::memory_order_relaxed); }
  LogLevel logLevel() const { return static_cast<LogLevel>(logLevel_.load(std::memory_order_relaxed)); }
  void set_logLevel(LogLevel level) { logLevel_.store(static_cast<int32_t>(level), std::memory_order_relaxed); }
  bool CheckLevel(LogType type) const { return logLevel_.load(std::memory_order_relaxed) >= static_cast<int32_t>(type); }

 private:
  std::atomic<int32_t> env_{static_cast<int32_t>(Env::All)};
  std::atomic<int32_t> logLevel_{static_cast<int32_t>(LogLevel::All)};
};

class LayoutAppender : public BaseAppender {
 public:
  void OnInitialize(const Configurations::ConfigsReader& configs) override;
  // Base test, then replaces the event's message with its formatted text.
  bool HandleLogEvent(LogEvent& event) override;
  // Formats with this appender's layout.
  std::string FormatMessage(ULogger* logger, LogType type, const engine::Value& message);
  // Appends the formatted text to out (the allocation-free form of FormatMessage).
  void FormatMessageTo(std::string& out, ULogger* logger, LogType type, const engine::Value& message);
  void FormatTextTo(std::string& out, ULogger* logger, LogType type, std::string_view text);

  const Configurations::Layout& layout() const { return _layout; }
  void set_layout(Configurations::Layout layout);

 private:
  // The compiled layout; null passes the text through.
  const PatternHelper::CompiledPattern* CompiledLayout();

  Configurations::Layout _layout;
  std::mutex compiled_mutex_;
  std::atomic<const PatternHelper::CompiledPattern*> compiled_{nullptr};
  std::atomic<uint64_t> compiled_generation_{0};  // 0: not compiled yet
  // Every pattern compiled for this appender; a formatting thread may still use an old one.
  std::vector<std::shared_ptr<const PatternHelper::CompiledPattern>> kept_;
};

}  // namespace VK::Log4Tarn
