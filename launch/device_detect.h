#pragma once
// Polling components: BatteryDetect reads the battery when enabled and then
// after every wait (60 s by default), reporting a reading that differs from
// the last one reported; NetworkReachableDetect does the same for internet
// reachability every second. Disabling stops the polling; enabling again
// starts it anew, and the stored readings keep unchanged ones from being
// reported twice.

#include <optional>

#include "platform/engine/app/application.h"
#include "platform/engine/app/device.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/routines/routine.h"

namespace engine {
class TypeInfo;
}

class BatteryDetect : public engine::Behaviour {
 public:
  using UpdateCallback = engine::Delegate<void(float level, engine::BatteryStatus status)>;

  void OnEnable() override;
  // The wait of the following rounds, in seconds of game time.
  void set_intervalSeconds(float seconds) { _wait = seconds; }

  UpdateCallback onUpdate;
  static const engine::TypeInfo& RegisterType();

 private:
  engine::Routine Poll();
  float _wait = 60.0f;
  float _level = -1.0f;
  std::optional<engine::BatteryStatus> _state;
};

class NetworkReachableDetect : public engine::Behaviour {
 public:
  using ChangedCallback = engine::Delegate<void(engine::NetworkReachability reachability)>;

  void OnEnable() override;
  void OnDestroy() override { onNetworkChanged = nullptr; }

  ChangedCallback onNetworkChanged;
  static const engine::TypeInfo& RegisterType();

 private:
  engine::Routine Poll();
  std::optional<engine::NetworkReachability> _current;
  float waitForSeconds = 1.0f;
};
