/*
 * Creates category loggers and their conditional wrappers on demand and keeps them in two maps
 * under one shared mutex. Lookups first try the shared lock and take the exclusive one to create
 * what is missing. Entries are never erased, which is what lets callers keep the raw pointers and
 * references. Overloads taking a type reduce it to its full name, so a type and a string with the
 * same name share one logger.
 */
#include "logging/log4tarn/log_factory.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "logging/log4tarn/app_track.h"
#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/configurator.h"
#include "logging/log4tarn/pattern_helper.h"
#include "logging/log4tarn/ulogger_default.h"
#include "platform/engine/engine.h"

namespace VK::Log4Tarn {

namespace {

struct State {
  std::shared_mutex mutex;
  std::map<std::string, std::unique_ptr<ULoggerDefault>, std::less<>> loggers;
  std::map<const ULogger*, std::unique_ptr<ConditionalLogger>> conditionals;
};

State& S() {
  static auto* state = new State();  // never destroyed: static fields elsewhere keep loggers
  return *state;
}

// Registers the reset with the engine while static objects are initialised, before any explicit
// call is needed.
const int g_reset = engine::RegisterReset([] { LogFactory::ResetForTests(); });

}  // namespace

ULogger* LogFactory::GetLogger() { return GetLogger(std::string(Configurator::DEFAULT_CATAGORY)); }

ULogger* LogFactory::GetLogger(const std::string& catagory) {
  (void)g_reset;
  {
    std::shared_lock<std::shared_mutex> lock(S().mutex);
    if (auto it = S().loggers.find(catagory); it != S().loggers.end()) return it->second.get();
  }
  std::unique_lock<std::shared_mutex> lock(S().mutex);
  // A shared lock cannot be upgraded, so another thread may have created the logger between the
  // two locks. The slot is therefore tested again before it is filled.
  auto& slot = S().loggers[catagory];
  if (!slot) slot = std::make_unique<ULoggerDefault>(catagory);
  return slot.get();
}

ULogger* LogFactory::GetLogger(const engine::TypeInfo& type) { return GetLogger(type.FullName()); }

// Keyed by the logger's address, which is a sound key because loggers are never freed and no
// address is reused.
ConditionalLogger& LogFactory::Conditional(ULogger* logger) {
  {
    std::shared_lock<std::shared_mutex> lock(S().mutex);
    if (auto it = S().conditionals.find(logger); it != S().conditionals.end()) return *it->second;
  }
  std::unique_lock<std::shared_mutex> lock(S().mutex);
  auto& slot = S().conditionals[logger];
  if (!slot) slot = std::make_unique<ConditionalLogger>(logger);
  return *slot;
}

ConditionalLogger& LogFactory::GetConditionalLogger() { return Conditional(GetLogger()); }
ConditionalLogger& LogFactory::GetConditionalLogger(const std::string& catagory) {
  // GetLogger has returned and released the mutex before Conditional locks it; nesting the two
  // under one lock would deadlock.
  return Conditional(GetLogger(catagory));
}
ConditionalLogger& LogFactory::GetConditionalLogger(const engine::TypeInfo& type) {
  return Conditional(GetLogger(type));
}

bool LogFactory::Configurate(const std::string& configJSONText) { return Configurator::TryLoadFromText(configJSONText); }

bool LogFactory::ConfigurateAtResources(const std::string& file) { return Configurator::TryLoadFromResources(file); }

// Gives names such as "VK.Log4Tarn.ULogger" for VK::Log4Tarn::ULogger. If demangling fails, the
// raw type name goes through the same replacement.
std::string LogFactory::CppTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates its result with malloc and leaves it to the caller; freeing null is
  // harmless.
  std::free(demangled);
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out.push_back('.');
      ++i;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

void LogFactory::ResetForTests() {
  {
    std::unique_lock<std::shared_mutex> lock(S().mutex);
    // Loggers are reset in place, so pointers held in static fields and in the wrappers remain
    // valid.
    for (auto& [name, logger] : S().loggers) logger->ResetToUnconfigured();
  }
  AppendersManager::ResetForTests();
  Configurator::ResetForTests();
  PatternHelper::ResetForTests();
  AppendersRegister::ResetForTests();
  AppTrack::ResetForTests();
}

}  // namespace VK::Log4Tarn
