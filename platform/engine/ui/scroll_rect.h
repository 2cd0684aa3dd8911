#pragma once
// ScrollRect: a content rect moved inside a viewport by drags and scroll
// wheels. Bounds are taken in the viewport's local space; content smaller
// than the viewport on an axis counts as the viewport's size there (placed by
// the content's pivot). normalizedPosition is 0 at the content's left/bottom
// edge and 1 at its right/top edge (0 and 1 alike when it cannot move).
//
// Dragging moves the content with the pointer from where the drag began
// (Elastic: past the edges with a rubber-band resistance; Clamped: never).
// In LateUpdate, with the pointer released, Elastic content springs back
// (a critically damped spring of `elasticity` seconds) and inertia carries
// the velocity on, decaying by decelerationRate per second. Bound scrollbars
// follow the position and size; moving a scrollbar moves the content.
// onValueChanged(normalizedPosition) runs when the content or bounds moved.

#include <cstdint>

#include "platform/engine/math/vector2.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* content() const { return content_.Get(); }
  void set_content(RectTransform* r) { content_ = Ref<RectTransform>(r); }
  // The viewport, or this object's rect when unset.
  RectTransform* viewport() const { return viewport_.Get(); }
  void set_viewport(RectTransform* r) { viewport_ = Ref<RectTransform>(r); }
  bool horizontal() const { return horizontal_; }
  void set_horizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void set_vertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movement_; }
  void set_movementType(MovementType m) { movement_ = m; }
  float elasticity() const { return elasticity_; }
  void set_elasticity(float v) { elasticity_ = v; }
  bool inertia() const { return inertia_; }
  void set_inertia(bool v) { inertia_ = v; }
  float decelerationRate() const { return deceleration_; }
  void set_decelerationRate(float v) { deceleration_ = v; }
  float scrollSensitivity() const { return sensitivity_; }
  void set_scrollSensitivity(float v) { sensitivity_ = v; }
  Vector2 velocity() const { return velocity_; }
  void set_velocity(Vector2 v) { velocity_ = v; }
  Scrollbar* horizontalScrollbar() const { return h_bar_.Get(); }
  void set_horizontalScrollbar(Scrollbar* s);
  Scrollbar* verticalScrollbar() const { return v_bar_.Get(); }
  void set_verticalScrollbar(Scrollbar* s);
  UIEvent<Vector2>& onValueChanged() { return on_value_changed_; }

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void set_normalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
  }
  float horizontalNormalizedPosition() const;
  void set_horizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  float verticalNormalizedPosition() const;
  void set_verticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void StopMovement() { velocity_ = {}; }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 protected:
  struct Bounds2 {
    Vector2 min, max;
    Vector2 size() const { return {max.x - min.x, max.y - min.y}; }
    bool operator==(const Bounds2&) const = default;
  };
  RectTransform* viewRect() const;
  void UpdateBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);
  void SetNormalizedPosition(float value, int axis);
  void UpdateScrollbars(Vector2 offset);
  static float RubberDelta(float over, float view_size);

  mutable Bounds2 view_bounds_, content_bounds_;

 private:
  void OnHorizontalBar(float v) { SetNormalizedPosition(v, 0); }
  void OnVerticalBar(float v) { SetNormalizedPosition(v, 1); }
  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movement_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float deceleration_ = 0.135f;
  float sensitivity_ = 1.0f;
  Vector2 velocity_;
  bool dragging_ = false;
  bool scrolling_ = false;
  Vector2 pointer_start_;
  Vector2 content_start_;
  Vector2 prev_position_;
  Bounds2 prev_view_, prev_content_;
  bool has_prev_ = false;
  Ref<Scrollbar> h_bar_, v_bar_;
  UIEvent<Vector2> on_value_changed_;
};

}  // namespace engine
