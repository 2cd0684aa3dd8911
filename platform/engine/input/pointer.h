#pragma once
// Touch and mouse input, injected by tests (or the client) and read by
// behaviours and the immediate-mode GUI. Positions are screen pixels with the
// origin at the lower-left corner. A press or release is seen as "down"/"up"
// during the frame after it is injected; Pointer::EndFrame (run by the engine
// at the end of the GUI phase) moves on to the next frame.

#include <vector>

#include "platform/engine/math/vector2.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// One input change of this frame, in injection order (what the GUI turns into events).
struct PointerEvent {
  enum class Kind { Down, Move, Up, Scroll };
  Kind kind = Kind::Move;
  int button = 0;      // mouse button, or 0 for the first touch
  Vector2 position;    // screen pixels, origin lower-left
  Vector2 delta;       // movement, or the scroll amount
};

class Pointer {
 public:
  // Reading.
  static int touchCount();
  static Touch GetTouch(int index);  // throws ArgumentOutOfRangeError
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mouseScrollDelta();
  static bool touchSupported();
  static const std::vector<PointerEvent>& FrameEvents();

  // Injection.
  static void MoveMouse(Vector2 position);
  static void PressMouse(int button = 0);
  static void ReleaseMouse(int button = 0);
  // Press and release at a position within the same frame.
  static void Click(Vector2 position, int button = 0);
  static void Scroll(Vector2 delta);
  static void BeginTouch(int fingerId, Vector2 position);
  static void MoveTouch(int fingerId, Vector2 position);
  static void EndTouch(int fingerId);

  // Frame end: down/up flags clear, touch phases advance, ended touches go.
  static void EndFrame();
  static void Reset();
};

}  // namespace engine
