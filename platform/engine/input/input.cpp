#include "platform/engine/input/input.h"

#include "platform/engine/engine_internal.h"

namespace engine {

namespace {

detail::InputState* In() {
  Engine* e = Engine::Current();
  return e ? &e->State().input : nullptr;
}

int Index(KeyCode key) {
  int i = static_cast<int>(key);
  return (i > 0 && i < detail::kKeyCount) ? i : -1;
}

bool Test(const std::bitset<detail::kKeyCount>& bits, KeyCode key) {
  int i = Index(key);
  return i >= 0 && bits.test(static_cast<size_t>(i));
}

void Queue(KeyCode key, bool down) {
  detail::InputState* in = In();
  int i = Index(key);
  if (in && i >= 0) in->queued.push_back({i, down});
}

}  // namespace

bool Input::GetKey(KeyCode key) { return In() && Test(In()->held, key); }
bool Input::GetKeyDown(KeyCode key) { return In() && Test(In()->down, key); }
bool Input::GetKeyUp(KeyCode key) { return In() && Test(In()->up, key); }
bool Input::anyKey() { return In() && In()->held.any(); }
bool Input::anyKeyDown() { return In() && In()->down.any(); }

void Input::PressKey(KeyCode key) { Queue(key, true); }
void Input::ReleaseKey(KeyCode key) { Queue(key, false); }

void Input::ReleaseAll() {
  detail::InputState* in = In();
  if (!in) return;
  for (int i = 1; i < detail::kKeyCount; ++i) {
    if (in->held.test(static_cast<size_t>(i))) in->queued.push_back({i, false});
  }
}

namespace detail {

void ApplyInput(EngineState& s) {
  InputState& in = s.input;
  in.down.reset();
  in.up.reset();
  if (in.queued.empty()) return;
  for (const KeyEvent& e : in.queued) {
    const size_t i = static_cast<size_t>(e.code);
    if (e.down && !in.held.test(i)) {
      in.held.set(i);
      in.down.set(i);
    } else if (!e.down && in.held.test(i)) {
      in.held.reset(i);
      in.up.set(i);
    }
  }
  in.queued.clear();
}

}  // namespace detail

}  // namespace engine
