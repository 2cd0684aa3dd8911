#pragma once
// Tells appenders that the app starts or quits.

#include <cstdint>
#include <mutex>

#include "platform/engine/base/delegate.h"

namespace VK::Log4Tarn {

class AppTrack {
 public:
  enum class AppEventType : int32_t { Launch = 0, Quit = 1, ExitingEditMode = 2 };
  struct AppEvent {
    AppEventType eventType = AppEventType::Launch;
  };
  using Handler = engine::Delegate<void(AppEvent)>;

  // Start-up hook (before the first scene loads): subscribes OnSessionQuit to
  // the engine's quitting notification, then dispatches Launch.
  static void OnSessionLaunch();
  static void OnSessionQuit();
  static void DispatchAppEvent(AppEventType eventType);

  // handleAppEvent: adding and removing are atomic; dispatch runs over a snapshot.
  static void AddHandleAppEvent(Handler handler);
  static bool RemoveHandleAppEvent(const Handler& handler);
  static int HandleAppEventCount();

  // Registers OnSessionLaunch with the engine's start-up hooks; once per process,
  // called from the program's start-up registration (later calls do nothing).
  static void RegisterStartupHook();
  static void ResetForTests();
};

}  // namespace VK::Log4Tarn
