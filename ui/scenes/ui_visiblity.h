#pragma once
// UIVisiblity: the visibility node of a UI piece. It gives the object a
// visible flag of its own, hides it in one of three ways (deactivating it,
// scaling it to zero, or moving its canvas to the layer "InvisibleUI" with its
// raycaster off) and links with the nodes above and below it into a tree that
// follows the object hierarchy, so that each node knows whether it is visible
// in the hierarchy: it and every node above it visible, its object active.
// Every change of that state is reported once, through
// OnVisibleChangedInHierarchy and the onVisibleChangeInHierarchy callback.
//
// Tree links follow re-parenting (the parent-change callback) and the
// destruction of a node in the middle (its children move to its parent).
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/objects/object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace UDesign {

class UIVisiblity : public engine::UIBehaviour {
 public:
  enum class VisibleControlMode : int32_t { GameObjectActive = 0, TransformScale = 1, Canvas = 2 };

  UIVisiblity() = default;
  ~UIVisiblity() override;

  // ---- overridable steps ----
  // The app is quitting: tree links are left alone from now on.
  virtual void OnQuit() { _quiting = true; }
  // The visible flag and the object active in its own right.
  virtual bool visible();
  // Initialises, then stores the flag, applies it by mode and reports the change down the tree.
  virtual void set_visible(bool v);
  // Records the reported state and calls onVisibleChangeInHierarchy.
  virtual void OnVisibleChangedInHierarchy(bool visible);

  // ---- derived states ----
  // The visible flag (false while unset); initialises the node first.
  bool visibleSet();
  // The parent's visibleInHierarchy (true without one), the object active in the hierarchy, and visible.
  bool visibleInHierarchy();
  // The parent's visibleInHierarchy, true without a parent; initialises the node first.
  bool parentActualVisibleInHierarchy();
  // visibleSet here and on every node above.
  bool visibleSetInHierarchy();
  // visibleSet here and on every Canvas-mode node above.
  bool visibleSetInHierarchyCanvas();

  engine::Canvas* canvas() const { return _canvas.Get(); }
  engine::GraphicRaycaster* raycaster() const { return _raycaster.Get(); }
  VisibleControlMode visibleControlMode() const { return _visibleCtrlMode; }
  // Before initialisation only records the mode. On an initialised node it
  // undoes the old mode's hiding, applies the flag by the new mode and reports
  // any change down the tree.
  void set_visibleControlMode(VisibleControlMode mode);
  bool quiting() const { return _quiting; }
  bool initialized() const { return _initialized; }
  UIVisiblity* parentUI() const { return _parent.Get(); }
  // The live child nodes, in the order they linked.
  std::vector<UIVisiblity*> childUIs() const;

  const std::function<void(bool)>& onVisibleChangeInHierarchy() const { return _onVisibleChangeInHierarchy; }
  void set_onVisibleChangeInHierarchy(std::function<void(bool)> f) { _onVisibleChangeInHierarchy = std::move(f); }

  // The object's canvas (added when missing); the object goes to the layer "UI".
  engine::Canvas* EnsureCanvas();
  // The object's raycaster (added when missing).
  engine::GraphicRaycaster* EnsureGraphicRaycaster();
  // The nearest node on `object` (when includeSelf) or above it; null when none.
  static UIVisiblity* FindParentUIVisiblity(engine::SceneObject* object, bool includeSelf);

  // ---- the steps ----
  void InitializeIfNot();
  void RedirectParentUI();
  void UpdateUIState();
  void UpdateLayerIfModeIsCanvasRecrusively();
  void CheckVisibleChangedInHierarchy();
  void FireVisibleDirtyInHierarchy();

  // The layer numbers of "UI" and "InvisibleUI"; -1 while the name is not defined.
  static int UILayer();
  static int InvisibleUILayer();

  // ---- engine callbacks ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void OnApplicationQuit() override;

  static const engine::TypeInfo& RegisterType();

 protected:
  // Stored fields.
  VisibleControlMode _visibleCtrlMode = VisibleControlMode::TransformScale;
  bool _defaultVisible = false;
  engine::Ref<engine::Canvas> _canvas;
  engine::Ref<engine::GraphicRaycaster> _raycaster;

 private:
  void AddChild(UIVisiblity* child);
  void RemoveChild(const UIVisiblity* child);
  void ApplyLayer(int layer);
  bool LinksUpTo(const UIVisiblity* above) const;
  static constexpr size_t kMaxLinkDepth = 4096;

  bool _initialized = false;
  engine::Ref<UIVisiblity> _parent;
  std::vector<engine::Ref<UIVisiblity>> _children;
  std::function<void(bool)> _onVisibleChangeInHierarchy;
  bool _quiting = false;
  std::optional<bool> _visibleSelf;
  bool _lastVisibleInHierarchy = false;
};

// A class-wide visibility event that scripts may subscribe to and fire.
class UIVisiblityEvents {
 public:
  using Listener = engine::Delegate<void(UIVisiblity*)>;
  static void Subscribe(Listener listener);
  static void Unsubscribe(const Listener& listener);
  static void FireVisibleChanged(UIVisiblity* ui);
};

}  // namespace UDesign
