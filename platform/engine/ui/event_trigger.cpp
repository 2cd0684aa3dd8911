/*
 * Dispatches a UI event to the entries whose eventID matches, in list order, running an entry's
 * stored calls before its callback, and registers the enum and the component for reflection.
 */
#include "platform/engine/ui/event_trigger.h"

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

// The returned reference lasts only until the list grows again, since growth can move the entries.
EventTrigger::Entry& EventTrigger::Add(EventTriggerType type) {
  triggers_.emplace_back();
  triggers_.back().eventID = type;
  return triggers_.back();
}

void EventTrigger::Run(EventTriggerType type, BaseEventData& data) {
  // By index, re-reading the count: a callback may add entries.
  for (size_t i = 0; i < triggers_.size(); ++i) {
    if (triggers_[i].eventID != type) continue;
    triggers_[i].stored.Invoke();
    // The bound is tested again because the stored calls may have shortened the list.
    if (i < triggers_.size()) triggers_[i].callback.Invoke(data);
  }
}

const TypeInfo& EventTrigger::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    auto e = TypeBuilder<EventTriggerType>("TarnEngine.EventSystems.EventTriggerType");
    e.Assembly(TypeRegistry::kEngineAssembly);
    const char* names[] = {"PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "Drag",
                           "Drop", "Scroll", "UpdateSelected", "Select", "Deselect", "Move",
                           "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel"};
    // The array index is the enum value, so names must keep the enum's order: names[5], Drag,
    // pairs with value 5.
    for (int i = 0; i < 17; ++i) e.Enum(names[i], static_cast<EventTriggerType>(i));
    e.Done();
    return TypeBuilder<EventTrigger>("TarnEngine.EventSystems.EventTrigger")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Done();
  }();
  return t;
}

}  // namespace engine
