/*
 * Turns injected key events into the per-frame key state of the current engine. Presses, releases
 * and text wait in queues until ApplyInput rebuilds held, down, up and typed from them, so a
 * reader sees an injection only after the next ApplyInput. Axis and button names are resolved to
 * keys through one fixed table. With no current engine, reads give false, 0 or empty text and
 * injections are dropped.
 */
#include "platform/engine/input/input.h"

#include "platform/engine/engine_internal.h"

namespace engine {

namespace {

detail::InputState* In() {
  Engine* e = Engine::Current();
  return e ? &e->State().input : nullptr;
}

// Rejects code 0 (KeyCode::None) as well as codes outside the bitset; callers must check for -1
// before using the result as a bit position.
int Index(KeyCode key) {
  int i = static_cast<int>(key);
  return (i > 0 && i < detail::kKeyCount) ? i : -1;
}

bool Test(const std::bitset<detail::kKeyCount>& bits, KeyCode key) {
  int i = Index(key);
  return i >= 0 && bits.test(static_cast<size_t>(i));
}

struct AxisKeys {
  std::string_view name;
  KeyCode negative[2];
  KeyCode positive[3];
};

// None pads the unused slots. Test reads it as false, so the loops over these arrays need no
// separate key count.
constexpr AxisKeys kAxes[] = {
    {"Horizontal", {KeyCode::LeftArrow, KeyCode::A}, {KeyCode::RightArrow, KeyCode::D, KeyCode::None}},
    {"Vertical", {KeyCode::DownArrow, KeyCode::S}, {KeyCode::UpArrow, KeyCode::W, KeyCode::None}},
    {"Submit", {KeyCode::None, KeyCode::None}, {KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Space}},
    {"Cancel", {KeyCode::None, KeyCode::None}, {KeyCode::Escape, KeyCode::None, KeyCode::None}},
};

const AxisKeys* FindAxis(std::string_view name) {
  for (const AxisKeys& a : kAxes)
    if (a.name == name) return &a;
  return nullptr;
}

// Whether any key of the axis reads true in `bits`.
bool AnyOf(const std::bitset<detail::kKeyCount>& bits, const AxisKeys& a) {
  for (KeyCode k : a.negative)
    if (Test(bits, k)) return true;
  for (KeyCode k : a.positive)
    if (Test(bits, k)) return true;
  return false;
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

// Each loop stops at its first held key, so a side counts once: LeftArrow and A together give -1,
// not -2, and holding D as well gives 0.
float Input::GetAxisRaw(std::string_view axis) {
  const AxisKeys* a = FindAxis(axis);
  if (!a || !In()) return 0.0f;
  float v = 0.0f;
  for (KeyCode k : a->negative)
    if (Test(In()->held, k)) {
      v -= 1.0f;
      break;
    }
  for (KeyCode k : a->positive)
    if (Test(In()->held, k)) {
      v += 1.0f;
      break;
    }
  return v;
}

bool Input::GetButton(std::string_view button) {
  const AxisKeys* a = FindAxis(button);
  return a && In() && AnyOf(In()->held, *a);
}
bool Input::GetButtonDown(std::string_view button) {
  const AxisKeys* a = FindAxis(button);
  return a && In() && AnyOf(In()->down, *a);
}
bool Input::GetButtonUp(std::string_view button) {
  const AxisKeys* a = FindAxis(button);
  return a && In() && AnyOf(In()->up, *a);
}

// The reference is to live state that the next ApplyInput replaces, so copy the text to keep it
// longer.
const std::string& Input::inputString() {
  static const std::string kNone;
  return In() ? In()->typed : kNone;
}

void Input::TypeText(std::string_view text) {
  if (detail::InputState* in = In()) in->typed_queued.append(text);
}

void Input::PressKey(KeyCode key) { Queue(key, true); }
void Input::ReleaseKey(KeyCode key) { Queue(key, false); }

void Input::ReleaseAll() {
  detail::InputState* in = In();
  if (!in) return;
  // Starts at 1 because code 0 is None. The releases are only queued, so held stays set until
  // ApplyInput runs.
  for (int i = 1; i < detail::kKeyCount; ++i) {
    if (in->held.test(static_cast<size_t>(i))) in->queued.push_back({i, false});
  }
}

namespace detail {

void ApplyInput(EngineState& s) {
  InputState& in = s.input;
  // Cleared before the early return below, so down and up last one frame even when nothing new is
  // queued.
  in.down.reset();
  in.up.reset();
  // The swap publishes the queued text and leaves last frame's text in the queue, which is why the
  // queue is cleared next.
  in.typed.swap(in.typed_queued);
  in.typed_queued.clear();
  if (in.queued.empty()) return;
  for (const KeyEvent& e : in.queued) {
    const size_t i = static_cast<size_t>(e.code);
    // An edge needs a real change of held: pressing a held key again sets no new down. A press and
    // release queued together leave both down and up set, with held clear.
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
