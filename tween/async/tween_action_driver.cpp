#include "tween/async/tween_action_driver.h"

#include <string>

namespace VK::TweenAsync {

const char* TweenStatusName(TweenStatus status) {
  switch (status) {
    case TweenStatus::NotPrepared: return "NotPrepared";
    case TweenStatus::Prepared: return "Prepared";
    case TweenStatus::Running: return "Running";
    case TweenStatus::Succeed: return "Succeed";
    case TweenStatus::Cancelled: return "Cancelled";
  }
  return "Unknown";
}

namespace detail {

namespace {
std::string Name(TweenStatus s) {
  if (s >= TweenStatus::NotPrepared && s <= TweenStatus::Cancelled) return TweenStatusName(s);
  return std::to_string(static_cast<int32_t>(s));
}
}  // namespace

void ThrowPreparedOrRunning(TweenStatus status, int hashCode) {
  throw engine::InvalidOperationError("Prepared or Running Status Required, current is " + Name(status) +
                                      ",hashCode = " + std::to_string(hashCode));
}
void ThrowStatus(TweenStatus need, TweenStatus current) {
  throw engine::InvalidOperationError("Status error. need " + Name(need) + ", current is " + Name(current));
}
void ThrowNeedCompleted(TweenStatus status) {
  throw engine::InvalidOperationError("status error. Need completed, current is " + Name(status));
}
void ThrowPrepareStatus(TweenStatus status) { throw engine::InvalidOperationError("Status error:" + Name(status)); }
void ThrowNotAStatus(TweenStatus status) {
  throw engine::InvalidOperationError("Status error. can not be " + Name(status));
}
void ThrowElapsedStatus(TweenStatus status) {
  throw engine::InvalidOperationError("elapsedTime can only be set at running or prepared action. curret status is " +
                                      Name(status));
}
void ThrowRestartAutoRelease() { throw engine::InvalidOperationError("autoRelease mode tween can not be restarted"); }

int NextDriverHash() {
  static int next = 0;
  return ++next;
}

}  // namespace detail

}  // namespace VK::TweenAsync
