/*
 * Moves a content rect inside a viewport and keeps its bounds, scrollbars and listeners in step.
 * Drag and wheel events place the content at once, while LateUpdate adds spring and inertia and
 * then reports changes. Placement relies on view_bounds_ and content_bounds_, cached in the
 * viewport's local space, so UpdateBounds has to run before CalculateOffset is asked for a
 * correction. Scrollbars feed back through SetNormalizedPosition and are themselves written
 * without notification, so the two sides don't trigger each other.
 */
#include "platform/engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/time/time.h"
#include "platform/engine/ui/raycast.h"

namespace engine {

namespace {

// A critically damped spring towards `target` (no speed limit).
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float dt) {
  // The floor keeps omega finite when the smooth time is 0.
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // Approximates exp(-x) and stays within 0 to 1 for any dt of zero or more, so a long frame can't
  // make the spring blow up. With smooth_time 0.1 and dt 0.02, x is 0.4 and e about 0.67; from
  // rest at 0 towards 100, the step ends near 6.2 with a velocity near 536.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float to = target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = current - change + (change + temp) * e;
  // Holds when the step went past the target. Snapping there also brings the velocity to 0, so the
  // content doesn't swing back.
  if ((to - current > 0.0f) == (out > to)) {
    out = to;
    velocity = dt > 0.0f ? (out - to) / dt : 0.0f;
  }
  return out;
}

// Axis 0 is x and any other index is y.
float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int a, float f) { (a == 0 ? v.x : v.y) = f; }

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  RectTransform* v = viewport_.Get();
  return v ? v : rectTransform();
}

// Const because it refreshes only the mutable cached bounds, which lets the position getters call
// it. Without a view the old bounds stay; without content the content bounds are reset.
void ScrollRect::UpdateBounds() const {
  RectTransform* view = viewRect();
  RectTransform* content = content_.Get();
  if (!view) return;
  const Rect vr = view->GetRect();
  view_bounds_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
  if (!content) {
    content_bounds_ = {};
    return;
  }
  Vector3 c[4];
  content->GetWorldCorners(c);
  // Starts inside out, so the first corner replaces both ends.
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (auto& w : c) {
    // Going through world space makes rotated or scaled content come out as an axis-aligned box in
    // the view's units.
    const Vector3 p = view->InverseTransformPoint(w);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as the view's size, placed by its pivot.
  const Vector2 pivot = content->Pivot();
  for (int a = 0; a < 2; ++a) {
    const float size = Axis(hi, a) - Axis(lo, a);
    const float view_size = Axis(view_bounds_.max, a) - Axis(view_bounds_.min, a);
    if (size < view_size) {
      // With size 60, view 100 and pivot 0.25 the excess is 40: lo drops by 10 and hi rises by 30.
      const float excess = view_size - size;
      SetAxis(lo, a, Axis(lo, a) - excess * Axis(pivot, a));
      SetAxis(hi, a, Axis(hi, a) + excess * (1.0f - Axis(pivot, a)));
    }
  }
  content_bounds_ = {lo, hi};
}

// Returns the correction that closes a gap between view and content edge once the content has
// moved by `delta`. With a view of 0..100 and content of -20..130, a delta of 30 gives 10..160, so
// offset.x is -10. Axes switched off get no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movement_ == MovementType::Unrestricted) return offset;
  const Vector2 lo{content_bounds_.min.x + delta.x, content_bounds_.min.y + delta.y};
  const Vector2 hi{content_bounds_.max.x + delta.x, content_bounds_.max.y + delta.y};
  if (horizontal_) {
    if (lo.x > view_bounds_.min.x)
      offset.x = view_bounds_.min.x - lo.x;
    else if (hi.x < view_bounds_.max.x)
      offset.x = view_bounds_.max.x - hi.x;
  }
  if (vertical_) {
    if (hi.y < view_bounds_.max.y)
      offset.y = view_bounds_.max.y - hi.y;
    else if (lo.y > view_bounds_.min.y)
      offset.y = view_bounds_.min.y - lo.y;
  }
  return offset;
}

// Turns an overshoot into a smaller one that approaches, but does not reach, the view size. An
// overshoot of 100 in a view of 200 gives about 43; the sign of `over` is kept.
float ScrollRect::RubberDelta(float over, float view_size) {
  if (!(view_size > 0.0f)) return 0.0f;
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / view_size + 1.0f)) * view_size * (over < 0.0f ? -1.0f : 1.0f);
}

// An axis that is switched off keeps its current coordinate whatever the caller asks for. Bounds
// are refreshed only after a real move.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* content = content_.Get();
  if (!content) return;
  const Vector2 now = content->AnchoredPosition();
  if (!horizontal_) p.x = now.x;
  if (!vertical_) p.y = now.y;
  if (p.x != now.x || p.y != now.y) {
    content->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

float ScrollRect::horizontalNormalizedPosition() const {
  UpdateBounds();
  const float hidden = content_bounds_.size().x - view_bounds_.size().x;
  // Nothing is hidden, so there is no range to divide by and the answer is one end or the other.
  if (hidden <= 0.0f) return view_bounds_.min.x > content_bounds_.min.x ? 1.0f : 0.0f;
  // Not clamped: content pulled past an edge reports below 0 or above 1. View 0..100 over content
  // -50..150 hides 100 and gives 0.5.
  return (view_bounds_.min.x - content_bounds_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
  UpdateBounds();
  const float hidden = content_bounds_.size().y - view_bounds_.size().y;
  if (hidden <= 0.0f) return view_bounds_.min.y > content_bounds_.min.y ? 1.0f : 0.0f;
  return (view_bounds_.min.y - content_bounds_.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* content = content_.Get();
  // A NaN would slip through the threshold test below, as comparisons with it are false, and end
  // up in the position.
  if (!content || !std::isfinite(value)) return;
  UpdateBounds();
  const float hidden = Axis(content_bounds_.size(), axis) - Axis(view_bounds_.size(), axis);
  // With view min 0, 200 hidden and value 0.25, the content's min edge belongs at -50.
  const float target_min = Axis(view_bounds_.min, axis) - value * hidden;
  const float move = target_min - Axis(content_bounds_.min, axis);
  // Tiny moves are dropped, which also leaves the velocity alone.
  if (std::fabs(move) <= 0.01f) return;
  Vector2 p = content->AnchoredPosition();
  SetAxis(p, axis, Axis(p, axis) + move);
  content->SetAnchoredPosition(p);
  // Otherwise inertia would carry the content away from the place just set.
  SetAxis(velocity_, axis, 0.0f);
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  // Pressing on coasting content stops it, even if no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left || !IsActive()) return;
  UpdateBounds();
  // Start points of pointer and content are stored together; OnDrag measures from this pair.
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position, nullptr, pointer_start_);
  if (content_) content_start_ = content_->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != PointerEventData::InputButton::Left || !IsActive() || !content_) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position, nullptr, local)) return;
  UpdateBounds();
  // Worked out from the drag's start rather than the last event, so clamping and rubber-banding
  // don't build up an error.
  Vector2 position = content_start_ + (local - pointer_start_);
  // The cached bounds describe the content where it is now, so the delta is taken from its current
  // position.
  const Vector2 offset = CalculateOffset(position - content_->AnchoredPosition());
  position = position + offset;
  // Position now sits on the edge. Subtracting the damped overshoot puts part of it back: an
  // offset of -100 in a view of 200 leaves the content about 43 past the edge.
  if (movement_ == MovementType::Elastic) {
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, view_bounds_.size().x);
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, view_bounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  // The velocity is kept, so LateUpdate can coast on from it.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActive() || !content_) return;
  UpdateBounds();
  Vector2 delta = data.scrollDelta;
  delta.y *= -1.0f;  // wheel up moves the content down
  if (vertical_ && !horizontal_) {
    // With a single scroll axis the stronger wheel component drives it, so a sideways wheel can
    // still scroll a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal_ && !vertical_) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  // Lasts until the end of the next LateUpdate, where it softens the spring.
  scrolling_ = true;
  Vector2 position = content_->AnchoredPosition() + delta * sensitivity_;
  if (movement_ == MovementType::Clamped) position = position + CalculateOffset(position - content_->AnchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::LateUpdate() {
  RectTransform* content = content_.Get();
  if (!content) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  // Drags place the content themselves, so the spring and inertia wait until the pointer is
  // released.
  if (dt > 0.0f && !dragging_ && (offset.x != 0.0f || offset.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f)) {
    Vector2 position = content->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
      float v = Axis(velocity_, a);
      if (movement_ == MovementType::Elastic && Axis(offset, a) != 0.0f) {
        // Three times the smooth time in a frame with wheel input, so the spring resists the wheel
        // less.
        const float smooth = scrolling_ ? elasticity_ * 3.0f : elasticity_;
        SetAxis(position, a, SmoothDamp(Axis(position, a), Axis(position, a) + Axis(offset, a), v, smooth, dt));
        if (std::fabs(v) < 1.0f) v = 0.0f;
      } else if (inertia_) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a velocity
        // of 1000 falls to about 367 after half a second and 135 after one.
        v *= std::pow(deceleration_, dt);
        if (std::fabs(v) < 1.0f) v = 0.0f;
        SetAxis(position, a, Axis(position, a) + v * dt);
      } else {
        v = 0.0f;
      }
      SetAxis(velocity_, a, v);
    }
    if (movement_ == MovementType::Clamped) {
      // Inertia may have carried the content past an edge, so it is checked again; the new offset
      // also goes to the scrollbars.
      offset = CalculateOffset(position - content->AnchoredPosition());
      position = position + offset;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0.0f) {
    const Vector2 now = content->AnchoredPosition();
    const Vector2 fresh{(now.x - prev_position_.x) / dt, (now.y - prev_position_.y) / dt};
    // Smooths the drag velocity over frames: at dt 0.02 it moves 20% of the way to the fresh
    // value, and from 0.1 up it takes it whole. Holding the pointer still therefore lets the
    // velocity die down before release.
    const float k = std::min(1.0f, dt * 10.0f);
    velocity_ = {velocity_.x + (fresh.x - velocity_.x) * k, velocity_.y + (fresh.y - velocity_.y) * k};
  }
  const Vector2 now = content->AnchoredPosition();
  if (!has_prev_ || !(view_bounds_ == prev_view_) || !(content_bounds_ == prev_content_) || now.x != prev_position_.x ||
      now.y != prev_position_.y) {
    UpdateScrollbars(offset);
    on_value_changed_.Invoke(normalizedPosition());
    prev_view_ = view_bounds_;
    prev_content_ = content_bounds_;
    // Stores the position read before the listeners ran, so content moved by a listener is noticed
    // next time.
    prev_position_ = now;
    has_prev_ = true;
  }
  scrolling_ = false;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
  if (Scrollbar* h = h_bar_.Get()) {
    const float cs = content_bounds_.size().x;
    // The handle shrinks while the content is past an edge: view 100, content 200 and an offset of
    // 20 give 0.4 instead of 0.5.
    h->set_size(cs > 0.0f ? (view_bounds_.size().x - std::fabs(offset.x)) / cs : 1.0f);
    h->SetValueWithoutNotify(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = v_bar_.Get()) {
    const float cs = content_bounds_.size().y;
    v->set_size(cs > 0.0f ? (view_bounds_.size().y - std::fabs(offset.y)) / cs : 1.0f);
    v->SetValueWithoutNotify(verticalNormalizedPosition());
  }
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* s) {
  // Removal relies on an equal binding of this object and method, so it must match the one that
  // was added.
  if (Scrollbar* old = h_bar_.Get()) old->onValueChanged().RemoveListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnHorizontalBar));
  h_bar_ = Ref<Scrollbar>(s);
  // While inactive the bar is only stored; OnEnable attaches the listener later.
  if (s && IsActive()) s->onValueChanged().AddListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnHorizontalBar));
}

void ScrollRect::set_verticalScrollbar(Scrollbar* s) {
  if (Scrollbar* old = v_bar_.Get()) old->onValueChanged().RemoveListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnVerticalBar));
  v_bar_ = Ref<Scrollbar>(s);
  if (s && IsActive()) s->onValueChanged().AddListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnVerticalBar));
}

void ScrollRect::OnEnable() {
  if (Scrollbar* h = h_bar_.Get()) h->onValueChanged().AddListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnHorizontalBar));
  if (Scrollbar* v = v_bar_.Get()) v->onValueChanged().AddListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnVerticalBar));
}

void ScrollRect::OnDisable() {
  if (Scrollbar* h = h_bar_.Get()) h->onValueChanged().RemoveListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnHorizontalBar));
  if (Scrollbar* v = v_bar_.Get()) v->onValueChanged().RemoveListener(UIEvent<float>::Listener::Bind(this, &ScrollRect::OnVerticalBar));
  // A drag cut short by disabling must not still count as running when the component is enabled
  // again.
  dragging_ = false;
  velocity_ = {};
}

const TypeInfo& ScrollRect::RegisterType() {
  detail::EnsureEngineTypes();
  // The static's initializer runs once, registering the base and the enum before the type that
  // uses them.
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    TypeBuilder<MovementType>("TarnEngine.UI.ScrollRect+MovementType")
        .ScriptName("TarnEngine.UI.ScrollRect.MovementType")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Unrestricted", MovementType::Unrestricted)
        .Enum("Elastic", MovementType::Elastic)
        .Enum("Clamped", MovementType::Clamped)
        .Done();
    // Serialized entries bind to the fields, while properties go through the accessors. Velocity
    // and the normalized positions are properties only, so they are not stored.
    return TypeBuilder<ScrollRect>("TarnEngine.UI.ScrollRect")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("content", &ScrollRect::content, &ScrollRect::set_content)
        .Property("viewport", &ScrollRect::viewport, &ScrollRect::set_viewport)
        .Property("horizontal", &ScrollRect::horizontal, &ScrollRect::set_horizontal)
        .Property("vertical", &ScrollRect::vertical, &ScrollRect::set_vertical)
        .Property("movementType", &ScrollRect::movementType, &ScrollRect::set_movementType)
        .Property("elasticity", &ScrollRect::elasticity, &ScrollRect::set_elasticity)
        .Property("inertia", &ScrollRect::inertia, &ScrollRect::set_inertia)
        .Property("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::set_decelerationRate)
        .Property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::set_scrollSensitivity)
        .Property("velocity", &ScrollRect::velocity, &ScrollRect::set_velocity)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::set_normalizedPosition)
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::set_horizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::set_verticalNormalizedPosition)
        .Method("StopMovement", &ScrollRect::StopMovement)
        .Serialized("content", &ScrollRect::content_)
        .Serialized("viewport", &ScrollRect::viewport_)
        .Serialized("horizontal", &ScrollRect::horizontal_)
        .Serialized("vertical", &ScrollRect::vertical_)
        .Serialized("movementType", &ScrollRect::movement_)
        .Serialized("elasticity", &ScrollRect::elasticity_)
        .Serialized("inertia", &ScrollRect::inertia_)
        .Serialized("decelerationRate", &ScrollRect::deceleration_)
        .Serialized("scrollSensitivity", &ScrollRect::sensitivity_)
        .Done();
  }();
  return t;
}

}  // namespace engine
