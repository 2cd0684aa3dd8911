/*
 * Computes and applies UI sizes and positions in passes over a RectTransform tree. Property
 * changes call MarkLayoutForRebuild, which queues the topmost affected layout root; RebuildLayouts
 * later drains that queue through ForceRebuildLayoutImmediate. A rebuild handles the horizontal
 * axis completely before the vertical one, each time collecting sizes from the leaves up and then
 * placing children from the root down. Groups gather their child list in the horizontal input pass
 * and reuse it in the later passes, so the order of the passes matters. LayoutUtility merges the
 * sizes offered by the components of one object into the numbers the groups work with.
 */
#include "platform/engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

namespace {

// The queue holds roots waiting for the next RebuildLayouts, and running holds the batch being
// worked on. rebuilding is a depth counter, not a flag, so a forced rebuild started inside another
// one doesn't end the outer one's protection.
struct LayoutState {
  std::vector<Ref<RectTransform>> queue;
  std::vector<Ref<RectTransform>> running;
  int rebuilding = 0;  // inside a rebuild: rect changes made by layouts queue nothing
};

LayoutState& State() {
  static LayoutState s;
  static const int reset = RegisterReset([] { s = LayoutState(); });
  (void)reset;
  return s;
}

// The argument must be a Behaviour pointer that was converted to void. The cast back does no
// address adjustment, so passing an interface pointer of the same object could read the wrong
// subobject.
bool Enabled(const void* component) {
  auto* b = static_cast<const Behaviour*>(component);
  return b->IsActiveAndEnabled();
}

// Accepts an interface pointer and finds the Behaviour behind it with a cross cast. An implementer
// that isn't a Behaviour has no enabled state to ask for and counts as live.
template <class T>
bool Live(T* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  return !b || Enabled(b);
}

// One live component asking to be ignored is enough, whatever others on the same object say.
bool IgnoresLayout(const SceneObject* o) {
  bool ignore = false;
  ui_detail::ForEachOwn<ILayoutIgnorer>(o, [&](ILayoutIgnorer* i) {
    if (Live(i) && i->ignoreLayout()) ignore = true;
    return ignore;
  });
  return ignore;
}

// The built-in sizes of a graphic: min, preferred, flexible; -1 when unset.
void BuiltIn(const SceneObject* o, int axis, float out[3]) {
  // Starting at -1 leaves unset sizes out of the merge in Property. The branches below form one
  // chain, so just the first active graphic found, in the order Image, RawImage, Text, RichText,
  // supplies sizes; an inactive one lets the chain go on.
  out[0] = out[1] = out[2] = -1.0f;
  if (auto* img = o->GetComponent<Image>(); img && img->IsActive()) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    if (Sprite* s = img->overrideSprite()) {
      const float ppu = img->pixelsPerUnit();
      // A sprite 200 units wide at 2 pixels per unit prefers a width of 100. With a ratio of zero
      // or less the preferred size stays 0 instead of dividing.
      if (ppu > 0.0f) out[1] = (axis == 0 ? s->rect().width : s->rect().height) / ppu;
    }
  } else if (auto* raw = o->GetComponent<RawImage>(); raw && raw->IsActive()) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    if (Texture2D* t = raw->texture()) out[1] = static_cast<float>(axis == 0 ? t->width() : t->height());
  } else if (auto* text = o->GetComponent<Text>(); text && text->IsActive()) {
    out[0] = 0.0f;
    out[1] = axis == 0 ? text->preferredWidth() : text->preferredHeight();
  } else if (auto* rich = o->GetComponent<RichText>(); rich && rich->IsActive()) {
    out[0] = 0.0f;
    out[1] = axis == 0 ? rich->preferredWidth() : rich->preferredHeight();
  }
}

// Picks one size for an object out of its layout elements and its graphic; which is 0 for min, 1
// for preferred, 2 for flexible. Higher priority wins outright, and equal priorities take the
// larger value. Offers of 50 at priority 1 and 200 at priority 0 give 50; both at priority 0 give
// 200. A null rect gives 0, and fallback is used when nobody offers a usable value.
float Property(const RectTransform* rect, int axis, int which, float fallback) {
  if (!rect) return 0.0f;
  const SceneObject* o = rect->GetSceneObject();
  int best_priority = -1000000;
  float best = -1.0f;
  bool any = false;
  auto consider = [&](int priority, float v) {
    // Negative means unset, so such an element doesn't block a lower priority one that does have a
    // value. NaN and infinity are dropped too, before they can spread into the group totals.
    if (v < 0.0f || !std::isfinite(v)) return;
    if (!any || priority > best_priority) {
      best_priority = priority;
      best = v;
      any = true;
    } else if (priority == best_priority && v > best) {
      best = v;
    }
  };
  ui_detail::ForEachOwn<ILayoutElement>(o, [&](ILayoutElement* e) {
    if (!Live(e)) return false;
    float v = -1.0f;
    // Codes 0 to 2 are the width sizes and 3 to 5 the height sizes, so axis 1 with which 1 gives
    // 4, the preferred height.
    switch (axis * 3 + which) {
      case 0: v = e->minWidth(); break;
      case 1: v = e->preferredWidth(); break;
      case 2: v = e->flexibleWidth(); break;
      case 3: v = e->minHeight(); break;
      case 4: v = e->preferredHeight(); break;
      default: v = e->flexibleHeight(); break;
    }
    consider(e->layoutPriority(), v);
    return false;
  });
  float builtin[3];
  BuiltIn(o, axis, builtin);
  // The graphic competes at priority 0: an element at priority 1 overrides it, one at 0 can only
  // raise it, and one below 0 loses wherever the graphic has a value.
  consider(0, builtin[which]);
  return any ? best : fallback;
}

// Tells MarkLayoutForRebuild whether a parent arranges its children. found is overwritten for each
// group visited, so the answer relies on a true return ending the walk.
bool IsGroup(const SceneObject* o) {
  bool found = false;
  ui_detail::ForEachOwn<LayoutGroup>(o, [&](LayoutGroup* g) {
    found = g->IsActive();
    return found;
  });
  return found;
}

// Wider than IsGroup: any live layout controller on the object counts, which lets a rect be a
// rebuild root even when it has no group.
bool IsController(const SceneObject* o) {
  bool found = false;
  ui_detail::ForEachOwn<ILayoutController>(o, [&](ILayoutController* c) {
    found = Live(c);
    return found;
  });
  return found;
}

void CalcInputs(RectTransform* rect, int axis) {
  SceneObject* o = rect->GetSceneObject();
  if (!o->ActiveInHierarchy()) return;
  // Children go first because a group's totals are added up from its children's sizes; the other
  // way round, a parent would work with sizes from the previous rebuild. Children that aren't
  // RectTransforms are skipped with their whole subtree.
  for (int i = 0; i < rect->ChildCount(); ++i)
    if (auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i))) CalcInputs(child, axis);
  ui_detail::ForEachOwn<ILayoutElement>(o, [&](ILayoutElement* e) {
    if (Live(e)) axis == 0 ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
    return false;
  });
}

// Runs in the opposite direction to CalcInputs: a parent sizes its children before they lay out
// their own, so each level works with its final rect.
void SetLayouts(RectTransform* rect, int axis) {
  SceneObject* o = rect->GetSceneObject();
  if (!o->ActiveInHierarchy()) return;
  auto run = [&](bool self) {
    ui_detail::ForEachOwn<ILayoutController>(o, [&](ILayoutController* c) {
      if (!Live(c) || (dynamic_cast<ILayoutSelfController*>(c) != nullptr) != self) return false;
      axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
      return false;
    });
  };
  // Controllers that resize their own object run before those that don't, so a group on the same
  // object divides the size that has just been set.
  run(true);
  run(false);
  for (int i = 0; i < rect->ChildCount(); ++i)
    if (auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i))) SetLayouts(child, axis);
}

}  // namespace

// ---- LayoutUtility ----

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) { return Property(rect, axis, 0, 0.0f); }

// Min and preferred may come from different components with different priorities. Taking the
// larger keeps preferred from falling below min, which the interpolation in the groups depends on:
// min 80 and preferred 50 give 80.
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  return std::max(GetMinSize(rect, axis), Property(rect, axis, 1, 0.0f));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) { return Property(rect, axis, 2, 0.0f); }

// ---- LayoutRebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  LayoutState& s = State();
  // While this is above zero, MarkLayoutForRebuild does nothing, so the rect changes made by the
  // passes below don't queue the same trees again.
  ++s.rebuilding;
  try {
    // The vertical inputs come after the horizontal layout because heights can depend on final
    // widths; a flexible grid, for one, counts its columns from its current width.
    CalcInputs(root, 0);
    SetLayouts(root, 0);
    CalcInputs(root, 1);
    SetLayouts(root, 1);
  } catch (...) {
    // Without this step an exception from a component would leave the counter raised, and later
    // marks would be ignored.
    --s.rebuilding;
    throw;
  }
  --s.rebuilding;
}

// Queues the highest rect that has to be laid out again after a change in rect. The climb goes on
// while the direct parent has an active group and stops at the first one that has none. With group
// A holding group B holding element C, marking C queues A; with a plain object between A and B, it
// queues B. If neither the rect nor its parent takes part in layout, nothing is queued.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  LayoutState& s = State();
  if (!rect || s.rebuilding) return;
  RectTransform* root = nullptr;
  if (IsController(rect->GetSceneObject())) root = rect;
  for (Transform* p = rect->Parent(); p; p = p->Parent()) {
    auto* pr = dynamic_cast<RectTransform*>(p);
    if (!pr || !IsGroup(pr->GetSceneObject())) break;
    root = pr;
  }
  if (!root) return;
  // A root already waiting isn't added twice, so many changes under one group before the next
  // RebuildLayouts cost a single rebuild.
  for (auto& r : s.queue)
    if (r.Get() == root) return;
  s.queue.emplace_back(root);
}

namespace ui_detail {
void RebuildLayouts() {
  LayoutState& s = State();
  if (s.queue.empty()) return;
  // Moving the batch aside leaves the queue empty and separate from the vector being walked, so
  // the loop doesn't depend on what is added to the queue meanwhile.
  std::swap(s.queue, s.running);
  for (size_t i = 0; i < s.running.size(); ++i)
    if (RectTransform* r = s.running[i].Get()) LayoutRebuilder::ForceRebuildLayoutImmediate(r);
  s.running.clear();
}
}  // namespace ui_detail

// ---- LayoutElement ----

void LayoutElement::Set(float& field, float v) {
  if (field == v) return;
  field = v;
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutElement::set_ignoreLayout(bool v) {
  if (ignore_ == v) return;
  ignore_ = v;
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutElement::set_layoutPriority(int v) {
  if (priority_ == v) return;
  priority_ = v;
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
// Marks without testing IsActive, unlike the setters, so the surrounding group still gets to close
// the gap when this element goes away.
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// ---- LayoutGroup ----

void LayoutGroup::SetDirty() {
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::set_padding(RectOffset p) {
  padding_ = p;
  SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor a) {
  alignment_ = a;
  SetDirty();
}

void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
  // Goes round SetDirty and its IsActive test, so that a parent group can be queued even if this
  // group no longer counts as active.
  if (RectTransform* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(r);
}
// Setting child rects in a rebuild can fire this on nested groups; the rebuilding counter then
// swallows the mark.
void LayoutGroup::OnRectTransformDimensionsChange() { SetDirty(); }
void LayoutGroup::OnTransformChildrenChanged() { SetDirty(); }

// Collects the children that take part in layout: active RectTransforms without a live ignore
// request. The vertical input pass and both placement passes read this list, so it has to be
// filled before they run, and derived groups call this first. With no rect the list stays empty.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  children_.clear();
  RectTransform* rect = rectTransform();
  if (!rect) return;
  for (int i = 0; i < rect->ChildCount(); ++i) {
    auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
    if (!child || !child->GetSceneObject()->ActiveInHierarchy() || IgnoresLayout(child->GetSceneObject())) continue;
    children_.push_back(child);
  }
}

// Stores the totals with padding included. SetChildrenAlongAxis reads them back to see how much
// room is left over or lacking.
void LayoutGroup::SetLayoutInputForAxis(float min, float pref, float flex, int axis) {
  total_min_[axis] = min;
  total_pref_[axis] = pref;
  total_flex_[axis] = flex;
}

float LayoutGroup::RectSize(int axis) const {
  RectTransform* r = rectTransform();
  if (!r) return 0.0f;
  const Rect rc = r->GetRect();
  return axis == 0 ? rc.width : rc.height;
}

// Turns the anchor into a fraction: 0 for left or top, 0.5 for the middle, 1 for right or bottom.
// This needs the nine anchors numbered row by row from the upper left, so value 5 gives 1
// horizontally (5 % 3 = 2) and 0.5 vertically (5 / 3 = 1).
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(alignment_);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Gives the inset at which a block of content starts. The required size must come without padding,
// which is added here. Width 200, padding 10 on both sides, content 100 and centre alignment leave
// a surplus of 80, so the block starts at 10 + 40 = 50. Content too large for the rect makes the
// surplus negative and pushes the start outwards by the same fraction.
float LayoutGroup::GetStartOffset(int axis, float required_without_padding) const {
  const float required = required_without_padding + (axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float surplus = RectSize(axis) - required;
  return (axis == 0 ? padding_.left : padding_.top) + surplus * AlignmentOnAxis(axis);
}

// Positions are insets from the left or top edge, so a growing pos moves right on axis 0 and down
// on axis 1.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// Moves the child while passing its current size back in, for groups that don't control that axis.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  const Rect r = child->GetRect();
  SetChildAlongAxis(child, axis, pos, axis == 0 ? r.width : r.height);
}

// ---- horizontal and vertical groups ----

void HorizontalOrVerticalLayoutGroup::set_spacing(float v) {
  spacing_ = v;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetFlag(bool& f, bool v) {
  f = v;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, float& min, float& pref,
                                                    float& flex) const {
  // On a controlled axis the sizes come from the child's components. Otherwise its current rect
  // serves as both min and preferred, so the shrinking step in SetChildrenAlongAxis has no effect
  // on it.
  if (control_[axis]) {
    min = LayoutUtility::GetMinSize(child, axis);
    pref = LayoutUtility::GetPreferredSize(child, axis);
    flex = LayoutUtility::GetFlexibleSize(child, axis);
  } else {
    const Rect r = child->GetRect();
    min = pref = axis == 0 ? r.width : r.height;
    flex = 0.0f;
  }
  // Force expand guarantees a share of spare room of at least 1. An uncontrolled child then gets a
  // larger slot but keeps its own size inside it.
  if (expand_[axis]) flex = std::max(flex, 1.0f);
}

// Adds up what the group needs on one axis. Along the stacking direction sizes and gaps are
// summed; across it the largest child decides. With padding 10 in total, spacing 5 and minimums 20
// and 30, the result is 10 + 25 + 35 - 5 = 65 along and 40 across.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool vertical) {
  const float pad = axis == 0 ? padding_.horizontal() : padding_.vertical();
  float total_min = pad, total_pref = pad, total_flex = 0.0f;
  // True for axis 0 of a horizontal group and axis 1 of a vertical one, the two cases in which
  // children follow each other.
  const bool along = (axis == 1) == vertical;
  for (RectTransform* child : children_) {
    float min, pref, flex;
    GetChildSizes(child, axis, min, pref, flex);
    if (along) {
      total_min += min + spacing_;
      total_pref += pref + spacing_;
      total_flex += flex;
    } else {
      total_min = std::max(min + pad, total_min);
      total_pref = std::max(pref + pad, total_pref);
      total_flex = std::max(flex, total_flex);
    }
  }
  // The loop adds a gap after each child, and the last one has no neighbour to be kept apart from.
  // An empty group added no gap, so it has none to take back.
  if (along && !children_.empty()) {
    total_min -= spacing_;
    total_pref -= spacing_;
  }
  total_pref = std::max(total_min, total_pref);
  SetLayoutInputForAxis(total_min, total_pref, total_flex, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool vertical) {
  const float size = RectSize(axis);
  const bool along = (axis == 1) == vertical;
  const float alignment = AlignmentOnAxis(axis);
  const size_t n = children_.size();
  // Across the stacking direction each child is placed on its own, with no share taken from its
  // siblings. In a group 200 high with padding 20 in total, a child with min 20 and preferred 100
  // gets 100, or 180 if it has any flexible size.
  if (!along) {
    const float inner = size - (axis == 0 ? padding_.horizontal() : padding_.vertical());
    for (RectTransform* child : children_) {
      float min, pref, flex;
      GetChildSizes(child, axis, min, pref, flex);
      const float required = std::clamp(inner, min, flex > 0.0f ? size : pref);
      const float start = GetStartOffset(axis, required);
      if (control_[axis]) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // Aligns an uncontrolled child inside its slot: a slot of 180 and a child of 100, centred,
        // shift it by 40.
        const float offset = (required - pref) * alignment;
        SetChildAlongAxis(child, axis, start + offset);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding_.left : padding_.top;
  float flex_multiplier = 0.0f, lerp = 0.0f;
  // Surplus is measured against the preferred total. With nothing flexible, the whole block is
  // shifted by the alignment; otherwise the surplus is divided by flexible weight and the block
  // starts at the padding. Size 300, preferred total 200 and weights 1 and 3 give a multiplier of
  // 25, so the children gain 25 and 75.
  const float surplus = size - total_pref_[axis];
  if (surplus > 0.0f) {
    if (total_flex_[axis] == 0.0f)
      pos = GetStartOffset(axis, total_pref_[axis] - (axis == 0 ? padding_.horizontal() : padding_.vertical()));
    else
      flex_multiplier = surplus / total_flex_[axis];
  }
  // Below the preferred total, children shrink together towards min. Totals of 100 and 200 in a
  // size of 150 give 0.5, putting each child halfway between its two sizes. Below the minimum
  // total the factor stops at 0 and the content overflows. Equal totals would divide by zero, and
  // 0 is right there because each child's min and preferred are equal too.
  if (total_min_[axis] != total_pref_[axis])
    lerp = std::clamp((size - total_min_[axis]) / (total_pref_[axis] - total_min_[axis]), 0.0f, 1.0f);
  for (size_t k = 0; k < n; ++k) {
    // Reversing changes which child is taken next, not the edge from which placement starts.
    RectTransform* child = children_[reverse_ ? n - 1 - k : k];
    float min, pref, flex;
    GetChildSizes(child, axis, min, pref, flex);
    const float child_size = min + (pref - min) * lerp + flex * flex_multiplier;
    if (control_[axis]) {
      SetChildAlongAxis(child, axis, pos, child_size);
    } else {
      const float offset = (child_size - pref) * alignment;
      SetChildAlongAxis(child, axis, pos + offset);
    }
    // Advances by the slot, not by the child's own rect, so an uncontrolled child in an expanded
    // slot still keeps its neighbours at the right distance.
    pos += child_size + spacing_;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The child list has to be refreshed before it is summed; the vertical pass below relies on this
  // call having happened.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
// A vertical group still handles axis 0 in this pass; there its children are sized across the
// stack instead of one after another.
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---- grid ----

void GridLayoutGroup::set_startCorner(Corner c) {
  corner_ = c;
  SetDirty();
}
void GridLayoutGroup::set_startAxis(Axis a) {
  axis_ = a;
  SetDirty();
}
void GridLayoutGroup::set_cellSize(Vector2 v) {
  cell_ = v;
  SetDirty();
}
void GridLayoutGroup::set_spacing(Vector2 v) {
  spacing_ = v;
  SetDirty();
}
void GridLayoutGroup::set_constraint(Constraint c) {
  constraint_ = c;
  SetDirty();
}
void GridLayoutGroup::set_constraintCount(int v) {
  // The count is a divisor in the row and column calculations, so a value below 1 is stored as 1.
  count_ = std::max(1, v);
  SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(children_.size());
  int min_cols = 0, pref_cols = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    min_cols = pref_cols = count_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    // Rounds the division up so that a partly filled column counts: 7 children in 3 rows need (7 +
    // 2) / 3 = 3 columns.
    min_cols = pref_cols = (n + count_ - 1) / count_;
  } else {
    // A flexible grid can shrink to one column and prefers a roughly square shape: 7 children give
    // ceil(2.65) = 3 columns.
    min_cols = 1;
    pref_cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  const float pad = static_cast<float>(padding_.horizontal());
  // Each column brings one gap, and the surplus gap is removed at the end: 3 columns of 100 with
  // spacing 10 take 330 - 10 = 320 plus padding. The flexible size of -1 is what Property treats
  // as unset.
  SetLayoutInputForAxis(pad + (cell_.x + spacing_.x) * min_cols - spacing_.x,
                        pad + (cell_.x + spacing_.x) * pref_cols - spacing_.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(children_.size());
  int rows = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    rows = (n + count_ - 1) / count_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    rows = count_;
  } else {
    // Uses the width already set by the horizontal layout pass. Adding one spacing makes up for
    // the missing last gap, and the tiny extra term keeps an exact fit from being rounded down:
    // 320 wide without padding, with cells of 100 and spacing 10, gives 330.001 / 110 and so 3
    // columns. Seven children then need 3 rows.
    const float width = RectSize(0);
    const int cols = std::max(
        1, static_cast<int>(std::floor((width - padding_.horizontal() + spacing_.x + 0.001f) / (cell_.x + spacing_.x))));
    rows = (n + cols - 1) / cols;
  }
  const float h = padding_.vertical() + (cell_.y + spacing_.y) * rows - spacing_.y;
  SetLayoutInputForAxis(h, h, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const int n = static_cast<int>(children_.size());
  if (axis == 0) {
    // Sizes first, positions in the vertical pass (both axes need the counts).
    for (RectTransform* c : children_) {
      c->SetAnchorMin({0.0f, 1.0f});
      c->SetAnchorMax({0.0f, 1.0f});
      c->SetSizeDelta(cell_);
    }
    return;
  }
  if (n == 0) return;
  const float width = RectSize(0), height = RectSize(1);
  int cx = 1, cy = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    cx = count_;
    cy = (n + cx - 1) / cx;
  } else if (constraint_ == Constraint::FixedRowCount) {
    cy = count_;
    cx = (n + cy - 1) / cy;
  } else {
    // Counts how many cells fit in each direction by the same formula as the vertical input pass,
    // and at least one even in a rect that is too small.
    cx = std::max(1, static_cast<int>(std::floor((width - padding_.horizontal() + spacing_.x + 0.001f) /
                                                 (cell_.x + spacing_.x))));
    cy = std::max(1, static_cast<int>(std::floor((height - padding_.vertical() + spacing_.y + 0.001f) /
                                                 (cell_.y + spacing_.y))));
  }
  // Splits the corner into two flags, which needs odd values for the right-hand corners and values
  // from 2 up for the lower ones.
  const int corner_x = static_cast<int>(corner_) % 2, corner_y = static_cast<int>(corner_) / 2;
  // per_main is the number of cells filled along the start axis before moving to the next line. ax
  // and ay are the columns and rows used for alignment, so 2 children in a grid with room for 5
  // columns are aligned as a block 2 wide, not 5.
  int per_main = 0, ax = 0, ay = 0;
  if (axis_ == Axis::Horizontal) {
    per_main = cx;
    ax = std::clamp(cx, 1, n);
    ay = std::clamp(cy, 1, (n + per_main - 1) / per_main);
  } else {
    per_main = cy;
    ay = std::clamp(cy, 1, n);
    ax = std::clamp(cx, 1, (n + per_main - 1) / per_main);
  }
  // Without padding, as GetStartOffset adds it.
  const float req_x = ax * cell_.x + (ax - 1) * spacing_.x;
  const float req_y = ay * cell_.y + (ay - 1) * spacing_.y;
  const float start_x = GetStartOffset(0, req_x), start_y = GetStartOffset(1, req_y);
  for (int i = 0; i < n; ++i) {
    int px = 0, py = 0;
    // With 3 cells per line, child 5 lands in column 2 of row 1 when filling horizontally, and in
    // column 1 of row 2 when filling vertically.
    if (axis_ == Axis::Horizontal) {
      px = i % per_main;
      py = i / per_main;
    } else {
      px = i / per_main;
      py = i % per_main;
    }
    // Starting from the right or the bottom mirrors the index within the used block: with 3
    // columns, column 0 becomes 2. The block itself stays where the alignment put it.
    if (corner_x == 1) px = ax - 1 - px;
    if (corner_y == 1) py = ay - 1 - py;
    SetChildAlongAxis(children_[i], 0, start_x + (cell_.x + spacing_.x) * px, cell_.x);
    SetChildAlongAxis(children_[i], 1, start_y + (cell_.y + spacing_.y) * py, cell_.y);
  }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::set_horizontalFit(FitMode m) {
  fit_[0] = m;
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void ContentSizeFitter::set_verticalFit(FitMode m) {
  fit_[1] = m;
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void ContentSizeFitter::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
// Also fires for size changes made from outside. A change the fitter makes during a rebuild is
// ignored by MarkLayoutForRebuild, which keeps it from queuing itself over and over.
void ContentSizeFitter::OnRectTransformDimensionsChange() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// Sizes the object to its own content on one axis, using the sizes its components reported in the
// input pass. Unconstrained leaves the rect untouched, and a mode other than MinSize means the
// preferred size.
void ContentSizeFitter::Fit(int axis) {
  RectTransform* r = rectTransform();
  if (!r || fit_[axis] == FitMode::Unconstrained) return;
  const float size =
      fit_[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(r, axis) : LayoutUtility::GetPreferredSize(r, axis);
  r->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// ---- registration ----

const TypeInfo& RectOffset::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<RectOffset>("TarnEngine.RectOffset")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom)
        .ReadOnly("horizontal", &RectOffset::horizontal)
        .ReadOnly("vertical", &RectOffset::vertical)
        .Serialized("left", &RectOffset::left)
        .Serialized("right", &RectOffset::right)
        .Serialized("top", &RectOffset::top)
        .Serialized("bottom", &RectOffset::bottom)
        .Done();
  }();
  return t;
}

const TypeInfo& LayoutElement::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The base type is registered before it is named in Base; the derived types below follow the
    // same order.
    UIBehaviour::RegisterType();
    return TypeBuilder<LayoutElement>("TarnEngine.UI.LayoutElement")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::set_ignoreLayout)
        .Property("minWidth", &LayoutElement::minWidth, &LayoutElement::set_minWidth)
        .Property("minHeight", &LayoutElement::minHeight, &LayoutElement::set_minHeight)
        .Property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::set_preferredWidth)
        .Property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::set_preferredHeight)
        .Property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::set_flexibleWidth)
        .Property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::set_flexibleHeight)
        .Property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::set_layoutPriority)
        .Serialized("ignoreLayout", &LayoutElement::ignore_)
        .Serialized("minWidth", &LayoutElement::min_w_)
        .Serialized("minHeight", &LayoutElement::min_h_)
        .Serialized("preferredWidth", &LayoutElement::pref_w_)
        .Serialized("preferredHeight", &LayoutElement::pref_h_)
        .Serialized("flexibleWidth", &LayoutElement::flex_w_)
        .Serialized("flexibleHeight", &LayoutElement::flex_h_)
        .Serialized("layoutPriority", &LayoutElement::priority_)
        .Done();
  }();
  return t;
}

const TypeInfo& LayoutGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    // Registered ahead of the group because the padding property has this type.
    RectOffset::RegisterType();
    return TypeBuilder<LayoutGroup>("TarnEngine.UI.LayoutGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("padding", &LayoutGroup::padding, &LayoutGroup::set_padding)
        .Property("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::set_childAlignment)
        .ReadOnly("minWidth", &LayoutGroup::minWidth)
        .ReadOnly("preferredWidth", &LayoutGroup::preferredWidth)
        .ReadOnly("flexibleWidth", &LayoutGroup::flexibleWidth)
        .ReadOnly("minHeight", &LayoutGroup::minHeight)
        .ReadOnly("preferredHeight", &LayoutGroup::preferredHeight)
        .ReadOnly("flexibleHeight", &LayoutGroup::flexibleHeight)
        .Serialized("padding", &LayoutGroup::padding_)
        .Serialized("childAlignment", &LayoutGroup::alignment_)
        .Done();
  }();
  return t;
}

const TypeInfo& HorizontalOrVerticalLayoutGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    LayoutGroup::RegisterType();
    using G = HorizontalOrVerticalLayoutGroup;
    return TypeBuilder<G>("TarnEngine.UI.HorizontalOrVerticalLayoutGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<LayoutGroup>()
        .Property("spacing", &G::spacing, &G::set_spacing)
        .Property("childForceExpandWidth", &G::childForceExpandWidth, &G::set_childForceExpandWidth)
        .Property("childForceExpandHeight", &G::childForceExpandHeight, &G::set_childForceExpandHeight)
        .Property("childControlWidth", &G::childControlWidth, &G::set_childControlWidth)
        .Property("childControlHeight", &G::childControlHeight, &G::set_childControlHeight)
        .Property("reverseArrangement", &G::reverseArrangement, &G::set_reverseArrangement)
        .Serialized("spacing", &G::spacing_)
        .Serialized("reverseArrangement", &G::reverse_)
        .Done();
  }();
  return t;
}

const TypeInfo& HorizontalLayoutGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    HorizontalOrVerticalLayoutGroup::RegisterType();
    return TypeBuilder<HorizontalLayoutGroup>("TarnEngine.UI.HorizontalLayoutGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<HorizontalOrVerticalLayoutGroup>()
        .Done();
  }();
  return t;
}

const TypeInfo& VerticalLayoutGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    HorizontalOrVerticalLayoutGroup::RegisterType();
    return TypeBuilder<VerticalLayoutGroup>("TarnEngine.UI.VerticalLayoutGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<HorizontalOrVerticalLayoutGroup>()
        .Done();
  }();
  return t;
}

const TypeInfo& GridLayoutGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    LayoutGroup::RegisterType();
    // The nested enums are registered before the grid properties that use them. Each gets two
    // names, one with a plus sign and a script name with a dot.
    TypeBuilder<Corner>("TarnEngine.UI.GridLayoutGroup+Corner")
        .ScriptName("TarnEngine.UI.GridLayoutGroup.Corner")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("UpperLeft", Corner::UpperLeft)
        .Enum("UpperRight", Corner::UpperRight)
        .Enum("LowerLeft", Corner::LowerLeft)
        .Enum("LowerRight", Corner::LowerRight)
        .Done();
    TypeBuilder<Axis>("TarnEngine.UI.GridLayoutGroup+Axis")
        .ScriptName("TarnEngine.UI.GridLayoutGroup.Axis")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Horizontal", Axis::Horizontal)
        .Enum("Vertical", Axis::Vertical)
        .Done();
    TypeBuilder<Constraint>("TarnEngine.UI.GridLayoutGroup+Constraint")
        .ScriptName("TarnEngine.UI.GridLayoutGroup.Constraint")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Flexible", Constraint::Flexible)
        .Enum("FixedColumnCount", Constraint::FixedColumnCount)
        .Enum("FixedRowCount", Constraint::FixedRowCount)
        .Done();
    return TypeBuilder<GridLayoutGroup>("TarnEngine.UI.GridLayoutGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<LayoutGroup>()
        .Property("startCorner", &GridLayoutGroup::startCorner, &GridLayoutGroup::set_startCorner)
        .Property("startAxis", &GridLayoutGroup::startAxis, &GridLayoutGroup::set_startAxis)
        .Property("cellSize", &GridLayoutGroup::cellSize, &GridLayoutGroup::set_cellSize)
        .Property("spacing", &GridLayoutGroup::spacing, &GridLayoutGroup::set_spacing)
        .Property("constraint", &GridLayoutGroup::constraint, &GridLayoutGroup::set_constraint)
        .Property("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::set_constraintCount)
        .Serialized("startCorner", &GridLayoutGroup::corner_)
        .Serialized("startAxis", &GridLayoutGroup::axis_)
        .Serialized("cellSize", &GridLayoutGroup::cell_)
        .Serialized("spacing", &GridLayoutGroup::spacing_)
        .Serialized("constraint", &GridLayoutGroup::constraint_)
        .Serialized("constraintCount", &GridLayoutGroup::count_)
        .Done();
  }();
  return t;
}

const TypeInfo& ContentSizeFitter::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    TypeBuilder<FitMode>("TarnEngine.UI.ContentSizeFitter+FitMode")
        .ScriptName("TarnEngine.UI.ContentSizeFitter.FitMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Unconstrained", FitMode::Unconstrained)
        .Enum("MinSize", FitMode::MinSize)
        .Enum("PreferredSize", FitMode::PreferredSize)
        .Done();
    return TypeBuilder<ContentSizeFitter>("TarnEngine.UI.ContentSizeFitter")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::set_horizontalFit)
        .Property("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::set_verticalFit)
        .Done();
  }();
  return t;
}

// Registers both static helper classes together; LayoutRebuilder::RegisterType just forwards here.
void LayoutUtility::RegisterType() {
  TypeBuilder<LayoutUtility>("TarnEngine.UI.LayoutUtility")
      .Assembly(TypeRegistry::kEngineAssembly)
      .StaticMethod("GetMinWidth", &LayoutUtility::GetMinWidth)
      .StaticMethod("GetPreferredWidth", &LayoutUtility::GetPreferredWidth)
      .StaticMethod("GetFlexibleWidth", &LayoutUtility::GetFlexibleWidth)
      .StaticMethod("GetMinHeight", &LayoutUtility::GetMinHeight)
      .StaticMethod("GetPreferredHeight", &LayoutUtility::GetPreferredHeight)
      .StaticMethod("GetFlexibleHeight", &LayoutUtility::GetFlexibleHeight)
      .Done();
  TypeBuilder<LayoutRebuilder>("TarnEngine.UI.LayoutRebuilder")
      .Assembly(TypeRegistry::kEngineAssembly)
      .StaticMethod("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate)
      .StaticMethod("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild)
      .Done();
}

void LayoutRebuilder::RegisterType() { LayoutUtility::RegisterType(); }

}  // namespace engine
