#pragma once
// A recording stand-in for the local-notification package: channels, scheduled
// notifications (title, text, fire time in seconds from now) and their
// cancellation. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"

namespace sdk {

enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };

class NotificationChannel : public engine::HostObject {
 public:
  std::string Id;
  std::string Name;
  std::string Description;
  NotificationImportance Importance = NotificationImportance::Default;
};

class LocalNotification : public engine::HostObject {
 public:
  std::string Title;
  std::string Text;
  double FireInSeconds = 0;
};

class NotificationCenter {
 public:
  static void RegisterChannel(const NotificationChannel& channel);
  // The new notification's id.
  static int32_t Send(const LocalNotification& notification, const std::string& channelId);
  static void Cancel(int32_t id);
  static void CancelAll();

  // ---- tests ----
  struct Scheduled {
    int32_t id;
    std::string channelId;
    LocalNotification notification;
  };
  static std::vector<NotificationChannel> Channels();
  static std::vector<Scheduled> Pending();
  static void Reset();
};

}  // namespace sdk
