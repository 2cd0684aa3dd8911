/*
 * Tests the env, level and logger category of an event and hands copies to the configured target
 * appenders.
 */
#include "logging/log4tarn/appenders/catagory_filter_appender.h"

#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/ulogger.h"

namespace VK::Log4Tarn {

void CatagoryFilterAppender::OnInitialize(const Configurations::ConfigsReader& configs) {
  BaseAppender::OnInitialize(configs);
  std::shared_ptr<const tarnlog::Regex> regex;
  if (const auto* c = configs.Get("catagory"); c && c->is_string()) {
    regex = std::make_shared<const tarnlog::Regex>(c->get<std::string>());
  }
  std::vector<std::shared_ptr<IAppender>> redirects;
  if (const auto* names = configs.Get("appenders"); names && names->is_array()) {
    for (const auto& n : *names) {
      if (!n.is_string()) continue;
      if (auto appender = AppendersManager::GetAppender(n.get<std::string>())) redirects.push_back(std::move(appender));
    }
  }
  // Members are set last, so an expression that throws leaves them unchanged.
  _catagoryRegex = std::move(regex);
  _redirectAppenders = std::move(redirects);
}

bool CatagoryFilterAppender::HandleLogEvent(LogEvent& event) {
  if (!BaseAppender::HandleLogEvent(event)) return false;
  if (_catagoryRegex) {
    const std::string empty;
    // An event without a logger is matched as an empty category.
    const std::string& catagory = event.logger ? event.logger->catagory() : empty;
    if (!_catagoryRegex->Search(catagory)) return false;
  }
  for (const auto& appender : _redirectAppenders) {
    // A layout appender overwrites the message with its formatted text; the copy keeps that from
    // reaching the next target.
    LogEvent copy = event;
    appender->HandleLogEvent(copy);
  }
  // True means the filter matched, even if no target took the event.
  return true;
}

}  // namespace VK::Log4Tarn
