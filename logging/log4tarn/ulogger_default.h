#pragma once
// The one category logger implementation. It configures itself from the
// configurator on first use. Safe for log calls from any thread: the level is
// atomic, the appender list is an immutable snapshot swapped on change, and the
// first configuration runs once while other threads wait for it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/log4tarn/ulogger.h"

namespace VK::Log4Tarn {

class ULoggerDefault final : public ULogger {
 public:
  explicit ULoggerDefault(std::string catagory);
  ~ULoggerDefault() override;

  void ClearAppenders() override;
  const std::string& catagory() const override { return _catagory; }
  bool IsOn(LogType type) override {
    if (!_isConfigurated.load(std::memory_order_acquire)) ConfigurateIfNot();
    return _logLevel.load(std::memory_order_relaxed) >= static_cast<int32_t>(type);
  }
  LogLevel level() override;
  void set_level(LogLevel level) override;
  void Append(std::shared_ptr<IAppender> appender) override;

  bool IsConfigurated() const { return _isConfigurated.load(std::memory_order_acquire); }
  // The current appenders, in call order.
  std::vector<std::shared_ptr<IAppender>> Appenders() const;

  // Back to a fresh logger (level All, no appenders, not configured). Tests only.
  void ResetToUnconfigured();

 protected:
  void Write(LogType type, const engine::Value& message) override;
  void WriteText(LogType type, std::string_view text) override;

 private:
  using AppenderList = std::vector<std::shared_ptr<IAppender>>;

  void ConfigurateIfNot();
  void SwapAppenders(AppenderList list);

  std::atomic<const AppenderList*> _appenders;
  std::atomic<int32_t> _logLevel{static_cast<int32_t>(LogLevel::All)};
  const std::string _catagory;
  std::atomic<bool> _isConfigurated{false};

  std::mutex config_mutex_;                   // held by the thread that configures
  std::atomic<std::thread::id> configuring_;  // that thread, while it configures
  mutable std::mutex lists_mutex_;
  // Every list this logger has published; readers may still walk an old one, so
  // they are kept until the logger is reset.
  std::vector<std::unique_ptr<const AppenderList>> lists_;
};

}  // namespace VK::Log4Tarn
