#pragma once
// The platform's advertising-id request. A device either cannot ask on this
// platform (the request reports that at once) or answers later, on the main
// thread, with (advertising id, tracking enabled, error text): an empty id or a
// non-empty error means it gave none.
//
// What the stand-in answers comes from the EngineConfig (advertising_id_*
// fields); tests may override it with Configure until the next engine reset.

#include <functional>
#include <string>

namespace engine {

class Advertising {
 public:
  using Handler =
      std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& errorMsg)>;

  enum class Mode {
    Answer,       // the handler runs in the next drain of the main-thread context
    CannotAsk,    // the request returns false and the handler never runs
    NeverAnswer,  // the request is accepted but never answered (a stuck platform)
  };

  struct Settings {
    Mode mode = Mode::Answer;
    std::string advertising_id;
    bool tracking_enabled = true;
    std::string error;
  };

  // Asks for the advertising id. False when the platform cannot ask (or there
  // is no running engine); the handler is not called then. Otherwise true, and
  // the handler is posted to the main thread with the configured answer.
  static bool RequestAdvertisingIdentifierAsync(Handler handler);

  // Overrides the EngineConfig's answer until the next engine reset.
  static void Configure(Settings settings);
  // The answer in effect: the override, else the running engine's config.
  static Settings Current();
  // Requests made since the last engine reset (answered or not).
  static int RequestCount();
};

}  // namespace engine
