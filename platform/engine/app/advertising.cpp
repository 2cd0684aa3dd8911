/*
 * Answers advertising-id requests from one Settings value: Current picks the override left by
 * Configure, or else builds the value from the running engine's config.
 * RequestAdvertisingIdentifierAsync reads it once, counts the request and posts the handler. The
 * override and the count share one mutex-guarded State, which a hook registered at static
 * initialisation clears on reset.
 */
#include "platform/engine/app/advertising.h"

#include <mutex>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/threading/sync_context.h"

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  std::optional<Advertising::Settings> override_settings;
  int request_count = 0;
};

State& GetState() {
  static State state;
  return state;
}

[[maybe_unused]] const bool kResetRegistered = (RegisterReset([] {
                                                  State& s = GetState();
                                                  std::lock_guard lock(s.mutex);
                                                  s.override_settings.reset();
                                                  s.request_count = 0;
                                                }),
                                                true);

}  // namespace

Advertising::Settings Advertising::Current() {
  {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.override_settings) return *s.override_settings;
  }
  Settings out;
  Engine* e = Engine::Current();
  if (!e) {
    out.mode = Mode::CannotAsk;
    return out;
  }
  const EngineConfig& c = e->Config();
  out.mode = c.advertising_id_can_ask ? Mode::Answer : Mode::CannotAsk;
  out.advertising_id = c.advertising_id;
  out.tracking_enabled = c.advertising_tracking_enabled;
  out.error = c.advertising_id_error;
  return out;
}

void Advertising::Configure(Settings settings) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.override_settings = std::move(settings);
}

int Advertising::RequestCount() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.request_count;
}

bool Advertising::RequestAdvertisingIdentifierAsync(Handler handler) {
  // Must come before the lock below: Current takes the same mutex, and std::mutex is not
  // recursive.
  const Settings settings = Current();
  SyncContext::Poster context = SyncContext::CurrentPoster();
  if (settings.mode == Mode::CannotAsk || !context) return false;
  {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Refused requests have returned by now, so the count covers NeverAnswer requests and those
    // with an empty handler, but not CannotAsk.
    ++s.request_count;
  }
  if (settings.mode == Mode::NeverAnswer || !handler) return true;
  // The lambda owns a copy of the settings, so a Configure call between the request and the drain
  // does not change this answer.
  context.Post([handler = std::move(handler), settings] {
    handler(settings.advertising_id, settings.tracking_enabled, settings.error);
  });
  return true;
}

}  // namespace engine
