#pragma once
// The outside-service glue's entry points: its script-visible types and its
// start-up hooks.

namespace LB::Services {

// Registers LB.Countly.CountlyTarn, LB.Native.CommonNativeUtils, FirebaseHelper,
// FacebookHelper (with LoginError and ErrorCode), SocialHelper, AdjustHelper,
// NotificationReceiver, the scene components of the glue and the stand-in SDKs'
// record types. Idempotent.
void RegisterServiceTypes();
// Registers the start-up hooks run after the first scene has loaded:
// CountlyBehaviour.Launch, FirebaseHelper.Initialize, FacebookHelper.Initialize
// and SocialHelper.Initialize, in that order. Idempotent.
void RegisterServiceStartupHooks();

}  // namespace LB::Services
