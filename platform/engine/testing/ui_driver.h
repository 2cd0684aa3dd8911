#pragma once
// Drives built UIs with pointer input at screen points (pixels, origin at the
// lower-left corner), ticking the engine one frame per step:
//
//   engine::testing::UIDriver ui([this] { Tick(); });
//   ui.Click(ui.CenterOf(button));
//   ui.Drag({100, 100}, {100, 300}, 10);   // press, ten moves, release
//   ui.Scroll({50, 50}, {0, -1});
//   ui.Key(engine::KeyCode::RightArrow);   // press one frame, release the next
//   ui.Type("abc\b\n");                    // typed text for one frame
//
// It uses the mouse (pointer -1) unless touch mode is set, then finger 0.
// The event system and input module must exist (EnsureEventSystem makes them).

#include <functional>
#include <string_view>

#include "platform/engine/input/key_code.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/objects/scene_object.h"

namespace engine::testing {

class UIDriver {
 public:
  explicit UIDriver(std::function<void()> tick) : tick_(std::move(tick)) {}

  // The current event system, or a new one with a standalone input module.
  static void EnsureEventSystem();
  // The screen point at the centre of the object's rect.
  static Vector2 CenterOf(const SceneObject* o);

  void set_touch(bool v) { touch_ = v; }

  void MoveTo(Vector2 p);
  void Press(Vector2 p);
  void Release();
  // Press and release in one frame.
  void Click(Vector2 p);
  // Press at `from`, `steps` moves in equal parts to `to` (one frame each), release.
  void Drag(Vector2 from, Vector2 to, int steps = 10, bool release = true);
  void Scroll(Vector2 at, Vector2 delta);
  // Presses the key for one frame and releases it in the next.
  void Key(KeyCode key);
  // The text read as typed in the next frame ("\b" backspace, "\n" return).
  void Type(std::string_view text);

 private:
  std::function<void()> tick_;
  bool touch_ = false;
  Vector2 at_;
};

}  // namespace engine::testing
