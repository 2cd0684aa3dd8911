#pragma once
// Keeps the TKCP module quiet in the network benchmarks: only errors would be written.

#include <span>
#include <string_view>

#include "net/tkcp/logger.h"

namespace bench {

class QuietLogger : public TKCP::ILogger {
 public:
  bool isLogEnable() const override { return false; }
  void LogFormat(std::string_view, std::span<const engine::Value>) override {}
  void Log(std::string_view) override {}
  void ErrorFormat(std::string_view, std::span<const engine::Value>) override {}
};

}  // namespace bench
