#pragma once
// Ties handle tweens to the life of a scene object: the component keeps
// three lists of bound handles and applies each item's behaviour when the
// object is enabled, disabled or destroyed (by default: resume, pause,
// cancel). Bind finds or adds the component. Main thread only.

#include <cstdint>
#include <vector>

#include "platform/engine/objects/component.h"
#include "tween/async/tween_operation.h"

namespace engine {
class TypeInfo;
}

namespace VK::TweenAsync {

enum class BehaviourType : int32_t { None = 0, RanToEnd = 1, Cancel = 2, Resume = 3, Pause = 4 };

struct BehaviourBindSetting {
  BehaviourType behaviourOnEnable = BehaviourType::Resume;
  BehaviourType behaviourOnDisable = BehaviourType::Pause;
  BehaviourType behaviourOnDestroy = BehaviourType::Cancel;

  static BehaviourBindSetting Default() { return {}; }
  bool operator==(const BehaviourBindSetting&) const = default;
};

class TweenBehaviourBinding : public engine::Behaviour {
 public:
  struct OperationItem {
    TweenOperation operation;
    BehaviourType behaviour = BehaviourType::None;
  };

  void Bind(TweenOperation operation, BehaviourBindSetting setting);
  // Cancels every open bound tween (enable, disable, then destroy list) and empties the lists.
  void CancelAll();

  // The lists (while a pass walks one, its used-up items read behaviour None until the pass ends).
  const std::vector<OperationItem>& enableBehaviours() const { return _enableBehaviours.items; }
  const std::vector<OperationItem>& disableBehaviours() const { return _disableBehaviours.items; }
  const std::vector<OperationItem>& destroyBehaviours() const { return _destroyBehaviours.items; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static const engine::TypeInfo& RegisterType();

 private:
  // A list of items that tween hooks may change while it is walked: items
  // are only appended or marked used up (behaviour None) during a walk, and
  // the marked ones are dropped when the last walk ends. Emptying it (CancelAll)
  // starts a new generation, which ends the walks of the old one.
  struct ItemList {
    std::vector<OperationItem> items;
    int walks = 0;          // walks in progress
    size_t marked = 0;      // items marked used up
    uint32_t generation = 0;
    void Remove(size_t index);
    void Clear();
    void EndWalk();
  };

  // Applies the item's behaviour; true when the item is used up.
  static bool Apply(const OperationItem& item);
  static void ApplyList(ItemList& list);
  // Applies a list with its processing flag set.
  static void ApplyPass(bool& processing, ItemList& list);
  // The rest of a Bind whose component was destroyed by an item it applied.
  static void ApplyToGone(TweenOperation operation, BehaviourBindSetting setting, bool disableToo);
  void SweepCompleted();

  ItemList _enableBehaviours;
  ItemList _disableBehaviours;
  ItemList _destroyBehaviours;
  bool _processingEnable = false;
  bool _processingDisable = false;
  int _lastRemoveCheckFrame = 0;
};

struct TweenBehaviourBindingExts {
  // Binds to `object`'s binding component (added when missing); returns the same handle.
  static TweenOperation Bind(TweenOperation operation, engine::SceneObject* object, BehaviourBindSetting setting);
  static TweenOperation Bind(TweenOperation operation, engine::SceneObject* object) {
    return Bind(operation, object, BehaviourBindSetting::Default());
  }
};

}  // namespace VK::TweenAsync
