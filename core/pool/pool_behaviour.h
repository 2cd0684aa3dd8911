#pragma once
// The component on a component pool's parking object; tells the pool when the
// parking object goes away.

#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"

class PoolBehaviour : public engine::Behaviour {
 public:
  engine::CallbackList<> onDestroy;

  void OnDestroy() override { onDestroy.Invoke(); }
};
