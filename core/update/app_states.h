#pragma once
// App-wide flags: `quiting` turns true when the app quits and is never reset.

#include "platform/engine/objects/component.h"

namespace CoreUtilities {

class AppStates : public engine::Behaviour {
 public:
  // Start-up hook (after the first scene): makes the object "AppStates".
  static void Initialize();
  static bool quiting();

  void OnApplicationQuit() override;
};

}  // namespace CoreUtilities
