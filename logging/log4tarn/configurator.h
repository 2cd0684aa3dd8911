#pragma once
// The category-logger configuration: loads the JSON text, indexes its
// categories and configures loggers on their first use. A new configuration is
// built and indexed aside and swapped in whole, so a load that fails half-way
// leaves the previous one untouched. Safe to call from any thread.

#include <memory>
#include <optional>
#include <string>

#include "logging/log4tarn/configurations/configuration.h"
#include "logging/log4tarn/log_level.h"

namespace VK::Log4Tarn {

class ULogger;

class Configurator {
 public:
  static constexpr const char* DEFAULT_CATAGORY = "default";
  static constexpr const char* DEFAULT_RESOURCE = "log4tarn";

  static bool TryLoadFromText(const std::string& configText);
  static void LoadFromText(const std::string& configText);
  static bool TryLoad(const std::string& configFile);
  static void Load(const std::string& configFile);
  static bool TryLoadFromResources(const std::string& name);
  static void LoadFromResources(const std::string& name);

  static bool IsConfigurationLoaded();
  static bool CheckConfigFileLoaded();
  static bool TryLoadDefaultConfigIfNot();

  // The category for a logger's name: exact, else the first matching expression; nullopt when none.
  static std::optional<Configurations::Catagory> GetCatagory(const std::string& name);
  static void ConfigurateLogger(ULogger& logger, const std::string& catagoryName);
  // The appender record of that name (warns when missing).
  static std::shared_ptr<const Configurations::Appender> GetAppender(const std::string& name);
  static std::optional<std::string> GetAppenderTypeFullName(const std::string& appenderTypeName);
  static LogLevel ParseLogLevel(const std::optional<std::string>& level);

  // Forgets everything loaded and every once-per-run flag. Tests only.
  static void ResetForTests();
};

}  // namespace VK::Log4Tarn
