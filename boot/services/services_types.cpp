/*
 * Exposes the analytics, attribution, sign-in and device helpers to scripts and hooks their start
 * into the engine. RegisterServiceTypes binds static C++ functions to script names; where a script
 * value does not fit the C++ parameter, a lambda converts it first through SegmentsOf,
 * ParametersOf or ToDelegate, and Optional turns absent results into null on the way back.
 * RegisterServiceStartupHooks is separate: it calls no service itself but leaves callbacks for the
 * engine to run once a scene has loaded. The only state held here is the flag that keeps those
 * hooks from being registered twice.
 */
#include "boot/services/services_types.h"

#include "boot/services/attribution_glue.h"
#include "boot/services/countly.h"
#include "boot/services/firebase_helper.h"
#include "boot/services/native_utils.h"
#include "boot/services/script_callback.h"
#include "boot/services/sign_in_helpers.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/sdk/sdk_types.h"

namespace LB::Services {

namespace {

using engine::Value;
using TokenFn = std::function<void(std::shared_ptr<sdk::TokenReceivedEventArgs>)>;
using MessageFn = std::function<void(std::shared_ptr<sdk::MessageReceivedEventArgs>)>;
using StringFn = std::function<void(std::string)>;

// An absent string becomes a null script value, while a present but empty string stays a string,
// so a script can tell "no answer" from "empty answer".
Value Optional(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }

// Segments from a script: null (none) or a boxed string-to-string map.
Countly::Segments SegmentsOf(const Value& v) {
  // Null and a wrong type are kept apart: null means an event without segments, whereas a value
  // that is not a boxed map throws instead of silently losing the data.
  if (v.IsNull()) return {};
  if (auto boxed = v.AsHost<engine::Boxed<Countly::Segments>>()) return boxed->Get();
  throw engine::InvalidCastError("segments must be a string-to-string map");
}

// Analytics parameters from a script: null, one parameter, or an array of them.
sdk::AnalyticsParameters ParametersOf(const Value& v) {
  sdk::AnalyticsParameters out;
  if (v.IsNull()) return out;
  // A single parameter needs no array around it and becomes a list of one. A value that is neither
  // this nor an array falls through both tests to the throw at the end.
  if (auto one = v.AsHost<sdk::AnalyticsParameter>()) {
    out.push_back(std::move(one));
    return out;
  }
  if (auto array = v.AsHost<Tarn::Task::ValueArray>()) {
    for (const Value& x : array->values) {
      auto p = x.AsHost<sdk::AnalyticsParameter>();
      // One bad entry rejects the whole call: with two good parameters and a string in third
      // place, the throw discards the two already collected and no partial event is logged.
      if (!p) throw engine::InvalidCastError("parameters must be analytics parameters");
      out.push_back(std::move(p));
    }
    return out;
  }
  throw engine::InvalidCastError("parameters must be analytics parameters");
}

}  // namespace

void RegisterServiceTypes() {
  using engine::TypeBuilder;
  sdk::RegisterSdkTypes();
  Countly::CountlyInitializer::RegisterType();
  Countly::CountlyBehaviour::RegisterType();
  AdjustInitializer::RegisterType();
  HelpshiftInitializer::RegisterType();
  NotificationReceiver::RegisterType();

  // The RecordEvent overloads share one script name, and two of them even share the argument
  // count: name, count, sum and name, segments, count. Each lambda pins down one C++ call, since
  // the bare address of an overloaded function does not say which one is meant.
  TypeBuilder<Countly::CountlyTarn>("LB.Countly.CountlyTarn")
      .StaticMethod("Init", &Countly::CountlyTarn::Init, {"serverUrl", "appKey"})
      .StaticProperty("isInitialized", &Countly::CountlyTarn::isInitialized, nullptr)
      .StaticMethod("RecordEvent", [](const std::string& n) { Countly::CountlyTarn::RecordEvent(n); }, {"eventName"})
      .StaticMethod("RecordEvent", [](const std::string& n, int32_t c) { Countly::CountlyTarn::RecordEvent(n, c); },
                    {"eventName", "count"})
      .StaticMethod("RecordEvent",
                    [](const std::string& n, int32_t c, double s) { Countly::CountlyTarn::RecordEvent(n, c, s); },
                    {"eventName", "count", "sum"})
      .StaticMethod("RecordEvent",
                    [](const std::string& n, const Value& seg, int32_t c) {
                      // SegmentsOf runs while the arguments are being built, so a wrong segments
                      // value throws before CountlyTarn is reached.
                      Countly::CountlyTarn::RecordEvent(n, SegmentsOf(seg), c);
                    },
                    {"eventName", "segments", "count"})
      .StaticMethod("RecordEvent",
                    [](const std::string& n, const Value& seg, int32_t c, double s) {
                      Countly::CountlyTarn::RecordEvent(n, SegmentsOf(seg), c, s);
                    },
                    {"eventName", "segments", "count", "sum"})
      .StaticMethod("SetLoggingEnabled", &Countly::CountlyTarn::SetLoggingEnabled, {"enable"})
      .Done();

  TypeBuilder<Native::CommonNativeUtils>("LB.Native.CommonNativeUtils")
      .StaticProperty("country", [] { return Optional(Native::CommonNativeUtils::country()); }, nullptr)
      .StaticProperty("networkOperator", [] { return Optional(Native::CommonNativeUtils::networkOperator()); }, nullptr)
      .StaticProperty("networkOperatorName", [] { return Optional(Native::CommonNativeUtils::networkOperatorName()); },
                      nullptr)
      .Done();

  // LogEvent with a name alone passes an empty list, which is also what a null parameters argument
  // gives. Handlers arrive as std::function, so both the add and the remove bindings turn them
  // into delegates before FirebaseHelper sees them.
  TypeBuilder<FirebaseHelper>("FirebaseHelper")
      .StaticMethod("Initialize", &FirebaseHelper::Initialize)
      .StaticProperty("IsAvailable", &FirebaseHelper::IsAvailable, nullptr)
      .StaticMethod("LogEvent", [](const std::string& name) { FirebaseHelper::LogEvent(name, {}); }, {"name"})
      .StaticMethod("LogEvent",
                    [](const std::string& name, const Value& ps) { FirebaseHelper::LogEvent(name, ParametersOf(ps)); },
                    {"name", "parameters"})
      .StaticMethod("SetCrashlyticsCustomKey", &FirebaseHelper::SetCrashlyticsCustomKey, {"key", "value"})
      .StaticMethod("AddTokenReceived", [](TokenFn h) { FirebaseHelper::AddTokenReceived(ToDelegate(std::move(h))); },
                    {"handler"})
      .StaticMethod("RemoveTokenReceived", [](TokenFn h) { FirebaseHelper::RemoveTokenReceived(ToDelegate(std::move(h))); },
                    {"handler"})
      .StaticMethod("AddMessageReceived",
                    [](MessageFn h) { FirebaseHelper::AddMessageReceived(ToDelegate(std::move(h))); }, {"handler"})
      .StaticMethod("RemoveMessageReceived",
                    [](MessageFn h) { FirebaseHelper::RemoveMessageReceived(ToDelegate(std::move(h))); }, {"handler"})
      .Done();

  TypeBuilder<FacebookHelper::ErrorCode>("FacebookHelper.ErrorCode")
      .Enum("NotInitialized", FacebookHelper::ErrorCode::NotInitialized)
      .Enum("UserCancelled", FacebookHelper::ErrorCode::UserCancelled)
      .Enum("Others", FacebookHelper::ErrorCode::Others)
      .Enum("Unknown", FacebookHelper::ErrorCode::Unknown)
      .Done();
  TypeBuilder<FacebookHelper::LoginError>("FacebookHelper.LoginError")
      .Constructor()
      .Field("errorCode", &FacebookHelper::LoginError::errorCode)
      .Field("reason", &FacebookHelper::LoginError::reason)
      .Done();
  TypeBuilder<FacebookHelper>("FacebookHelper")
      .StaticMethod("Initialize", &FacebookHelper::Initialize)
      .StaticProperty("currentToken", &FacebookHelper::currentToken, nullptr)
      .StaticMethod("Login", &FacebookHelper::Login)
      .Done();

  TypeBuilder<SocialHelper>("SocialHelper")
      .StaticMethod("Initialize", &SocialHelper::Initialize)
      .StaticProperty("hasLogin", &SocialHelper::hasLogin, nullptr)
      .StaticProperty("localUser", &SocialHelper::localUser, nullptr)
      .StaticMethod("Login", &SocialHelper::Login)
      .StaticProperty("_authenticateCount", [] { return SocialHelper::_authenticateCount; },
                      [](int32_t n) { SocialHelper::_authenticateCount = n; })
      .Done();

  // onDeferDeeplink has a setter but no getter, and assigning it replaces the callback set before.
  TypeBuilder<AdjustHelper>("AdjustHelper")
      .StaticMethod("Event", &AdjustHelper::Event, {"token"})
      .StaticMethod("Revenue",
                    [](const std::string& e, const std::string& c, float r, const Value& id) {
                      // Null reaches the helper as nullopt, meaning no transaction id; another
                      // value is passed on as its text, so "tx-1" arrives as tx-1.
                      AdjustHelper::Revenue(e, c, r, id.IsNull() ? std::nullopt : std::optional<std::string>(id.ToString()));
                    },
                    {"eventName", "currencyName", "revenue", "transactionId"})
      .StaticMethod("SetDeviceToken", &AdjustHelper::SetDeviceToken, {"deviceToken"})
      .StaticMethod("FireDeferDeeplink", &AdjustHelper::FireDeferDeeplink, {"deeplink"})
      .StaticProperty("onDeferDeeplink", nullptr,
                      [](StringFn cb) { AdjustHelper::onDeferDeeplink = ToDelegate(std::move(cb)); })
      .Done();
}

void RegisterServiceStartupHooks() {
  // The initialiser of the static runs on the first call only. Without it a second call would
  // queue the hooks again, and each service would be started twice per launch.
  static const bool once = [] {
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { Countly::CountlyBehaviour::Launch(); });
    // Checks the dependencies unless an earlier call has already done so (one status line).
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { (void)FirebaseHelper::IsAvailable(); });
    // The SDK answers Init through a callback, so this hook does not promise a ready SDK to what
    // runs next; until it is ready, FacebookHelper::Login rejects with NotInitialized.
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { FacebookHelper::Initialize(); });
    engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] { SocialHelper::Initialize(); });
    return true;
  }();
  (void)once;
}

}  // namespace LB::Services
