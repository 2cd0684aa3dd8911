#pragma once
// The update-node tree. Components attach an UpdateNode to their object and
// register callbacks on it instead of taking an engine update each. All nodes
// form one tree that mirrors the scene hierarchy (a node's parent is the
// nearest node above it); RootUpdateBehaviour walks it once per frame, parent
// before children, skipping nodes that are not active and enabled together
// with their subtrees, and then drains the class-wide once-queue.
//
// The walk and the once-queue stay sound when a callback adds, removes,
// re-parents or destroys nodes: structural changes are placed before the next
// walk; a node destroyed during the walk is not visited again.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"

namespace CoreUtilities {

class UpdateNode : public engine::Behaviour {
 public:
  static constexpr const char* NAME_OF_UPDATE = "UpdateNode.CallUpdate";
  using UpdateAction = engine::Delegate<void()>;

  ~UpdateNode() override;

  // Appends a per-frame callback (the same callback added twice runs twice).
  void AddUpdate(UpdateAction update);
  // Removes the first equal callback, if any.
  void RemoveUpdate(const UpdateAction& update);
  // Runs the node's callbacks by index; an exception is logged and ends this
  // node's pass for the frame.
  virtual void CallUpdate();

  // The node on `object`, added when it has none (what a component that needs a node does).
  static UpdateNode* GetOrAdd(engine::SceneObject* object);

  // While the app is playing, queues an action for the end of this frame's tree update.
  static void OnceUpdate(std::function<void()> action);

  bool isRootUpdateNode() const { return in_roots_; }
  UpdateNode* ParentNode() const { return _parent; }
  int ChildNodeCount() const;
  int UpdateCount() const { return static_cast<int>(_updateActions.size()); }

  // One frame of the tree: place dirty nodes, walk, drain the once-queue.
  static void CallAllUpdateNodes();

  static int RootNodeCount();
  static size_t OnceQueueCount();

  void Awake() override;
  void OnTransformParentChanged() override;
  void OnDestroy() override;

 private:
  struct Tree;
  static Tree& T();
  static void MarkHierarchyDirty(UpdateNode* node);
  static void UpdateHierarchy();
  static void UpdateNodeAndChildren(UpdateNode* node);
  void RedirectParent();
  void SetParent(UpdateNode* parent);
  UpdateNode* FindParentNode() const;
  bool LiesBelow(const UpdateNode* other) const;
  void RemoveChild(UpdateNode* child);
  void Unlink();

  std::vector<UpdateNode*> _children;  // direct children; null slots are nodes removed during a walk
  UpdateNode* _parent = nullptr;
  bool _initialized = false;
  std::vector<std::shared_ptr<const UpdateAction>> _updateActions;
  bool _awaked = false;
  bool in_roots_ = false;
  bool dirty_ = false;
  bool in_pass_ = false;
  bool holes_ = false;  // _children has null slots to drop after the walk
};

}  // namespace CoreUtilities
