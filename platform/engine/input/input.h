#pragma once
// Key input of the current Engine. Tests inject presses and releases; they
// take effect in the input phase of the next frame: a key pressed then reads
// down for that frame and held until released, and up in the frame of its
// release.

#include "platform/engine/input/key_code.h"

namespace engine {

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Some key or button is held.
  static bool anyKey();
  // Some key or button went down this frame.
  static bool anyKeyDown();

  // ---- injection (tests, the client's input source) ----
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  // Releases every held key at the next frame.
  static void ReleaseAll();
};

}  // namespace engine
