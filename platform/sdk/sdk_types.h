#pragma once
// Script registrations of the stand-in SDKs' record types.

namespace sdk {
// The analytics parameter, the two messaging event records, the access token,
// and the notification channel, notification, importance and centre. Idempotent.
void RegisterSdkTypes();
}  // namespace sdk
