/*
 * Stores attribution starts, events and device tokens, along with support installs, in one
 * unlocked state for tests to read back. The one path back to the caller is a deferred deep link,
 * handed to the handler of the latest start.
 */
#include "platform/sdk/attribution.h"

#include <utility>

#include "platform/engine/base/resettable_state.h"

namespace sdk {

namespace {
struct AttributionState {
  std::vector<AttributionConfig> starts;
  std::vector<AttributionEvent> events;
  std::vector<std::string> tokens;
  std::vector<SupportInstall> installs;
};
AttributionState& State() { return engine::ResettableState<AttributionState>(); }
}  // namespace

void Attribution::Start(AttributionConfig config) { State().starts.push_back(std::move(config)); }
void Attribution::TrackEvent(AttributionEvent event) { State().events.push_back(std::move(event)); }
void Attribution::SetDeviceToken(const std::string& token) { State().tokens.push_back(token); }
std::vector<AttributionConfig> Attribution::Starts() { return State().starts; }
std::vector<AttributionEvent> Attribution::Events() { return State().events; }
std::vector<std::string> Attribution::DeviceTokens() { return State().tokens; }
bool Attribution::DeliverDeferredDeeplink(const std::string& link) {
  auto& s = State();
  // Only the last start counts: if it has no handler, an earlier one is not tried.
  if (s.starts.empty() || !s.starts.back().deferredDeeplinkDelegate) return false;
  // Copied first, because a handler that calls Start or Reset would otherwise destroy itself while
  // running.
  auto handler = s.starts.back().deferredDeeplinkDelegate;
  handler(link);
  // True means a handler ran; the handler's own answer is dropped.
  return true;
}
// Installs stay, since Support::Reset clears those.
void Attribution::Reset() {
  auto& s = State();
  s.starts.clear();
  s.events.clear();
  s.tokens.clear();
}

void Support::Install(const std::string& apiKey, const std::string& domainName, const std::string& appID) {
  State().installs.push_back({apiKey, domainName, appID, false});
}
std::vector<SupportInstall> Support::Installs() { return State().installs; }
void Support::Reset() { State().installs.clear(); }

}  // namespace sdk
