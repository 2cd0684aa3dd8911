/*
 * Carries scene-serialized settings and script calls into the attribution and support SDKs, and
 * holds the callbacks that scripts assign. Awake starts attribution and installs a delegate; a
 * deferred link arriving there goes through FireDeferDeeplink to the script's callback. Those
 * callbacks are statics that outlive scene objects, so the paths here that set, fire or clear them
 * first call EnsureReset, which has the engine drop them on a reset. The support SDK is separate:
 * Start installs it from the first entry that fits the running platform.
 */
#include "boot/services/attribution_glue.h"

#include "boot/config/runtime_player_build_configs.h"
#include "boot/services/script_callback.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"

namespace {
// The static's initializer runs once per process, so one handler is registered however often this
// is called. Without the handler the static callbacks would keep pointing at script functions from
// before the reset.
void EnsureReset() {
  static bool once = [] {
    engine::RegisterReset([] {
      AdjustHelper::onDeferDeeplink = nullptr;
      NotificationReceiver::onTokenReceived = nullptr;
      NotificationReceiver::onRegisterError = nullptr;
      NotificationReceiver::_instance = nullptr;
    });
    return true;
  }();
  (void)once;
}
}  // namespace

void AdjustInitializer::Awake() {
  using ContinuousBuilder::Standard::RuntimePlayerBuildConfigs;
  const bool sandbox = RuntimePlayerBuildConfigs::GetProperty<bool>("adjustSandBox");
  sdk::AttributionConfig config;
  config.appToken = appToken;
  // The build's property, not a scene field, picks the environment, so the same scene data serves
  // both kinds of build.
  config.environment = sandbox ? sdk::AttributionEnvironment::Sandbox : sdk::AttributionEnvironment::Production;
  config.allowSuppressLogLevel = allowSuppress;
  config.setAppSecret(secretID, info1, info2, info3, info4);
  config.logLevel = logLevel;
  // Captures nothing, so it does not depend on this component staying alive. The callback is
  // looked up when a link arrives, so scripts may set it after the SDK has started. The answer is
  // true even if no callback took the link.
  config.deferredDeeplinkDelegate = [](const std::string& link) {
    AdjustHelper::FireDeferDeeplink(link);
    return true;
  };
  config.sceneObjectName = "Adjust";
  sdk::Attribution::Start(std::move(config));
}

const engine::TypeInfo& AdjustInitializer::RegisterType() {
  // The enum is registered ahead of the component because the logLevel field below has this type.
  engine::TypeBuilder<sdk::AttributionLogLevel>("AdjustLogLevel")
      .Enum("Verbose", sdk::AttributionLogLevel::Verbose).Enum("Debug", sdk::AttributionLogLevel::Debug)
      .Enum("Info", sdk::AttributionLogLevel::Info).Enum("Warn", sdk::AttributionLogLevel::Warn)
      .Enum("Error", sdk::AttributionLogLevel::Error).Enum("Assert", sdk::AttributionLogLevel::Assert)
      .Enum("Suppress", sdk::AttributionLogLevel::Suppress)
      .Done();
  return engine::TypeBuilder<AdjustInitializer>("AdjustInitializer")
      .Base<engine::Behaviour>()
      .Serialized("appToken", &AdjustInitializer::appToken)
      .Serialized("secretID", &AdjustInitializer::secretID)
      .Serialized("info1", &AdjustInitializer::info1)
      .Serialized("info2", &AdjustInitializer::info2)
      .Serialized("info3", &AdjustInitializer::info3)
      .Serialized("info4", &AdjustInitializer::info4)
      .Serialized("allowSuppress", &AdjustInitializer::allowSuppress)
      .Serialized("logLevel", &AdjustInitializer::logLevel)
      .Done();
}

// The positional list follows the member order of sdk::AttributionEvent, so reordering that struct
// would change what is sent. Only the token carries a value.
void AdjustHelper::Event(const std::string& token) { sdk::Attribution::TrackEvent({token, std::nullopt, {}, std::nullopt}); }

void AdjustHelper::Revenue(const std::string& eventName, const std::string& currencyName, float revenue,
                           const std::optional<std::string>& transactionId) {
  sdk::AttributionEvent e;
  e.eventToken = eventName;
  e.setRevenue(revenue, currencyName);
  // An optional that holds an empty string still counts as present and is passed on; only nullopt
  // skips the call.
  if (transactionId) e.setTransactionId(*transactionId);
  sdk::Attribution::TrackEvent(std::move(e));
}

void AdjustHelper::SetDeviceToken(const std::string& deviceToken) { sdk::Attribution::SetDeviceToken(deviceToken); }

void AdjustHelper::FireDeferDeeplink(const std::string& deeplink) {
  EnsureReset();
  // The callback is copied first, so it may reassign or clear onDeferDeeplink while it runs. With
  // no live callback the link is dropped, not kept for later.
  if (StringCallback cb = onDeferDeeplink; cb.IsAlive()) cb(deeplink);
}

void HelpshiftInitializer::Start() {
  const engine::RuntimePlatform running = engine::Device::platform();
  for (const HelpshiftInstallConfig& c : _configs) {
    if (c.platform != running) continue;
    sdk::Support::Install(c.apiKey, c.domainName, c.appID);
    // The first matching entry wins: with two Android entries on Android, the second is never
    // read. Returning here also keeps the warning below for the case of no match, which includes
    // an empty list.
    return;
  }
  engine::Debug::LogWarning("Can not find helpshift config in platform:" + engine::RuntimePlatformName(running));
}

const engine::TypeInfo& HelpshiftInitializer::RegisterType() {
  engine::TypeBuilder<HelpshiftInstallConfig>("HelpshiftInitializer.HelpshiftInstallConfig")
      .Serialized("apiKey", &HelpshiftInstallConfig::apiKey)
      .Serialized("domainName", &HelpshiftInstallConfig::domainName)
      .Serialized("appID", &HelpshiftInstallConfig::appID)
      .Serialized("platform", &HelpshiftInstallConfig::platform)
      .Done();
  return engine::TypeBuilder<HelpshiftInitializer>("HelpshiftInitializer")
      .Base<engine::Behaviour>()
      .Serialized("_configs", &HelpshiftInitializer::_configs)
      .Done();
}

void NotificationReceiver::Clear() {
  EnsureReset();
  // Destroys the whole scene object, not just this component. The callbacks below are dropped even
  // when there is no receiver.
  if (NotificationReceiver* r = _instance.Get()) engine::Destroy(r->GetSceneObject());
  onTokenReceived = nullptr;
  onRegisterError = nullptr;
}

const engine::TypeInfo& NotificationReceiver::RegisterType() {
  return engine::TypeBuilder<NotificationReceiver>("NotificationReceiver")
      .Base<engine::Behaviour>()
      .StaticMethod("Begin", &NotificationReceiver::Begin)
      .StaticMethod("Clear", &NotificationReceiver::Clear)
      .StaticProperty("onTokenReceived", nullptr,
                      [](std::function<void(std::string)> cb) {
                        EnsureReset();
                        // ToDelegate turns an empty function into an empty delegate, so assigning
                        // one clears the callback.
                        onTokenReceived = LB::Services::ToDelegate(std::move(cb));
                      })
      .StaticProperty("onRegisterError", nullptr, [](std::function<void(std::string)> cb) {
        EnsureReset();
        onRegisterError = LB::Services::ToDelegate(std::move(cb));
      })
      .Done();
}
