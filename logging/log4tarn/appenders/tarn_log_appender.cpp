/*
 * Formats a message through the base appender and sends it to the engine console at the severity
 * of its type; plain text takes a shorter path that needs no event.
 */
#include "logging/log4tarn/appenders/tarn_log_appender.h"

#include "platform/engine/diagnostics/log_console.h"

namespace VK::Log4Tarn {

namespace {
void Send(LogType type, const std::string& t) {
  switch (type) {
    case LogType::Fatal:
    case LogType::Error: engine::Debug::LogError(t); break;
    case LogType::Warn: engine::Debug::LogWarning(t); break;
    default: engine::Debug::Log(t); break;
  }
}
}  // namespace

bool TarnLogAppender::HandleText(ULogger* logger, LogType type, std::string_view text, bool& used) {
  used = EnvIncludesBuiltPlayer(env()) && CheckLevel(type);
  // True means the text was dealt with, even when filtered out, so the caller makes no event for
  // it; used carries the filter's answer.
  if (!used) return true;
  std::string line;
  FormatTextTo(line, logger, type, text);
  Send(type, line);
  return true;
}

bool TarnLogAppender::HandleLogEvent(LogEvent& event) {
  if (!LayoutAppender::HandleLogEvent(event)) return false;
  // A message that already holds a string is sent without a copy; another kind is converted first.
  const std::string* text = event.message.TryGet<std::string>();
  const std::string converted = text ? std::string() : event.message.ToString();
  const std::string& t = text ? *text : converted;
  Send(event.logType, t);
  return true;
}

}  // namespace VK::Log4Tarn
