#pragma once
// UIPage: the assembly a UI scene stacks. Beside the assembly it has a page
// type (FullScreen or Dialog, which decides its default transition and its
// sorting step), the sorting of its own canvas against the canvas above it,
// an unload strategy that decides when it destroys itself, and an update
// node that runs only while the page is visible in the hierarchy.
//
// Sorting: Auto puts the page 2 (FullScreen) or 5 (Dialog) above the canvas
// above it (its order when it overrides sorting or is a root canvas, else -1);
// None and Custom apply the page's own layer and order when _overrideSorting
// is set, Relative adding the order of the canvas above. After each sort the
// canvas-sorting listeners of the page canvas hear of it.
//
// Unload: WhenHide destroys the page whenever it is hidden; WhenPop when it is
// hidden after leaving its scene's stack (it then fires OnPopup). Both go
// through Destroy(), so the page is renamed "__ToBeDestroy" at once and no
// lookup by page name finds it while it waits for the end of the frame.

#include <cstdint>
#include <string>

#include "core/update/update_node.h"
#include "ui/scenes/ui_assembly.h"

class UIPage : public UIAssembly {
 public:
  enum class UnloadStrategy : int32_t { Never = 0, WhenPop = 1, WhenHide = 2, Auto = 3 };
  enum class PageType : int32_t { FullScreen = 0, Dialog = 1 };
  enum class SortOrderStrategy : int32_t { None = 0, Auto = 1, Custom = 2 };
  enum class CustomSortOrderMode : int32_t { Absoulute = 0, Relative = 1 };

  static constexpr int FullScreenPageSortAddDelta = 2;
  static constexpr int DialogPageSortAddDelta = 5;

  UIPage() = default;
  ~UIPage() override;

  PageType pageType() const { return _pageType; }
  void set_pageType(PageType t) { _pageType = t; }
  UnloadStrategy unloadStrategy() const { return _unloadStrategy; }
  void set_unloadStrategy(UnloadStrategy s) { _unloadStrategy = s; }
  SortOrderStrategy sortStrategy() const { return _sortStrategy; }
  void set_sortStrategy(SortOrderStrategy s) { _sortStrategy = s; }
  CustomSortOrderMode customSortOrderMode() const { return _customSortOrderMode; }
  void set_customSortOrderMode(CustomSortOrderMode m) { _customSortOrderMode = m; }
  bool overrideSorting() const { return _overrideSorting; }
  void set_overrideSorting(bool v) { _overrideSorting = v; }
  int sortingLayer() const { return _sortingLayer; }
  void set_sortingLayer(int v) { _sortingLayer = v; }
  int sortingOrder() const { return _sortingOrder; }
  void set_sortingOrder(int v) { _sortingOrder = v; }
  bool sortingDirty() const { return _sortingDirty; }

  // Recomputes the sorting of the page canvas.
  void UpdateSorting();
  // The page's update node (found or added).
  CoreUtilities::UpdateNode* EnsureUpdateNode();
  // Asks the page's scene to remove it (its promise); without a scene logs
  // "<name> was not under a scene. remove failed!" and resolves with null.
  Tarn::Task::Promise::Ptr RemoveFromScene();
  void RemoveSelfFromScene() { RemoveFromScene(); }

  // ---- overrides ----
  void OnVisibleChangedInHierarchy(bool visible) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnTransformParentChanged() override;
  void OnCanvasHierarchyChanged() override;

  static const engine::TypeInfo& RegisterType();

 private:
  friend struct UIScenesRegistration;
  void OnHideForUnload(const Options& options);
  void OnPopupForUnload(const Options& options);

  UnloadStrategy _unloadStrategy = UnloadStrategy::Never;
  PageType _pageType = PageType::FullScreen;
  bool _overrideSorting = false;
  SortOrderStrategy _sortStrategy = SortOrderStrategy::Auto;
  int _sortingLayer = 0;
  int _sortingOrder = 0;
  CustomSortOrderMode _customSortOrderMode = CustomSortOrderMode::Absoulute;
  engine::Ref<CoreUtilities::UpdateNode> _updateNode;
  bool _sortingDirty = false;
};
