/*
 * Serves app and system facts from the state of whichever Engine is current, looked up again
 * through S() on each call. Without an Engine, reads fall back to an empty string, zero, false or
 * NotReachable, and setters drop their value. SystemInfo takes its identity strings from `config`
 * and its hardware figures from `system`, the part its setters change.
 */
#include "platform/engine/app/application.h"

#include "platform/engine/app/system_info.h"
#include "platform/engine/engine_internal.h"

namespace engine {

namespace {
// Null when no Engine is current, so callers test it before use. The pointer leads into the
// Engine's own state and should not be kept beyond the call.
detail::EngineState* S() {
  Engine* e = Engine::Current();
  return e ? &e->State() : nullptr;
}
}  // namespace

const char* NetworkReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a number outside the enumeration, such as a bad cast; it reads as no network.
  return "NotReachable";
}

std::string Application::persistentDataPath() { return S() ? S()->config.persistent_data_path : std::string(); }
std::string Application::streamingAssetsPath() { return S() ? S()->config.streaming_assets_path : std::string(); }
std::string Application::temporaryCachePath() { return S() ? S()->config.temporary_cache_path : std::string(); }
bool Application::isPlaying() { return S() && S()->config.is_playing; }
std::string Application::platform() { return S() ? S()->config.platform : std::string(); }
bool Application::isMobilePlatform() {
  std::string p = platform();
  // The match is exact and case-sensitive, so "android" does not count as mobile.
  return p == "Android" || p == "IPhonePlayer";
}
std::string Application::version() { return S() ? S()->config.version : std::string(); }
std::string Application::productName() { return S() ? S()->config.product_name : std::string(); }
std::string Application::systemLanguage() { return S() ? S()->config.system_language : std::string(); }

NetworkReachability Application::internetReachability() {
  // The state holds a plain int, so the enumerator numbers must stay in step with what is stored
  // there: 2 reads back as ReachableViaLocalAreaNetwork.
  return S() ? static_cast<NetworkReachability>(S()->reachability) : NetworkReachability::NotReachable;
}
void Application::SetInternetReachability(NetworkReachability r) {
  if (S()) S()->reachability = static_cast<int>(r);
}

void Application::OpenURL(const std::string& url) {
  if (S()) S()->opened_urls.push_back(url);
}
std::vector<std::string> Application::OpenedUrls() { return S() ? S()->opened_urls : std::vector<std::string>(); }

void Application::Quit() {
  if (Engine* e = Engine::Current()) e->Quit();
}

CallbackList<>& Application::quitting() {
  // Gives callers a valid reference when there is no Engine. Handlers added then stay in this list
  // and are not carried over to an Engine created later.
  static CallbackList<> none;
  return S() ? S()->quitting : none;
}

// ---- SystemInfo ----

std::string SystemInfo::deviceUniqueIdentifier() { return S() ? S()->config.device_unique_identifier : std::string(); }
std::string SystemInfo::deviceModel() { return S() ? S()->config.device_model : std::string(); }
std::string SystemInfo::deviceName() { return S() ? S()->config.device_name : std::string(); }
std::string SystemInfo::operatingSystem() { return S() ? S()->config.operating_system : std::string(); }
int SystemInfo::systemMemorySize() { return S() ? S()->system.system_memory_size : 0; }
std::string SystemInfo::graphicsDeviceName() { return S() ? S()->system.graphics_device_name : std::string(); }
int SystemInfo::graphicsShaderLevel() { return S() ? S()->system.graphics_shader_level : 0; }
bool SystemInfo::supportsInstancing() { return S() && S()->system.supports_instancing; }

void SystemInfo::SetSystemMemorySize(int megabytes) {
  if (S()) S()->system.system_memory_size = megabytes;
}
void SystemInfo::SetGraphicsDeviceName(const std::string& name) {
  if (S()) S()->system.graphics_device_name = name;
}
void SystemInfo::SetGraphicsShaderLevel(int level) {
  if (S()) S()->system.graphics_shader_level = level;
}
void SystemInfo::SetSupportsInstancing(bool supported) {
  if (S()) S()->system.supports_instancing = supported;
}

}  // namespace engine
