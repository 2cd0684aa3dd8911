/*
 * Holds notification channels and pending notifications in an unlocked state. Nothing is ever
 * shown and no time passes here: an entry stays pending until it is cancelled or the state is
 * reset.
 */
#include "platform/sdk/notifications.h"

#include <algorithm>

#include "platform/engine/base/resettable_state.h"

namespace sdk {

namespace {
struct NotificationState {
  std::vector<NotificationChannel> channels;
  std::vector<NotificationCenter::Scheduled> pending;
  int32_t next_id = 1;
};
NotificationState& State() { return engine::ResettableState<NotificationState>(); }
}  // namespace

void NotificationCenter::RegisterChannel(const NotificationChannel& channel) {
  auto& list = State().channels;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.Id == channel.Id; });
  // Registering a known Id overwrites that channel in place, so its position in the list is kept.
  if (it != list.end()) {
    *it = channel;
  } else {
    list.push_back(channel);
  }
}
int32_t NotificationCenter::Send(const LocalNotification& notification, const std::string& channelId) {
  auto& s = State();
  s.pending.push_back({s.next_id, channelId, notification});
  // The stored entry and the caller get the same id; the counter moves on afterwards.
  return s.next_id++;
}
void NotificationCenter::Cancel(int32_t id) {
  // An unknown id removes nothing.
  std::erase_if(State().pending, [id](const Scheduled& x) { return x.id == id; });
}
void NotificationCenter::CancelAll() { State().pending.clear(); }
std::vector<NotificationChannel> NotificationCenter::Channels() { return State().channels; }
std::vector<NotificationCenter::Scheduled> NotificationCenter::Pending() { return State().pending; }
// Ids start at 1 again, whereas CancelAll lets them run on.
void NotificationCenter::Reset() { State() = NotificationState(); }

}  // namespace sdk
