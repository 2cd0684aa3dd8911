/*
 * Computes world placement by walking parent links on each call and lays out UI rectangles from
 * anchors, pivot and size delta. World getters recurse to the root, and world setters convert
 * through the parent back into local values, so no world value is stored here. Placement setters
 * stamp just the transform they change; descendants keep their own stamps, so a cache must look
 * along the whole parent chain. Size-changing rect setters go through one helper that measures,
 * applies the change, stamps and then notifies. Re-parenting is handed to Lifecycle, while sibling
 * reordering edits the shared child or root list directly.
 */
#include "platform/engine/objects/transform.h"

#include <algorithm>

#include "platform/engine/engine_internal.h"

namespace engine {

using detail::Lifecycle;

Transform::~Transform() = default;
RectTransform::~RectTransform() = default;

// Returns the live list, not a copy: SetSiblingIndex reorders it in place. A root has no parent
// list, so its siblings are the roots held in the engine state.
std::vector<Transform*>& Transform::Siblings() const {
  if (parent_) return parent_->children_;
  return Lifecycle::StateOf("A root transform").roots;
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  Lifecycle::SetParent(this, parent, world_position_stays);
}

Transform* Transform::Root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (!ancestor) return false;
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Each step takes the first child in sibling order with a matching name and never backtracks: with
// two children "a" where just the second has "b", "a/b" yields null. An empty path also yields
// null, because the walk never leaves this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    const auto cut = path.find('/');
    std::string_view part = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    const Transform* next = nullptr;
    for (Transform* k : t->children_) {
      if (k->Name() == part) {
        next = k;
        break;
      }
    }
    t = next;
  }
  return const_cast<Transform*>(t == this ? nullptr : t);
}

void Transform::DetachChildren() {
  // Over a snapshot, last child first: a child that refuses to move (one being
  // destroyed) stays, and callbacks that move children cannot make this loop forever.
  const std::vector<Transform*> kids = children_;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    // Callbacks from an earlier move may already have put this child elsewhere; the check leaves
    // such a child where it is.
    if ((*it)->parent_ == this) (*it)->SetParent(nullptr, true);
  }
}

// A linear search; a transform missing from its list reports 0, the same as a first sibling.
int Transform::GetSiblingIndex() const {
  auto& sib = Siblings();
  auto it = std::find(sib.begin(), sib.end(), this);
  return it == sib.end() ? 0 : static_cast<int>(it - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& sib = Siblings();
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end()) return;
  const int last = static_cast<int>(sib.size()) - 1;
  index = std::clamp(index, 0, last);
  const int from = static_cast<int>(it - sib.begin());
  if (from == index) return;
  // The index is the final position, counted after removal: moving A to 2 in [A, B, C, D] leaves
  // [B, C, D], then [B, C, A, D]. The clamp to the last index keeps the insertion point within the
  // shortened list.
  sib.erase(it);
  sib.insert(sib.begin() + index, this);
  TouchHierarchy();
  if (parent_) {
    if (detail::EngineState* s = Lifecycle::TryState()) Lifecycle::NotifyChildrenChanged(*s, parent_);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size()) - 1); }

// ---- placement ----

Vector3 Transform::LocalPosition() const {
  // A rect stores no local x and y of its own: they follow from the anchors and the parent's
  // rectangle, so they can change when the parent is resized. Only z comes from the stored
  // position.
  if (!rect_) return local_position_;
  const auto* r = static_cast<const RectTransform*>(this);
  Vector2 ref = r->AnchorReference();
  return {ref.x + r->anchored_position_.x, ref.y + r->anchored_position_.y, local_position_.z};
}

void Transform::SetLocalPosition(Vector3 p) {
  Touch();
  if (!rect_) {
    local_position_ = p;
    return;
  }
  // The inverse of LocalPosition: the anchor reference is subtracted so that reading the position
  // back gives p.
  auto* r = static_cast<RectTransform*>(this);
  Vector2 ref = r->AnchorReference();
  r->anchored_position_ = {p.x - ref.x, p.y - ref.y};
  local_position_.z = p.z;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(LocalPosition(), local_rotation_, local_scale_);
  // The parent's matrix stands on the left, so a point goes through the local placement first and
  // then up the chain.
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Vector3 Transform::Position() const {
  return parent_ ? parent_->LocalToWorldMatrix().MultiplyPoint3x4(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->WorldToLocalMatrix().MultiplyPoint3x4(p) : p);
}

Quaternion Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * local_rotation_ : local_rotation_;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so local is inverse(parent) * world. Normalizing keeps
  // rounding errors from building up over repeated calls.
  local_rotation_ = Quaternion::Normalize(parent_ ? Quaternion::Inverse(parent_->Rotation()) * q : q);
  Touch();
}

Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), local_scale_) : local_scale_;
}

void Transform::Translate(Vector3 delta, bool world_space) {
  // TransformDirection applies rotation only, so a local delta of length 1 moves an unparented
  // object one unit even when its scale is 2.
  SetPosition(Position() + (world_space ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 euler_degrees, bool world_space) {
  Quaternion q = Quaternion::Euler(euler_degrees);
  if (world_space) {
    // Multiplying on the left turns about the world axes; the other branch multiplies on the
    // right, which turns about the object's own axes.
    SetRotation(q * Rotation());
  } else {
    local_rotation_ = Quaternion::Normalize(local_rotation_ * q);
    Touch();
  }
}

// ---- RectTransform ----

Rect RectTransform::ParentRect() const {
  if (parent_ && parent_->IsRect()) return static_cast<const RectTransform*>(parent_)->GetRect();
  return Rect();
}

Vector2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect();
  // The pivot picks a point between the two anchors, which is then mapped into the parent's
  // rectangle. With a parent spanning x -100 to 100, anchors 0 and 1 and pivot 0.5 give 0.5, hence
  // x = 0.
  Vector2 a = {anchor_min_.x + (anchor_max_.x - anchor_min_.x) * pivot_.x,
               anchor_min_.y + (anchor_max_.y - anchor_min_.y) * pivot_.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Rect RectTransform::GetRect() const {
  Rect pr = ParentRect();
  // A parent 200 wide with anchors 0 and 1 and a size delta of -20 gives 180; pivot 0.5 then puts
  // the left edge at -90. With equal anchors the span is zero and the size delta is the size.
  float w = pr.width * (anchor_max_.x - anchor_min_.x) + size_delta_.x;
  float h = pr.height * (anchor_max_.y - anchor_min_.y) + size_delta_.y;
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Vector2 RectTransform::OffsetMin() const { return anchored_position_ - Vector2::Scale(size_delta_, pivot_); }

Vector2 RectTransform::OffsetMax() const {
  return anchored_position_ + Vector2::Scale(size_delta_, Vector2::One() - pivot_);
}

namespace {

// A rect's size before a change, and the rects below it whose size follows it
// (children that stretch on some axis), depth first.
void CollectSizes(const RectTransform* r, std::vector<std::pair<const RectTransform*, Vector2>>& out) {
  out.emplace_back(r, r->GetRect().Size());
  for (int i = 0; i < r->ChildCount(); ++i) {
    const Transform* c = r->GetChild(i);
    if (!c->IsRect()) continue;
    const auto* cr = static_cast<const RectTransform*>(c);
    // A child with equal anchors keeps its size whatever the parent does, so its whole subtree can
    // be skipped.
    if (cr->AnchorMin() != cr->AnchorMax()) CollectSizes(cr, out);
  }
}

bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Sizes are derived on demand, so the old ones must be recorded before the change runs; afterwards
// they could no longer be computed.
template <class F>
void RectTransform::Resize(F&& change) {
  detail::EngineState* s = Lifecycle::TryState();
  // Without an engine state or an owning object there is nobody to notify, but the value and the
  // stamp still change.
  if (!s || !GetSceneObject()) {
    change();
    Touch();
    return;
  }
  std::vector<std::pair<const RectTransform*, Vector2>> before;
  CollectSizes(this, before);
  change();
  Touch();
  // All comparisons finish before the first callback, since `before` holds raw pointers and a
  // callback may destroy objects. The Refs let the second loop skip those that are gone.
  std::vector<Ref<SceneObject>> changed;
  for (auto& [r, size] : before)
    if (!Same(r->GetRect().Size(), size)) changed.emplace_back(r->GetSceneObject());
  for (auto& o : changed)
    if (SceneObject* so = o.Get()) Lifecycle::NotifyBehaviours(*s, so, &Behaviour::OnRectTransformDimensionsChange);
}

void RectTransform::SetAnchorMin(Vector2 v) {
  if (Same(v, anchor_min_)) return;
  Resize([&] { anchor_min_ = v; });
}

void RectTransform::SetAnchorMax(Vector2 v) {
  if (Same(v, anchor_max_)) return;
  Resize([&] { anchor_max_ = v; });
}

void RectTransform::SetSizeDelta(Vector2 v) {
  if (Same(v, size_delta_)) return;
  Resize([&] { size_delta_ = v; });
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Resize([&] {
    // Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5,
    // position 0 and size 100, changing the offset from -50 to -30 gives d = 20, size 80 and
    // position 10, so OffsetMax stays 50.
    Vector2 d = v - OffsetMin();
    size_delta_ -= d;
    anchored_position_ += Vector2::Scale(d, Vector2::One() - pivot_);
  });
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Resize([&] {
    Vector2 d = v - OffsetMax();
    size_delta_ += d;
    // Growing by d pushes the lower-left corner back by d * pivot; shifting the position by the
    // same amount holds it still.
    anchored_position_ += Vector2::Scale(d, pivot_);
  });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Resize([&] {
    const int i = static_cast<int>(axis);
    Rect pr = ParentRect();
    float parent_size = i == 0 ? pr.width : pr.height;
    // Subtracts what the anchors already contribute: for size 150 in a parent 200 wide with
    // anchors 0.25 and 0.75, the delta is 150 - 100 = 50.
    size_delta_[i] = size - parent_size * (anchor_max_[i] - anchor_min_[i]);
  });
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  Resize([&] {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool from_end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = from_end ? 1.0f : 0.0f;
    // Both anchors collapse onto the chosen edge, so the size delta becomes the full size on this
    // axis; the other axis is untouched.
    anchor_min_[i] = anchor;
    anchor_max_[i] = anchor;
    size_delta_[i] = size;
    // The position refers to the pivot, not the edge. For Top with inset 10, size 40 and pivot 0.5
    // it is -10 - 20 = -30, which puts the upper side 10 below the parent's top.
    anchored_position_[i] = from_end ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
  });
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  Rect r = GetRect();
  out[0] = {r.xMin(), r.yMin(), 0.0f};
  out[1] = {r.xMin(), r.yMax(), 0.0f};
  out[2] = {r.xMax(), r.yMax(), 0.0f};
  out[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  GetLocalCorners(out);
  Matrix4x4 m = LocalToWorldMatrix();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

}  // namespace engine
