#pragma once
// Entry point of the category loggers. Loggers and their conditional wrappers
// are made once per category and live for the whole process, so class-wide
// fields may keep references to them. Safe from any thread.

#include <string>
#include <typeinfo>

#include "logging/log4tarn/conditional_logger.h"
#include "logging/log4tarn/ulogger.h"
#include "platform/engine/base/type_info.h"

namespace VK::Log4Tarn {

class LogFactory {
 public:
  static ULogger* GetLogger();
  static ULogger* GetLogger(const std::string& catagory);
  static ULogger* GetLogger(const engine::TypeInfo& type);
  template <class T>
  static ULogger* GetLogger() {
    return GetLogger(TypeFullName<T>());
  }

  static ConditionalLogger& Conditional(ULogger* logger);
  static ConditionalLogger& GetConditionalLogger();
  static ConditionalLogger& GetConditionalLogger(const std::string& catagory);
  static ConditionalLogger& GetConditionalLogger(const engine::TypeInfo& type);
  template <class T>
  static ConditionalLogger& GetConditionalLogger() {
    return Conditional(GetLogger<T>());
  }

  static bool Configurate(const std::string& configJSONText);
  static bool ConfigurateAtResources(const std::string& file);

  // The full name of a class: its registered name, else its C++ name with "." for "::".
  template <class T>
  static std::string TypeFullName() {
    if (const engine::TypeInfo* t = engine::TypeRegistry::Of<T>()) return t->FullName();
    return CppTypeName(typeid(T));
  }
  static std::string CppTypeName(const std::type_info& type);

  // Every logger back to unconfigured and every loaded configuration and
  // appender forgotten; loggers and wrappers stay valid. Tests only (the engine
  // calls it when an Engine is made or destroyed).
  static void ResetForTests();
};

}  // namespace VK::Log4Tarn
