#pragma once
// Passes events of loggers whose category matches an expression on to other
// appenders, each getting its own unformatted copy.

#include <memory>
#include <vector>

#include "logging/log4tarn/appenders/base_appender.h"
#include "logging/util/regex.h"

namespace VK::Log4Tarn {

class CatagoryFilterAppender : public BaseAppender {
 public:
  // Throws when "catagory" is not a valid expression (the appender is then not made).
  void OnInitialize(const Configurations::ConfigsReader& configs) override;
  bool HandleLogEvent(LogEvent& event) override;

  const std::vector<std::shared_ptr<IAppender>>& redirectAppenders() const { return _redirectAppenders; }

 private:
  std::vector<std::shared_ptr<IAppender>> _redirectAppenders;  // fixed once initialised
  std::shared_ptr<const tarnlog::Regex> _catagoryRegex;
};

}  // namespace VK::Log4Tarn
