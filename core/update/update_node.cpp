/*
 * Runs the callbacks of a tree of nodes that follows the scene hierarchy, parents first, and then
 * drains a queue of one-time actions. Changes in the hierarchy just mark nodes dirty, and
 * CallAllUpdateNodes places those nodes before it starts to walk. During the walk, removals leave
 * null slots, and destroyed nodes and removed callbacks are remembered, so indices and running
 * code stay valid until it ends. The shared Tree has no lock, so its users must stay on one
 * thread.
 */
#include "core/update/update_node.h"

#include <algorithm>
#include <exception>

#include "platform/engine/app/application.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

namespace CoreUtilities {

struct UpdateNode::Tree {
  std::vector<UpdateNode*> roots;                  // _rootNodes; null slots: removed during a walk
  bool roots_holes = false;
  std::vector<engine::Ref<UpdateNode>> dirty;      // _hierarchyDirtyNodes
  // Swapped with `dirty` before nodes are placed, so a node marked meanwhile goes into the other
  // list and not the one being read.
  std::vector<engine::Ref<UpdateNode>> dirty_scratch;
  std::vector<UpdateNode*> temp;                   // _tempNodeList
  std::vector<std::function<void()>> once;         // _globalUpdateQueue
  bool draining_once = false;
  // Above zero while the tree is walked. Removals then leave null slots instead of erasing.
  int walking = 0;
  bool in_frame = false;
  std::vector<engine::Ref<UpdateNode>> holey;      // nodes whose children got null slots this walk
  std::vector<const UpdateNode*> destroyed;        // identities of nodes destroyed during this walk
  std::vector<std::shared_ptr<const UpdateAction>> graveyard;  // callbacks removed while they may be running

  // Compares addresses and does not read the node, so it can be asked about one whose memory is
  // gone.
  bool WasDestroyed(const UpdateNode* node) const {
    return !destroyed.empty() && std::find(destroyed.begin(), destroyed.end(), node) != destroyed.end();
  }
  void Reset() {
    roots.clear();
    roots_holes = false;
    dirty.clear();
    dirty_scratch.clear();
    temp.clear();
    once.clear();
    draining_once = false;
    walking = 0;
    in_frame = false;
    holey.clear();
    destroyed.clear();
    graveyard.clear();
  }
};

UpdateNode::Tree& UpdateNode::T() {
  static Tree* tree = [] {
    auto* t = new Tree();
    engine::RegisterReset([t] { t->Reset(); });
    return t;
  }();
  return *tree;
}

namespace {
// Takes out the first match. A walk goes through these lists by index: erasing B from [A, B, C] at
// index 1 would move C to 1 while the walk goes on at 2 and misses it. With `tombstone` the slot
// becomes null and the others keep their places.
void Remove(std::vector<UpdateNode*>& list, UpdateNode* node, bool tombstone, bool& holes) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == node) {
      if (tombstone) {
        list[i] = nullptr;
        holes = true;
      } else {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }
}
void Compact(std::vector<UpdateNode*>& list) { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); }
}  // namespace

// Finds nothing left to do when OnDestroy has already unlinked the node.
UpdateNode::~UpdateNode() { Unlink(); }

// ---- callbacks ----

void UpdateNode::AddUpdate(UpdateAction update) {
  _updateActions.push_back(std::make_shared<const UpdateAction>(std::move(update)));
}

void UpdateNode::RemoveUpdate(const UpdateAction& update) {
  for (size_t i = 0; i < _updateActions.size(); ++i) {
    if (*_updateActions[i] == update) {
      // A callback may be removing itself: keep it alive until the pass is over.
      if (in_pass_ || T().walking > 0) T().graveyard.push_back(std::move(_updateActions[i]));
      // Later callbacks move down by one, even in a running pass. If the one at index 1 removes
      // itself, the one that was at 2 is passed over until the next pass.
      _updateActions.erase(_updateActions.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void UpdateNode::CallUpdate() {
  if (_updateActions.empty()) return;
  Tree& t = T();
  // A callback may call CallUpdate on its own node again. The inner pass returns into a callback
  // that is still running, so clearing the flag and the graveyard is left to the outermost one.
  const bool outer = !in_pass_;
  in_pass_ = true;
  // When this node is destroyed by one of its callbacks, nothing of it may be touched any more.
  auto gone = [&t, outer, this] {
    if (!t.WasDestroyed(this)) return false;
    // Inside a walk the lists are kept, because the calls further up the stack still have to look
    // in `destroyed`.
    if (outer && t.walking == 0) {
      t.destroyed.clear();
      t.graveyard.clear();
    }
    return true;
  };
  try {
    // By index, re-reading the count: callbacks added during the pass run in it.
    for (size_t i = 0; i < _updateActions.size(); ++i) {
      // The callback may grow or shrink the vector, so no reference to the slot is held. The
      // action itself stays alive in the vector or the graveyard.
      const UpdateAction* action = _updateActions[i].get();
      if (action->IsAlive()) (*action)();
      if (gone()) return;
    }
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    // A callback may destroy its node and then throw, so the check is needed on this path too.
    if (gone()) return;
  }
  if (outer) {
    in_pass_ = false;
    if (t.walking == 0) t.graveyard.clear();
  }
}

UpdateNode* UpdateNode::GetOrAdd(engine::SceneObject* object) {
  if (!object) throw engine::ArgumentNullError("object");
  if (auto* node = object->GetComponent<UpdateNode>()) return node;
  return object->AddComponent<UpdateNode>();
}

void UpdateNode::OnceUpdate(std::function<void()> action) {
  // Outside play mode the action is dropped without notice.
  if (!engine::Application::isPlaying()) return;
  T().once.push_back(std::move(action));
}

// Null slots left by removals during a walk are not counted.
int UpdateNode::ChildNodeCount() const {
  return static_cast<int>(std::count_if(_children.begin(), _children.end(), [](UpdateNode* c) { return c != nullptr; }));
}

int UpdateNode::RootNodeCount() {
  auto& roots = T().roots;
  return static_cast<int>(std::count_if(roots.begin(), roots.end(), [](UpdateNode* c) { return c != nullptr; }));
}

size_t UpdateNode::OnceQueueCount() { return T().once.size(); }

// ---- the frame ----

void UpdateNode::CallAllUpdateNodes() {
  Tree& t = T();
  if (t.in_frame) return;  // from inside a callback: the running frame goes on
  t.in_frame = true;
  // Has to come before the walk, since placing nodes adds to and removes from the lists that the
  // walk reads by index.
  UpdateHierarchy();

  ++t.walking;
  for (size_t i = 0; i < t.roots.size(); ++i) {
    if (UpdateNode* root = t.roots[i]) UpdateNodeAndChildren(root);
  }
  --t.walking;
  // The null slots are closed now that no loop holds an index into the lists.
  if (t.roots_holes) {
    Compact(t.roots);
    t.roots_holes = false;
  }
  for (auto& ref : t.holey) {
    if (UpdateNode* n = ref.Get()) {
      Compact(n->_children);
      n->holes_ = false;
    }
  }
  t.holey.clear();
  t.destroyed.clear();
  t.graveyard.clear();

  // The once-queue: first in first out; actions queued meanwhile run in this drain.
  t.draining_once = true;
  for (size_t i = 0; i < t.once.size(); ++i) {
    // Moved out before the call, because an action that queues another one may make the vector
    // reallocate.
    auto action = std::move(t.once[i]);
    try {
      if (action) action();
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
  t.once.clear();
  t.draining_once = false;
  // Still set during the drain, so an action that calls CallAllUpdateNodes returns at once and
  // does not start a second drain of the same queue.
  t.in_frame = false;
}

void UpdateNode::UpdateNodeAndChildren(UpdateNode* node) {
  Tree& t = T();
  if (!node->IsAlive()) {
    engine::Debug::LogWarning(engine::Format("Try To Update a destroyed Node = {0},isRootNode = {1}",
                                             engine::Value(static_cast<engine::Object*>(node)), node->in_roots_));
    return;
  }
  // Returning before the children takes the whole subtree out of this frame.
  if (!node->IsActiveAndEnabled()) return;
  node->CallUpdate();
  if (t.WasDestroyed(node)) return;
  for (size_t i = 0; i < node->_children.size(); ++i) {
    UpdateNode* child = node->_children[i];
    if (!child) continue;
    UpdateNodeAndChildren(child);
    // A child's callback may have destroyed this node, and then not even the loop condition may
    // read its children.
    if (t.WasDestroyed(node)) return;
  }
}

// ---- placing nodes ----

void UpdateNode::MarkHierarchyDirty(UpdateNode* node) {
  // The flag keeps a node in the list once, however often it moves before the next frame.
  if (!node->_awaked || node->dirty_) return;
  node->dirty_ = true;
  T().dirty.push_back(engine::Ref<UpdateNode>(node));
}

void UpdateNode::UpdateHierarchy() {
  Tree& t = T();
  if (t.dirty.empty()) return;
  t.dirty_scratch.swap(t.dirty);
  for (auto& ref : t.dirty_scratch) {
    if (UpdateNode* node = ref.Get()) {
      node->dirty_ = false;
      node->RedirectParent();
    }
  }
  t.dirty_scratch.clear();
}

// Climbs past objects without a node: with A > plain > B, the parent of B is A. Null means that
// the node is a root.
UpdateNode* UpdateNode::FindParentNode() const {
  for (engine::Transform* tr = GetTransform()->Parent(); tr; tr = tr->Parent()) {
    if (auto* node = tr->GetSceneObject()->GetComponent<UpdateNode>()) {
      if (node->IsAlive()) return node;
    }
  }
  return nullptr;
}

// Nodes on the same object do not count as lying below each other.
bool UpdateNode::LiesBelow(const UpdateNode* other) const {
  const engine::Transform* mine = GetTransform();
  const engine::Transform* theirs = other->GetTransform();
  return theirs != mine && theirs->IsChildOf(mine);
}

void UpdateNode::RedirectParent() {
  UpdateNode* found = FindParentNode();
  // A new root has a null `_parent`, which equals the result of the search, yet it is in no list.
  // `_initialized` makes SetParent run for it once.
  if (!_initialized || found != _parent) {
    _initialized = true;
    SetParent(found);
  }
}

void UpdateNode::RemoveChild(UpdateNode* child) {
  Tree& t = T();
  bool had_holes = holes_;
  Remove(_children, child, t.walking > 0, holes_);
  // Noted at the first null slot only, so a node is compacted once after the walk.
  if (holes_ && !had_holes) t.holey.push_back(engine::Ref<UpdateNode>(this));
}

// Leaves the old list, takes over the nodes that now belong below this one and joins the new list.
// If A holds [B] and M is placed between them, B lies below M, so it moves to M and A ends up with
// [M].
void UpdateNode::SetParent(UpdateNode* parent) {
  // A null parent goes on even when unchanged, since a new root still has to enter the root list.
  if (parent == _parent && parent) return;
  Tree& t = T();
  if (_parent) _parent->RemoveChild(this);
  if (in_roots_) {
    Remove(t.roots, this, t.walking > 0, t.roots_holes);
    in_roots_ = false;
  }
  _parent = parent;
  std::vector<UpdateNode*>& target = parent ? parent->_children : t.roots;
  // Nodes of the target set that lie below this node's object become its children.
  for (UpdateNode* n : target) {
    // Collected first, because the next loop removes entries from the very list read here.
    if (n && n != this && LiesBelow(n)) t.temp.push_back(n);
  }
  for (UpdateNode* n : t.temp) {
    if (parent) {
      parent->RemoveChild(n);
    } else {
      Remove(t.roots, n, t.walking > 0, t.roots_holes);
      n->in_roots_ = false;
    }
    _children.push_back(n);
    n->_parent = this;
  }
  t.temp.clear();
  target.push_back(this);
  in_roots_ = parent == nullptr;
}

// ---- engine callbacks ----

void UpdateNode::Awake() {
  _awaked = true;
  // Placement waits for the start of the next frame, so a node added during a walk does not run in
  // that walk.
  MarkHierarchyDirty(this);
}

void UpdateNode::OnTransformParentChanged() {
  if (_awaked) MarkHierarchyDirty(this);
}

void UpdateNode::Unlink() {
  Tree& t = T();
  if (_parent) {
    _parent->RemoveChild(this);
    _parent = nullptr;
  }
  if (in_roots_) {
    Remove(t.roots, this, t.walking > 0, t.roots_holes);
    in_roots_ = false;
  }
  // The children are placed again, under the nearest remaining node, before the next walk.
  for (UpdateNode* child : _children) {
    if (!child) continue;
    child->_parent = nullptr;
    // Makes RedirectParent place the child even if the search finds no parent, which would equal
    // the null just set.
    child->_initialized = false;
    MarkHierarchyDirty(child);
  }
  _children.clear();
}

void UpdateNode::OnDestroy() {
  Tree& t = T();
  // Calls on the stack check `destroyed` before they touch this node again. Its callbacks move to
  // the graveyard because one of them may be the code that is running now.
  if (t.walking > 0 || in_pass_) {
    t.destroyed.push_back(this);
    for (auto& action : _updateActions) t.graveyard.push_back(std::move(action));
    _updateActions.clear();
  }
  Unlink();
}

}  // namespace CoreUtilities
