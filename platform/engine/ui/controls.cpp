#include "platform/engine/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"

namespace engine {

namespace {
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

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

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(GetTransform()); }

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  on_click_.Invoke();
}

void Toggle::Apply(bool v, bool notify) {
  const bool changed = v != is_on_;
  is_on_ = v;
  if (Graphic* g = graphic()) g->SetAlpha(is_on_ ? 1.0f : 0.0f);
  if (changed && notify) on_value_changed_.Invoke(is_on_);
}

void Toggle::set_isOn(bool v) { Apply(v, true); }
void Toggle::SetIsOnWithoutNotify(bool v) { Apply(v, false); }
void Toggle::set_graphic(Graphic* g) {
  graphic_ = Ref<Graphic>(g);
  Apply(is_on_, false);
}
void Toggle::OnEnable() { Apply(is_on_, false); }

float Slider::Clamp(float v) const {
  if (!std::isfinite(v)) v = min_;
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return whole_ ? std::round(v) : v;
}

void Slider::Apply(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  if (notify) on_value_changed_.Invoke(value_);
}

void Slider::set_minValue(float v) {
  min_ = whole_ ? std::round(v) : v;
  Apply(value_, true);
}
void Slider::set_maxValue(float v) {
  max_ = whole_ ? std::round(v) : v;
  Apply(value_, true);
}
void Slider::set_wholeNumbers(bool v) {
  whole_ = v;
  Apply(value_, true);
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0.0f;
  return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::set_normalizedValue(float v) { set_value(min_ + (max_ - min_) * Clamp01(v)); }

void Scrollbar::Apply(float v, bool notify) {
  v = Clamp01(v);
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  if (v == value_) return;
  value_ = v;
  if (notify) on_value_changed_.Invoke(value_);
}

void Scrollbar::set_size(float v) { size_ = Clamp01(v); }
void Scrollbar::set_numberOfSteps(int v) {
  steps_ = std::clamp(v, 0, 11);
  Apply(value_, true);
}

// ---- registration ----

const TypeInfo& Selectable::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Graphic::RegisterType();
    return TypeBuilder<Selectable>("TarnEngine.UI.Selectable")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("interactable", &Selectable::interactable, &Selectable::set_interactable)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic)
        .Method("IsInteractable", &Selectable::IsInteractable)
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
    UIEvent<>::RegisterType();
    return TypeBuilder<Button>("TarnEngine.UI.Button")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Method("Press", &Button::Press)
        .Serialized("onClick", &Button::on_click_)
        .Done();
  }();
  return t;
}

const TypeInfo& Toggle::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Selectable::RegisterType();
    UIEvent<bool>::RegisterType();
    return TypeBuilder<Toggle>("TarnEngine.UI.Toggle")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::set_isOn)
        .Property("graphic", &Toggle::graphic, &Toggle::set_graphic)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, {"value"})
        .Serialized("isOn", &Toggle::is_on_)
        .Serialized("graphic", &Toggle::graphic_)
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
    return TypeBuilder<Slider>("TarnEngine.UI.Slider")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, &Slider::set_minValue)
        .Property("maxValue", &Slider::maxValue, &Slider::set_maxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers)
        .Property("value", &Slider::value, &Slider::set_value)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::set_normalizedValue)
        .Property("direction", &Slider::direction, &Slider::set_direction)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, {"input"})
        .Serialized("minValue", &Slider::min_)
        .Serialized("maxValue", &Slider::max_)
        .Serialized("wholeNumbers", &Slider::whole_)
        .Serialized("value", &Slider::value_)
        .Serialized("direction", &Slider::direction_)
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
    return TypeBuilder<Scrollbar>("TarnEngine.UI.Scrollbar")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("value", &Scrollbar::value, &Scrollbar::set_value)
        .Property("size", &Scrollbar::size, &Scrollbar::set_size)
        .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::set_numberOfSteps)
        .Property("direction", &Scrollbar::direction, &Scrollbar::set_direction)
        .Property("handleRect", &Scrollbar::handleRect, &Scrollbar::set_handleRect)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, {"input"})
        .Serialized("value", &Scrollbar::value_)
        .Serialized("size", &Scrollbar::size_)
        .Serialized("numberOfSteps", &Scrollbar::steps_)
        .Serialized("direction", &Scrollbar::direction_)
        .Serialized("handleRect", &Scrollbar::handle_)
        .Serialized("onValueChanged", &Scrollbar::on_value_changed_)
        .Done();
  }();
  return t;
}

}  // namespace engine
