#pragma once
// Controls as records: Selectable (interactable, target graphic; pointer and
// navigation behaviour comes with the event dispatch), Button (onClick),
// Toggle (isOn, onValueChanged), Slider (value between limits,
// onValueChanged) and Scrollbar (value, size, direction, onValueChanged).
// Setting a value through its setter invokes the event when the value
// changes; the ...WithoutNotify forms do not.

#include <cstdint>

#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

class Selectable : public UIBehaviour {
 public:
  bool interactable() const { return interactable_; }
  void set_interactable(bool v) { interactable_ = v; }
  Graphic* targetGraphic() const { return target_graphic_.Get(); }
  void set_targetGraphic(Graphic* g) { target_graphic_ = Ref<Graphic>(g); }
  // Interactable itself and allowed by the canvas groups above.
  bool IsInteractable() const;

  static const TypeInfo& RegisterType();

 protected:
  Selectable() = default;

 private:
  bool interactable_ = true;
  Ref<Graphic> target_graphic_;
};

class Button : public Selectable {
 public:
  UIEvent<>& onClick() { return on_click_; }
  // What a click does: invokes onClick when active and interactable.
  void Press();

  static const TypeInfo& RegisterType();

 private:
  UIEvent<> on_click_;
};

class Toggle : public Selectable {
 public:
  bool isOn() const { return is_on_; }
  void set_isOn(bool v);
  void SetIsOnWithoutNotify(bool v);
  // Shown (alpha 1) while on, hidden (alpha 0) while off.
  Graphic* graphic() const { return graphic_.Get(); }
  void set_graphic(Graphic* g);
  UIEvent<bool>& onValueChanged() { return on_value_changed_; }

  void OnEnable() override;

  static const TypeInfo& RegisterType();

 private:
  void Apply(bool v, bool notify);
  bool is_on_ = true;
  Ref<Graphic> graphic_;
  UIEvent<bool> on_value_changed_;
};

class Slider : public Selectable {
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
  void set_direction(Direction d) { direction_ = d; }
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  static const TypeInfo& RegisterType();

 private:
  float Clamp(float v) const;
  void Apply(float v, bool notify);
  float min_ = 0.0f;
  float max_ = 1.0f;
  bool whole_ = false;
  float value_ = 0.0f;
  Direction direction_ = Direction::LeftToRight;
  UIEvent<float> on_value_changed_;
};

class Scrollbar : public Selectable {
 public:
  enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  // 0..1; with steps above 1, snapped to them.
  float value() const { return value_; }
  void set_value(float v) { Apply(v, true); }
  void SetValueWithoutNotify(float v) { Apply(v, false); }
  // The handle's share of the bar, 0..1.
  float size() const { return size_; }
  void set_size(float v);
  int numberOfSteps() const { return steps_; }
  void set_numberOfSteps(int v);
  Direction direction() const { return direction_; }
  void set_direction(Direction d) { direction_ = d; }
  RectTransform* handleRect() const { return handle_.Get(); }
  void set_handleRect(RectTransform* r) { handle_ = Ref<RectTransform>(r); }
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  static const TypeInfo& RegisterType();

 private:
  void Apply(float v, bool notify);
  float value_ = 0.0f;
  float size_ = 0.2f;
  int steps_ = 0;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> handle_;
  UIEvent<float> on_value_changed_;
};

}  // namespace engine
