#pragma once
// The appender classes: the three built-in type names, and every class by its
// full name ("VK.Log4Tarn.FileAppender").

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "logging/log4tarn/appenders/iappender.h"

namespace VK::Log4Tarn {

using AppenderFactory = std::function<std::shared_ptr<IAppender>()>;

class AppendersRegister {
 public:
  // "TarnLogAppender", "FileAppender", "CatagoryFilterAppender", exact case.
  static std::optional<AppenderFactory> TryGetAppenderType(const std::string& typeName);
  // A class by its full name; the built-ins are there from the start.
  static std::optional<AppenderFactory> TryGetAppenderClass(const std::string& fullName);
  // Adds a class under its full name (for appenders outside this library); throws when taken.
  static void RegisterAppenderClass(const std::string& fullName, AppenderFactory factory);
  // Forgets classes registered after start-up. Tests only.
  static void ResetForTests();
};

}  // namespace VK::Log4Tarn
