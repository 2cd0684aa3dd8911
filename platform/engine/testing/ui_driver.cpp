/*
 * Turns each UI gesture into calls on the static pointer and key input, followed by the tick
 * callback, so a gesture has been processed by the engine when its method returns. Press and
 * Release are halves of one gesture, and Drag is built from them and MoveTo.
 */
#include "platform/engine/testing/ui_driver.h"

#include "platform/engine/input/input.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/ui/event_system.h"

namespace engine::testing {

void UIDriver::EnsureEventSystem() { EventSystem::FindOrCreate(); }

Vector2 UIDriver::CenterOf(const SceneObject* o) {
  RectTransform* rt = o ? o->GetRectTransform() : nullptr;
  if (!rt) return {};
  // Corners 0 and 2 are diagonal, so their midpoint is the centre: (100, 50) and (300, 150) give
  // (200, 100). A null object or one without a rect gives the default vector.
  Vector3 c[4];
  rt->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

void UIDriver::MoveTo(Vector2 p) {
  at_ = p;
  if (touch_)
    Pointer::MoveTouch(0, p);
  else
    Pointer::MoveMouse(p);
  tick_();
}

void UIDriver::Press(Vector2 p) {
  at_ = p;
  if (touch_) {
    Pointer::BeginTouch(0, p);
  } else {
    Pointer::MoveMouse(p);
    Pointer::PressMouse(0);
  }
  tick_();
}

void UIDriver::Release() {
  if (touch_)
    Pointer::EndTouch(0);
  else
    Pointer::ReleaseMouse(0);
  tick_();
}

void UIDriver::Click(Vector2 p) {
  at_ = p;
  if (touch_) {
    // A touch needs two ticks, one for the begin and one for the end; the mouse click takes one.
    Pointer::BeginTouch(0, p);
    tick_();
    Pointer::EndTouch(0);
  } else {
    Pointer::Click(p, 0);
  }
  tick_();
}

void UIDriver::Drag(Vector2 from, Vector2 to, int steps, bool release) {
  Press(from);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // The fraction ends at exactly 1: from y 100 to 300 in 10 steps, the moves go to 120, 140 and
    // so on up to 300. With `release` false the pointer stays down until Release().
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    MoveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  if (release) Release();
}

void UIDriver::Scroll(Vector2 at, Vector2 delta) {
  at_ = at;
  // Scrolling goes through the mouse even in touch mode.
  Pointer::MoveMouse(at);
  Pointer::Scroll(delta);
  tick_();
}

void UIDriver::Key(KeyCode key) {
  Input::PressKey(key);
  tick_();
  Input::ReleaseKey(key);
  tick_();
}

void UIDriver::Type(std::string_view text) {
  Input::TypeText(text);
  tick_();
}

}  // namespace engine::testing
