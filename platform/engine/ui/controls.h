#pragma once
// Controls: Selectable and the selectables built on it (Button, Toggle with
// ToggleGroup, Slider, Scrollbar; InputField is in input_field.h).
//
// Selectable state, from the pointer and the selection:
//   Disabled     not interactable (itself, or a canvas group at or above it
//                up to the first that ignores its parents, refuses)
//   Pressed      the pointer went down on it and has not come up
//   Selected     it is the event system's selection
//   Highlighted  the pointer is over it
//   Normal       otherwise
// (the first that holds). Each change calls DoStateTransition(state, instant),
// which by `transition` tints the target graphic's canvas renderer with the
// colour block's colour times its multiplier (at once: there are no
// fades), swaps the target image's override sprite, or (Animation) has
// nothing to drive here and only keeps the trigger names. A pointer press on
// an interactable selectable whose navigation is not None selects it.
//
// Navigation: FindSelectableOnLeft/Right/Up/Down gives the explicit target
// (Explicit), else, when the mode allows that axis, the interactable
// selectable (navigation not None) that lies most in that direction from the
// edge of this one's rect: the largest dot / squared distance, with wrap
// around (Horizontal or Vertical only) to the furthest one behind.
//
// Button: onClick on a left click and on submit. Toggle: a click or submit
// flips isOn; in a group, turning one on turns the others off and, without
// allowSwitchOff, the last one on cannot be turned off. Slider and
// Scrollbar: a press or drag on the handle's (else the fill's) parent rect
// sets the value from the pointer along the direction; the value moves the
// fill and handle anchors. Setting a value through its setter invokes the
// event when the value changes; the ...WithoutNotify forms do not.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

class Selectable;

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
  Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  Color selectedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
  Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
  float colorMultiplier = 1.0f;  // 1..5
  float fadeDuration = 0.1f;
  static ColorBlock defaultColorBlock() { return {}; }
  bool operator==(const ColorBlock&) const = default;
  static const TypeInfo& RegisterType();
};

struct SpriteState {
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
  static const TypeInfo& RegisterType();
};

struct AnimationTriggers {
  std::string normalTrigger = "Normal";
  std::string highlightedTrigger = "Highlighted";
  std::string pressedTrigger = "Pressed";
  std::string selectedTrigger = "Selected";
  std::string disabledTrigger = "Disabled";
  static const TypeInfo& RegisterType();
};

struct Navigation {
  // Horizontal and Vertical are bits of Automatic.
  enum class Mode : int32_t { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
  Mode mode = Mode::Automatic;
  bool wrapAround = false;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
  static Navigation defaultNavigation() { return {}; }
  static const TypeInfo& RegisterType();
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  using RequiredComponents = Requires<RectTransform>;

  enum class Transition : int32_t { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  // Enabled selectables, in the order they were enabled.
  static std::vector<Selectable*> allSelectablesArray();
  static int allSelectableCount();

  bool interactable() const { return interactable_; }
  // Turning it off deselects it when it is the selection.
  void set_interactable(bool v);
  Graphic* targetGraphic() const { return target_graphic_.Get(); }
  void set_targetGraphic(Graphic* g);
  // The target graphic when it is an image.
  Image* image() const;
  void set_image(Image* i) { set_targetGraphic(i); }
  Transition transition() const { return transition_; }
  void set_transition(Transition t);
  const ColorBlock& colors() const { return colors_; }
  void set_colors(const ColorBlock& c);
  const SpriteState& spriteState() const { return sprite_state_; }
  void set_spriteState(const SpriteState& s);
  const AnimationTriggers& animationTriggers() const { return triggers_; }
  void set_animationTriggers(const AnimationTriggers& t) { triggers_ = t; }
  const Navigation& navigation() const { return navigation_; }
  void set_navigation(const Navigation& n) { navigation_ = n; }

  // Interactable itself and allowed by the canvas groups above.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointer_inside_; }
  bool isPointerDown() const { return pointer_down_; }
  bool hasSelection() const { return has_selection_; }

  // Makes it the event system's selection.
  virtual void Select();
  Selectable* FindSelectable(Vector3 dir) const;
  virtual Selectable* FindSelectableOnLeft() const;
  virtual Selectable* FindSelectableOnRight() const;
  virtual Selectable* FindSelectableOnUp() const;
  virtual Selectable* FindSelectableOnDown() const;

  void OnMove(AxisEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasGroupChanged() override;
  void OnTransformParentChanged() override;

  static const TypeInfo& RegisterType();

 protected:
  Selectable() = default;
  // Shows `state`; `instant` when it comes from enabling or clearing.
  virtual void DoStateTransition(SelectionState state, bool instant);
  // Re-reads the state and shows it when it changed.
  void EvaluateAndTransitionToSelectionState();
  // Selects `target` when it is active (a move handler's step).
  void Navigate(AxisEventData& eventData, Selectable* target);

 private:
  friend class Button;
  void InstantClearState();

  bool interactable_ = true;
  Ref<Graphic> target_graphic_;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState sprite_state_;
  AnimationTriggers triggers_;
  Navigation navigation_;
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
  bool has_selection_ = false;
  bool groups_allow_ = true;
  SelectionState shown_ = SelectionState::Normal;
  bool shown_valid_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UIEvent<>& onClick() { return on_click_; }
  // What a click does: invokes onClick when active and interactable.
  void Press();

  void OnPointerClick(PointerEventData& eventData) override;
  // Presses, shows Pressed for the colour block's fade duration (real time), then the current state.
  void OnSubmit(BaseEventData& eventData) override;

  static const TypeInfo& RegisterType();

 private:
  Routine FinishSubmit();
  UIEvent<> on_click_;
};

class Toggle;

class ToggleGroup : public UIBehaviour {
 public:
  bool allowSwitchOff() const { return allow_switch_off_; }
  void set_allowSwitchOff(bool v) { allow_switch_off_ = v; }

  // Turns every other registered toggle off (they notify).
  void NotifyToggleOn(Toggle* toggle, bool send_callback = true);
  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  // Turns every toggle off, allowed to or not.
  void SetAllTogglesOff(bool send_callback = true);
  // Without allowSwitchOff, one toggle on (the first when none is); at most one on.
  void EnsureValidState();

  void Start() override { EnsureValidState(); }
  void OnEnable() override { EnsureValidState(); }

  static const TypeInfo& RegisterType();

 private:
  friend class Toggle;
  bool allow_switch_off_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  bool isOn() const { return is_on_; }
  void set_isOn(bool v) { Set(v, true); }
  void SetIsOnWithoutNotify(bool v) { Set(v, false); }
  // Shown (alpha 1) while on, hidden (alpha 0) while off.
  Graphic* graphic() const { return graphic_.Get(); }
  void set_graphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  void set_group(ToggleGroup* g);
  UIEvent<bool>& onValueChanged() { return on_value_changed_; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  friend class ToggleGroup;
  void Set(bool v, bool notify);
  void SetGroup(ToggleGroup* g, bool set_member);
  void Toggled();
  void ShowGraphic();
  bool is_on_ = true;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
  UIEvent<bool> on_value_changed_;
};

// A selectable holding a value along one axis (slider, scrollbar): a move on
// that axis steps the value when nothing lies that way to navigate to, and
// automatic navigation leaves that axis to the value.
class AxisValueSelectable : public Selectable {
 public:
  void OnMove(AxisEventData& eventData) override;
  Selectable* FindSelectableOnLeft() const override;
  Selectable* FindSelectableOnRight() const override;
  Selectable* FindSelectableOnUp() const override;
  Selectable* FindSelectableOnDown() const override;

 protected:
  // 0 horizontal, 1 vertical.
  virtual int ValueAxis() const = 0;
  // Whether the value grows leftwards or downwards.
  virtual bool ValueReversed() const = 0;
  virtual float ValueStep() const = 0;
  virtual float CurrentValue() const = 0;
  virtual void StepValueTo(float v) = 0;
};

class Slider : public AxisValueSelectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  float minValue() const { return min_; }
  void set_minValue(float v);
  float maxValue() const { return max_; }
  void set_maxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void set_wholeNumbers(bool v);
  // Clamped between the limits (rounded with whole numbers).
  float value() const { return value_; }
  void set_value(float v) { Apply(v, true); }
  void SetValueWithoutNotify(float v) { Apply(v, false); }
  float normalizedValue() const;
  void set_normalizedValue(float v);
  Direction direction() const { return direction_; }
  void set_direction(Direction d);
  // Stretched along the direction up to the value.
  RectTransform* fillRect() const { return fill_.Get(); }
  void set_fillRect(RectTransform* r);
  // Anchored at the value; its parent is the rect a press or drag reads.
  RectTransform* handleRect() const { return handle_.Get(); }
  void set_handleRect(RectTransform* r);
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnRectTransformDimensionsChange() override;

  static const TypeInfo& RegisterType();

 protected:
  int ValueAxis() const override { return Axis(); }
  bool ValueReversed() const override { return Reversed(); }
  float ValueStep() const override { return StepSize(); }
  float CurrentValue() const override { return value_; }
  void StepValueTo(float v) override { set_value(v); }

 private:
  int Axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  float StepSize() const { return whole_ ? 1.0f : (max_ - min_) * 0.1f; }
  bool MayDrag(const PointerEventData& d) const;
  void UpdateDrag(const PointerEventData& d);
  void UpdateVisuals();
  float Clamp(float v) const;
  void Apply(float v, bool notify);
  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
  Vector2 offset_;
  UIEvent<float> on_value_changed_;
};

class Scrollbar : public AxisValueSelectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  // 0..1; with steps above 1, snapped to them.
  float value() const { return value_; }
  void set_value(float v) { Apply(v, true); }
  void SetValueWithoutNotify(float v) { Apply(v, false); }
  // The handle's share of the bar, 0..1.
  float size() const { return size_; }
  void set_size(float v);
  // 0 or 2..11 (1 reads as none).
  int numberOfSteps() const { return steps_; }
  void set_numberOfSteps(int v);
  Direction direction() const { return direction_; }
  void set_direction(Direction d);
  // Anchored over its share of its parent, the rect a drag reads.
  RectTransform* handleRect() const { return handle_.Get(); }
  void set_handleRect(RectTransform* r);
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  // A press beside the handle pages towards the pointer, once per frame while held.
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

  static const TypeInfo& RegisterType();

 protected:
  int ValueAxis() const override { return Axis(); }
  bool ValueReversed() const override { return Reversed(); }
  float ValueStep() const override { return StepSize(); }
  float CurrentValue() const override { return value_; }
  void StepValueTo(float v) override { set_value(v); }

 private:
  int Axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  float StepSize() const { return steps_ > 1 ? 1.0f / static_cast<float>(steps_ - 1) : 0.1f; }
  bool MayDrag(const PointerEventData& d) const;
  void UpdateDrag(const PointerEventData& d);
  void UpdateVisuals();
  Routine ClickRepeat(int pointer_id);
  void Apply(float v, bool notify);
  float value_ = 0.0f;
  float size_ = 0.2f;
  int steps_ = 0;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> handle_;
  Vector2 offset_;
  bool down_not_dragging_ = false;
  UIEvent<float> on_value_changed_;
};

}  // namespace engine
