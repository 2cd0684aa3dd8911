/*
 * Keeps a page's canvas order, update node and lifetime in step with its hierarchy and visibility.
 * Awake adds the two unload handlers and prepares canvas and node; Start sorts, and parent or
 * canvas changes sort again, with canvas changes deferred through _sortingDirty while the page is
 * inactive. Hiding runs OnHideForUnload, which may fire OnPopup and so reach OnPopupForUnload;
 * either handler calls Destroy when the unload strategy asks for it.
 */
#include "ui/scenes/ui_page.h"

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "scene/sorting/ui_sorting_layer_manager.h"
#include "ui/scenes/ui_scene.h"

using Tarn::Task::Promise;

UIPage::~UIPage() = default;

void UIPage::UpdateSorting() {
  // Cleared before the work, so a mark set by a canvas change during the sort survives until the
  // next OnEnable.
  _sortingDirty = false;
  engine::Transform* parent = GetSceneObject()->GetTransform()->Parent();
  engine::Canvas* above = parent ? engine::Canvas::FindNearest(parent) : nullptr;
  const int a = above && (above->overrideSorting() || above->isRootCanvas()) ? above->sortingOrder() : -1;
  if (_sortStrategy == SortOrderStrategy::Auto) {
    _overrideSorting = true;
    // A Dialog below an overriding canvas of order 10 gets 15; a FullScreen page with no canvas
    // above gets -1 + 2 = 1. The result replaces the stored order.
    _sortingOrder = a + (_pageType == PageType::Dialog ? DialogPageSortAddDelta : FullScreenPageSortAddDelta);
  }
  engine::Canvas* own = canvas();
  if (own) {
    if (_overrideSorting) {
      if (!own->overrideSorting()) own->set_overrideSorting(true);
      own->set_sortingLayerID(_sortingLayer);
      // A Custom order of 3 below an overriding canvas of order 10 becomes 13 in Relative mode and
      // stays 3 in the other mode.
      own->set_sortingOrder(_sortingOrder + (_customSortOrderMode == CustomSortOrderMode::Relative ? a : 0));
    } else if (own->overrideSorting()) {
      own->set_overrideSorting(false);
    }
    UISortingLayerManager::SetCanvasSortingDirty(own);
  }
}

CoreUtilities::UpdateNode* UIPage::EnsureUpdateNode() {
  if (!_updateNode) _updateNode = CoreUtilities::UpdateNode::GetOrAdd(GetSceneObject());
  return _updateNode.Get();
}

Promise::Ptr UIPage::RemoveFromScene() {
  if (UIScene* s = scene()) return s->RemovePagePromise(Name());
  engine::Debug::LogError(Name() + " was not under a scene. remove failed!");
  return Promise::Resolve(engine::Value());
}

void UIPage::OnHideForUnload(const Options&) {
  UIScene* s = scene();
  // Comes before the WhenHide test, so OnPopup listeners run before that strategy renames and
  // destroys the page.
  if (s && s->StackIndexOfPageID(Name()) == 0) FireEvent(UIEventType::OnPopup, nullptr);
  // Through Destroy(): renamed at once, so nothing finds the page by name until it is gone.
  if (_unloadStrategy == UnloadStrategy::WhenHide) Destroy();
}

void UIPage::OnPopupForUnload(const Options&) {
  if (_unloadStrategy == UnloadStrategy::WhenPop) Destroy();
}

void UIPage::OnVisibleChangedInHierarchy(bool visible) {
  UIAssembly::OnVisibleChangedInHierarchy(visible);
  // Before Awake there may be no node; the change is then dropped here, and Awake reads the
  // current visibility itself.
  if (auto* node = _updateNode.Get()) node->SetEnabled(visible);
}

void UIPage::Awake() {
  UIAssembly::Awake();
  On(UIEventType::OnPopup, Listener::Bind(this, &UIPage::OnPopupForUnload));
  On(UIEventType::OnHide, Listener::Bind(this, &UIPage::OnHideForUnload));
  if (_sortStrategy != SortOrderStrategy::None) {
    EnsureCanvas();
    EnsureGraphicRaycaster();
  }
  _updateNode = CoreUtilities::UpdateNode::GetOrAdd(GetSceneObject());
  // Runs only while the page is visible in the hierarchy (a page visible by
  // default has already reported its state by now).
  _updateNode->SetEnabled(visibleInHierarchy());
}

void UIPage::Start() {
  UIAssembly::Start();
  UpdateSorting();
}

void UIPage::OnEnable() {
  UIAssembly::OnEnable();
  if (_sortingDirty) UpdateSorting();
}

void UIPage::OnTransformParentChanged() {
  UIAssembly::OnTransformParentChanged();  // the base step and the re-link
  UpdateSorting();
}

void UIPage::OnCanvasHierarchyChanged() {
  UIAssembly::OnCanvasHierarchyChanged();
  if (!quiting() && IsActiveAndEnabled()) {
    UpdateSorting();
  } else {
    _sortingDirty = true;
  }
}
