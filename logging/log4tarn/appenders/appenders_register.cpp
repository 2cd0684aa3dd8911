/*
 * Maps appender names to factories that make a new default-constructed appender on each call.
 * Short names live in a fixed table read without a lock; full class names live in a second table
 * that can grow at run time and is guarded by a mutex. Both tables are allocated on first use and
 * not deleted, so lookups still work while static objects are destroyed at exit.
 */
#include "logging/log4tarn/appenders/appenders_register.h"

#include <map>
#include <mutex>

#include "logging/log4tarn/appenders/catagory_filter_appender.h"
#include "logging/log4tarn/appenders/file_appender.h"
#include "logging/log4tarn/appenders/tarn_log_appender.h"
#include "platform/engine/base/errors.h"

namespace VK::Log4Tarn {

namespace {

template <class T>
AppenderFactory Make() {
  return [] { return std::make_shared<T>(); };
}

const std::map<std::string, AppenderFactory>& Types() {
  static const auto* types = new std::map<std::string, AppenderFactory>{
      {"TarnLogAppender", Make<TarnLogAppender>()},
      {"FileAppender", Make<FileAppender>()},
      {"CatagoryFilterAppender", Make<CatagoryFilterAppender>()}};
  return *types;
}

struct Classes {
  std::mutex mutex;
  std::map<std::string, AppenderFactory> map;
  Classes() { Fill(); }
  void Fill() {
    // Assigning the whole map drops classes added later, which is what ResetForTests relies on.
    map = {{"VK.Log4Tarn.TarnLogAppender", Make<TarnLogAppender>()},
           {"VK.Log4Tarn.FileAppender", Make<FileAppender>()},
           {"VK.Log4Tarn.CatagoryFilterAppender", Make<CatagoryFilterAppender>()}};
  }
};

Classes& C() {
  static auto* classes = new Classes();
  return *classes;
}

}  // namespace

std::optional<AppenderFactory> AppendersRegister::TryGetAppenderType(const std::string& typeName) {
  auto it = Types().find(typeName);
  if (it == Types().end()) return std::nullopt;
  return it->second;
}

std::optional<AppenderFactory> AppendersRegister::TryGetAppenderClass(const std::string& fullName) {
  std::lock_guard<std::mutex> lock(C().mutex);
  auto it = C().map.find(fullName);
  if (it == C().map.end()) return std::nullopt;
  // Returns a copy, so the caller can run the factory after the lock is released.
  return it->second;
}

void AppendersRegister::RegisterAppenderClass(const std::string& fullName, AppenderFactory factory) {
  std::lock_guard<std::mutex> lock(C().mutex);
  // emplace leaves an existing entry as it is, so a duplicate name throws without replacing the
  // first factory.
  if (!C().map.emplace(fullName, std::move(factory)).second) {
    throw engine::ArgumentError("An item with the same key has already been added. Key: " + fullName);
  }
}

void AppendersRegister::ResetForTests() {
  std::lock_guard<std::mutex> lock(C().mutex);
  C().Fill();
}

}  // namespace VK::Log4Tarn
