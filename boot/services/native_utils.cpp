/*
 * Reads device facts by chaining bridge calls from the current activity or the default locale. The
 * activity is fetched once and shared under a lock until an engine reset; the locale and the
 * system services are asked for on every call. AnswerAsDevice sets prepared answers for the same
 * class and member names the readers use, and belongs before the first read, since an activity
 * already cached stays in use.
 */
#include "boot/services/native_utils.h"

#include <mutex>

#include "platform/engine/engine.h"

namespace LB::Native::Android {

namespace {

// The separate flag lets a null activity count as fetched.
struct ActivityCache {
  std::mutex mutex;
  bool fetched = false;
  sdk::JavaRef activity;
};
ActivityCache& Cache() {
  static ActivityCache* c = [] {
    // Never freed, since the reset handler holds this pointer for the rest of the run.
    auto* cache = new ActivityCache();
    engine::RegisterReset([cache] {
      std::lock_guard lock(cache->mutex);
      cache->fetched = false;
      cache->activity.reset();
    });
    return cache;
  }();
  return *c;
}

// An answer that is not a string becomes nullopt. The text is copied, so it outlives the bridge's
// temporary value.
std::optional<std::string> Text(const engine::Value& v) {
  if (const std::string* s = v.TryGet<std::string>()) return *s;
  return std::nullopt;
}

sdk::JavaRef Object(const engine::Value& v) { return v.AsHost<sdk::JavaObject>(); }

}  // namespace

sdk::JavaRef AndroidNativeUtils::currentActivity() {
  ActivityCache& c = Cache();
  std::lock_guard lock(c.mutex);
  // A throwing fetch leaves the flag false, so the next call tries again.
  if (!c.fetched) {
    c.activity = Object(sdk::AndroidBridge::GetStatic(kActivityClass, kActivityField));
    c.fetched = true;
  }
  return c.activity;
}

sdk::JavaRef AndroidNativeUtils::GetSystemService(const std::string& serviceName) {
  return Object(sdk::AndroidBridge::Call(currentActivity(), "getSystemService", {engine::Value(serviceName)}));
}

std::optional<std::string> AndroidNativeUtils::country() {
  sdk::JavaRef locale = Object(sdk::AndroidBridge::CallStatic("java.util.Locale", "getDefault"));
  // Stops here so that getCountry is never called on a null reference.
  if (!locale) return std::nullopt;
  return Text(sdk::AndroidBridge::Call(locale, "getCountry"));
}

std::optional<std::string> AndroidNativeUtils::networkOperator() {
  return Text(sdk::AndroidBridge::Call(GetSystemService("phone"), "getNetworkOperator"));
}

std::optional<std::string> AndroidNativeUtils::networkOperatorName() {
  return Text(sdk::AndroidBridge::Call(GetSystemService("phone"), "getNetworkOperatorName"));
}

void AndroidNativeUtils::AnswerAsDevice(const std::string& operatorCode, const std::string& operatorName) {
  auto host = [](const sdk::JavaRef& r) { return engine::Value(std::shared_ptr<engine::HostObject>(r)); };
  sdk::JavaRef activity = sdk::AndroidBridge::MakeObject("android.app.Activity");
  sdk::JavaRef phone = sdk::AndroidBridge::MakeObject("android.telephony.TelephonyManager");
  sdk::AndroidBridge::SetAnswer(kActivityClass, kActivityField, host(activity));
  // Captures by value, so the phone object lives as long as this answer does. The argument count
  // is tested before args[0] is read, and a request for another service gets an empty value.
  sdk::AndroidBridge::SetAnswer("android.app.Activity", "getSystemService", [phone, host](const sdk::JavaCall& c) {
    return !c.args.empty() && c.args[0].ToString() == "phone" ? host(phone) : engine::Value();
  });
  sdk::AndroidBridge::SetAnswer("android.telephony.TelephonyManager", "getNetworkOperator", engine::Value(operatorCode));
  sdk::AndroidBridge::SetAnswer("android.telephony.TelephonyManager", "getNetworkOperatorName",
                                engine::Value(operatorName));
}

}  // namespace LB::Native::Android
