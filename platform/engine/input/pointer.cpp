/*
 * Keeps one process-wide mouse and touch state that injection calls change at once, and logs those
 * changes as events for the GUI. The mouse and the front touch of the list feed the same event
 * list, the touch as button 0. Flags, scroll, touch deltas and events build up until EndFrame
 * clears them, while held buttons, the mouse position and live touches carry over. Nothing here
 * locks, so calls must not overlap across threads.
 */
#include "platform/engine/input/pointer.h"

#include <algorithm>
#include <string>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui/gui.h"

namespace engine {

namespace {

constexpr int kButtons = 3;

struct State {
  Vector2 mouse;
  bool held[kButtons] = {};
  bool down[kButtons] = {};
  bool up[kButtons] = {};
  Vector2 scroll;
  std::vector<Touch> touches;
  std::vector<PointerEvent> events;
  bool touch_moved_this_frame = false;
};

// A function-local static is built on first use, so the state is ready even if another file's
// static initialiser reaches it first.
State& S() {
  static State state;
  return state;
}

const int g_reset = RegisterReset([] { Pointer::Reset(); });

bool ValidButton(int b) { return b >= 0 && b < kButtons; }

// Skips finished touches, which stay listed until EndFrame, so a finger id can begin again in the
// same frame. The pointer goes stale once touches grows or is erased from.
Touch* FindTouch(int finger) {
  for (auto& t : S().touches) {
    if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  }
  return nullptr;
}

}  // namespace

int Pointer::touchCount() { return static_cast<int>(S().touches.size()); }

// The index is a place in the list, not a finger id, and can shift when EndFrame removes ended
// touches.
Touch Pointer::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) throw ArgumentOutOfRangeError("index");
  return S().touches[static_cast<size_t>(index)];
}

Vector2 Pointer::mousePosition() { return S().mouse; }
bool Pointer::GetMouseButton(int b) { return ValidButton(b) && S().held[b]; }
bool Pointer::GetMouseButtonDown(int b) { return ValidButton(b) && S().down[b]; }
bool Pointer::GetMouseButtonUp(int b) { return ValidButton(b) && S().up[b]; }
Vector2 Pointer::mouseScrollDelta() { return S().scroll; }
bool Pointer::touchSupported() { return true; }
const std::vector<PointerEvent>& Pointer::FrameEvents() { return S().events; }

void Pointer::MoveMouse(Vector2 p) {
  GUIRunner::AttachToEngine();  // the GUI phase moves the pointer on to the next frame
  (void)g_reset;
  Vector2 delta{p.x - S().mouse.x, p.y - S().mouse.y};
  S().mouse = p;
  S().events.push_back({PointerEvent::Kind::Move, 0, p, delta});
}

void Pointer::PressMouse(int b) {
  GUIRunner::AttachToEngine();  // the GUI phase moves the pointer on to the next frame
  if (!ValidButton(b)) return;
  S().held[b] = true;
  S().down[b] = true;
  S().events.push_back({PointerEvent::Kind::Down, b, S().mouse, {}});
}

void Pointer::ReleaseMouse(int b) {
  GUIRunner::AttachToEngine();  // the GUI phase moves the pointer on to the next frame
  if (!ValidButton(b)) return;
  S().held[b] = false;
  S().up[b] = true;
  S().events.push_back({PointerEvent::Kind::Up, b, S().mouse, {}});
}

// The move comes first because PressMouse and ReleaseMouse stamp their events with the stored
// mouse position. Afterwards down and up are both true for the frame, while held is false.
void Pointer::Click(Vector2 p, int b) {
  MoveMouse(p);
  PressMouse(b);
  ReleaseMouse(b);
}

void Pointer::Scroll(Vector2 delta) {
  GUIRunner::AttachToEngine();  // the GUI phase moves the pointer on to the next frame
  // The frame total adds up while each event keeps its own amount: scrolling by 1 and then 2 on y
  // reads as 3, with events of 1 and 2.
  S().scroll = {S().scroll.x + delta.x, S().scroll.y + delta.y};
  S().events.push_back({PointerEvent::Kind::Scroll, 0, S().mouse, delta});
}

void Pointer::BeginTouch(int finger, Vector2 p) {
  GUIRunner::AttachToEngine();  // the GUI phase moves the pointer on to the next frame
  if (FindTouch(finger)) return;
  S().touches.push_back({finger, p, {}, TouchPhase::Began});
  if (S().touches.size() == 1) S().events.push_back({PointerEvent::Kind::Down, 0, p, {}});
}

void Pointer::MoveTouch(int finger, Vector2 p) {
  Touch* t = FindTouch(finger);
  if (!t) return;
  Vector2 delta{p.x - t->position.x, p.y - t->position.y};
  // Sums the moves of the frame: from x 10 to 15 and then 18 gives a deltaPosition of 8, with Move
  // events of 5 and 3 for the front touch.
  t->deltaPosition = {t->deltaPosition.x + delta.x, t->deltaPosition.y + delta.y};
  t->position = p;
  // Began is kept through moves in the same frame, so readers still see the touch start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  if (&S().touches.front() == t) S().events.push_back({PointerEvent::Kind::Move, 0, p, delta});
}

void Pointer::EndTouch(int finger) {
  Touch* t = FindTouch(finger);
  if (!t) return;
  // The touch is only marked here and stays readable as Ended until EndFrame removes it.
  t->phase = TouchPhase::Ended;
  if (&S().touches.front() == t) S().events.push_back({PointerEvent::Kind::Up, 0, t->position, {}});
}

void Pointer::EndFrame() {
  for (int b = 0; b < kButtons; ++b) S().down[b] = S().up[b] = false;
  S().scroll = {};
  S().events.clear();
  auto& ts = S().touches;
  // Ended touches must go before the loop below, which would otherwise turn them back into
  // Stationary ones.
  ts.erase(std::remove_if(ts.begin(), ts.end(),
                          [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
           ts.end());
  for (auto& t : ts) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void Pointer::Reset() { S() = State(); }

}  // namespace engine
