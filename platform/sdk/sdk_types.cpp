/*
 * Publishes the SDK classes to the engine's reflection under dotted names, so code that works by
 * type name can build and call them. Each TypeBuilder chain lists what is exposed and ends with
 * Done. Static methods either point straight at the C++ function or go through a lambda that
 * checks a shared pointer and passes on the object behind it.
 */
#include "platform/sdk/sdk_types.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/sdk/app_services.h"
#include "platform/sdk/attribution.h"
#include "platform/sdk/notifications.h"
#include "platform/sdk/sign_in.h"

namespace sdk {

void RegisterSdkTypes() {
  using engine::TypeBuilder;
  // The constructor's type list has to match a C++ constructor in order: name first, then value.
  // The published argument names differ from the field names.
  TypeBuilder<AnalyticsParameter>("AppServices.Analytics.Parameter")
      .Constructor<std::string, engine::Value>({"parameterName", "parameterValue"})
      .Field("name", &AnalyticsParameter::name)
      .Field("value", &AnalyticsParameter::value)
      .Done();
  // Read-only and without a registered constructor: these objects are made in C++ when an event
  // fires.
  TypeBuilder<TokenReceivedEventArgs>("AppServices.Messaging.TokenReceivedEventArgs")
      .ReadOnlyField("Token", &TokenReceivedEventArgs::Token)
      .Done();
  // Data is not published as a field; its entries are reached one key at a time through GetData.
  TypeBuilder<MessageReceivedEventArgs>("AppServices.Messaging.MessageReceivedEventArgs")
      .ReadOnlyField("From", &MessageReceivedEventArgs::From)
      .Method("GetData", [](const MessageReceivedEventArgs& m, const std::string& key) {
        const std::string* v = m.Data.Find(key);
        // A missing key gives an empty value, which keeps it apart from a key whose text is empty.
        return v ? engine::Value(*v) : engine::Value();
      }, {"key"})
      .Done();
  // Its text form names only the user, so logging the object shows no token.
  TypeBuilder<AccessToken>("SocialLogin.AccessToken")
      .ReadOnlyField("TokenString", &AccessToken::TokenString)
      .ReadOnlyField("UserId", &AccessToken::UserId)
      .Done();
  // Installs and Reset are left out, so they can be reached only from C++.
  TypeBuilder<Support>("Support.SupportSdk")
      .StaticMethod("Install", &Support::Install, {"apiKey", "domainName", "appID"})
      .Done();

  // The enumerators carry the C++ values 0, 2, 3 and 4; there is no 1.
  TypeBuilder<NotificationImportance>("Notifications.Importance")
      .Enum("None", NotificationImportance::None).Enum("Low", NotificationImportance::Low)
      .Enum("Default", NotificationImportance::Default).Enum("High", NotificationImportance::High)
      .Done();
  TypeBuilder<NotificationChannel>("Notifications.NotificationChannel")
      .Constructor()
      .Field("Id", &NotificationChannel::Id)
      .Field("Name", &NotificationChannel::Name)
      .Field("Description", &NotificationChannel::Description)
      .Field("Importance", &NotificationChannel::Importance)
      .Done();
  TypeBuilder<LocalNotification>("Notifications.Notification")
      .Constructor()
      .Field("Title", &LocalNotification::Title)
      .Field("Text", &LocalNotification::Text)
      .Field("FireInSeconds", &LocalNotification::FireInSeconds)
      .Done();
  TypeBuilder<NotificationCenter>("Notifications.NotificationCenter")
      .StaticMethod("RegisterChannel", [](std::shared_ptr<NotificationChannel> c) {
        // The pointer is dereferenced next, so null is turned into an error that names the
        // argument as published.
        if (!c) throw engine::ArgumentNullError("channel");
        // The channel is stored by value, so editing the object later changes nothing until it is
        // registered again.
        NotificationCenter::RegisterChannel(*c);
      }, {"channel"})
      .StaticMethod("Send", [](std::shared_ptr<LocalNotification> n, const std::string& channelId) {
        if (!n) throw engine::ArgumentNullError("notification");
        // The notification is copied too. The returned id is the one Cancel expects.
        return NotificationCenter::Send(*n, channelId);
      }, {"notification", "channelId"})
      .StaticMethod("Cancel", &NotificationCenter::Cancel, {"id"})
      .StaticMethod("CancelAll", &NotificationCenter::CancelAll)
      .Done();
}

}  // namespace sdk
