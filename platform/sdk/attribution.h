#pragma once
// Recording stand-ins for the install-attribution SDK and the in-app support
// SDK. Attribution: a configuration (app token, environment, app secret, log
// level, deferred-deep-link handler) that Start records, tracked events and
// the push device token. Support: the installs made with their keys. A test
// delivers a deferred deep link through the started configuration. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class AttributionEnvironment { Sandbox = 0, Production = 1 };
enum class AttributionLogLevel { Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Assert = 6, Suppress = 7 };

struct AttributionConfig {
  std::string appToken;
  AttributionEnvironment environment = AttributionEnvironment::Production;
  bool allowSuppressLogLevel = false;
  // The app secret: its id and four parts; none until set.
  std::optional<std::vector<int64_t>> appSecret;
  std::optional<AttributionLogLevel> logLevel;
  // Called with a deferred deep link; its answer says whether the SDK opens it.
  std::function<bool(const std::string&)> deferredDeeplinkDelegate;
  // The scene object whose messages carry the SDK's answers.
  std::string sceneObjectName;

  void setAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4) {
    appSecret = std::vector<int64_t>{secretId, info1, info2, info3, info4};
  }
};

struct AttributionEvent {
  std::string eventToken;
  std::optional<double> revenue;
  std::string currency;
  std::optional<std::string> transactionId;
  void setRevenue(double amount, std::string currencyCode) {
    revenue = amount;
    currency = std::move(currencyCode);
  }
  void setTransactionId(std::string id) { transactionId = std::move(id); }
};

class Attribution {
 public:
  static void Start(AttributionConfig config);
  static void TrackEvent(AttributionEvent event);
  static void SetDeviceToken(const std::string& token);

  // ---- tests ----
  static std::vector<AttributionConfig> Starts();
  static std::vector<AttributionEvent> Events();
  static std::vector<std::string> DeviceTokens();
  // Hands a link to the last started configuration's handler; false without one.
  static bool DeliverDeferredDeeplink(const std::string& link);
  static void Reset();
};

struct SupportInstall {
  std::string apiKey;
  std::string domainName;
  std::string appID;
  bool hasConfig = false;  // a further configuration was passed
};

class Support {
 public:
  static void Install(const std::string& apiKey, const std::string& domainName, const std::string& appID);
  static std::vector<SupportInstall> Installs();
  static void Reset();
};

}  // namespace sdk
