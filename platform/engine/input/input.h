#pragma once
// Key input of the current Engine. Tests inject presses and releases; they
// take effect in the input phase of the next frame: a key pressed then reads
// down for that frame and held until released, and up in the frame of its
// release.
//
// Named axes and buttons are read from fixed keys:
//   "Horizontal"  -1 while LeftArrow or A is held, +1 for RightArrow or D
//   "Vertical"    -1 while DownArrow or S is held, +1 for UpArrow or W
//   "Submit"      Return, KeypadEnter or Space
//   "Cancel"      Escape
// (opposite keys held together cancel out to 0). Other names read 0 / false.
//
// Typed text: what TypeText injected reads in inputString for the next frame
// only; "\b" stands for a backspace and "\n" (or "\r") for a return.

#include <string>
#include <string_view>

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

  // -1, 0 or 1 from the axis's keys.
  static float GetAxisRaw(std::string_view axis);
  // Some key of the named button or axis is held / went down / went up this frame.
  static bool GetButton(std::string_view button);
  static bool GetButtonDown(std::string_view button);
  static bool GetButtonUp(std::string_view button);
  // The text typed this frame (UTF-8).
  static const std::string& inputString();

  // ---- injection (tests, the client's input source) ----
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  // Releases every held key at the next frame.
  static void ReleaseAll();
  // Text typed for the next frame (appended to what is already queued).
  static void TypeText(std::string_view text);
};

}  // namespace engine
