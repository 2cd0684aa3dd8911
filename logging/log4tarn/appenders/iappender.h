#pragma once
// What a logger hands its messages to.

#include <string_view>

#include "logging/log4tarn/env.h"
#include "logging/log4tarn/log_level.h"

namespace VK::Log4Tarn {

namespace Configurations {
class ConfigsReader;
}

class IAppender {
 public:
  virtual ~IAppender() = default;
  // Reads the appender's settings; called once, before the appender is shared.
  virtual void OnInitialize(const Configurations::ConfigsReader& configs) = 0;
  // Takes one event (the appender's own copy); true when the appender used it.
  virtual bool HandleLogEvent(LogEvent& event) = 0;
  // A shortcut for a message that is text: appenders that only format the text
  // take it here and return true; the default declines and the caller makes an event.
  virtual bool HandleText(ULogger* logger, LogType type, std::string_view text, bool& used) {
    (void)logger, (void)type, (void)text, (void)used;
    return false;
  }
  virtual Env env() const = 0;
  virtual void set_env(Env env) = 0;
};

}  // namespace VK::Log4Tarn
