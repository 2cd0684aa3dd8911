#pragma once
// Facts about the running app, from the current Engine's configuration, and
// the app-level actions: open a URL (recorded, for tests), quit, and the
// quitting event (fired after every behaviour's OnApplicationQuit).
// Without an Engine the facts are empty and isPlaying() is false.

#include <string>
#include <vector>

#include "platform/engine/app/system_info.h"
#include "platform/engine/base/delegate.h"

namespace engine {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
const char* NetworkReachabilityName(NetworkReachability r);

class Application {
 public:
  static std::string persistentDataPath();
  static std::string streamingAssetsPath();
  static std::string temporaryCachePath();
  static bool isPlaying();
  static bool isEditor() { return false; }
  // "Android", "IPhonePlayer", ... as configured.
  static std::string platform();
  static bool isMobilePlatform();
  static std::string version();
  static std::string productName();
  static std::string systemLanguage();

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);  // tests

  // Recorded, never opened.
  static void OpenURL(const std::string& url);
  static std::vector<std::string> OpenedUrls();

  // Quits the app (see Engine::Quit).
  static void Quit();
  // Fired once when the app quits, after OnApplicationQuit.
  static CallbackList<>& quitting();
};

}  // namespace engine
