/*
 * Implements the interactive UI controls: the shared selection and navigation base, then button,
 * toggle, slider and scrollbar, and their reflection records. Pointer and selection events set
 * flags on a Selectable, which works out one state from them and shows it as a tint or sprite on
 * its target graphic. Enabled selectables sit in one shared list that FindSelectable searches for
 * directional moves. The slider and scrollbar pass value changes through a clamping method that
 * redraws and then notifies, and toggles settle exclusivity with their ToggleGroup before raising
 * their own event. Overrides of OnEnable and OnDisable must call the Selectable versions, which
 * maintain that list.
 */
#include "platform/engine/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/time/time.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/raycast.h"

namespace engine {

namespace {

// Any non-finite input gives 0, so even positive infinity lands at the low end, and a NaN from a
// division cannot reach anchors or values.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Enabled selectables in the order they were enabled. Entries are weak in effect: a Ref may read
// as null, so readers test Get() and the enable and disable paths sweep out the dead ones.
std::vector<Ref<Selectable>>& Selectables() {
  static std::vector<Ref<Selectable>> list;
  // Being a static, this registers the reset callback just once, on the first call, after the list
  // it clears has been constructed.
  static const int reset = RegisterReset([] { list.clear(); });
  (void)reset;
  return list;
}

bool IsSelected(const Component* c) {
  EventSystem* es = EventSystem::current();
  return es && es->currentSelectedGameObject() == c->GetSceneObject();
}

// The camera a press was raycast through (null for overlay canvases).
Camera* PressCamera(const PointerEventData& d) {
  BaseRaycaster* m = d.pointerPressRaycast.module.Get();
  return m ? m->eventCamera() : nullptr;
}

// Null when there is no rect, no parent, or a parent that is a plain transform. Callers use this
// as the test for whether a handle or fill has a track to move along.
RectTransform* ParentRect(const RectTransform* r) {
  Transform* p = r ? r->Parent() : nullptr;
  return p && p->IsRect() ? static_cast<RectTransform*>(p) : nullptr;
}

float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// The point on the rect's edge in direction `dir` (local space); the centre for no direction.
Vector3 PointOnRectEdge(const RectTransform* rect, Vector2 dir) {
  if (!rect) return {};
  const Rect r = rect->GetRect();
  const float m = std::max(std::abs(dir.x), std::abs(dir.y));
  // Scaling by the larger component pushes the direction out to the unit square rather than the
  // unit circle. For a 100 by 40 rect centred on 0, direction (0.5, 0.5) becomes (1, 1) and gives
  // the corner (50, 20), while (1, 0.5) gives (50, 10).
  if (m > 0.0f) dir = {dir.x / m, dir.y / m};
  const Vector2 c = r.Center();
  return {c.x + r.width * dir.x * 0.5f, c.y + r.height * dir.y * 0.5f, 0.0f};
}

// A control's nested Direction enumeration (the same four values for each).
template <class D>
void RegisterDirection(const std::string& owner) {
  TypeBuilder<D>(owner + "+Direction")
      .ScriptName(owner + ".Direction")
      .Assembly(TypeRegistry::kEngineAssembly)
      .Enum("LeftToRight", D::LeftToRight)
      .Enum("RightToLeft", D::RightToLeft)
      .Enum("BottomToTop", D::BottomToTop)
      .Enum("TopToBottom", D::TopToBottom)
      .Done();
}

}  // namespace

// ---- Selectable ----

std::vector<Selectable*> Selectable::allSelectablesArray() {
  std::vector<Selectable*> out;
  for (auto& r : Selectables())
    if (Selectable* s = r.Get()) out.push_back(s);
  return out;
}

// Counts by building the filtered array, so dead references are left out and the result agrees
// with allSelectablesArray; each call costs a walk of the list.
int Selectable::allSelectableCount() { return static_cast<int>(allSelectablesArray().size()); }

void Selectable::set_interactable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  // A control that stops being interactable gives up the selection first. IsSelected is true only
  // when there is a current event system, which is why the pointer is used without a test.
  if (!v && IsSelected(this)) EventSystem::current()->SetSelectedGameObject(nullptr);
  EvaluateAndTransitionToSelectionState();
}

void Selectable::set_targetGraphic(Graphic* g) {
  target_graphic_ = Ref<Graphic>(g);
  // The state may be the same but the new graphic has not been given its look yet, so the cached
  // state is voided to force the transition to run again.
  shown_valid_ = false;
  EvaluateAndTransitionToSelectionState();
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

void Selectable::set_transition(Transition t) {
  if (transition_ == t) return;
  transition_ = t;
  shown_valid_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::set_colors(const ColorBlock& c) {
  colors_ = c;
  shown_valid_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::set_spriteState(const SpriteState& s) {
  sprite_state_ = s;
  shown_valid_ = false;
  EvaluateAndTransitionToSelectionState();
}

// Combines the control's own flag with the canvas groups above it, so the answer can change
// without any setter being called here; OnCanvasGroupChanged and OnTransformParentChanged
// re-evaluate for that reason.
bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(GetTransform()); }

// The order of the tests is the priority. After a click on a control with the pointer still over
// it, both has_selection_ and pointer_inside_ are true and it shows as Selected, not Highlighted;
// a disabled control ignores all three flags.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointer_down_) return SelectionState::Pressed;
  if (has_selection_) return SelectionState::Selected;
  if (pointer_inside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

// Common end of the event handlers: they change a flag and call this, which starts a transition
// only when the resulting state differs from the one shown. Without that test, repeated events
// would restart the colour fade. An inactive control is left alone, since OnEnable draws the state
// afresh.
void Selectable::EvaluateAndTransitionToSelectionState() {
  if (!IsActive()) return;
  const SelectionState s = currentSelectionState();
  if (shown_valid_ && s == shown_) return;
  shown_ = s;
  shown_valid_ = true;
  DoStateTransition(s, false);
}

// Draws the given state without recording it; callers set shown_ and shown_valid_ themselves.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (!GetSceneObject()->ActiveInHierarchy()) return;
  Color tint = colors_.normalColor;
  // Stays null for Normal, so in SpriteSwap mode returning to Normal removes the override and the
  // image falls back to its own sprite. A state whose sprite is unset does the same.
  Sprite* sprite = nullptr;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      tint = colors_.highlightedColor;
      sprite = sprite_state_.highlightedSprite.Get();
      break;
    case SelectionState::Pressed:
      tint = colors_.pressedColor;
      sprite = sprite_state_.pressedSprite.Get();
      break;
    case SelectionState::Selected:
      tint = colors_.selectedColor;
      sprite = sprite_state_.selectedSprite.Get();
      break;
    case SelectionState::Disabled:
      tint = colors_.disabledColor;
      sprite = sprite_state_.disabledSprite.Get();
      break;
  }
  switch (transition_) {
    case Transition::ColorTint:
      if (Graphic* g = targetGraphic())
        g->CrossFadeColor(tint * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
      break;
    case Transition::SpriteSwap:
      if (Image* i = image()) i->set_overrideSprite(sprite);
      break;
    case Transition::Animation:  // no animator to drive: the trigger names are kept for scripts
    case Transition::None:
      break;
  }
}

// Forgets all interaction and undoes the visible effect at once: the tint goes back to white, not
// to normalColor, and a swapped sprite is removed. With shown_valid_ off, the next evaluation
// redraws whatever the state turns out to be.
void Selectable::InstantClearState() {
  pointer_inside_ = false;
  pointer_down_ = false;
  has_selection_ = false;
  shown_valid_ = false;
  switch (transition_) {
    case Transition::ColorTint:
      if (Graphic* g = targetGraphic()) g->CrossFadeColor(Color::White(), 0.0f, true, true);
      break;
    case Transition::SpriteSwap:
      if (Image* i = image()) i->set_overrideSprite(nullptr);
      break;
    default:
      break;
  }
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(GetSceneObject());
}

// Looks from the edge of this control's rect along `dir` (world space) and returns the best listed
// candidate. Candidates that are not interactable or have navigation switched off are passed over.
// Disabled ones need no test, because OnDisable takes them off the list.
Selectable* Selectable::FindSelectable(Vector3 dir) const {
  dir = dir.Normalized();
  Transform* t = GetTransform();
  // The edge point is found in local space, so the world direction is first turned back by the
  // control's own rotation; the result is then transformed to world space to compare with the
  // other centres.
  const Vector3 local_dir = Quaternion::Inverse(t->Rotation()) * dir;
  const Vector3 from = t->TransformPoint(PointOnRectEdge(rectTransform(), {local_dir.x, local_dir.y}));
  // Wrapping needs a mode of exactly one axis; Automatic does not wrap even with wrapAround set.
  const bool wrap = navigation_.wrapAround &&
                    (navigation_.mode == Navigation::Mode::Vertical || navigation_.mode == Navigation::Mode::Horizontal);
  float best_score = -std::numeric_limits<float>::infinity();
  float furthest_score = -std::numeric_limits<float>::infinity();
  Selectable* best = nullptr;
  Selectable* furthest = nullptr;
  for (auto& r : Selectables()) {
    Selectable* s = r.Get();
    if (!s || s == this) continue;
    if (!s->IsInteractable() || s->navigation_.mode == Navigation::Mode::None) continue;
    const RectTransform* sr = s->rectTransform();
    const Vector2 c = sr ? sr->GetRect().Center() : Vector2{};
    const Vector3 to = s->GetTransform()->TransformPoint({c.x, c.y, 0.0f}) - from;
    const float dot = Vector3::Dot(dir, to);
    const float sq = to.SqrMagnitude();
    // Candidates behind the start compete for the wrap-around target, where far is better. One 100
    // units straight back scores 100 * 10000 = 1000000 and one at 200 scores 200 * 40000 =
    // 8000000, so the farther wins.
    if (wrap && dot < 0.0f) {
      const float score = -dot * sq;
      if (score > furthest_score) {
        furthest_score = score;
        furthest = s;
      }
      continue;
    }
    // Exactly sideways or behind is rejected. This also keeps the division below from meeting sq =
    // 0, as a candidate at the start point has a dot of 0.
    if (dot <= 0.0f) continue;
    // Equals the cosine of the angle divided by the distance, so nearness and alignment are
    // weighed together. Looking right, (100, 0) scores 100 / 10000 = 0.01, while (200, 0) and
    // (100, 100) both score 0.005. On a tie the candidate enabled earlier is kept, since only a
    // greater score replaces it.
    const float score = dot / sq;
    if (score > best_score) {
      best_score = score;
      best = s;
    }
  }
  // The wrapped target is a fallback, used only when nothing lies ahead.
  return best ? best : (wrap ? furthest : nullptr);
}

namespace {
// Modes are tested as bit flags, so a mode holding both axis bits passes for either axis. Explicit
// is excluded by name because its targets are set by hand, not searched for.
bool HasAxis(Navigation::Mode m, Navigation::Mode axis) {
  return (static_cast<int32_t>(m) & static_cast<int32_t>(axis)) != 0 && m != Navigation::Mode::Explicit;
}
}  // namespace

// The four directional finders share one scheme: Explicit returns the assigned target, which may
// be null, and skips the interactable filter; a mode without this axis gives null; otherwise the
// search runs along the control's own left, so a rotated control navigates in its rotated frame.
Selectable* Selectable::FindSelectableOnLeft() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnLeft.Get();
  if (!HasAxis(navigation_.mode, Navigation::Mode::Horizontal)) return nullptr;
  return FindSelectable(GetTransform()->Rotation() * Vector3::Left());
}
Selectable* Selectable::FindSelectableOnRight() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnRight.Get();
  if (!HasAxis(navigation_.mode, Navigation::Mode::Horizontal)) return nullptr;
  return FindSelectable(GetTransform()->Rotation() * Vector3::Right());
}
Selectable* Selectable::FindSelectableOnUp() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnUp.Get();
  if (!HasAxis(navigation_.mode, Navigation::Mode::Vertical)) return nullptr;
  return FindSelectable(GetTransform()->Rotation() * Vector3::Up());
}
Selectable* Selectable::FindSelectableOnDown() const {
  if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnDown.Get();
  if (!HasAxis(navigation_.mode, Navigation::Mode::Vertical)) return nullptr;
  return FindSelectable(GetTransform()->Rotation() * Vector3::Down());
}

// With no target, or one that is not active, the selection stays where it is rather than being
// cleared. An explicit target can be inactive, since the finders return it unfiltered.
void Selectable::Navigate(AxisEventData&, Selectable* target) {
  if (!target || !target->IsActive()) return;
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(target->GetSceneObject());
}

void Selectable::OnMove(AxisEventData& d) {
  switch (d.moveDir) {
    case MoveDirection::Right: Navigate(d, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(d, FindSelectableOnUp()); break;
    case MoveDirection::Left: Navigate(d, FindSelectableOnLeft()); break;
    case MoveDirection::Down: Navigate(d, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::OnPointerDown(PointerEventData& d) {
  if (d.button != PointerEventData::InputButton::Left) return;
  pointer_down_ = true;  // first, so that being selected by the press shows as pressed
  // With navigation off, a press does not take the selection, though the control still shows as
  // pressed.
  if (IsInteractable() && navigation_.mode != Navigation::Mode::None)
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(GetSceneObject());
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& d) {
  if (d.button != PointerEventData::InputButton::Left) return;
  // Cleared even when the control is no longer interactable, so it cannot come back looking
  // pressed once it is interactable again.
  pointer_down_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointer_inside_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointer_inside_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
  has_selection_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
  has_selection_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnEnable() {
  auto& list = Selectables();
  // Removing any earlier entry for this control before appending keeps the list free of duplicates
  // and moves a re-enabled control to the end.
  std::erase_if(list, [this](const Ref<Selectable>& r) { return !r || r.Get() == this; });
  list.emplace_back(this);
  // Read back from the event system because OnDisable cleared the flag, and the object may be the
  // selected one now without a fresh OnSelect.
  has_selection_ = IsSelected(this);
  pointer_down_ = false;
  shown_ = currentSelectionState();
  shown_valid_ = true;
  // Drawn instantly, with no fade on appearing, and without going through the comparison with the
  // previously shown state.
  DoStateTransition(shown_, true);
}

// Leaves the list first, so navigation can no longer find the control, then resets its flags and
// look. The event system's selection is not changed here.
void Selectable::OnDisable() {
  std::erase_if(Selectables(), [this](const Ref<Selectable>& r) { return !r || r.Get() == this; });
  InstantClearState();
}

void Selectable::OnCanvasGroupChanged() { EvaluateAndTransitionToSelectionState(); }

void Selectable::OnTransformParentChanged() {
  UIBehaviour::OnTransformParentChanged();
  EvaluateAndTransitionToSelectionState();  // the groups above may differ
}

// ---- Button ----

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  on_click_.Invoke();
}

void Button::OnPointerClick(PointerEventData& d) {
  if (d.button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  Press();
  // The click may have disabled or deactivated it.
  if (!IsActive() || !IsInteractable()) return;
  // A submit has no pointer held down, so currentSelectionState would not give Pressed. The state
  // is shown and recorded by hand; because it is recorded, any evaluation during the wait sees a
  // difference and moves on to the real state.
  shown_ = SelectionState::Pressed;
  shown_valid_ = true;
  DoStateTransition(SelectionState::Pressed, false);
  // Ends the pressed look later, since no pointer-up will follow a submit.
  StartRoutine(FinishSubmit());
}

// Holds the pressed look for one fade length, then shows the state as it is at that time, not as
// it was at the submit. Submitted at 5.0 s with a fade of 0.1 s, it ends on the first frame at or
// after 5.1 s.
Routine Button::FinishSubmit() {
  // Unscaled time, so the button is released even while the game is paused by a time scale of 0.
  const float end = Time::unscaledTime() + colors().fadeDuration;
  while (Time::unscaledTime() < end) co_await NextFrame();
  shown_ = currentSelectionState();
  shown_valid_ = true;
  DoStateTransition(shown_, false);
}

// ---- ToggleGroup ----

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool send_callback) {
  // Membership is required: a null toggle or one that never registered, or has since unregistered,
  // throws before any other toggle is changed.
  if (!toggle || std::none_of(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return r.Get() == toggle; }))
    throw ArgumentError("Toggle " + (toggle ? toggle->Name() : std::string("null")) + " is not part of ToggleGroup " + Name());
  // Turning a toggle off can run script callbacks that add or remove members, which would
  // invalidate an iterator over toggles_. The copy holds references, so members destroyed on the
  // way read as null and are skipped.
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (auto& r : snapshot) {
    Toggle* t = r.Get();
    if (!t || t == toggle) continue;
    if (send_callback)
      t->set_isOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

// Registering twice has no effect. The order of registration matters, because GetFirstActiveToggle
// and EnsureValidState favour earlier members.
void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  for (auto& r : toggles_)
    if (r.Get() == toggle) return;
  toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool send_callback) {
  // With switching off forbidden, Toggle::Set would turn the last remaining toggle straight back
  // on. The rule is lifted for the loop and then put back as it was.
  const bool old = allow_switch_off_;
  allow_switch_off_ = true;
  const std::vector<Ref<Toggle>> snapshot = toggles_;
  for (auto& r : snapshot) {
    if (Toggle* t = r.Get()) {
      if (send_callback)
        t->set_isOn(false);
      else
        t->SetIsOnWithoutNotify(false);
    }
  }
  allow_switch_off_ = old;
}

// Brings the group to a legal state: at least one toggle on unless switching off is allowed, and
// at most one on. Dead references are dropped first so that front() is a live toggle.
void ToggleGroup::EnsureValidState() {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  if (!allow_switch_off_ && !AnyTogglesOn() && !toggles_.empty()) {
    Toggle* first = toggles_.front().Get();
    first->set_isOn(true);
    // Needed as well as set_isOn, since Toggle::Set consults the group only when both the group
    // and the toggle are active.
    NotifyToggleOn(first);
  }
  std::vector<Toggle*> on = ActiveToggles();
  // The first toggle on, in registration order, wins: with members A, B, C and both B and C on, B
  // stays and C goes off. B being on is what lets C go off under the group rule.
  for (size_t i = 1; i < on.size(); ++i) on[i]->set_isOn(false);
}

// ---- Toggle ----

void Toggle::ShowGraphic() {
  // Hides the mark through its alpha, leaving the graphic object itself enabled.
  if (Graphic* g = graphic()) g->SetAlpha(is_on_ ? 1.0f : 0.0f);
}

// Changes the value, lets an active group overrule it, then updates the mark and raises the event
// last, so a listener sees the group already settled.
void Toggle::Set(bool v, bool notify) {
  if (is_on_ == v) return;
  const bool was = is_on_;
  // Must be stored before the group is told. The others are switched off in NotifyToggleOn and
  // each checks AnyTogglesOn; if this one did not yet count as on, the last of them would turn
  // itself back on.
  is_on_ = v;
  ToggleGroup* g = group();
  if (g && g->IsActiveAndEnabled() && IsActive()) {
    // In a group the last toggle on stays on unless the group lets it go.
    if (is_on_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
      is_on_ = true;
      // Reached for a toggle coming on, and for the last one on being refused its switch off. The
      // `notify` flag is passed along, so a silent change here also silences the others.
      g->NotifyToggleOn(this, notify);
    }
  }
  ShowGraphic();
  // Compared with the earlier value because the group may have reversed the change: switching off
  // the only toggle on where that is forbidden leaves it on, and no event is sent.
  if (notify && is_on_ != was) on_value_changed_.Invoke(is_on_);
}

void Toggle::set_graphic(Graphic* g) {
  graphic_ = Ref<Graphic>(g);
  ShowGraphic();
}

// Leaves the present group and joins `g`. With set_member false the stored group is kept, which
// lets OnDisable leave the group and OnEnable join the same one again.
void Toggle::SetGroup(ToggleGroup* g, bool set_member) {
  if (ToggleGroup* old = group()) old->UnregisterToggle(this);
  if (set_member) group_ = Ref<ToggleGroup>(g);
  if (g && IsActive()) {
    g->RegisterToggle(this);
    // A toggle that arrives already on takes over, switching off the group's others. It must be
    // registered first, or NotifyToggleOn would throw.
    if (is_on_) g->NotifyToggleOn(this);
  }
}

// The mark is refreshed because joining can bring a group's exclusivity into play.
void Toggle::set_group(ToggleGroup* g) {
  SetGroup(g, true);
  ShowGraphic();
}

void Toggle::Toggled() {
  if (!IsActive() || !IsInteractable()) return;
  set_isOn(!is_on_);
}

void Toggle::OnPointerClick(PointerEventData& d) {
  if (d.button != PointerEventData::InputButton::Left) return;
  Toggled();
}

void Toggle::OnSubmit(BaseEventData&) { Toggled(); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group(), false);
  ShowGraphic();
}

void Toggle::OnDisable() {
  SetGroup(nullptr, false);
  Selectable::OnDisable();
}

// ---- AxisValueSelectable ----

void AxisValueSelectable::OnMove(AxisEventData& d) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(d);
    return;
  }
  const int axis = ValueAxis();
  float sign = 0.0f;
  switch (d.moveDir) {
    case MoveDirection::Left:
      if (axis == 0 && !FindSelectableOnLeft()) sign = -1.0f;
      break;
    case MoveDirection::Right:
      if (axis == 0 && !FindSelectableOnRight()) sign = 1.0f;
      break;
    case MoveDirection::Up:
      if (axis == 1 && !FindSelectableOnUp()) sign = 1.0f;
      break;
    case MoveDirection::Down:
      if (axis == 1 && !FindSelectableOnDown()) sign = -1.0f;
      break;
    case MoveDirection::None:
      return;
  }
  if (sign == 0.0f) {
    Selectable::OnMove(d);
    return;
  }
  const float step = ValueStep();
  const float v = CurrentValue();
  // Up and right count as positive on screen, so a reversed control steps the other way: at value
  // 5 with step 1, right gives 6, or 4 when reversed. Range limits are left to StepValueTo.
  StepValueTo(ValueReversed() ? v - sign * step : v + sign * step);
}

// Automatic navigation leaves the value's own axis to the value.
Selectable* AxisValueSelectable::FindSelectableOnLeft() const {
  return navigation().mode == Navigation::Mode::Automatic && ValueAxis() == 0 ? nullptr
                                                                              : Selectable::FindSelectableOnLeft();
}
Selectable* AxisValueSelectable::FindSelectableOnRight() const {
  return navigation().mode == Navigation::Mode::Automatic && ValueAxis() == 0 ? nullptr
                                                                              : Selectable::FindSelectableOnRight();
}
Selectable* AxisValueSelectable::FindSelectableOnUp() const {
  return navigation().mode == Navigation::Mode::Automatic && ValueAxis() == 1 ? nullptr
                                                                              : Selectable::FindSelectableOnUp();
}
Selectable* AxisValueSelectable::FindSelectableOnDown() const {
  return navigation().mode == Navigation::Mode::Automatic && ValueAxis() == 1 ? nullptr
                                                                              : Selectable::FindSelectableOnDown();
}

// ---- Slider ----

float Slider::Clamp(float v) const {
  if (!std::isfinite(v)) v = min_;
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return whole_ ? std::round(v) : v;
}

void Slider::Apply(float v, bool notify) {
  v = Clamp(v);
  // Stopping on an unchanged value prevents repeated events, but it also skips the redraw. Callers
  // that change something other than the value call UpdateVisuals themselves.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) on_value_changed_.Invoke(value_);
}

void Slider::set_minValue(float v) {
  // Moving a limit can push the value, and that sends the change event. The second redraw covers
  // the case where the value stays: 5 in 0..10 sits at 0.5, but in 0..20 at 0.25.
  min_ = whole_ ? std::round(v) : v;
  Apply(value_, true);
  UpdateVisuals();
}
void Slider::set_maxValue(float v) {
  max_ = whole_ ? std::round(v) : v;
  Apply(value_, true);
  UpdateVisuals();
}
void Slider::set_wholeNumbers(bool v) {
  whole_ = v;
  Apply(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal limits would divide 0 by 0. A reversed range works without special care: min 10, max 0
  // and value 2 give (2 - 10) / (0 - 10) = 0.8.
  if (min_ == max_) return 0.0f;
  return Clamp01((value_ - min_) / (max_ - min_));
}

// The inverse of the getter: with 20..40, 0.25 becomes 25. Goes through set_value, so whole-number
// rounding still applies.
void Slider::set_normalizedValue(float v) { set_value(min_ + (max_ - min_) * Clamp01(v)); }

void Slider::set_direction(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::set_fillRect(RectTransform* r) {
  fill_ = Ref<RectTransform>(r);
  UpdateVisuals();
}

void Slider::set_handleRect(RectTransform* r) {
  handle_ = Ref<RectTransform>(r);
  UpdateVisuals();
}

// Positions fill and handle through their anchors, so they follow the parent's size without being
// recomputed in pixels. At 0.25 the fill spans 0..0.25, or 0.75..1 when reversed, and both handle
// anchors on the axis sit at 0.25 or 0.75.
void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float nv = normalizedValue();
  if (RectTransform* fill = fill_.Get()) {
    Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
    Image* img = fill->GetSceneObject()->GetComponent<Image>();
    // A Filled image does the cutting itself, so its anchors stay stretched over the whole parent
    // and only the fill amount changes.
    if (img && img->type() == Image::Type::Filled) {
      img->set_fillAmount(nv);
    } else if (Reversed()) {
      SetAxis(lo, axis, 1.0f - nv);
    } else {
      SetAxis(hi, axis, nv);
    }
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handle_.Get()) {
    Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
    const float at = Reversed() ? 1.0f - nv : nv;
    SetAxis(lo, axis, at);
    SetAxis(hi, axis, at);
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

bool Slider::MayDrag(const PointerEventData& d) const {
  return IsActive() && IsInteractable() && d.button == PointerEventData::InputButton::Left;
}

// Measures along the handle's parent, or the fill's parent when there is no handle track. With
// neither, or with a track of no length, dragging does nothing.
void Slider::UpdateDrag(const PointerEventData& d) {
  RectTransform* click = ParentRect(handle_.Get());
  if (!click) click = ParentRect(fill_.Get());
  if (!click) return;
  const Rect r = click->GetRect();
  const int axis = Axis();
  const float extent = axis == 0 ? r.width : r.height;
  if (extent <= 0.0f) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(click, d.position, PressCamera(d), local)) return;
  // The point comes relative to the rect's pivot; subtracting the rect's origin measures it from
  // the lower-left corner. On a 200 wide track with x = -100, a local x of -50 becomes 50, and 50
  // / 200 gives 0.25, or 0.75 when reversed.
  local = local - Vector2{r.x, r.y} - offset_;
  const float v = Clamp01(AxisOf(local, axis) / extent);
  set_normalizedValue(Reversed() ? 1.0f - v : v);
}

void Slider::OnPointerDown(PointerEventData& d) {
  if (!MayDrag(d)) return;
  Selectable::OnPointerDown(d);
  // Cleared on each press, or the offset of an earlier grab would shift a press on the bare track.
  offset_ = {};
  RectTransform* handle = handle_.Get();
  if (ParentRect(handle) && RectTransformUtility::RectangleContainsScreenPoint(handle, d.position, PressCamera(d))) {
    // Grabbing the handle keeps the point under the pointer where it was.
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, d.position, PressCamera(d), local))
      offset_ = local;
  } else {
    // A press off the handle moves the value to the pointer at once, before any drag.
    UpdateDrag(d);
  }
}

void Slider::OnDrag(PointerEventData& d) {
  if (!MayDrag(d)) return;
  UpdateDrag(d);
}

// Dragging starts without the usual movement threshold, so small adjustments are not swallowed.
void Slider::OnInitializePotentialDrag(PointerEventData& d) { d.useDragThreshold = false; }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // The stored value may lie outside the limits, as serialization binds the field directly. It is
  // brought into range silently, and the redraw below runs even if the value was fine.
  Apply(value_, false);
  UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() {
  if (IsActive()) UpdateVisuals();
}

// ---- Scrollbar ----

void Scrollbar::Apply(float v, bool notify) {
  v = Clamp01(v);
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) on_value_changed_.Invoke(value_);
}

// Changes how much of the track the handle covers; the value stays as it is and no event is sent.
void Scrollbar::set_size(float v) {
  v = Clamp01(v);
  if (v == size_) return;
  size_ = v;
  UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int v) {
  steps_ = std::clamp(v, 0, 11);
  Apply(value_, true);
  UpdateVisuals();
}

void Scrollbar::set_direction(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Scrollbar::set_handleRect(RectTransform* r) {
  handle_ = Ref<RectTransform>(r);
  UpdateVisuals();
}

// The handle covers size_ of the track and travels over the rest. Value 0.25 with size 0.2 gives a
// movement of 0.25 * 0.8 = 0.2, so it spans 0.2..0.4, or 0.6..0.8 when reversed.
void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handle_.Get();
  if (!handle) return;
  const int axis = Axis();
  Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
  const float movement = Clamp01(value_) * (1.0f - size_);
  if (Reversed()) {
    SetAxis(lo, axis, 1.0f - movement - size_);
    SetAxis(hi, axis, 1.0f - movement);
  } else {
    SetAxis(lo, axis, movement);
    SetAxis(hi, axis, movement + size_);
  }
  handle->SetAnchorMin(lo);
  handle->SetAnchorMax(hi);
}

bool Scrollbar::MayDrag(const PointerEventData& d) const {
  return IsActive() && IsInteractable() && d.button == PointerEventData::InputButton::Left;
}

// Turns the pointer into a position of the handle's near corner and divides by the free travel. On
// a 100 wide track with size 0.2, a 20 wide handle with zero size delta held at its centre, 50
// from the left, has its corner at 40; 40 / 80 gives 0.5.
void Scrollbar::UpdateDrag(const PointerEventData& d) {
  RectTransform* handle = handle_.Get();
  RectTransform* container = ParentRect(handle);
  if (!container) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, d.position, PressCamera(d), local)) return;
  const Rect cr = container->GetRect();
  const Rect hr = handle->GetRect();
  const Vector2 sd = handle->SizeDelta();
  // The handle's lower-left corner within the container, from where it was grabbed.
  const Vector2 corner{local.x - offset_.x - cr.x - (hr.width - sd.x) * 0.5f,
                       local.y - offset_.y - cr.y - (hr.height - sd.y) * 0.5f};
  const float extent = Axis() == 0 ? cr.width : cr.height;
  const float remaining = extent * (1.0f - size_);
  // A handle that fills the track has nowhere to go, and the division below would be by 0.
  if (remaining <= 0.0f) return;
  switch (direction_) {
    case Direction::LeftToRight: set_value(Clamp01(corner.x / remaining)); break;
    case Direction::RightToLeft: set_value(Clamp01(1.0f - corner.x / remaining)); break;
    case Direction::BottomToTop: set_value(Clamp01(corner.y / remaining)); break;
    case Direction::TopToBottom: set_value(Clamp01(1.0f - corner.y / remaining)); break;
  }
}

void Scrollbar::OnBeginDrag(PointerEventData& d) {
  // Ends the paging of ClickRepeat as soon as a drag begins, before any early return, so the two
  // do not both move the value.
  down_not_dragging_ = false;
  if (!MayDrag(d) || !ParentRect(handle_.Get())) return;
  offset_ = {};
  RectTransform* handle = handle_.Get();
  // Uses the press position, not the current one, to learn which part of the handle was taken. A
  // drag begun off the handle keeps a zero offset, which centres the handle on the pointer.
  if (RectTransformUtility::RectangleContainsScreenPoint(handle, d.pressPosition, PressCamera(d))) {
    Vector2 local;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, d.pressPosition, PressCamera(d), local))
      offset_ = local - handle->GetRect().Center();
  }
}

void Scrollbar::OnDrag(PointerEventData& d) {
  if (!MayDrag(d)) return;
  UpdateDrag(d);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& d) { d.useDragThreshold = false; }

void Scrollbar::OnPointerDown(PointerEventData& d) {
  if (!MayDrag(d)) return;
  Selectable::OnPointerDown(d);
  down_not_dragging_ = true;
  // Unlike the slider, a press off the handle does not jump there: it pages towards the pointer
  // for as long as the button is held.
  StartRoutine(ClickRepeat(d.pointerId));
}

void Scrollbar::OnPointerUp(PointerEventData& d) {
  // Cleared before the button is examined, so the release of any button stops the paging.
  down_not_dragging_ = false;
  Selectable::OnPointerUp(d);
}

// Runs one pass per frame until a release, a drag or a disable clears the flag. Once the handle is
// under the pointer the value rests, but the loop goes on, so moving the pointer off the handle
// resumes paging.
Routine Scrollbar::ClickRepeat(int pointer_id) {
  while (down_not_dragging_) {
    EventSystem* es = EventSystem::current();
    auto* module = es ? es->GetComponent<StandaloneInputModule>() : nullptr;
    // Looked up again each frame by id, so the routine does not hold on to event data from the
    // press and follows the pointer's present position. It ends if the data or the handle has
    // gone.
    PointerEventData* d = module ? module->GetPointerData(pointer_id) : nullptr;
    RectTransform* handle = handle_.Get();
    if (!d || !handle) break;
    if (!RectTransformUtility::RectangleContainsScreenPoint(handle, d->position, PressCamera(*d))) {
      Vector2 local;
      if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, d->position, PressCamera(*d), local)) {
        // One page towards the pointer.
        const float change = (Axis() == 0 ? local.x : local.y) < 0.0f ? size_ : -size_;
        // With value 0.5 and size 0.2, a pointer on the negative side of the handle's pivot gives
        // 0.3, or 0.7 when reversed. Going through set_value applies the clamp and the steps.
        set_value(value_ + (Reversed() ? change : -change));
      }
    }
    co_await NextFrame();
  }
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::OnDisable() {
  // Stops a running ClickRepeat, which would otherwise see the flag still set when the control is
  // disabled in mid-press.
  down_not_dragging_ = false;
  Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange() {
  if (IsActive()) UpdateVisuals();
}

// ---- registration ----

const TypeInfo& ColorBlock::RegisterType() {
  detail::EnsureEngineTypes();
  // The pattern used by the RegisterType methods here: a function-local static runs the builder
  // once, on the first call, and later calls return the same record.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<ColorBlock>("TarnEngine.UI.ColorBlock")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration)
        .StaticProperty("defaultColorBlock", &ColorBlock::defaultColorBlock, nullptr)
        .Serialized("normalColor", &ColorBlock::normalColor)
        .Serialized("highlightedColor", &ColorBlock::highlightedColor)
        .Serialized("pressedColor", &ColorBlock::pressedColor)
        .Serialized("selectedColor", &ColorBlock::selectedColor)
        .Serialized("disabledColor", &ColorBlock::disabledColor)
        .Serialized("colorMultiplier", &ColorBlock::colorMultiplier)
        .Serialized("fadeDuration", &ColorBlock::fadeDuration)
        .Done();
  }();
  return t;
}

const TypeInfo& SpriteState::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<SpriteState>("TarnEngine.UI.SpriteState")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("selectedSprite", &SpriteState::selectedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite)
        .Serialized("highlightedSprite", &SpriteState::highlightedSprite)
        .Serialized("pressedSprite", &SpriteState::pressedSprite)
        .Serialized("selectedSprite", &SpriteState::selectedSprite)
        .Serialized("disabledSprite", &SpriteState::disabledSprite)
        .Done();
  }();
  return t;
}

const TypeInfo& AnimationTriggers::RegisterType() {
  detail::EnsureEngineTypes();
  // Built without ValueType(), unlike the other small records here.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<AnimationTriggers>("TarnEngine.UI.AnimationTriggers")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Field("normalTrigger", &AnimationTriggers::normalTrigger)
        .Field("highlightedTrigger", &AnimationTriggers::highlightedTrigger)
        .Field("pressedTrigger", &AnimationTriggers::pressedTrigger)
        .Field("selectedTrigger", &AnimationTriggers::selectedTrigger)
        .Field("disabledTrigger", &AnimationTriggers::disabledTrigger)
        .Serialized("normalTrigger", &AnimationTriggers::normalTrigger)
        .Serialized("highlightedTrigger", &AnimationTriggers::highlightedTrigger)
        .Serialized("pressedTrigger", &AnimationTriggers::pressedTrigger)
        .Serialized("selectedTrigger", &AnimationTriggers::selectedTrigger)
        .Serialized("disabledTrigger", &AnimationTriggers::disabledTrigger)
        .Done();
  }();
  return t;
}

const TypeInfo& Navigation::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The nested enumeration is built before the record whose `mode` field uses it. Selectable is
    // not registered from here, although the targets refer to it: Selectable::RegisterType calls
    // this method, and calling back would re-enter its unfinished static.
    TypeBuilder<Mode>("TarnEngine.UI.Navigation+Mode")
        .ScriptName("TarnEngine.UI.Navigation.Mode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("None", Mode::None)
        .Enum("Horizontal", Mode::Horizontal)
        .Enum("Vertical", Mode::Vertical)
        .Enum("Automatic", Mode::Automatic)
        .Enum("Explicit", Mode::Explicit)
        .Done();
    return TypeBuilder<Navigation>("TarnEngine.UI.Navigation")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("mode", &Navigation::mode)
        .Field("wrapAround", &Navigation::wrapAround)
        .Field("selectOnUp", &Navigation::selectOnUp)
        .Field("selectOnDown", &Navigation::selectOnDown)
        .Field("selectOnLeft", &Navigation::selectOnLeft)
        .Field("selectOnRight", &Navigation::selectOnRight)
        .StaticProperty("defaultNavigation", &Navigation::defaultNavigation, nullptr)
        .Serialized("mode", &Navigation::mode)
        .Serialized("wrapAround", &Navigation::wrapAround)
        .Serialized("selectOnUp", &Navigation::selectOnUp)
        .Serialized("selectOnDown", &Navigation::selectOnDown)
        .Serialized("selectOnLeft", &Navigation::selectOnLeft)
        .Serialized("selectOnRight", &Navigation::selectOnRight)
        .Done();
  }();
  return t;
}

const TypeInfo& Selectable::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Graphic::RegisterType();
    ColorBlock::RegisterType();
    SpriteState::RegisterType();
    AnimationTriggers::RegisterType();
    Navigation::RegisterType();
    TypeBuilder<Transition>("TarnEngine.UI.Selectable+Transition")
        .ScriptName("TarnEngine.UI.Selectable.Transition")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("None", Transition::None)
        .Enum("ColorTint", Transition::ColorTint)
        .Enum("SpriteSwap", Transition::SpriteSwap)
        .Enum("Animation", Transition::Animation)
        .Done();
    TypeBuilder<SelectionState>("TarnEngine.UI.Selectable+SelectionState")
        .ScriptName("TarnEngine.UI.Selectable.SelectionState")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Normal", SelectionState::Normal)
        .Enum("Highlighted", SelectionState::Highlighted)
        .Enum("Pressed", SelectionState::Pressed)
        .Enum("Selected", SelectionState::Selected)
        .Enum("Disabled", SelectionState::Disabled)
        .Done();
    // The lambdas have deduced return types, so colors, spriteState and the like are handed out as
    // copies; a script must assign the edited copy back for the setter to run. Serialized entries
    // bind the fields themselves and so bypass the setters.
    return TypeBuilder<Selectable>("TarnEngine.UI.Selectable")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .StaticProperty("allSelectablesArray", &Selectable::allSelectablesArray, nullptr)
        .StaticProperty("allSelectableCount", &Selectable::allSelectableCount, nullptr)
        .Property("interactable", &Selectable::interactable, &Selectable::set_interactable)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic)
        .Property("image", &Selectable::image, &Selectable::set_image)
        .Property("transition", &Selectable::transition, &Selectable::set_transition)
        .Property("colors", [](const Selectable& s) { return s.colors(); }, &Selectable::set_colors)
        .Property("spriteState", [](const Selectable& s) { return s.spriteState(); }, &Selectable::set_spriteState)
        .Property("animationTriggers", [](const Selectable& s) { return s.animationTriggers(); },
                  &Selectable::set_animationTriggers)
        .Property("navigation", [](const Selectable& s) { return s.navigation(); }, &Selectable::set_navigation)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select)
        .Method("FindSelectable", &Selectable::FindSelectable, {"dir"})
        .Method("FindSelectableOnLeft", &Selectable::FindSelectableOnLeft)
        .Method("FindSelectableOnRight", &Selectable::FindSelectableOnRight)
        .Method("FindSelectableOnUp", &Selectable::FindSelectableOnUp)
        .Method("FindSelectableOnDown", &Selectable::FindSelectableOnDown)
        .Method("OnPointerDown", &Selectable::OnPointerDown, {"eventData"})
        .Method("OnPointerUp", &Selectable::OnPointerUp, {"eventData"})
        .Method("OnPointerEnter", &Selectable::OnPointerEnter, {"eventData"})
        .Method("OnPointerExit", &Selectable::OnPointerExit, {"eventData"})
        .Method("OnSelect", &Selectable::OnSelect, {"eventData"})
        .Method("OnDeselect", &Selectable::OnDeselect, {"eventData"})
        .Method("OnMove", &Selectable::OnMove, {"eventData"})
        .Serialized("navigation", &Selectable::navigation_)
        .Serialized("transition", &Selectable::transition_)
        .Serialized("colors", &Selectable::colors_)
        .Serialized("spriteState", &Selectable::sprite_state_)
        .Serialized("animationTriggers", &Selectable::triggers_)
        .Serialized("interactable", &Selectable::interactable_)
        .Serialized("targetGraphic", &Selectable::target_graphic_)
        .Done();
  }();
  return t;
}

const TypeInfo& Button::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Selectable::RegisterType();
    // The event type is registered before the builder names the onClick field that uses it.
    UIEvent<>::RegisterType();
    return TypeBuilder<Button>("TarnEngine.UI.Button")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Method("Press", &Button::Press)
        .Method("OnPointerClick", &Button::OnPointerClick, {"eventData"})
        .Method("OnSubmit", &Button::OnSubmit, {"eventData"})
        .Serialized("onClick", &Button::on_click_)
        .Done();
  }();
  return t;
}

const TypeInfo& ToggleGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    return TypeBuilder<ToggleGroup>("TarnEngine.UI.ToggleGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::set_allowSwitchOff)
        .Method("NotifyToggleOn", &ToggleGroup::NotifyToggleOn, {"toggle", "sendCallback"})
        .Method("RegisterToggle", &ToggleGroup::RegisterToggle, {"toggle"})
        .Method("UnregisterToggle", &ToggleGroup::UnregisterToggle, {"toggle"})
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff, {"sendCallback"})
        .Method("EnsureValidState", &ToggleGroup::EnsureValidState)
        .Serialized("allowSwitchOff", &ToggleGroup::allow_switch_off_)
        .Done();
  }();
  return t;
}

const TypeInfo& Toggle::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Selectable::RegisterType();
    // The group type comes before the toggle that exposes it. ToggleGroup's registration must not
    // call this one in turn, for the static here is still being initialised.
    ToggleGroup::RegisterType();
    UIEvent<bool>::RegisterType();
    return TypeBuilder<Toggle>("TarnEngine.UI.Toggle")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::set_isOn)
        .Property("graphic", &Toggle::graphic, &Toggle::set_graphic)
        .Property("group", &Toggle::group, &Toggle::set_group)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, {"value"})
        .Method("OnPointerClick", &Toggle::OnPointerClick, {"eventData"})
        .Method("OnSubmit", &Toggle::OnSubmit, {"eventData"})
        .Serialized("isOn", &Toggle::is_on_)
        .Serialized("graphic", &Toggle::graphic_)
        .Serialized("group", &Toggle::group_)
        .Serialized("onValueChanged", &Toggle::on_value_changed_)
        .Done();
  }();
  return t;
}

const TypeInfo& Slider::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Selectable::RegisterType();
    UIEvent<float>::RegisterType();
    RegisterDirection<Direction>("TarnEngine.UI.Slider");
    // Limits and value are serialized as raw fields, so a loaded value can miss the clamping and
    // rounding of the setters until OnEnable applies them.
    return TypeBuilder<Slider>("TarnEngine.UI.Slider")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, &Slider::set_minValue)
        .Property("maxValue", &Slider::maxValue, &Slider::set_maxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers)
        .Property("value", &Slider::value, &Slider::set_value)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::set_normalizedValue)
        .Property("direction", &Slider::direction, &Slider::set_direction)
        .Property("fillRect", &Slider::fillRect, &Slider::set_fillRect)
        .Property("handleRect", &Slider::handleRect, &Slider::set_handleRect)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, {"input"})
        .Method("OnDrag", &Slider::OnDrag, {"eventData"})
        .Method("OnInitializePotentialDrag", &Slider::OnInitializePotentialDrag, {"eventData"})
        .Serialized("fillRect", &Slider::fill_)
        .Serialized("handleRect", &Slider::handle_)
        .Serialized("direction", &Slider::direction_)
        .Serialized("minValue", &Slider::min_)
        .Serialized("maxValue", &Slider::max_)
        .Serialized("wholeNumbers", &Slider::whole_)
        .Serialized("value", &Slider::value_)
        .Serialized("onValueChanged", &Slider::on_value_changed_)
        .Done();
  }();
  return t;
}

const TypeInfo& Scrollbar::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Selectable::RegisterType();
    UIEvent<float>::RegisterType();
    RegisterDirection<Direction>("TarnEngine.UI.Scrollbar");
    // The size, steps and value are also bound as raw fields; UpdateVisuals clamps the value it
    // reads, but a loaded value is snapped to the steps only when it next passes through Apply.
    return TypeBuilder<Scrollbar>("TarnEngine.UI.Scrollbar")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("value", &Scrollbar::value, &Scrollbar::set_value)
        .Property("size", &Scrollbar::size, &Scrollbar::set_size)
        .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::set_numberOfSteps)
        .Property("direction", &Scrollbar::direction, &Scrollbar::set_direction)
        .Property("handleRect", &Scrollbar::handleRect, &Scrollbar::set_handleRect)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, {"input"})
        .Method("OnBeginDrag", &Scrollbar::OnBeginDrag, {"eventData"})
        .Method("OnDrag", &Scrollbar::OnDrag, {"eventData"})
        .Method("OnInitializePotentialDrag", &Scrollbar::OnInitializePotentialDrag, {"eventData"})
        .Serialized("handleRect", &Scrollbar::handle_)
        .Serialized("direction", &Scrollbar::direction_)
        .Serialized("value", &Scrollbar::value_)
        .Serialized("size", &Scrollbar::size_)
        .Serialized("numberOfSteps", &Scrollbar::steps_)
        .Serialized("onValueChanged", &Scrollbar::on_value_changed_)
        .Done();
  }();
  return t;
}

}  // namespace engine
