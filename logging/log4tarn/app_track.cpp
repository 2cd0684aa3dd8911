/*
 * Keeps the list of app event handlers and sends them launch and quit events. A start-up hook runs
 * OnSessionLaunch, which ties OnSessionQuit to the engine's quitting event and then dispatches
 * Launch; quitting later dispatches Quit along the same path. The handler list and the
 * subscription flag share one mutex, which is released before handlers run.
 */
#include "logging/log4tarn/app_track.h"

#include "logging/util/console.h"
#include "platform/engine/app/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/scenes/scene_manager.h"

namespace VK::Log4Tarn {

namespace {

struct State {
  std::mutex mutex;
  engine::CallbackList<AppTrack::AppEvent> handlers;
  bool quit_subscribed = false;
};

State& S() {
  static auto* state = [] {
    auto* s = new State();
    // Each Engine has its own quitting event: subscribe again for the next one.
    engine::RegisterReset([] { AppTrack::ResetForTests(); });
    return s;
  }();
  return *state;
}

}  // namespace

void AppTrack::OnSessionLaunch() {
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (!S().quit_subscribed) {
      S().quit_subscribed = true;
      engine::Application::quitting().Add(engine::Delegate<void()>(&AppTrack::OnSessionQuit));
    }
  }
  // Runs after the lock's scope ends, because DispatchAppEvent takes the same mutex and a
  // std::mutex must not be locked twice by one thread.
  DispatchAppEvent(AppEventType::Launch);
}

void AppTrack::OnSessionQuit() { DispatchAppEvent(AppEventType::Quit); }

void AppTrack::DispatchAppEvent(AppEventType eventType) {
  engine::CallbackList<AppEvent> snapshot;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (S().handlers.Empty()) return;
    // Handlers run from this copy without the lock, so one may add or remove handlers; one removed
    // meanwhile can still get this event.
    snapshot = S().handlers;
  }
  try {
    snapshot.Invoke(AppEvent{eventType});
  } catch (const std::exception& e) {
    tarnlog::ConsoleException(e);
  }
}

void AppTrack::AddHandleAppEvent(Handler handler) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().handlers.Add(std::move(handler));
}

bool AppTrack::RemoveHandleAppEvent(const Handler& handler) {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().handlers.Remove(handler);
}

int AppTrack::HandleAppEventCount() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().handlers.Count();
}

void AppTrack::RegisterStartupHook() {
  static std::once_flag once;
  std::call_once(once, [] {
    S();
    engine::RegisterStartupHook(engine::StartupPhase::BeforeSceneLoad, [] { AppTrack::OnSessionLaunch(); });
  });
}

void AppTrack::ResetForTests() {
  std::lock_guard<std::mutex> lock(S().mutex);
  // Clears just the flag, so the next launch subscribes again; registered handlers stay.
  S().quit_subscribed = false;
}

}  // namespace VK::Log4Tarn
