#pragma once
// An engine fixture for network tests: ticks frames while waiting for socket
// activity between them, bounded in wall time.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/web/web_request.h"

namespace net_testing {

class NetFixture : public engine::testing::EngineFixture {
 public:
  // Ticks until `done` holds (tested before each frame), then one frame more; false when it
  // still fails after `limit` of wall time.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                float dt = kFrame) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      Tick(1, dt);
      if (engine::WebRequest::RunningCount() > 0) {
        engine::WebRequest::WaitForActivity(std::chrono::milliseconds(2));
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // another thread's work, not a frame
      }
    }
    return true;
  }
};

}  // namespace net_testing
