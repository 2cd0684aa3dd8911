#include "tween/async/tween_behaviour_binding.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/time/time.h"

namespace VK::TweenAsync {

bool TweenBehaviourBinding::Apply(const OperationItem& item) {
  switch (item.behaviour) {
    case BehaviourType::RanToEnd:
      item.operation.RanToEnd();
      return true;
    case BehaviourType::Cancel:
      item.operation.Cancel();
      return true;
    case BehaviourType::Resume:
      item.operation.set_paused(false);
      return false;
    case BehaviourType::Pause:
      item.operation.set_paused(true);
      return false;
    case BehaviourType::None:
      return false;
  }
  return false;
}

void TweenBehaviourBinding::ItemList::Remove(size_t index) {
  if (walks == 0) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  if (items[index].behaviour == BehaviourType::None) return;
  items[index] = OperationItem{};
  ++marked;
}

void TweenBehaviourBinding::ItemList::Clear() {
  items.clear();
  marked = 0;
  ++generation;
}

void TweenBehaviourBinding::ItemList::EndWalk() {
  if (--walks > 0 || marked == 0) return;
  std::erase_if(items, [](const OperationItem& item) { return item.behaviour == BehaviourType::None; });
  marked = 0;
}

void TweenBehaviourBinding::ApplyList(ItemList& list) {
  // By index against the current count: items added during the pass are
  // applied in it. An applied item may run any hook, which may bind, sweep
  // or cancel everything on this object: the list is never shortened during
  // the walk, and the walk ends when the list was emptied.
  const uint32_t generation = list.generation;
  ++list.walks;
  try {
    for (size_t i = 0; i < list.items.size(); ++i) {
      const OperationItem item = list.items[i];
      if (item.behaviour == BehaviourType::None) continue;  // used up earlier in this walk
      const bool usedUp = Apply(item);
      if (list.generation != generation) break;
      if (usedUp) list.Remove(i);
    }
  } catch (...) {
    list.EndWalk();
    throw;
  }
  list.EndWalk();
}

void TweenBehaviourBinding::SweepCompleted() {
  const int frame = engine::Time::frameCount();
  if (frame == _lastRemoveCheckFrame) return;
  _lastRemoveCheckFrame = frame;
  for (auto* list : {&_enableBehaviours, &_disableBehaviours, &_destroyBehaviours}) {
    for (size_t i = list->items.size(); i-- > 0;) {
      const OperationItem& item = list->items[i];
      if (item.behaviour != BehaviourType::None && item.operation.isCompleted()) list->Remove(i);
    }
  }
}

// An item applied at once may run any hook, which may destroy this object
// (DestroyImmediate frees the component unless an engine callback is on the
// stack): after each, the binding goes on only through a reference, and a
// component gone meanwhile counts as disabled and destroyed.
void TweenBehaviourBinding::Bind(TweenOperation operation, BehaviourBindSetting setting) {
  const engine::Ref<TweenBehaviourBinding> self(this);
  SweepCompleted();
  if (setting.behaviourOnEnable != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnEnable};
    if (_processingEnable || !IsActiveAndEnabled()) {
      _enableBehaviours.items.push_back(item);
    } else {
      const bool usedUp = Apply(item);
      if (!self.Get()) return ApplyToGone(operation, setting, true);
      if (!usedUp) _enableBehaviours.items.push_back(item);
    }
  }
  if (setting.behaviourOnDisable != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnDisable};
    if (_processingDisable || IsActiveAndEnabled()) {
      _disableBehaviours.items.push_back(item);
    } else {
      const bool usedUp = Apply(item);
      if (!self.Get()) return ApplyToGone(operation, setting, false);
      if (!usedUp) _disableBehaviours.items.push_back(item);
    }
  }
  if (setting.behaviourOnDestroy != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnDestroy};
    if (IsBeingDestroyed() || !IsAlive()) {
      Apply(item);
    } else {
      _destroyBehaviours.items.push_back(item);
    }
  }
}

void TweenBehaviourBinding::ApplyToGone(TweenOperation operation, BehaviourBindSetting setting, bool disableToo) {
  if (disableToo && setting.behaviourOnDisable != BehaviourType::None) Apply({operation, setting.behaviourOnDisable});
  if (setting.behaviourOnDestroy != BehaviourType::None) Apply({operation, setting.behaviourOnDestroy});
}

void TweenBehaviourBinding::CancelAll() {
  // A cancel may run hooks that bind more (cancelled in this walk too) or cancel all again.
  for (auto* list : {&_enableBehaviours, &_disableBehaviours, &_destroyBehaviours}) {
    const uint32_t generation = list->generation;
    ++list->walks;
    try {
      for (size_t i = 0; i < list->items.size() && list->generation == generation; ++i) {
        const TweenOperation op = list->items[i].operation;
        if (!op.isCompleted()) op.Cancel();
      }
    } catch (...) {
      list->EndWalk();
      throw;
    }
    list->EndWalk();
    list->Clear();
  }
}

void TweenBehaviourBinding::ApplyPass(bool& processing, ItemList& list) {
  processing = true;
  try {
    ApplyList(list);
  } catch (...) {
    processing = false;
    throw;
  }
  processing = false;
}

void TweenBehaviourBinding::OnEnable() { ApplyPass(_processingEnable, _enableBehaviours); }

void TweenBehaviourBinding::OnDisable() { ApplyPass(_processingDisable, _disableBehaviours); }

void TweenBehaviourBinding::OnDestroy() { ApplyList(_destroyBehaviours); }

const engine::TypeInfo& TweenBehaviourBinding::RegisterType() {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<TweenBehaviourBinding>("VK.TweenAsync.TweenBehaviourBinding").Base<engine::Behaviour>().Done();
  return type;
}

TweenOperation TweenBehaviourBindingExts::Bind(TweenOperation operation, engine::SceneObject* object,
                                               BehaviourBindSetting setting) {
  if (!object) throw engine::ArgumentNullError("target");
  auto* binding = object->GetComponent<TweenBehaviourBinding>();
  if (!binding) binding = object->AddComponent<TweenBehaviourBinding>();
  binding->Bind(operation, setting);
  return operation;
}

void TweenOperation::CancelAllBindings(engine::SceneObject* object) {
  if (!object) return;
  if (auto* binding = object->GetComponent<TweenBehaviourBinding>()) binding->CancelAll();
}

}  // namespace VK::TweenAsync
