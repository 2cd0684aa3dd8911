/*
 * Holds helpers for the handle tweens: status names, functions that raise status errors, short
 * type names and driver numbers. The Throw functions throw unconditionally, so the caller tests
 * the status first; those that report a status format it through Name.
 */
#include "tween/async/tween_action_driver.h"

#include <cxxabi.h>

#include <cstdlib>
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
// A status cast from an integer can lie outside the enum. It is then shown as its number, where
// TweenStatusName would just say "Unknown".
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

std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // The name is copied, so the buffer that __cxa_demangle allocated can be freed at once. If
  // demangling fails, the raw type name is used and freeing a null pointer does nothing.
  const std::string name = (status == 0 && raw) ? raw : type.name();
  std::free(raw);
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    // A "::" inside template brackets is ignored: for "a::B<c::D>" start stays at 3, leaving
    // "B<c::D>", which is then cut at "<" to "B".
    if (depth == 0 && name.compare(i, 2, "::") == 0) start = i + 2;
  }
  std::string last = name.substr(start);
  if (auto lt = last.find('<'); lt != std::string::npos) last.resize(lt);
  return last;
}

// Numbers follow call order, starting at 1, and do not depend on a driver's contents.
int NextDriverHash() {
  static int next = 0;
  return ++next;
}

}  // namespace detail

}  // namespace VK::TweenAsync
