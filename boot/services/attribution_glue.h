#pragma once
// Glue to the attribution, support and notification services: the component
// that starts the attribution SDK with its scene values and the build's
// sandbox switch (AdjustInitializer) and the scripts' helper (AdjustHelper);
// the component that installs the support SDK with the running platform's
// configuration (HelpshiftInitializer); the scripts' push callbacks
// (NotificationReceiver). Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/app/device.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"
#include "platform/sdk/attribution.h"

namespace engine {
class TypeInfo;
}

using StringCallback = engine::Delegate<void(std::string)>;

class AdjustInitializer : public engine::Behaviour {
 public:
  void Awake() override;

  std::string appToken;
  int64_t secretID = 0;
  int64_t info1 = 0, info2 = 0, info3 = 0, info4 = 0;
  bool allowSuppress = false;
  sdk::AttributionLogLevel logLevel = sdk::AttributionLogLevel::Info;

  static const engine::TypeInfo& RegisterType();
};

class AdjustHelper {
 public:
  static void Event(const std::string& token);
  // A null transaction id sets none.
  static void Revenue(const std::string& eventName, const std::string& currencyName, float revenue,
                      const std::optional<std::string>& transactionId);
  static void SetDeviceToken(const std::string& deviceToken);
  // Calls onDeferDeeplink with the link when it is set.
  static void FireDeferDeeplink(const std::string& deeplink);
  static inline StringCallback onDeferDeeplink;
};

class HelpshiftInitializer : public engine::Behaviour {
 public:
  struct HelpshiftInstallConfig {
    std::string apiKey;
    std::string domainName;
    std::string appID;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  };
  void Start() override;
  std::vector<HelpshiftInstallConfig> _configs;
  static const engine::TypeInfo& RegisterType();
};

class NotificationReceiver : public engine::Behaviour {
 public:
  // Starts nothing here: no host code delivers push tokens yet.
  static void Begin() {}
  // Destroys the receiver's object when there is one and drops both callbacks.
  static void Clear();
  static inline StringCallback onTokenReceived;
  static inline StringCallback onRegisterError;
  static inline engine::Ref<NotificationReceiver> _instance;
  static const engine::TypeInfo& RegisterType();
};
