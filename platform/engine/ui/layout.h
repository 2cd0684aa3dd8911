#pragma once
// Auto layout. Layout elements report min, preferred and flexible sizes per
// axis (-1: not set); layout controllers (groups, content size fitters) set
// rects. A rebuild of a layout root runs four passes: horizontal sizes
// bottom-up, horizontal placement top-down, then the same vertically (so a
// text's preferred height sees its final width). On one object the
// self-controller (ContentSizeFitter) sets its rect before a group places the
// children.
//
// Sizes of a rect (LayoutUtility): from every enabled ILayoutElement on its
// object and the built-in graphics (Image: its sprite's size over pixels per
// unit; RawImage: its texture's size; Text: its preferred width and height),
// the highest layoutPriority wins, and among equal priorities the largest
// value; unset values are skipped (min 0, preferred the min, flexible 0 when
// nothing sets them). The preferred size is at least the min size.
//
// Groups place their active children that do not ignore layout, in sibling
// order. Layouts marked dirty (group and fitter changes, graphic layout
// changes) are rebuilt by the canvas pass before graphics are rebuilt.

#include <cstdint>
#include <vector>

#include "platform/engine/math/vector2.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1.0f; }
  virtual float preferredWidth() const { return -1.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return -1.0f; }
  virtual float preferredHeight() const { return -1.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  virtual int layoutPriority() const { return 1; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// A controller that sets its own rect (runs before the groups on its object).
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  static const TypeInfo& RegisterType();
};

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool ignoreLayout() const override { return ignore_; }
  void set_ignoreLayout(bool v);
  float minWidth() const override { return min_w_; }
  void set_minWidth(float v) { Set(min_w_, v); }
  float minHeight() const override { return min_h_; }
  void set_minHeight(float v) { Set(min_h_, v); }
  float preferredWidth() const override { return pref_w_; }
  void set_preferredWidth(float v) { Set(pref_w_, v); }
  float preferredHeight() const override { return pref_h_; }
  void set_preferredHeight(float v) { Set(pref_h_, v); }
  float flexibleWidth() const override { return flex_w_; }
  void set_flexibleWidth(float v) { Set(flex_w_, v); }
  float flexibleHeight() const override { return flex_h_; }
  void set_flexibleHeight(float v) { Set(flex_h_, v); }
  int layoutPriority() const override { return priority_; }
  void set_layoutPriority(int v);

  void OnEnable() override;
  void OnDisable() override;
  static const TypeInfo& RegisterType();

 private:
  void Set(float& field, float v);
  bool ignore_ = false;
  float min_w_ = -1, min_h_ = -1, pref_w_ = -1, pref_h_ = -1, flex_w_ = -1, flex_h_ = -1;
  int priority_ = 1;
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding() const { return padding_; }
  void set_padding(RectOffset p);
  TextAnchor childAlignment() const { return alignment_; }
  void set_childAlignment(TextAnchor a);

  float minWidth() const override { return total_min_[0]; }
  float preferredWidth() const override { return total_pref_[0]; }
  float flexibleWidth() const override { return total_flex_[0]; }
  float minHeight() const override { return total_min_[1]; }
  float preferredHeight() const override { return total_pref_[1]; }
  float flexibleHeight() const override { return total_flex_[1]; }
  int layoutPriority() const override { return 0; }
  void CalculateLayoutInputHorizontal() override;

  // The children it places (after a horizontal input pass).
  const std::vector<RectTransform*>& rectChildren() const { return children_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformChildrenChanged() override;
  static const TypeInfo& RegisterType();

 protected:
  LayoutGroup() = default;
  void SetDirty();
  void SetLayoutInputForAxis(float min, float pref, float flex, int axis);
  float GetStartOffset(int axis, float required_without_padding) const;
  float AlignmentOnAxis(int axis) const;
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
  float RectSize(int axis) const;

  std::vector<RectTransform*> children_;
  RectOffset padding_;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float total_min_[2] = {0, 0}, total_pref_[2] = {0, 0}, total_flex_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void set_spacing(float v);
  bool childForceExpandWidth() const { return expand_[0]; }
  void set_childForceExpandWidth(bool v) { SetFlag(expand_[0], v); }
  bool childForceExpandHeight() const { return expand_[1]; }
  void set_childForceExpandHeight(bool v) { SetFlag(expand_[1], v); }
  bool childControlWidth() const { return control_[0]; }
  void set_childControlWidth(bool v) { SetFlag(control_[0], v); }
  bool childControlHeight() const { return control_[1]; }
  void set_childControlHeight(bool v) { SetFlag(control_[1], v); }
  bool reverseArrangement() const { return reverse_; }
  void set_reverseArrangement(bool v) { SetFlag(reverse_, v); }

  static const TypeInfo& RegisterType();

 protected:
  HorizontalOrVerticalLayoutGroup() = default;
  void CalcAlongAxis(int axis, bool vertical);
  void SetChildrenAlongAxis(int axis, bool vertical);

 private:
  void SetFlag(bool& f, bool v);
  void GetChildSizes(RectTransform* child, int axis, float& min, float& pref, float& flex) const;
  float spacing_ = 0.0f;
  bool expand_[2] = {true, true};
  bool control_[2] = {true, true};
  bool reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  static const TypeInfo& RegisterType();
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  static const TypeInfo& RegisterType();
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner : int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };
  enum class Constraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner() const { return corner_; }
  void set_startCorner(Corner c);
  Axis startAxis() const { return axis_; }
  void set_startAxis(Axis a);
  Vector2 cellSize() const { return cell_; }
  void set_cellSize(Vector2 v);
  Vector2 spacing() const { return spacing_; }
  void set_spacing(Vector2 v);
  Constraint constraint() const { return constraint_; }
  void set_constraint(Constraint c);
  // At least 1.
  int constraintCount() const { return count_; }
  void set_constraintCount(int v);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
  void SetLayoutVertical() override { SetCellsAlongAxis(1); }
  static const TypeInfo& RegisterType();

 private:
  void SetCellsAlongAxis(int axis);
  Corner corner_ = Corner::UpperLeft;
  Axis axis_ = Axis::Horizontal;
  Vector2 cell_{100.0f, 100.0f};
  Vector2 spacing_;
  Constraint constraint_ = Constraint::Flexible;
  int count_ = 2;
};

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit() const { return fit_[0]; }
  void set_horizontalFit(FitMode m);
  FitMode verticalFit() const { return fit_[1]; }
  void set_verticalFit(FitMode m);
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  void OnEnable() override;
  void OnRectTransformDimensionsChange() override;
  static const TypeInfo& RegisterType();

 private:
  void Fit(int axis);
  FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform* rect, int axis);
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  static float GetMinWidth(const RectTransform* r) { return GetMinSize(r, 0); }
  static float GetPreferredWidth(const RectTransform* r) { return GetPreferredSize(r, 0); }
  static float GetFlexibleWidth(const RectTransform* r) { return GetFlexibleSize(r, 0); }
  static float GetMinHeight(const RectTransform* r) { return GetMinSize(r, 1); }
  static float GetPreferredHeight(const RectTransform* r) { return GetPreferredSize(r, 1); }
  static float GetFlexibleHeight(const RectTransform* r) { return GetFlexibleSize(r, 1); }
  static void RegisterType();
};

class LayoutRebuilder {
 public:
  // Runs the four passes over `root` and everything below it now.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // Queues the layout root of `rect` (the topmost chain of layout groups above
  // it, or its own controller) for the canvas pass.
  static void MarkLayoutForRebuild(RectTransform* rect);
  static void RegisterType();
};

namespace ui_detail {
// The layout pass of the canvas pass: rebuilds the queued layout roots.
void RebuildLayouts();
}  // namespace ui_detail

}  // namespace engine
