#pragma once
// Transforms: the place of a scene object in the hierarchy (parent, ordered
// children) and in space (local position, rotation and scale; world values
// are derived through the parents). RectTransform adds the UI rectangle:
// anchors, pivot, anchored position and size delta, laid out in its parent's
// rectangle.
//
// Change stamps let caches of derived values (world matrices, world rects)
// know when they are stale without being told. Every change of a
// transform's own placement (local position, rotation or scale, the rect
// values, its parent) gives it a new stamp from one process-wide count; a
// value derived from a transform and its ancestors is current while the
// largest stamp along that chain is the one it was derived under. The count
// itself (changeCount) stands still while no transform anywhere changes.
// hierarchyCount moves on every change of a child list or of the roots
// (creation, destruction, re-parenting, sibling order): orders derived from
// the hierarchy are current while it stands still.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/objects/component.h"

namespace engine {

class Transform : public Component {
 public:
  ~Transform() override;

  Transform* Parent() const { return parent_; }
  // Moves this transform under `parent` (null: the scene root), as the last
  // child. With `world_position_stays` the world position, rotation and scale
  // are kept (local values recomputed); without, the local values are kept.
  // A parent inside this transform's own subtree logs an error and changes nothing.
  void SetParent(Transform* parent, bool world_position_stays = true);
  Transform* Root() const;
  // True for this transform and everything below `ancestor`.
  bool IsChildOf(const Transform* ancestor) const;

  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // A child by name, or a descendant by path "a/b/c"; null when none.
  Transform* Find(std::string_view path) const;
  // Moves every child to the scene root, keeping world placement.
  void DetachChildren();

  // Position among its siblings (the roots of the scene for a root).
  int GetSiblingIndex() const;
  // Clamped into range.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  Vector3 LocalPosition() const;
  void SetLocalPosition(Vector3 p);
  Quaternion LocalRotation() const { return local_rotation_; }
  void SetLocalRotation(Quaternion q) {
    local_rotation_ = Quaternion::Normalize(q);
    Touch();
  }
  Vector3 LocalScale() const { return local_scale_; }
  void SetLocalScale(Vector3 s) {
    local_scale_ = s;
    Touch();
  }
  Vector3 LocalEulerAngles() const { return local_rotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) {
    local_rotation_ = Quaternion::Euler(e);
    Touch();
  }

  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }
  // The world scale, exact without rotated non-uniform scales above.
  Vector3 LossyScale() const;

  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
  // Rotation only.
  Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(Rotation()) * d; }
  // Rotation and scale.
  Vector3 TransformVector(Vector3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocalMatrix().MultiplyVector(v); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  // Moves by `delta`, in world space or along the local axes.
  void Translate(Vector3 delta, bool world_space = false);
  // Rotates by Euler angles, about the local axes or the world axes.
  void Rotate(Vector3 euler_degrees, bool world_space = false);

  bool IsRect() const { return rect_; }

  // The count at this transform's last own placement change (see the top of this file).
  uint64_t changeStamp() const { return change_stamp_; }
  static uint64_t changeCount() { return change_count_.load(std::memory_order_relaxed); }
  static uint64_t hierarchyCount() { return hierarchy_count_.load(std::memory_order_relaxed); }

 protected:
  explicit Transform(bool rect) : rect_(rect) { Touch(); }
  // A new stamp for this transform: its placement changed.
  void Touch() { change_stamp_ = change_count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // A child list or the roots changed.
  static void TouchHierarchy() { hierarchy_count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  friend class SceneObject;
  friend class RectTransform;
  friend struct detail::Lifecycle;
  Transform() : Transform(false) {}

  std::vector<Transform*>& Siblings() const;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 local_position_;
  Quaternion local_rotation_;
  Vector3 local_scale_ = Vector3::One();
  bool rect_ = false;
  uint64_t change_stamp_ = 0;
  static inline std::atomic<uint64_t> change_count_{0};
  static inline std::atomic<uint64_t> hierarchy_count_{0};
};

class RectTransform final : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  ~RectTransform() override;

  Vector2 AnchorMin() const { return anchor_min_; }
  void SetAnchorMin(Vector2 v);
  Vector2 AnchorMax() const { return anchor_max_; }
  void SetAnchorMax(Vector2 v);
  // The pivot's offset from the anchor reference point.
  Vector2 AnchoredPosition() const { return anchored_position_; }
  void SetAnchoredPosition(Vector2 v) {
    anchored_position_ = v;
    Touch();
  }
  Vector3 AnchoredPosition3D() const { return {anchored_position_.x, anchored_position_.y, local_position_.z}; }
  void SetAnchoredPosition3D(Vector3 v) {
    anchored_position_ = {v.x, v.y};
    local_position_.z = v.z;
    Touch();
  }
  // The size beyond the anchors' span.
  Vector2 SizeDelta() const { return size_delta_; }
  void SetSizeDelta(Vector2 v);
  // 0..1 within the rectangle.
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 v) {
    pivot_ = v;
    Touch();
  }
  // Lower-left and upper-right corners relative to the anchors. The setters
  // that can change the rectangle's size (anchors, size delta, offsets, the
  // size helpers) send OnRectTransformDimensionsChange to the behaviours of
  // every rect whose size they changed: this one and stretching children.
  Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space (the pivot at the origin).
  Rect GetRect() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Corners in local / world space: lower-left, upper-left, upper-right, lower-right.
  void GetLocalCorners(Vector3 out[4]) const;
  void GetWorldCorners(Vector3 out[4]) const;

 private:
  friend class SceneObject;
  friend class Transform;
  RectTransform() : Transform(true) {}
  // The parent's rectangle, or an empty one when the parent is not a rect.
  Rect ParentRect() const;
  Vector2 AnchorReference() const;
  // Runs `change`, then notifies the rects whose size it changed.
  template <class F>
  void Resize(F&& change);

  Vector2 anchor_min_ = {0.5f, 0.5f};
  Vector2 anchor_max_ = {0.5f, 0.5f};
  Vector2 anchored_position_;
  Vector2 size_delta_ = {100.0f, 100.0f};
  Vector2 pivot_ = {0.5f, 0.5f};
};

}  // namespace engine
