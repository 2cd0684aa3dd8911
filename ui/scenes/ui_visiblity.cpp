/*
 * Keeps a visible flag for each UI node, applies it to the scene object, and reports when the
 * node's visibility in the hierarchy flips. Awake, or the first read or write of the flag, runs
 * InitializeIfNot, which links the node to the nearest node above, prepares the object for its
 * mode and applies the default flag. Later changes go through UpdateUIState to the object, then
 * through FireVisibleDirtyInHierarchy down the linked children, where a node compares its state
 * with the last one it reported. Links are references that can go null, so they are read through
 * Get() and checked.
 */
#include "ui/scenes/ui_visiblity.h"

#include <algorithm>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/layers.h"

namespace UDesign {

namespace {

struct ClassState {
  int uiLayer = -1;
  int invisibleLayer = -1;
  engine::CallbackList<UIVisiblity*> visibleChanged;
};

ClassState& S() {
  static ClassState* s = [] {
    auto* st = new ClassState();
    // The state object is never deleted, so the captured pointer stays valid for any later reset.
    // Clearing the numbers makes the next call look the layers up by name again.
    engine::RegisterReset([st] {
      st->uiLayer = -1;
      st->invisibleLayer = -1;
      st->visibleChanged.Clear();
    });
    return st;
  }();
  return *s;
}

// Looked up by name until found, then remembered.
int LayerOf(int& cached, const char* name) {
  // Only a number of 0 or more sticks. An undefined name gives -1 and is looked up again on the
  // next call.
  if (cached < 0) cached = engine::LayerMask::NameToLayer(name);
  return cached;
}

}  // namespace

UIVisiblity::~UIVisiblity() = default;

int UIVisiblity::UILayer() { return LayerOf(S().uiLayer, "UI"); }
int UIVisiblity::InvisibleUILayer() { return LayerOf(S().invisibleLayer, "InvisibleUI"); }

bool UIVisiblity::visibleSet() {
  InitializeIfNot();
  // The flag is still unset while InitializeIfNot is at work, so a call that arrives in the middle
  // of it sees false.
  return _visibleSelf.value_or(false);
}

bool UIVisiblity::visible() { return visibleSet() && GetSceneObject()->ActiveSelf(); }

bool UIVisiblity::visibleInHierarchy() {
  UIVisiblity* p = _parent.Get();
  // Recurses to the topmost node on each call; nothing is cached, so a change above shows at once.
  // ActiveInHierarchy below also covers plain objects in between that carry no node.
  if (p && !p->visibleInHierarchy()) return false;
  return GetSceneObject()->ActiveInHierarchy() && visible();
}

bool UIVisiblity::parentActualVisibleInHierarchy() {
  InitializeIfNot();
  UIVisiblity* p = _parent.Get();
  return p ? p->visibleInHierarchy() : true;
}

bool UIVisiblity::visibleSetInHierarchy() {
  for (UIVisiblity* n = this; n; n = n->_parent.Get())
    if (!n->visibleSet()) return false;
  return true;
}

bool UIVisiblity::visibleSetInHierarchyCanvas() {
  if (!visibleSet()) return false;
  // Only Canvas nodes above count: a zero scale or an inactive object already hides what is below
  // it, while a layer is set per object and must be worked out for each node.
  for (UIVisiblity* n = _parent.Get(); n; n = n->_parent.Get())
    if (n->_visibleCtrlMode == VisibleControlMode::Canvas && !n->visibleSet()) return false;
  return true;
}

std::vector<UIVisiblity*> UIVisiblity::childUIs() const {
  std::vector<UIVisiblity*> out;
  for (const auto& c : _children)
    if (UIVisiblity* n = c.Get()) out.push_back(n);
  return out;
}

void UIVisiblity::set_visibleControlMode(VisibleControlMode mode) {
  if (!_initialized) {
    _visibleCtrlMode = mode;
    return;
  }
  if (mode == _visibleCtrlMode) return;
  // Taken before the old mode is undone, because visible() also reads ActiveSelf, which the steps
  // below can change. With the flag on but the object inactive, a switch to TransformScale
  // activates it, visible() goes from false to true, and that is reported.
  const bool was = visible();
  engine::SceneObject* obj = GetSceneObject();
  // Undo what the old mode did to hide the object.
  switch (_visibleCtrlMode) {
    case VisibleControlMode::GameObjectActive: break;  // the new mode activates below
    case VisibleControlMode::TransformScale: obj->GetTransform()->SetLocalScale(engine::Vector3::One()); break;
    case VisibleControlMode::Canvas:
      ApplyLayer(UILayer());
      if (auto* r = _raycaster.Get()) r->SetEnabled(true);
      break;
  }
  _visibleCtrlMode = mode;
  // The other two modes hide by scale or layer, so an object left inactive by the old mode would
  // stay hidden even with the flag on.
  if (mode != VisibleControlMode::GameObjectActive) obj->SetActive(true);
  if (mode == VisibleControlMode::Canvas) {
    EnsureCanvas();
    EnsureGraphicRaycaster();
  }
  UpdateUIState();
  if (visible() != was) FireVisibleDirtyInHierarchy();
}

engine::Canvas* UIVisiblity::EnsureCanvas() {
  engine::Canvas* c = _canvas.Get();
  if (!c) c = GetComponent<engine::Canvas>();
  if (!c) c = GetSceneObject()->AddComponent<engine::Canvas>();
  _canvas = c;
  ApplyLayer(UILayer());
  return c;
}

engine::GraphicRaycaster* UIVisiblity::EnsureGraphicRaycaster() {
  engine::GraphicRaycaster* r = _raycaster.Get();
  if (!r) r = GetComponent<engine::GraphicRaycaster>();
  if (!r) r = GetSceneObject()->AddComponent<engine::GraphicRaycaster>();
  _raycaster = r;
  return r;
}

UIVisiblity* UIVisiblity::FindParentUIVisiblity(engine::SceneObject* object, bool includeSelf) {
  if (!object) return nullptr;
  engine::Transform* t = object->GetTransform();
  if (!includeSelf) t = t->Parent();
  for (; t; t = t->Parent()) {
    // Nodes being destroyed have left the tree.
    for (UIVisiblity* n : t->GetSceneObject()->GetComponents<UIVisiblity>())
      if (!n->IsBeingDestroyed()) return n;
  }
  return nullptr;
}

void UIVisiblity::InitializeIfNot() {
  if (_initialized) return;
  // Set before the work, since set_visible and visibleSet call back into this method and would
  // otherwise recurse without end.
  _initialized = true;
  // Links and initialises the parent first, so that this node's first layer choice and first
  // report already see the flags above it.
  RedirectParentUI();
  if (_visibleCtrlMode != VisibleControlMode::GameObjectActive) {
    GetSceneObject()->SetActive(true);
    if (_visibleCtrlMode == VisibleControlMode::Canvas) {
      EnsureCanvas();
      EnsureGraphicRaycaster();
    }
  }
  set_visible(_defaultVisible);
}

// Whether linking this node under `above` would close a loop of links.
bool UIVisiblity::LinksUpTo(const UIVisiblity* above) const {
  size_t steps = 0;
  for (const UIVisiblity* n = above; n; n = n->_parent.Get()) {
    if (n == this) return true;
    // Links only ever point up the object tree, so no walk is longer than the tree is deep.
    if (++steps > kMaxLinkDepth) return true;
  }
  return false;
}

void UIVisiblity::RedirectParentUI() {
  UIVisiblity* found = FindParentUIVisiblity(GetSceneObject(), false);
  if (!found) return;  // a node without a node above keeps the link it had
  if (found == _parent.Get()) return;
  if (LinksUpTo(found)) {
    // A node kept a link to a parent it has since left (it was moved to a place without a
    // node above), and that parent now sits below it. The links above `found` that no longer
    // follow the object tree are stale: drop them, then link as usual.
    size_t steps = 0;
    // Example: N leaves P for the scene root and keeps its link to P, then P is moved under N.
    // Here `this` is P and `found` is N; N's link leads to P, but the object tree has no node
    // above N, so the link is cut and P can go under N. One cut is enough, as the path back to
    // `this` ran through it.
    for (UIVisiblity* n = found; n && n != this && ++steps <= kMaxLinkDepth;) {
      UIVisiblity* up = n->_parent.Get();
      if (up && FindParentUIVisiblity(n->GetSceneObject(), false) != up) {
        up->RemoveChild(n);
        n->_parent.Reset();
        break;
      }
      n = up;
    }
    if (LinksUpTo(found)) {
      engine::Debug::LogError("UIVisiblity: linking " + Name() + " under " + found->Name() +
                              " would close a loop of visibility nodes; the link is refused");
      return;
    }
  }
  // The old parent must forget this node, or it would go on passing its layer updates and
  // visibility checks down to it.
  if (UIVisiblity* old = _parent.Get()) old->RemoveChild(this);
  _parent = found;
  found->AddChild(this);
  // The parent may initialise only now, with this node already in its list. Its updates can then
  // reach this node before its own flag is set, which counts as hidden until set_visible runs.
  found->InitializeIfNot();
}

void UIVisiblity::set_visible(bool v) {
  InitializeIfNot();
  // An unset flag equals neither value, so the first call goes through even for false and really
  // hides the object.
  if (_visibleSelf && *_visibleSelf == v) return;
  const bool was = visible();
  _visibleSelf = v;
  UpdateUIState();
  // The walk also serves the children when this node has already reported, for instance from
  // OnDisable; its own check then finds no difference.
  if (visible() != was) FireVisibleDirtyInHierarchy();
}

void UIVisiblity::UpdateUIState() {
  engine::SceneObject* obj = GetSceneObject();
  // An object on its way out is left as it is.
  if (IsBeingDestroyed()) return;
  const bool set = visibleSet();
  switch (_visibleCtrlMode) {
    case VisibleControlMode::GameObjectActive: obj->SetActive(set); break;
    case VisibleControlMode::TransformScale:
      // Showing writes a scale of one, so any other local scale on the object is lost in this
      // mode.
      obj->GetTransform()->SetLocalScale(set ? engine::Vector3::One() : engine::Vector3::Zero());
      break;
    case VisibleControlMode::Canvas: UpdateLayerIfModeIsCanvasRecrusively(); break;
  }
}

void UIVisiblity::ApplyLayer(int layer) {
  // A layer the project does not define is never written.
  if (layer >= 0 && !IsBeingDestroyed()) GetSceneObject()->SetLayer(layer);
}

void UIVisiblity::UpdateLayerIfModeIsCanvasRecrusively() {
  if (_visibleCtrlMode == VisibleControlMode::Canvas) {
    const bool s = visibleSetInHierarchyCanvas();
    ApplyLayer(s ? UILayer() : InvisibleUILayer());
    if (auto* r = _raycaster.Get()) r->SetEnabled(s);
  }
  // Children are visited whatever this node's mode is. With a hidden Canvas node on top, a
  // TransformScale node in the middle and a Canvas node below, the call must pass the middle one
  // to move the lowest to the invisible layer.
  for (size_t i = 0; i < _children.size(); ++i)
    if (UIVisiblity* c = _children[i].Get()) c->UpdateLayerIfModeIsCanvasRecrusively();
}

void UIVisiblity::CheckVisibleChangedInHierarchy() {
  const bool now = visibleInHierarchy();
  // The last state starts as false, so a node that begins hidden reports nothing until it is first
  // shown.
  if (now != _lastVisibleInHierarchy) OnVisibleChangedInHierarchy(now);
}

void UIVisiblity::FireVisibleDirtyInHierarchy() {
  CheckVisibleChangedInHierarchy();
  // By index, re-reading the count: a report may link or unlink nodes.
  for (size_t i = 0; i < _children.size(); ++i)
    if (UIVisiblity* c = _children[i].Get()) c->FireVisibleDirtyInHierarchy();
}

void UIVisiblity::OnVisibleChangedInHierarchy(bool visible) {
  // Stored before the callback, so that a check started from inside it does not report the same
  // change again. An override that skips this step would be called again on later checks.
  _lastVisibleInHierarchy = visible;
  if (_onVisibleChangeInHierarchy) _onVisibleChangeInHierarchy(visible);
}

void UIVisiblity::AddChild(UIVisiblity* child) {
  // A dead entry may hold the same address as a new node, so a match counts only while the
  // reference is live.
  for (const auto& c : _children)
    if (c.Raw() == child && c.Get()) return;
  std::erase_if(_children, [](const engine::Ref<UIVisiblity>& c) { return c.IsNull(); });
  _children.emplace_back(child);
}

void UIVisiblity::RemoveChild(const UIVisiblity* child) {
  std::erase_if(_children, [child](const engine::Ref<UIVisiblity>& c) { return c.Raw() == child || c.IsNull(); });
}

void UIVisiblity::Awake() {
  UIBehaviour::Awake();
  InitializeIfNot();
}

void UIVisiblity::OnEnable() {
  UIBehaviour::OnEnable();
  UpdateLayerIfModeIsCanvasRecrusively();
  // The object can be switched on or off from above without set_visible being called, so this
  // callback and OnDisable check for a change themselves.
  CheckVisibleChangedInHierarchy();
}

void UIVisiblity::OnDisable() {
  UIBehaviour::OnDisable();
  CheckVisibleChangedInHierarchy();
}

void UIVisiblity::OnTransformParentChanged() {
  UIBehaviour::OnTransformParentChanged();
  RedirectParentUI();
}

void UIVisiblity::OnApplicationQuit() {
  UIBehaviour::OnApplicationQuit();
  OnQuit();
}

void UIVisiblity::OnDestroy() {
  UIBehaviour::OnDestroy();
  if (_quiting) return;
  UIVisiblity* parent = _parent.Get();
  const auto children = _children;
  for (const auto& ref : children) {
    UIVisiblity* c = ref.Get();
    if (!c) continue;
    // Example: A has children B and D, and B has C. Destroying B links C to A, whose list becomes
    // B, D, C and then D, C. Without a parent the children become topmost nodes.
    c->_parent = parent;
    if (parent) parent->AddChild(c);
  }
  _children.clear();
  if (parent) parent->RemoveChild(this);
  _parent.Reset();
}

void UIVisiblityEvents::Subscribe(Listener listener) { S().visibleChanged.Add(std::move(listener)); }
void UIVisiblityEvents::Unsubscribe(const Listener& listener) { S().visibleChanged.Remove(listener); }
void UIVisiblityEvents::FireVisibleChanged(UIVisiblity* ui) { S().visibleChanged.Invoke(ui); }

}  // namespace UDesign
