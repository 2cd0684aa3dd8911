/*
 * Runs one endless polling routine per component, started in OnEnable. Each round reads the device
 * state, compares it with the stored reading, calls the listener on a difference and then waits.
 */
#include "launch/device_detect.h"

#include <exception>

#include "platform/engine/diagnostics/log_console.h"

namespace {
// A failing listener is logged; the polling goes on.
template <class F>
void Report(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}
}  // namespace

void BatteryDetect::OnEnable() { StartRoutine(Poll()); }

engine::Routine BatteryDetect::Poll() {
  while (true) {
    const float level = engine::Device::batteryLevel();
    const engine::BatteryStatus status = engine::Device::batteryStatus();
    // The empty _state makes the first round report whatever it reads, and it is tested before
    // being dereferenced. Calling a copy lets the listener replace onUpdate during the call.
    if (level != _level || !_state || status != *_state) {
      if (UpdateCallback cb = onUpdate; cb.IsAlive()) Report([&] { cb(level, status); });
    }
    _level = level;
    _state = status;
    co_await engine::WaitForSeconds(_wait);
  }
}

void NetworkReachableDetect::OnEnable() { StartRoutine(Poll()); }

engine::Routine NetworkReachableDetect::Poll() {
  while (true) {
    const engine::NetworkReachability now = engine::Application::internetReachability();
    if (!_current || *_current != now) {
      // Stored before the call, so the listener already runs against the updated state.
      _current = now;
      if (ChangedCallback cb = onNetworkChanged; cb.IsAlive()) Report([&] { cb(now); });
    }
    co_await engine::WaitForSeconds(waitForSeconds);
  }
}
