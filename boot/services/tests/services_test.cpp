/*
 * Drives the service helpers against recording SDK doubles and checks the calls, logs and promise
 * results they leave behind. A typical test prepares what the doubles answer, calls a helper,
 * advances the engine with Tick or Settle where work is deferred, and reads the records back.
 * AndroidBridge plays the Java side, with answers set per class and method; the app services,
 * sign-in, attribution and support SDKs keep records of their own. Order matters in many tests,
 * since a status is read at first use and some settings are read when a component is added.
 */
#include <gtest/gtest.h>

#include "boot/services/attribution_glue.h"
#include "boot/services/countly.h"
#include "boot/services/firebase_helper.h"
#include "boot/services/native_utils.h"
#include "boot/services/services_types.h"
#include "boot/services/sign_in_helpers.h"
#include "core/core_types.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/sdk/android_bridge.h"
#include "platform/sdk/app_services.h"
#include "platform/sdk/attribution.h"
#include "platform/sdk/sign_in.h"

namespace {

using engine::LogType;
using engine::Value;
using LB::Countly::CountlyAndroid;
using LB::Countly::CountlyTarn;
using sdk::AndroidBridge;
using sdk::JavaCall;
using Tarn::Task::Promise;

// The pointer is converted to the HostObject base but still refers to the same object, which lets
// a test compare identities later.
Value Host(const sdk::JavaRef& r) { return Value(std::shared_ptr<engine::HostObject>(r)); }

class ServicesTest : public engine::testing::EngineFixture {
 protected:
  // The statistics SDK's shared instance and the current activity, answering isInitialized with `ready`.
  void AnswerSdk(bool ready) {
    // Each call makes fresh objects: a second AnswerSdk in one test replaces sdk_, and SdkCalls
    // then reports only the calls on the newer object.
    sdk_ = AndroidBridge::MakeObject(CountlyAndroid::kSdkClass);
    activity_ = AndroidBridge::MakeObject("android.app.Activity");
    AndroidBridge::SetAnswer(CountlyAndroid::kSdkClass, "sharedInstance", Host(sdk_));
    AndroidBridge::SetAnswer(LB::Native::Android::AndroidNativeUtils::kActivityClass,
                             LB::Native::Android::AndroidNativeUtils::kActivityField, Host(activity_));
    AndroidBridge::SetAnswer(CountlyAndroid::kSdkClass, "isInitialized", Value(ready));
  }
  // The instance calls on the SDK object, as "method(args)".
  std::vector<std::string> SdkCalls() {
    std::vector<std::string> out;
    // Static calls and calls on other objects are left out. Before AnswerSdk has run, sdk_ is null
    // and the list stays empty.
    for (auto& c : AndroidBridge::Calls())
      if (c.kind == JavaCall::Kind::Call && sdk_ && c.objectId == sdk_->id()) out.push_back(sdk::Describe(c));
    return out;
  }
  // Lets two engine ticks pass before a test reads a promise that an SDK answer has settled.
  void Settle() { Tick(2); }

  sdk::JavaRef sdk_, activity_;
};

TEST_F(ServicesTest, InitStripsTrailingSlashesAndStartsTheSession) {
  AnswerSdk(true);
  // Both slashes have to go, not just the last one: the address is expected below without either.
  CountlyTarn::Init("https://stats.example//", "key1");
  auto calls = AndroidBridge::Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, JavaCall::Kind::CallStatic);
  EXPECT_EQ(calls[0].method, "sharedInstance");
  auto init = AndroidBridge::CallsOf("init");
  ASSERT_EQ(init.size(), 1u);
  ASSERT_EQ(init[0].args.size(), 3u);
  EXPECT_EQ(init[0].args[0].AsHost<sdk::JavaObject>(), activity_);
  EXPECT_EQ(init[0].args[1].As<std::string>(), "https://stats.example");
  EXPECT_EQ(init[0].args[2].As<std::string>(), "key1");
  const std::string cls = CountlyAndroid::kSdkClass;
  // The sequence is part of the check: onStart follows only after the SDK object has been asked
  // isInitialized and has said yes.
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{cls + ".init(" + activity_->ToString() + ", https://stats.example, key1)",
                                                  cls + ".isInitialized()", cls + ".onStart()"}));
  EXPECT_TRUE(CountlyTarn::isInitialized());
  CountlyTarn::Init("x", "y");  // once initialised, nothing more
  EXPECT_EQ(AndroidBridge::CallsOf("init").size(), 1u);
}

TEST_F(ServicesTest, FailedInitIsLoggedAndDropsEveryEvent) {
  AnswerSdk(false);
  // The answer is a function that throws, standing for a failing Java call. Init has to turn it
  // into a logged exception rather than let it reach the caller.
  AndroidBridge::SetAnswer(CountlyAndroid::kSdkClass, "init",
                           [](const JavaCall&) -> Value { throw std::runtime_error("no network"); });
  CountlyTarn::Init("u", "k");
  ExpectLog(LogType::Exception, "no network");
  EXPECT_FALSE(CountlyTarn::isInitialized());
  // The three overloads are tried without segments; none may reach the bridge while the SDK is not
  // initialised.
  CountlyTarn::RecordEvent("a");
  CountlyTarn::RecordEvent("a", 2);
  CountlyTarn::RecordEvent("a", 2, 1.5);
  EXPECT_TRUE(AndroidBridge::CallsOf("recordEvent").empty());
  EXPECT_TRUE(AndroidBridge::CallsOf("onStart").empty());
  AnswerSdk(true);  // a failed Init may be repeated
  // AnswerSdk does not touch the "init" answer, so the throwing one must be replaced here or the
  // second Init would fail like the first.
  AndroidBridge::SetAnswer(CountlyAndroid::kSdkClass, "init", Value());
  CountlyTarn::Init("u", "k");
  EXPECT_TRUE(CountlyTarn::isInitialized());
}

TEST_F(ServicesTest, EventCallTable) {
  AnswerSdk(true);
  CountlyTarn::Init("u", "k");
  // Drops the calls recorded by Init, so that the tables below hold only what the events cause.
  AndroidBridge::ClearCalls();
  LB::Countly::Segments seg;
  seg.Add("lvl", "3");
  seg.Add("mode", "pvp");
  CountlyTarn::RecordEvent("e");
  CountlyTarn::RecordEvent("e", 2);
  CountlyTarn::RecordEvent("e", 2, 0.5);
  CountlyTarn::RecordEvent("e", LB::Countly::Segments{}, 4);       // empty segments: no map
  CountlyTarn::RecordEvent("e", LB::Countly::Segments{}, 4, 1.5);
  CountlyTarn::RecordEvent("e", seg, 5, 2.5);
  CountlyTarn::SetLoggingEnabled(true);

  // Arguments are compared by position, one row per RecordEvent call above and in the same order;
  // SetLoggingEnabled is a different method and adds no row.
  std::vector<std::vector<Value>> args;
  for (auto& c : AndroidBridge::CallsOf("recordEvent")) args.push_back(c.args);
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0].size(), 1u);
  EXPECT_EQ(args[1][1].As<int32_t>(), 2);
  EXPECT_EQ(args[2][2].As<double>(), 0.5);
  // With empty segments the map is left out altogether instead of being passed empty, so name and
  // count make 2 arguments here and name, count and sum make 3 in the next row.
  EXPECT_EQ(args[3].size(), 2u);
  EXPECT_EQ(args[4].size(), 3u);
  // The one call with real segments has all four: name, map, count, sum.
  ASSERT_EQ(args[5].size(), 4u);
  auto map = args[5][1].AsHost<sdk::JavaObject>();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->className(), "java.util.HashMap");
  EXPECT_EQ(args[5][2].As<int32_t>(), 5);
  EXPECT_EQ(args[5][3].As<double>(), 2.5);

  // The map: made, "put" looked up once, one put per pair in order, both strings released at once.
  std::vector<std::string> table;
  for (auto& c : AndroidBridge::Calls()) {
    // Only map and string traffic is kept, which leaves the recordEvent and logging calls out of
    // the table.
    if (c.className != "java.util.HashMap" && c.className != "java.lang.String") continue;
    std::string line = c.className + " " + c.method;
    if (c.kind == JavaCall::Kind::MethodId) line += " " + c.signature;
    if (c.kind == JavaCall::Kind::New && !c.args.empty()) line += " " + c.args[0].ToString();
    table.push_back(line);
  }
  // Twelve lines for two pairs: the map's construction and one lookup of "put", then five per pair
  // (key made, value made, put, two releases). Looking "put" up again for each pair, or releasing
  // the strings only at the end, would change the table.
  EXPECT_EQ(table, (std::vector<std::string>{
                       "java.util.HashMap <init>",
                       "java.util.HashMap put (Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;",
                       "java.lang.String <init> lvl", "java.lang.String <init> 3", "java.util.HashMap put",
                       "java.lang.String <release>", "java.lang.String <release>", "java.lang.String <init> mode",
                       "java.lang.String <init> pvp", "java.util.HashMap put", "java.lang.String <release>",
                       "java.lang.String <release>"}));
  auto logging = AndroidBridge::CallsOf("setLoggingEnabled");
  ASSERT_EQ(logging.size(), 1u);
  EXPECT_TRUE(logging[0].args[0].As<bool>());
}

TEST_F(ServicesTest, QuitStopsOnlyAStartedSession) {
  // Nothing has been started yet, so OnStop must return without a call to the SDK.
  CountlyAndroid::OnStop();
  EXPECT_TRUE(AndroidBridge::CallsOf("onStop").empty());
  AnswerSdk(true);
  // The behaviour is launched before Init, so it is already in place when the session starts and
  // when the engine quits.
  LB::Countly::CountlyBehaviour::Launch();
  CountlyTarn::Init("u", "k");
  engine().Quit();
  EXPECT_EQ(AndroidBridge::CallsOf("onStop").size(), 1u);
  // The started flag is cleared as well, not only the call made.
  EXPECT_FALSE(CountlyAndroid::isStarted());
}

TEST_F(ServicesTest, InitializerTakesTheRunningPlatformsKey) {
  AnswerSdk(true);
  auto* o = engine::SceneObject::Create("x");
  auto* init = o->AddComponent<LB::Countly::CountlyInitializer>();
  // The component renames its object from "x" as soon as it is added, before any tick.
  EXPECT_EQ(o->Name(), "CountlyManager");
  init->_serverUrl = "https://s/";
  // The iOS entry comes first on purpose: taking the first entry instead of the one for the
  // running platform would give "ios" and fail the key check below.
  init->_countlySetting = {{engine::RuntimePlatform::IPhonePlayer, "ios", true},
                           {engine::RuntimePlatform::Android, "droid", true}};
  // Initialisation waits for the tick, which leaves room to fill the fields after AddComponent.
  Tick();
  ExpectLog(LogType::Log, "Initialize Countly appKey Success!");
  auto calls = AndroidBridge::CallsOf("init");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[2].As<std::string>(), "droid");

  auto* other = engine::SceneObject::Create("y")->AddComponent<LB::Countly::CountlyInitializer>();
  // With no entry for Android there is no key to take, and an error naming the platform is logged.
  other->_countlySetting = {{engine::RuntimePlatform::IPhonePlayer, "ios", true}};
  Tick();
  ExpectLog(LogType::Error, "Initialize Countly Failed! Platform = Android");
}

TEST_F(ServicesTest, DeviceInformation) {
  using LB::Native::CommonNativeUtils;
  EXPECT_EQ(CommonNativeUtils::country(), std::nullopt);  // no default locale
  auto locale = AndroidBridge::MakeObject("java.util.Locale");
  AndroidBridge::SetAnswer("java.util.Locale", "getDefault", Host(locale));
  // The same query now succeeds, so the earlier missing answer was not remembered.
  AndroidBridge::SetAnswer("java.util.Locale", "getCountry", Value("DE"));
  EXPECT_EQ(CommonNativeUtils::country(), "DE");

  auto activity = AndroidBridge::MakeObject("android.app.Activity");
  auto phone = AndroidBridge::MakeObject("android.telephony.TelephonyManager");
  AndroidBridge::SetAnswer(LB::Native::Android::AndroidNativeUtils::kActivityClass,
                           LB::Native::Android::AndroidNativeUtils::kActivityField, Host(activity));
  AndroidBridge::SetAnswer("android.app.Activity", "getSystemService", [phone](const JavaCall& c) {
    // Only the service name "phone" gets the telephony object. Asking for another service would
    // yield null, and the two operator checks below would fail.
    return c.args.at(0).As<std::string>() == "phone" ? Host(phone) : Value();
  });
  AndroidBridge::SetAnswer("android.telephony.TelephonyManager", "getNetworkOperator", Value("26201"));
  AndroidBridge::SetAnswer("android.telephony.TelephonyManager", "getNetworkOperatorName", Value("Carrier"));
  EXPECT_EQ(CommonNativeUtils::networkOperator(), "26201");
  EXPECT_EQ(CommonNativeUtils::networkOperatorName(), "Carrier");
  // Two properties were read but the activity field was fetched a single time, so the activity is
  // kept between them.
  EXPECT_EQ(AndroidBridge::CallsOf(LB::Native::Android::AndroidNativeUtils::kActivityField).size(), 1u);  // fetched once
}

TEST_F(ServicesTest, UnavailableAppServicesDoNothing) {
  // Has to be set before the first helper call, because the status is checked once and then kept.
  sdk::AppServices::SetDependencyStatus(sdk::DependencyStatus::UnavailableUpdating);
  FirebaseHelper::LogEvent("e", {});
  FirebaseHelper::SetCrashlyticsCustomKey("k", "v");
  // Only the address of this variable is used, as the key that identifies the handler.
  int key = 0;
  FirebaseHelper::AddTokenReceived(sdk::TokenReceivedHandler::Keyed(&key, [](std::shared_ptr<sdk::TokenReceivedEventArgs>) {}));
  EXPECT_FALSE(FirebaseHelper::IsAvailable());
  // Four helper calls, LogEvent to IsAvailable, share this one check; the first of them triggers
  // it.
  EXPECT_EQ(sdk::AppServices::DependencyChecks(), 1);  // checked once
  EXPECT_TRUE(sdk::AppServices::Events().empty());
  EXPECT_TRUE(sdk::AppServices::CustomKeys().empty());
  EXPECT_EQ(sdk::AppServices::TokenHandlerCount(), 0);
  ExpectLog(LogType::Log, "Firebase status: UnavailableUpdating");
}

TEST_F(ServicesTest, AvailableAppServicesForwardAndKeyErrorsAreLogged) {
  FirebaseHelper::Initialize();
  ExpectLog(LogType::Log, "Firebase status: Available");
  FirebaseHelper::LogEvent("level_up", {std::make_shared<sdk::AnalyticsParameter>("level", Value(3))});
  FirebaseHelper::SetCrashlyticsCustomKey("k", "v");
  // From here on the double fails when a key is set. The helper logs the exception and returns, so
  // "k" stays the only stored key and the count below is 1.
  sdk::AppServices::SetCustomKeyFailure("crash sdk down");
  FirebaseHelper::SetCrashlyticsCustomKey("k2", "v2");
  ExpectLog(LogType::Exception, "crash sdk down");
  std::string token;
  // The same delegate goes to Add and Remove, so its key matches and the handler is found again.
  // The second push arrives after the removal and must leave token at "push-1".
  sdk::TokenReceivedHandler h = sdk::TokenReceivedHandler::Keyed(&token, [&](std::shared_ptr<sdk::TokenReceivedEventArgs> a) {
    token = a->Token;
  });
  FirebaseHelper::AddTokenReceived(h);
  sdk::AppServices::FireTokenReceived("push-1");
  FirebaseHelper::RemoveTokenReceived(h);
  sdk::AppServices::FireTokenReceived("push-2");
  EXPECT_EQ(token, "push-1");
  ASSERT_EQ(sdk::AppServices::Events().size(), 1u);
  EXPECT_EQ(sdk::AppServices::Events()[0].name, "level_up");
  EXPECT_EQ(sdk::AppServices::CustomKeys().size(), 1u);
}

// One row of the error test: the text passed in as condition, then the expected message and the
// expected stack.
struct TraceCase {
  std::string condition;
  std::string message;
  std::string trace;
};

TEST_F(ServicesTest, LuaErrorsBecomeGroupableStacks) {
  const TraceCase cases[] = {
      {"boom", "boom", "ENGINE"},
      {"main.lua:3: bad\nstack traceback:\n\t[C]: in function 'error'\n\t[C]: ?", "main.lua:3: bad\nstack traceback:\n",
       "ENGINE"},
      {"x\nstack traceback:\n\tplug://core/main.lua:10: in function 'Foo'\n\tjunk line\n\t"
       "plug://core/main.lua:15: in function <plug://core/main.lua:15>",
       "x\nstack traceback:\n",
       "Foo() (at <plug://core/main.lua>:10)\nplug://core/main.lua:15() (at <plug://core/main.lua>:15)\nENGINE"},
  };
  for (const auto& c : cases) {
    auto e = FirebaseHelper::CreateFirebaseAnalyticsException(c.condition, "ENGINE");
    EXPECT_EQ(e.Message(), c.message) << c.condition;
    EXPECT_EQ(e.StackTrace(), c.trace) << c.condition;
  }
  // The converter on its own, without the surrounding traceback: a dotted name such as M.f is kept
  // whole.
  EXPECT_EQ(FirebaseHelper::ParseLuaStackTraceLineToGamecode("a.lua:7: in function 'M.f'"), "M.f() (at <a.lua>:7)");
  EXPECT_EQ(FirebaseHelper::ParseLuaStackTraceLineToGamecode("no function here"), std::nullopt);
  // A letter where the line number belongs gives no frame, even though the rest of the line fits.
  EXPECT_EQ(FirebaseHelper::ParseLuaStackTraceLineToGamecode("a.lua:x: in function 'f'"), std::nullopt);
}

TEST_F(ServicesTest, SocialLoginTable) {
  // Yields code and reason as one string, such as "10 denied", so a single comparison covers both;
  // "?" shows that the result was no LoginError.
  auto reasonOf = [](const Promise::Ptr& p) {
    auto e = p->result().AsHost<FacebookHelper::LoginError>();
    return e ? std::to_string(e->errorCode) + " " + e->reason : std::string("?");
  };
  // Called before Initialize on purpose; this rejection comes from the helper itself and sends no
  // request to the SDK.
  auto p = FacebookHelper::Login();
  Settle();
  EXPECT_EQ(reasonOf(p), "1 FB not initialized");

  FacebookHelper::Initialize();
  EXPECT_EQ(sdk::SocialLogin::Activations(), 1);
  struct Case {
    // The braces below fill this in the order cancelled flag, error text, token, raw answer.
    sdk::LoginResult answer;
    std::string expect;
  } cases[] = {
      {{true, std::nullopt, nullptr, ""}, "2 user cancelled"},
      {{false, std::string("denied"), nullptr, ""}, "10 denied"},
      {{false, std::nullopt, nullptr, R"({"access_token":"SECRET-1","x":1})"}, "11 Login failed"},
      // An answer nested far past the depth cap is neither walked nor shown.
      {{false, std::nullopt, nullptr,
        R"({"x":)" + std::string(100000, '[') + R"({"id_token":"SECRET-3"})" + std::string(100000, ']') + "}"},
       "11 Login failed"},
  };
  for (auto& c : cases) {
    auto q = FacebookHelper::Login();
    // There must be a request waiting for this answer, so Login comes first in each round.
    ASSERT_TRUE(sdk::SocialLogin::AnswerLogin(c.answer));
    Settle();
    EXPECT_EQ(q->state(), Promise::State::Rejected);
    EXPECT_EQ(reasonOf(q), c.expect);
  }
  auto requests = sdk::SocialLogin::LoginRequests();
  // Four rounds of the loop make four requests; the attempt before Initialize adds none.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0], (std::vector<std::string>{"public_profile", "email"}));

  auto token = std::make_shared<sdk::AccessToken>("SECRET-2", "u1");
  auto ok = FacebookHelper::Login();
  // The raw text repeats the token, so writing it to the log on success would be caught by the
  // scan at the end.
  sdk::SocialLogin::AnswerLogin({false, std::nullopt, token, "raw SECRET-2"});
  Settle();
  EXPECT_EQ(ok->result().AsHost<sdk::AccessToken>(), token);
  auto again = FacebookHelper::Login();  // logged in: resolved at once, without the SDK
  EXPECT_EQ(again->state(), Promise::State::Resolved);
  // Four rejected logins plus the successful one make 5. The repeated Login adds nothing, as it is
  // answered from the current token.
  EXPECT_EQ(sdk::SocialLogin::LoginRequests().size(), 5u);
  EXPECT_EQ(FacebookHelper::currentToken(), token);

  // Covers the whole test: the third and fourth rounds do log their answers, and none of the three
  // SECRET values may show up in an entry.
  for (const auto& entry : Logs()) {
    EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
  }
}

TEST_F(ServicesTest, FailedSocialStartIsLogged) {
  // Set before Initialize, so that Init's callback finds the SDK still not initialised and takes
  // the error branch.
  sdk::SocialLogin::SetInitSucceeds(false);
  FacebookHelper::Initialize();
  ExpectLog(LogType::Error, "FacebookSDK Initialize Failed!");
  EXPECT_EQ(sdk::SocialLogin::Activations(), 0);
}

TEST_F(ServicesTest, GamesSignInCountsEveryAnswer) {
  SocialHelper::Initialize();
  EXPECT_TRUE(sdk::GamesPlatform::DebugLogEnabled());
  EXPECT_FALSE(SocialHelper::hasLogin());
  auto failed = SocialHelper::Login();
  // Answers the request just made, so it has to follow Login; the next Login then starts a new
  // request because the first one failed.
  sdk::GamesPlatform::AnswerAuthenticate(false, "offline");
  auto ok = SocialHelper::Login();
  sdk::GamesPlatform::AnswerAuthenticate(true);
  Settle();
  // One failure and one success give 2. The third Login finds the user signed in and makes no
  // request, which is why the request count at the end is 2 as well.
  EXPECT_EQ(SocialHelper::_authenticateCount, 2);
  EXPECT_EQ(failed->result().As<std::string>(), "offline");
  EXPECT_EQ(ok->state(), Promise::State::Resolved);
  auto again = SocialHelper::Login();
  EXPECT_EQ(again->state(), Promise::State::Resolved);
  EXPECT_EQ(sdk::GamesPlatform::AuthenticateRequests(), 2);
}

TEST_F(ServicesTest, AttributionStartsInProductionWithoutTheSandboxProperty) {
  auto* a = engine::SceneObject::Create("Adjust")->AddComponent<AdjustInitializer>();
  (void)a;
  // No tick comes before this: adding the component is enough to start attribution.
  auto starts = sdk::Attribution::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].environment, sdk::AttributionEnvironment::Production);
  EXPECT_EQ(starts[0].sceneObjectName, "Adjust");

  std::string link;
  AdjustHelper::FireDeferDeeplink("x://none");  // no callback: nothing
  // Once the callback is set, a link delivered by the SDK reaches it, which shows that the
  // component connected the two when it was added.
  AdjustHelper::onDeferDeeplink = StringCallback::Keyed(&link, [&](std::string l) { link = l; });
  sdk::Attribution::DeliverDeferredDeeplink("x://deep");
  EXPECT_EQ(link, "x://deep");

  AdjustHelper::Revenue("evt", "EUR", 1.5f, std::nullopt);
  AdjustHelper::Revenue("evt", "EUR", 2.0f, std::string("tx-1"));
  auto events = sdk::Attribution::Events();
  ASSERT_EQ(events.size(), 2u);
  // A missing id must stay missing rather than turn into an empty string.
  EXPECT_FALSE(events[0].transactionId.has_value());
  EXPECT_EQ(events[1].transactionId, "tx-1");
  EXPECT_EQ(events[1].currency, "EUR");
}

TEST_F(ServicesTest, SandboxPropertySelectsTheSandbox) {
  // The file is written before the component is added, because the environment is chosen at that
  // moment.
  WriteFile(ResourcePath("BuildConfig.json"),
            R"({"dimensions":["mode"],"variants":["debug"],"versionName":"1.0","versionCode":1,"properties":{"adjustSandBox":true}})");
  engine::SceneObject::Create("A")->AddComponent<AdjustInitializer>();
  ASSERT_EQ(sdk::Attribution::Starts().size(), 1u);
  EXPECT_EQ(sdk::Attribution::Starts()[0].environment, sdk::AttributionEnvironment::Sandbox);
}

TEST_F(ServicesTest, SupportUsesTheFirstConfigOfThePlatform) {
  auto* h = engine::SceneObject::Create("H")->AddComponent<HelpshiftInitializer>();
  // k0 belongs to another platform and k1 and k2 both fit, so the expected k1 checks the platform
  // match and the first-wins rule together.
  h->_configs = {{"k0", "d0", "a0", engine::RuntimePlatform::IPhonePlayer},
                 {"k1", "d1", "a1", engine::RuntimePlatform::Android},
                 {"k2", "d2", "a2", engine::RuntimePlatform::Android}};
  // This one has no configs at all; it must log the warning and install nothing, which keeps the
  // count at 1.
  auto* none = engine::SceneObject::Create("N")->AddComponent<HelpshiftInitializer>();
  (void)none;
  Tick();
  auto installs = sdk::Support::Installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].apiKey, "k1");
  ExpectLog(LogType::Warning, "Can not find helpshift config in platform:Android");
}

TEST_F(ServicesTest, NotificationReceiverClearDropsCallbacksAndItsObject) {
  auto* r = engine::SceneObject::Create("R")->AddComponent<NotificationReceiver>();
  // The instance is set by hand here, giving Clear the object it has to remove.
  NotificationReceiver::_instance = r;
  NotificationReceiver::onTokenReceived = StringCallback::Keyed(r, [](std::string) {});
  NotificationReceiver::Clear();
  EXPECT_TRUE(NotificationReceiver::onTokenReceived.IsEmpty());
  // The object is looked up only after a tick, when its removal has taken effect.
  Tick();
  EXPECT_EQ(engine::SceneObject::Find("R"), nullptr);
}

TEST_F(ServicesTest, RegistersScriptTypesAndStartupHooks) {
  LB::Services::RegisterServiceTypes();
  for (const char* name : {"LB.Countly.CountlyTarn", "LB.Native.CommonNativeUtils", "FirebaseHelper", "SocialHelper",
                           "FacebookHelper", "FacebookHelper.LoginError", "AdjustHelper", "NotificationReceiver"})
    EXPECT_NE(engine::TypeRegistry::FindByScriptName(name), nullptr) << name;
  LB::Services::RegisterServiceStartupHooks();
  // Registering only queues the hooks; the relaunch runs them. Each check below then looks for the
  // trace of one hook: the behaviour's object, the dependency check, the SDK's Init and the active
  // social platform.
  Relaunch();
  EXPECT_NE(engine::SceneObject::Find("CountlyBehaviour"), nullptr);
  EXPECT_EQ(sdk::AppServices::DependencyChecks(), 1);
  EXPECT_EQ(sdk::SocialLogin::InitCalls(), 1);
  EXPECT_EQ(engine::Social::Active(), sdk::GamesPlatform::Instance());
}

}  // namespace
