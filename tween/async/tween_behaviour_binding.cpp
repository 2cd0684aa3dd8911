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

void TweenBehaviourBinding::ApplyList(std::vector<OperationItem>& items) {
  // By index against the current count: items added during the pass are applied in it.
  for (size_t i = 0; i < items.size();) {
    const OperationItem item = items[i];
    if (Apply(item)) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void TweenBehaviourBinding::SweepCompleted() {
  const int frame = engine::Time::frameCount();
  if (frame == _lastRemoveCheckFrame) return;
  _lastRemoveCheckFrame = frame;
  for (auto* list : {&_enableBehaviours, &_disableBehaviours, &_destroyBehaviours}) {
    for (size_t i = list->size(); i-- > 0;) {
      if ((*list)[i].operation.isCompleted()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void TweenBehaviourBinding::Bind(TweenOperation operation, BehaviourBindSetting setting) {
  SweepCompleted();
  if (setting.behaviourOnEnable != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnEnable};
    if (_processingEnable || !IsActiveAndEnabled()) {
      _enableBehaviours.push_back(item);
    } else if (!Apply(item)) {
      _enableBehaviours.push_back(item);
    }
  }
  if (setting.behaviourOnDisable != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnDisable};
    if (_processingDisable || IsActiveAndEnabled()) {
      _disableBehaviours.push_back(item);
    } else if (!Apply(item)) {
      _disableBehaviours.push_back(item);
    }
  }
  if (setting.behaviourOnDestroy != BehaviourType::None) {
    OperationItem item{operation, setting.behaviourOnDestroy};
    if (IsBeingDestroyed() || !IsAlive()) {
      Apply(item);
    } else {
      _destroyBehaviours.push_back(item);
    }
  }
}

void TweenBehaviourBinding::CancelAll() {
  for (auto* list : {&_enableBehaviours, &_disableBehaviours, &_destroyBehaviours}) {
    for (size_t i = 0; i < list->size(); ++i) {
      const TweenOperation op = (*list)[i].operation;
      if (!op.isCompleted()) op.Cancel();
    }
    list->clear();
  }
}

void TweenBehaviourBinding::ApplyPass(bool& processing, std::vector<OperationItem>& items) {
  processing = true;
  try {
    ApplyList(items);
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
