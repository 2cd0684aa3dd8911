#pragma once
// Helpers shared by the logging tests.

#include <mutex>
#include <string>
#include <vector>

#include "logging/log4tarn/app_track.h"
#include "logging/log4tarn/appenders/base_appender.h"
#include "logging/log4tarn/log_factory.h"
#include "platform/engine/testing/engine_fixture.h"

namespace logtest {

// Keeps what it receives, formatted with its layout (default: the message as text).
class RecordingAppender : public VK::Log4Tarn::LayoutAppender {
 public:
  RecordingAppender() { set_layout({"messagePassThrough", std::nullopt}); }
  bool HandleLogEvent(VK::Log4Tarn::LogEvent& event) override {
    if (!LayoutAppender::HandleLogEvent(event)) return false;
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(event.message.ToString());
    types.push_back(event.logType);
    return true;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<VK::Log4Tarn::LogType> types;
};

// An engine with scratch folders; the logging state is reset with it.
class LoggingFixture : public engine::testing::EngineFixture {
 protected:
  // The launch hook, as the client's start-up registration puts it in place.
  void Configure(engine::EngineConfig&) override { VK::Log4Tarn::AppTrack::RegisterStartupHook(); }
  void WriteResource(const std::string& name, const std::string& text) { WriteFile(ResourcePath(name), text); }
};

}  // namespace logtest
