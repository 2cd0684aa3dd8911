/*
 * Exercises the bridge, the sign-in services, the attribution handler and the type registration
 * through their static functions. Where an answer matters, a test arranges it, makes the call,
 * then reads back the recorded calls or the changed state. That state outlives a single call, so
 * the tests rely on the fixture for a clean start, and one of them relaunches the engine midway to
 * check this.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/sdk/android_bridge.h"
#include "platform/sdk/app_services.h"
#include "platform/sdk/attribution.h"
#include "platform/sdk/sdk_types.h"
#include "platform/sdk/sign_in.h"

namespace {

using engine::Value;
using sdk::AndroidBridge;
using sdk::JavaCall;

class SdkTest : public engine::testing::EngineFixture {};

TEST_F(SdkTest, BridgeRecordsCallsInOrderAndAnswers) {
  auto instance = AndroidBridge::MakeObject("a.b.Sdk");
  AndroidBridge::SetAnswer("a.b.Sdk", "sharedInstance", Value(std::shared_ptr<engine::HostObject>(instance)));
  AndroidBridge::SetAnswer("a.b.Sdk", "isReady", Value(true));

  auto got = AndroidBridge::CallStatic("a.b.Sdk", "sharedInstance").AsHost<sdk::JavaObject>();
  ASSERT_EQ(got, instance);
  EXPECT_TRUE(AndroidBridge::Call(got, "isReady").As<bool>());
  // No answer was set for this method, so the call yields a null value, yet it is recorded like
  // the others.
  EXPECT_TRUE(AndroidBridge::Call(got, "unanswered", {Value("x"), Value(3)}).IsNull());
  EXPECT_TRUE(AndroidBridge::GetStatic("a.b.Host", "field").IsNull());
  auto map = AndroidBridge::New("java.util.HashMap");
  auto put = AndroidBridge::GetMethodID("java.util.HashMap", "put", "(I)V");
  AndroidBridge::CallMethod(map, put, {Value(1)});
  AndroidBridge::Release(map);

  auto calls = AndroidBridge::Calls();
  // One entry each for CallStatic, the two Call lines, GetStatic, New, GetMethodID, CallMethod and
  // Release: 1 + 2 + 5 = 8. MakeObject and SetAnswer add none, so index 0 is the sharedInstance
  // call.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].kind, JavaCall::Kind::CallStatic);
  EXPECT_EQ(calls[1].kind, JavaCall::Kind::Call);
  EXPECT_EQ(calls[1].objectId, instance->id());
  EXPECT_EQ(sdk::Describe(calls[2]), "a.b.Sdk.unanswered(x, 3)");
  EXPECT_EQ(calls[3].kind, JavaCall::Kind::GetStatic);
  EXPECT_EQ(calls[4].kind, JavaCall::Kind::New);
  EXPECT_EQ(calls[5].signature, "(I)V");
  EXPECT_EQ(calls[6].method, "put");
  EXPECT_EQ(calls[7].kind, JavaCall::Kind::Release);
  EXPECT_THROW(AndroidBridge::Call(nullptr, "x"), engine::NullReferenceError);
}

TEST_F(SdkTest, BridgeAnswerMayThrowAndCallsComeFromAnyThread) {
  AndroidBridge::SetAnswer("a.Sdk", "init", [](const JavaCall&) -> Value { throw std::runtime_error("boom"); });
  EXPECT_THROW(AndroidBridge::CallStatic("a.Sdk", "init"), std::runtime_error);
  std::thread t([] { AndroidBridge::CallStatic("a.Sdk", "fromWorker"); });
  // Joined before the record is read, so the worker's call is certain to be in it.
  t.join();
  EXPECT_EQ(AndroidBridge::CallsOf("fromWorker").size(), 1u);
}

TEST_F(SdkTest, StateStartsCleanForEachEngine) {
  AndroidBridge::CallStatic("a", "b");
  sdk::AppServices::SetDependencyStatus(sdk::DependencyStatus::UnavailableOther);
  sdk::SocialLogin::SetInitialized(true);
  // The three changes above must not outlive the engine they were made under.
  Relaunch();
  EXPECT_TRUE(AndroidBridge::Calls().empty());
  EXPECT_EQ(sdk::AppServices::CheckDependencies(), sdk::DependencyStatus::Available);
  EXPECT_FALSE(sdk::SocialLogin::IsInitialized());
}

TEST_F(SdkTest, LoginAndSignInAnswersComeWhenTheTestGivesThem) {
  int answers = 0;
  // A cancelled answer adds 10 and any other adds 1, so a sum of 1 proves a single, uncancelled
  // callback.
  sdk::SocialLogin::LogInWithReadPermissions({"a"}, [&](const sdk::LoginResult& r) { answers += r.Cancelled ? 10 : 1; });
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(sdk::SocialLogin::AnswerLogin({false, std::nullopt, std::make_shared<sdk::AccessToken>("t", "u"), ""}));
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(sdk::SocialLogin::IsLoggedIn());
  EXPECT_FALSE(sdk::SocialLogin::AnswerLogin({}));

  sdk::GamesPlatform::Activate();
  EXPECT_EQ(engine::Social::Active(), sdk::GamesPlatform::Instance());
  bool ok = false;
  // Goes through the engine's active platform, which Activate() set to the shared instance; the
  // callback waits in the queue until AnswerAuthenticate.
  engine::Social::Active()->Authenticate([&](bool s, const std::string&) { ok = s; });
  EXPECT_FALSE(engine::Social::localUser()->authenticated());
  EXPECT_TRUE(sdk::GamesPlatform::AnswerAuthenticate(true));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(engine::Social::localUser()->authenticated());
}

TEST_F(SdkTest, DeferredDeeplinkReachesTheStartedHandler) {
  // No handler has been started yet, so the delivery reports false.
  EXPECT_FALSE(sdk::Attribution::DeliverDeferredDeeplink("x://a"));
  std::string seen;
  sdk::AttributionConfig config;
  config.deferredDeeplinkDelegate = [&](const std::string& link) {
    seen = link;
    return true;
  };
  sdk::Attribution::Start(config);
  EXPECT_TRUE(sdk::Attribution::DeliverDeferredDeeplink("x://a"));
  EXPECT_EQ(seen, "x://a");
}

TEST_F(SdkTest, RecordTypesRegister) {
  sdk::RegisterSdkTypes();
  // A null result would mean that no type is registered under this script name.
  EXPECT_NE(engine::TypeRegistry::FindByScriptName("AppServices.Analytics.Parameter"), nullptr);
  EXPECT_NE(engine::TypeRegistry::FindByScriptName("Notifications.NotificationCenter"), nullptr);
}

}  // namespace
