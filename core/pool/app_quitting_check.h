#pragma once
// Whether the app is quitting: the flag turns true on the engine's
// app-quitting event. Component pools stop making parking objects then.

namespace VK::CommonUtils {

class AppQuittingCheck {
 public:
  // Start-up hook (after the first scene): subscribes to the app-quitting event.
  static void InitializeOnLoad();
  static bool quitting();

  // The event's handler.
  static void OnQuitting();
};

}  // namespace VK::CommonUtils
