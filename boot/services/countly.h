#pragma once
// The event-statistics client: the Android SDK driven over the bridge
// (CountlyAndroid), the static facade the scripts and the host call
// (CountlyTarn), the scene component that starts the client with the running
// platform's key (CountlyInitializer), and the long-lived component that stops
// the session when the app quits (CountlyBehaviour). The facade is also called
// from whatever thread logs an error; the flags are atomic, the cached Java
// objects fetched under a lock.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/app/device.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/objects/component.h"
#include "platform/sdk/android_bridge.h"

namespace engine {
class TypeInfo;
}

namespace LB::Countly {

using Segments = engine::OrderedMap<std::string, std::string>;

class CountlyAndroid {
 public:
  static constexpr const char* kSdkClass = "ly.count.android.sdk.Countly";

  static void Init(const std::string& serverUrl, const std::string& appKey);
  static void OnStart();
  static void OnStop();
  static bool isInitialized() { return _isInit.load(); }
  static bool isStarted() { return _isStart.load(); }
  static void RecordEvent(const std::string& eventName);
  static void RecordEvent(const std::string& eventName, int32_t count);
  static void RecordEvent(const std::string& eventName, int32_t count, double sum);
  static void RecordEvent(const std::string& eventName, const Segments& segments, int32_t count);
  static void RecordEvent(const std::string& eventName, const Segments& segments, int32_t count, double sum);
  static void SetLoggingEnabled(bool enable);
  // A new "java.util.HashMap" holding the pairs as Java strings, in their order.
  static sdk::JavaRef CreateJavaMapFromDictainary(const Segments& segments);

 private:
  static sdk::JavaRef Instance();
  static inline std::atomic<bool> _isInit{false};
  static inline std::atomic<bool> _isStart{false};
  friend struct CountlyReset;
};

class CountlyTarn {
 public:
  static void Init(const std::string& serverUrl, const std::string& appKey) { CountlyAndroid::Init(serverUrl, appKey); }
  static bool isInitialized() { return CountlyAndroid::isInitialized(); }
  // Each does nothing unless isInitialized().
  static void RecordEvent(const std::string& eventName);
  static void RecordEvent(const std::string& eventName, int32_t count);
  static void RecordEvent(const std::string& eventName, int32_t count, double sum);
  static void RecordEvent(const std::string& eventName, const Segments& segments, int32_t count);
  static void RecordEvent(const std::string& eventName, const Segments& segments, int32_t count, double sum);
  static void SetLoggingEnabled(bool enable) { CountlyAndroid::SetLoggingEnabled(enable); }
};

class CountlyInitializer : public engine::Behaviour {
 public:
  struct CountlySetting {
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    std::string appKey;
    bool enable = true;  // carried in the data, not consulted
  };

  void Awake() override;
  void Start() override;

  std::string _serverUrl;
  std::vector<CountlySetting> _countlySetting;

  static const engine::TypeInfo& RegisterType();
};

class CountlyBehaviour : public engine::Behaviour {
 public:
  // Start-up hook: the object "CountlyBehaviour" with this component, kept across scene loads.
  static void Launch();
  void OnApplicationQuit() override;
  static const engine::TypeInfo& RegisterType();
};

}  // namespace LB::Countly
