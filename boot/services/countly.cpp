/*
 * Drives the statistics SDK through the Java bridge. CountlyInitializer picks the running
 * platform's key and calls the facade's Init, which asks the SDK whether it is ready and, if so,
 * opens the session; CountlyBehaviour closes it on quit. Two atomic flags steer this: _isInit lets
 * the facade pass events on, and _isStart lets OnStop act. The SDK's Java singleton is cached
 * under a mutex, and an engine reset clears the cache and both flags, so Init can run again.
 */
#include "boot/services/countly.h"

#include <exception>
#include <mutex>

#include "boot/services/native_utils.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"

namespace LB::Countly {

using sdk::AndroidBridge;
using engine::Value;

namespace {

// The fetched flag is separate from the reference so that a null answer is cached too and not
// asked for again until a reset.
struct InstanceCache {
  std::mutex mutex;
  bool fetched = false;
  sdk::JavaRef instance;
};

}  // namespace

// A named struct rather than a free function, because CountlyAndroid declares it a friend and the
// reset handler must reach the private flags.
struct CountlyReset {
  static InstanceCache& Cache() {
    static InstanceCache* c = [] {
      // Never deleted: the reset handler keeps this pointer, and a thread that logs an error late
      // in shutdown may still need the mutex.
      auto* cache = new InstanceCache();
      engine::RegisterReset([cache] {
        std::lock_guard lock(cache->mutex);
        cache->fetched = false;
        cache->instance.reset();
        CountlyAndroid::_isInit = false;
        CountlyAndroid::_isStart = false;
      });
      return cache;
    }();
    return *c;
  }
};

sdk::JavaRef CountlyAndroid::Instance() {
  InstanceCache& c = CountlyReset::Cache();
  // Held across the Java call, so threads that race for the first fetch wait and share one result.
  // If the call throws, fetched stays false and the next caller tries again. The mutex is not
  // recursive, so nothing called under it may come back to Instance() on the same thread.
  std::lock_guard lock(c.mutex);
  if (!c.fetched) {
    c.instance = AndroidBridge::CallStatic(kSdkClass, "sharedInstance").AsHost<sdk::JavaObject>();
    c.fetched = true;
  }
  return c.instance;
}

// Only a successful start sets _isInit, so a failed Init can be repeated, while a call after
// success does nothing.
void CountlyAndroid::Init(const std::string& serverUrl, const std::string& appKey) {
  if (_isInit) return;
  // The trailing slashes are cut from a copy: "a//" becomes "a", and a string of slashes alone
  // becomes empty.
  std::string address = serverUrl;
  while (!address.empty() && address.back() == '/') address.pop_back();
  sdk::JavaRef instance = Instance();
  try {
    sdk::JavaRef activity = Native::Android::AndroidNativeUtils::currentActivity();
    AndroidBridge::Call(instance, "init",
                        {activity ? Value(std::shared_ptr<engine::HostObject>(activity)) : Value(), Value(address),
                         Value(appKey)});
  } catch (const std::exception& e) {
    // A throwing init is logged and does not end the method; the SDK's own answer below decides
    // the outcome.
    engine::Debug::LogException(e);
  }
  bool ready = false;
  if (instance) {
    Value answer = AndroidBridge::Call(instance, "isInitialized");
    // TryGet yields null for an answer that is not a boolean, so anything but a plain true counts
    // as not ready.
    const bool* b = answer.TryGet<bool>();
    ready = b && *b;
  }
  _isInit = ready;
  // A failed init opens no session here, so _isStart is left alone and a later OnStop has nothing
  // to close.
  if (_isInit) OnStart();
}

void CountlyAndroid::OnStart() {
  // Set before the Java call, so OnStop still sends its call if onStart throws.
  _isStart = true;
  AndroidBridge::Call(Instance(), "onStart");
}

void CountlyAndroid::OnStop() {
  if (!_isStart) return;
  AndroidBridge::Call(Instance(), "onStop");
  // Cleared after the call, so a second OnStop returns early, but one whose call threw can be
  // tried again.
  _isStart = false;
}

void CountlyAndroid::RecordEvent(const std::string& eventName) {
  // Checks no flag itself; the CountlyTarn overload does that before calling.
  AndroidBridge::Call(Instance(), "recordEvent", {Value(eventName)});
}

void CountlyAndroid::RecordEvent(const std::string& eventName, int32_t count) {
  AndroidBridge::Call(Instance(), "recordEvent", {Value(eventName), Value(count)});
}

void CountlyAndroid::RecordEvent(const std::string& eventName, int32_t count, double sum) {
  if (!_isInit) return;
  AndroidBridge::Call(Instance(), "recordEvent", {Value(eventName), Value(count), Value(sum)});
}

void CountlyAndroid::RecordEvent(const std::string& eventName, const Segments& segments, int32_t count) {
  // With no segments the plain overload does the job and no Java map is built.
  if (segments.Empty()) return RecordEvent(eventName, count);
  sdk::JavaRef map = CreateJavaMapFromDictainary(segments);
  AndroidBridge::Call(Instance(), "recordEvent",
                      {Value(eventName), Value(std::shared_ptr<engine::HostObject>(map)), Value(count)});
}

void CountlyAndroid::RecordEvent(const std::string& eventName, const Segments& segments, int32_t count, double sum) {
  // The overload used here checks _isInit itself, unlike the one without a sum.
  if (segments.Empty()) return RecordEvent(eventName, count, sum);
  sdk::JavaRef map = CreateJavaMapFromDictainary(segments);
  AndroidBridge::Call(Instance(), "recordEvent",
                      {Value(eventName), Value(std::shared_ptr<engine::HostObject>(map)), Value(count), Value(sum)});
}

void CountlyAndroid::SetLoggingEnabled(bool enable) {
  AndroidBridge::Call(Instance(), "setLoggingEnabled", {Value(enable)});
}

sdk::JavaRef CountlyAndroid::CreateJavaMapFromDictainary(const Segments& segments) {
  sdk::JavaRef map = AndroidBridge::New("java.util.HashMap");
  // Looked up once, outside the loop. The signature names Object for key, value and result because
  // Java generics are erased at run time.
  sdk::JavaMethodId put =
      AndroidBridge::GetMethodID("java.util.HashMap", "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
  for (const auto& [key, value] : segments) {
    sdk::JavaRef k = AndroidBridge::New("java.lang.String", {Value(key)});
    sdk::JavaRef v = AndroidBridge::New("java.lang.String", {Value(value)});
    AndroidBridge::CallMethod(map, put,
                              {Value(std::shared_ptr<engine::HostObject>(k)), Value(std::shared_ptr<engine::HostObject>(v))});
    // Both references are given back in each round, so the number held does not grow with the
    // number of pairs. The map itself goes to the caller.
    AndroidBridge::Release(k);
    AndroidBridge::Release(v);
  }
  return map;
}

// ---- CountlyTarn ----

void CountlyTarn::RecordEvent(const std::string& eventName) {
  // Events that come before a successful Init are dropped, not queued, and cost no bridge call.
  if (isInitialized()) CountlyAndroid::RecordEvent(eventName);
}
void CountlyTarn::RecordEvent(const std::string& eventName, int32_t count) {
  if (isInitialized()) CountlyAndroid::RecordEvent(eventName, count);
}
void CountlyTarn::RecordEvent(const std::string& eventName, int32_t count, double sum) {
  if (isInitialized()) CountlyAndroid::RecordEvent(eventName, count, sum);
}
void CountlyTarn::RecordEvent(const std::string& eventName, const Segments& segments, int32_t count) {
  // The check comes before the map is built, so segments cost nothing while the client is off.
  if (isInitialized()) CountlyAndroid::RecordEvent(eventName, segments, count);
}
void CountlyTarn::RecordEvent(const std::string& eventName, const Segments& segments, int32_t count, double sum) {
  if (isInitialized()) CountlyAndroid::RecordEvent(eventName, segments, count, sum);
}

// ---- CountlyInitializer ----

void CountlyInitializer::Awake() {
  GetSceneObject()->SetName("CountlyManager");
  engine::DontDestroyOnLoad(GetSceneObject());
}

void CountlyInitializer::Start() {
  // Covers both the key search and Init, so a failure in the statistics client is logged and does
  // not escape into the engine's start-up.
  try {
    const engine::RuntimePlatform running = engine::Device::platform();
    std::string appKey;
    for (const CountlySetting& s : _countlySetting) {
      if (s.platform != running) continue;
      engine::Debug::Log("Initialize Countly appKey Success!");
      appKey = s.appKey;
      // Only the first entry for the platform counts, even if its key is empty and a later one has
      // a key.
      break;
    }
    // An empty key means either that no entry matched or that the matching entry has none; both
    // end here without calling Init.
    if (appKey.empty()) {
      engine::Debug::LogError("Initialize Countly Failed! Platform = " + engine::RuntimePlatformName(running));
      return;
    }
    CountlyTarn::Init(_serverUrl, appKey);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

const engine::TypeInfo& CountlyInitializer::RegisterType() {
  engine::TypeBuilder<CountlySetting>("LB.Countly.CountlyInitializer.CountlySetting")
      .Serialized("platform", &CountlySetting::platform)
      .Serialized("appKey", &CountlySetting::appKey)
      .Serialized("enable", &CountlySetting::enable)
      .Done();
  return engine::TypeBuilder<CountlyInitializer>("LB.Countly.CountlyInitializer")
      .Base<engine::Behaviour>()
      .Serialized("_serverUrl", &CountlyInitializer::_serverUrl)
      .Serialized("_countlySetting", &CountlyInitializer::_countlySetting)
      .Done();
}

// ---- CountlyBehaviour ----

void CountlyBehaviour::Launch() {
  auto* o = engine::SceneObject::Create("CountlyBehaviour");
  o->AddComponent<CountlyBehaviour>();
  engine::DontDestroyOnLoad(o);
}

// Does nothing when no session was opened, as OnStop checks _isStart, so this object can exist
// without a configured client.
void CountlyBehaviour::OnApplicationQuit() { CountlyAndroid::OnStop(); }

const engine::TypeInfo& CountlyBehaviour::RegisterType() {
  return engine::TypeBuilder<CountlyBehaviour>("LB.Countly.CountlyBehaviour").Base<engine::Behaviour>().Done();
}

}  // namespace LB::Countly
