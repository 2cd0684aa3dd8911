#pragma once
// One appender instance per appender name for the whole run, made on first
// demand from the configuration's record. A filter appender that redirects,
// directly or through others, to an appender still being made is refused with
// a warning instead of recursing.

#include <memory>
#include <optional>
#include <string>

#include "logging/log4tarn/appenders/appenders_register.h"

namespace VK::Log4Tarn {

class AppendersManager {
 public:
  static std::shared_ptr<IAppender> GetAppender(const std::string& appenderName);
  static std::optional<AppenderFactory> TryGetAppenderType(const std::string& typeName);
  // Drops every instance (file appenders write what they hold first). Tests only.
  static void ResetForTests();
};

}  // namespace VK::Log4Tarn
