#pragma once
// The category logger interface. The message calls are templates that test the
// level before the message is built, so a call below the level costs one check;
// a callable message (a lambda returning the text) is only run when it passes.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "logging/log4tarn/log_level.h"

namespace VK::Log4Tarn {

class IAppender;

class ULogger {
 public:
  virtual ~ULogger() = default;

  template <class M>
  void Debug(M&& message) { LogIfOn(LogType::Debug, std::forward<M>(message)); }
  template <class M>
  void Info(M&& message) { LogIfOn(LogType::Info, std::forward<M>(message)); }
  template <class M>
  void Warn(M&& message) { LogIfOn(LogType::Warn, std::forward<M>(message)); }
  template <class M>
  void Error(M&& message) { LogIfOn(LogType::Error, std::forward<M>(message)); }
  template <class M>
  void Fatal(M&& message) { LogIfOn(LogType::Fatal, std::forward<M>(message)); }

  virtual void ClearAppenders() = 0;
  virtual const std::string& catagory() const = 0;
  virtual bool IsOn(LogType type) = 0;
  virtual LogLevel level() = 0;
  virtual void set_level(LogLevel level) = 0;
  // The same appender appended twice receives every message twice.
  virtual void Append(std::shared_ptr<IAppender> appender) = 0;

  // Hands a message of that type to the appenders when the type is on.
  void Log(LogType type, const engine::Value& message) {
    if (IsOn(type)) Write(type, message);
  }

 protected:
  // Gives the message to every appender; the level test has passed.
  virtual void Write(LogType type, const engine::Value& message) = 0;
  // The same for a message that is text already (no Value is built unless an appender needs one).
  virtual void WriteText(LogType type, std::string_view text) { Write(type, engine::Value(text)); }

 private:
  template <class M>
  void LogIfOn(LogType type, M&& message) {
    if (!IsOn(type)) return;
    if constexpr (std::is_invocable_v<M>) {
      Write(type, engine::Value(message()));
    } else if constexpr (std::is_same_v<std::decay_t<M>, engine::Value>) {
      Write(type, message);
    } else if constexpr (std::is_convertible_v<const M&, std::string_view> &&
                         !std::is_same_v<std::decay_t<M>, std::nullptr_t>) {
      if constexpr (std::is_pointer_v<std::remove_cvref_t<M>>) {
        WriteText(type, message ? std::string_view(message) : std::string_view());
      } else {
        WriteText(type, std::string_view(message));
      }
    } else {
      Write(type, engine::Value(std::forward<M>(message)));
    }
  }
};

}  // namespace VK::Log4Tarn
