#pragma once
// Writes formatted events to the engine's log console: Fatal and Error as
// errors, Warn as warnings, Info and Debug as plain logs.

#include "logging/log4tarn/appenders/base_appender.h"

namespace VK::Log4Tarn {

class TarnLogAppender : public LayoutAppender {
 public:
  bool HandleLogEvent(LogEvent& event) override;
  bool HandleText(ULogger* logger, LogType type, std::string_view text, bool& used) override;
};

}  // namespace VK::Log4Tarn
