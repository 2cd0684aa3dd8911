#pragma once
// The driver of the update-node tree: one component on the object
// "RootUpdateBehaviour", made after the first scene has loaded.

#include "platform/engine/objects/component.h"

namespace CoreUtilities {

class RootUpdateBehaviour : public engine::Behaviour {
 public:
  // Start-up hook (after the first scene).
  static void Launch();
  static RootUpdateBehaviour* Instance();

  void Update() override;
  void OnDestroy() override;
};

}  // namespace CoreUtilities
