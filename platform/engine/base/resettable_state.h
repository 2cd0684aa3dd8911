#pragma once
// Class-wide state that returns to a fresh T with every engine reset (see
// RegisterReset in engine.h): one instance per type T.

#include "platform/engine/engine.h"

namespace engine {

template <class T>
T& ResettableState() {
  static T* state = [] {
    auto* made = new T();
    RegisterReset([made] { *made = T(); });
    return made;
  }();
  return *state;
}

}  // namespace engine
