/*
 * Makes appenders by name and caches them. GetAppender looks in the cache, then reads the
 * configuration record, finds a factory for its type and lets the new appender initialise itself
 * from the record. A filter appender asks for its targets during that step, so GetAppender
 * re-enters on the same thread; the recursive mutex permits this and the making list catches
 * loops.
 */
#include "logging/log4tarn/appenders/appenders_manager.h"

#include <map>
#include <mutex>
#include <vector>

#include "logging/log4tarn/configurator.h"
#include "logging/util/console.h"
#include "platform/engine/base/errors.h"

namespace VK::Log4Tarn {

namespace {

struct State {
  std::recursive_mutex mutex;  // held while an appender is made; a filter's set-up comes back in
  std::map<std::string, std::shared_ptr<IAppender>> appenders;
  std::vector<std::string> making;  // names being made, outermost first
};

State& S() {
  static auto* state = new State();
  return *state;
}

}  // namespace

std::optional<AppenderFactory> AppendersManager::TryGetAppenderType(const std::string& typeName) {
  // Tries the short built-in name first, then the full name the configurator gives for it, then
  // the text itself as a full class name.
  if (auto t = AppendersRegister::TryGetAppenderType(typeName)) return t;
  if (auto full = Configurator::GetAppenderTypeFullName(typeName)) {
    if (auto c = AppendersRegister::TryGetAppenderClass(*full)) return c;
  }
  return AppendersRegister::TryGetAppenderClass(typeName);
}

std::shared_ptr<IAppender> AppendersManager::GetAppender(const std::string& appenderName) {
  // Declared before the lock, so it is destroyed after the mutex has been released.
  tarnlog::DeferredConsole defer;
  std::lock_guard<std::recursive_mutex> lock(S().mutex);
  if (auto it = S().appenders.find(appenderName); it != S().appenders.end()) return it->second;
  // If A redirects to B and B back to A, making holds A and B when A is asked for again, and the
  // warning reads "A -> B -> A".
  for (const auto& name : S().making) {
    if (name != appenderName) continue;
    std::string chain;
    for (const auto& n : S().making) chain += n + " -> ";
    tarnlog::ConsoleWarning("appender redirect cycle: " + chain + appenderName);
    return nullptr;
  }
  auto record = Configurator::GetAppender(appenderName);
  if (!record) {
    tarnlog::ConsoleWarning("unknown appender name:" + appenderName);
    return nullptr;
  }
  const std::string type = record->type.value_or("");
  auto factory = TryGetAppenderType(type);
  if (!factory) {
    tarnlog::ConsoleWarning("unknown appender type:" + type);
    return nullptr;
  }
  S().making.push_back(appenderName);
  std::shared_ptr<IAppender> appender;
  try {
    appender = (*factory)();
    appender->OnInitialize(record->GetReader());
  } catch (const std::exception& e) {
    S().making.pop_back();
    tarnlog::ConsoleWarning("failed to make appender " + appenderName + ": " + engine::DescribeError(e));
    return nullptr;
  }
  S().making.pop_back();
  // Stored only once initialised; a failed name is not cached, so the next request tries again.
  S().appenders[appenderName] = appender;
  return appender;
}

void AppendersManager::ResetForTests() {
  std::map<std::string, std::shared_ptr<IAppender>> old;
  {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Swapped out so that the cache's references are dropped, and destructors run, after the lock
    // is released.
    old.swap(S().appenders);
    S().making.clear();
  }
  old.clear();
}

}  // namespace VK::Log4Tarn
