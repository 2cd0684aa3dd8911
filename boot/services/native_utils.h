#pragma once
// Device information read over the Android bridge: the default locale's
// country and the mobile network operator. Exceptions of the bridge reach
// the caller.

#include <optional>
#include <string>

#include "platform/sdk/android_bridge.h"

namespace LB::Native::Android {

class AndroidNativeUtils {
 public:
  // The engine's Android activity class and its static field of the current activity.
  static constexpr const char* kActivityClass = "com.tarn.engine.EngineActivity";
  static constexpr const char* kActivityField = "currentActivity";

  // The app's current activity, fetched once.
  static sdk::JavaRef currentActivity();
  // The activity's system service of that name.
  static sdk::JavaRef GetSystemService(const std::string& serviceName);
  // Null when there is no default locale.
  static std::optional<std::string> country();
  static std::optional<std::string> networkOperator();
  static std::optional<std::string> networkOperatorName();

  // Makes the recording bridge answer as a device without a phone would: a
  // current activity whose "phone" service reports the given network operator
  // code and name. For the headless client and tests.
  static void AnswerAsDevice(const std::string& operatorCode, const std::string& operatorName);
};

}  // namespace LB::Native::Android

namespace LB::Native {

class CommonNativeUtils {
 public:
  static std::optional<std::string> country() { return Android::AndroidNativeUtils::country(); }
  static std::optional<std::string> networkOperator() { return Android::AndroidNativeUtils::networkOperator(); }
  static std::optional<std::string> networkOperatorName() { return Android::AndroidNativeUtils::networkOperatorName(); }
};

}  // namespace LB::Native
