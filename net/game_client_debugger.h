#pragma once
// GameClientDebugger: a component whose one behaviour is to keep its scene
// object across scene loads once it starts.

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"

class GameClientDebugger : public engine::Behaviour {
 public:
  void Start() override { engine::DontDestroyOnLoad(this); }
};
