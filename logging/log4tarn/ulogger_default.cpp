/*
 * Carries one category's messages from the level test to its appenders, and sets the logger up
 * through the Configurator on first use. Writers read the current appender list through an atomic
 * pointer without a lock; a change copies the list under lists_mutex_ and publishes the copy.
 * Replaced lists stay owned by lists_, so a loop that is still walking one stays valid. Exceptions
 * are caught per appender, so the ones after a failing appender still get the message.
 */
#include "logging/log4tarn/ulogger_default.h"

#include <optional>
#include <set>

#include "logging/log4tarn/appenders/iappender.h"
#include "logging/log4tarn/configurator.h"
#include "logging/util/console.h"
#include "platform/engine/base/errors.h"

namespace VK::Log4Tarn {

namespace {

// An appender that throws is reported once, then stays quiet.
void ReportAppenderFailure(const IAppender* appender, const std::string& catagory, const std::string& what) {
  static std::mutex mutex;
  static std::set<const IAppender*> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The set is keyed by address and shared by all loggers, so an appender used by two categories
    // is reported for whichever fails first.
    if (!reported.insert(appender).second) return;
  }
  tarnlog::ConsoleError("appender failed while logging for " + catagory + ": " + what);
}

}  // namespace

ULoggerDefault::ULoggerDefault(std::string catagory) : _catagory(std::move(catagory)) {
  // An empty list is published at once so that readers can dereference _appenders without a null
  // test.
  auto empty = std::make_unique<const AppenderList>();
  _appenders.store(empty.get(), std::memory_order_release);
  lists_.push_back(std::move(empty));
}

ULoggerDefault::~ULoggerDefault() = default;

void ULoggerDefault::ConfigurateIfNot() {
  // Pairs with the release store at the end: a thread that sees true also sees the level and
  // appenders the configurator set.
  if (_isConfigurated.load(std::memory_order_acquire)) return;
  // The configurator's own calls on this logger (clear, level, append) come back here.
  if (configuring_.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
  // Declared before the lock because destructors run in reverse order, which keeps the deferral
  // alive until the mutex is free.
  tarnlog::DeferredConsole defer;  // set-up messages go out once the lock is released
  std::lock_guard<std::mutex> lock(config_mutex_);
  // Threads that waited on the mutex find the work done and must not configure a second time.
  if (_isConfigurated.load(std::memory_order_acquire)) return;
  // Lets the configurator's nested calls return early; locking this non-recursive mutex again on
  // the same thread would be undefined.
  configuring_.store(std::this_thread::get_id(), std::memory_order_release);
  try {
    Configurator::ConfigurateLogger(*this, _catagory);
  } catch (const std::exception& e) {
    tarnlog::ConsoleWarning("failed to configure logger " + _catagory + ": " + engine::DescribeError(e));
  } catch (...) {
    tarnlog::ConsoleWarning("failed to configure logger " + _catagory);
  }
  configuring_.store(std::thread::id(), std::memory_order_release);
  // Set after a failure too, so a failing configuration is not tried again on every call.
  _isConfigurated.store(true, std::memory_order_release);
}

LogLevel ULoggerDefault::level() {
  ConfigurateIfNot();
  return static_cast<LogLevel>(_logLevel.load(std::memory_order_relaxed));
}

void ULoggerDefault::set_level(LogLevel level) {
  ConfigurateIfNot();
  _logLevel.store(static_cast<int32_t>(level), std::memory_order_relaxed);
}

void ULoggerDefault::SwapAppenders(AppenderList list) {
  auto next = std::make_unique<const AppenderList>(std::move(list));
  _appenders.store(next.get(), std::memory_order_release);
  lists_.push_back(std::move(next));
}

void ULoggerDefault::Append(std::shared_ptr<IAppender> appender) {
  // Configuring first keeps a later first use from clearing the appender added here.
  ConfigurateIfNot();
  if (!appender) return;
  // Held over load, copy and publish; otherwise two appends at once could start from the same list
  // and lose one.
  std::lock_guard<std::mutex> lock(lists_mutex_);
  AppenderList list = *_appenders.load(std::memory_order_acquire);
  list.push_back(std::move(appender));
  SwapAppenders(std::move(list));
}

void ULoggerDefault::ClearAppenders() {
  ConfigurateIfNot();
  std::lock_guard<std::mutex> lock(lists_mutex_);
  // Repeated clears publish nothing new, so lists_ does not grow.
  if (_appenders.load(std::memory_order_acquire)->empty()) return;
  SwapAppenders({});
}

std::vector<std::shared_ptr<IAppender>> ULoggerDefault::Appenders() const {
  return *_appenders.load(std::memory_order_acquire);
}

void ULoggerDefault::ResetToUnconfigured() {
  // Same lock order as configuring, where Append takes lists_mutex_ while config_mutex_ is held.
  std::lock_guard<std::mutex> config_lock(config_mutex_);
  std::lock_guard<std::mutex> lock(lists_mutex_);
  // Frees the old lists, so no thread may still be logging through this logger.
  lists_.clear();
  auto empty = std::make_unique<const AppenderList>();
  _appenders.store(empty.get(), std::memory_order_release);
  lists_.push_back(std::move(empty));
  _logLevel.store(static_cast<int32_t>(LogLevel::All), std::memory_order_relaxed);
  _isConfigurated.store(false, std::memory_order_release);
}

void ULoggerDefault::WriteText(LogType type, std::string_view text) {
  const AppenderList& list = *_appenders.load(std::memory_order_acquire);
  std::optional<engine::Value> value;  // made once, for appenders that want an event
  for (const auto& appender : list) {
    try {
      bool used = false;
      // True means the appender dealt with the plain text, and no event is made for it.
      if (appender->HandleText(this, type, text, used)) continue;
      if (!value) value.emplace(text);
      LogEvent event{this, type, *value};
      appender->HandleLogEvent(event);
    } catch (const std::exception& e) {
      ReportAppenderFailure(appender.get(), _catagory, engine::DescribeError(e));
    } catch (...) {
      ReportAppenderFailure(appender.get(), _catagory, "unknown error");
    }
  }
}

void ULoggerDefault::Write(LogType type, const engine::Value& message) {
  const AppenderList& list = *_appenders.load(std::memory_order_acquire);
  for (const auto& appender : list) {
    LogEvent event{this, type, message};
    try {
      appender->HandleLogEvent(event);
    } catch (const std::exception& e) {
      ReportAppenderFailure(appender.get(), _catagory, engine::DescribeError(e));
    } catch (...) {
      ReportAppenderFailure(appender.get(), _catagory, "unknown error");
    }
  }
}

}  // namespace VK::Log4Tarn
