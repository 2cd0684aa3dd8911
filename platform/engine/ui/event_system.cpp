/*
 * Keeps the ordered list of enabled event systems that decides which one is current, and describes
 * the event types to reflection. Enabling a system appends it, disabling removes it, and the first
 * live entry is the current one. Lookups start from that list, then search the scene, and only
 * then create an object. Each registration function builds its type once and registers its base
 * type before itself.
 */
#include "platform/engine/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

// The order of this list is the priority order, front first. Entries are references that can turn
// null, so readers test each one. The reset callback is registered once, on the first call, and
// empties the list so that no entry outlives an engine reset.
std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> list;
  static const int reset = RegisterReset([] { list.clear(); });
  (void)reset;
  return list;
}

// Removes null entries along with the given system. Both places that add to the list call this
// first, which keeps a system from being listed twice.
void Drop(EventSystem* es) {
  std::erase_if(Systems(), [es](const Ref<EventSystem>& r) { return !r || r.Get() == es; });
}

}  // namespace

// Skips null entries without erasing them; they go at the next Drop.
EventSystem* EventSystem::current() {
  for (auto& r : Systems())
    if (EventSystem* es = r.Get()) return es;
  return nullptr;
}

// Moves the system to the front and keeps the others in order: with [A, B, C], passing C gives [C,
// A, B]. Null is ignored, so this cannot clear the current system.
void EventSystem::set_current(EventSystem* es) {
  if (!es) return;
  Drop(es);
  Systems().insert(Systems().begin(), Ref<EventSystem>(es));
}

EventSystem* EventSystem::FindInScene() { return FindObjectOfType<EventSystem>(true); }

// The scene search also accepts inactive objects, so the result may be a system that is not in the
// list, and current() can still be null afterwards. Nothing is enabled here; finding one merely
// prevents a second from being created.
EventSystem* EventSystem::FindOrCreate() {
  if (EventSystem* es = current()) return es;
  if (EventSystem* es = FindInScene()) return es;
  SceneObject* o = SceneObject::Create(kDefaultObjectName);
  auto* es = o->AddComponent<EventSystem>();
  // The module has to share the object with the event system, because each finds the other through
  // GetComponent.
  o->AddComponent<StandaloneInputModule>();
  return es;
}

// Dropping first puts a system that is enabled again at the back: with [A, B], turning A off and
// on gives [B, A], and B stays current.
void EventSystem::OnEnable() {
  Drop(this);
  Systems().emplace_back(this);
}

void EventSystem::OnDisable() { Drop(this); }

// Looked up on every call and not cached; null when the module's own object has no event system.
EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

const TypeInfo* BaseEventData::GetTypeInfo() const { return TypeRegistry::Of<BaseEventData>(); }
const TypeInfo* PointerEventData::GetTypeInfo() const { return TypeRegistry::Of<PointerEventData>(); }
const TypeInfo* AxisEventData::GetTypeInfo() const { return TypeRegistry::Of<AxisEventData>(); }

const TypeInfo& EventSystem::RegisterType() {
  detail::EnsureEngineTypes();
  // The static local runs the lambda on the first call only. Inside it a type may register its
  // base, but a base must not register a derived type in return: re-entering a static's
  // initialiser is undefined behaviour.
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    // Serialized entries bind straight to the private fields, so they bypass the setters. Two of
    // their names differ from the property names: firstSelected and dragThreshold.
    return TypeBuilder<EventSystem>("TarnEngine.EventSystems.EventSystem")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .StaticProperty("current", &EventSystem::current, &EventSystem::set_current)
        .StaticMethod("FindOrCreate", &EventSystem::FindOrCreate)
        .ReadOnly("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject, {"selected"})
        .Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
                  &EventSystem::set_firstSelectedGameObject)
        .Property("sendNavigationEvents", &EventSystem::sendNavigationEvents, &EventSystem::set_sendNavigationEvents)
        .Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::set_pixelDragThreshold)
        .Serialized("firstSelected", &EventSystem::first_selected_)
        .Serialized("sendNavigationEvents", &EventSystem::send_navigation_)
        .Serialized("dragThreshold", &EventSystem::drag_threshold_)
        .Done();
  }();
  return t;
}

const TypeInfo& BaseInputModule::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    EventSystem::RegisterType();
    return TypeBuilder<BaseInputModule>("TarnEngine.EventSystems.BaseInputModule")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Done();
  }();
  return t;
}

const TypeInfo& StandaloneInputModule::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    BaseInputModule::RegisterType();
    // Each setting is listed twice, once as a field and once as serialized data, so a new setting
    // needs both entries to appear in both.
    return TypeBuilder<StandaloneInputModule>("TarnEngine.EventSystems.StandaloneInputModule")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<BaseInputModule>()
        .Field("horizontalAxis", &StandaloneInputModule::horizontalAxis)
        .Field("verticalAxis", &StandaloneInputModule::verticalAxis)
        .Field("submitButton", &StandaloneInputModule::submitButton)
        .Field("cancelButton", &StandaloneInputModule::cancelButton)
        .Field("inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond)
        .Field("repeatDelay", &StandaloneInputModule::repeatDelay)
        .Field("forceModuleActive", &StandaloneInputModule::forceModuleActive)
        .Serialized("horizontalAxis", &StandaloneInputModule::horizontalAxis)
        .Serialized("verticalAxis", &StandaloneInputModule::verticalAxis)
        .Serialized("submitButton", &StandaloneInputModule::submitButton)
        .Serialized("cancelButton", &StandaloneInputModule::cancelButton)
        .Serialized("inputActionsPerSecond", &StandaloneInputModule::inputActionsPerSecond)
        .Serialized("repeatDelay", &StandaloneInputModule::repeatDelay)
        .Serialized("forceModuleActive", &StandaloneInputModule::forceModuleActive)
        .Done();
  }();
  return t;
}

const TypeInfo& BaseEventData::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<BaseEventData>("TarnEngine.EventSystems.BaseEventData")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Field("used", &BaseEventData::used)
        .Method("Use", &BaseEventData::Use)
        .Method("Reset", &BaseEventData::Reset)
        .ReadOnly("currentInputModule", [](const BaseEventData& d) -> BaseInputModule* {
          // Derived on each read from the event system's object; null once the event system is
          // gone or has no module beside it.
          EventSystem* es = d.eventSystem.Get();
          return es ? es->GetComponent<BaseInputModule>() : nullptr;
        })
        .Done();
  }();
  return t;
}

const TypeInfo& AxisEventData::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    BaseEventData::RegisterType();
    // The enum is registered ahead of the record whose moveDir field uses it.
    TypeBuilder<MoveDirection>("TarnEngine.EventSystems.MoveDirection")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Left", MoveDirection::Left)
        .Enum("Up", MoveDirection::Up)
        .Enum("Right", MoveDirection::Right)
        .Enum("Down", MoveDirection::Down)
        .Enum("None", MoveDirection::None)
        .Done();
    return TypeBuilder<AxisEventData>("TarnEngine.EventSystems.AxisEventData")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<BaseEventData>()
        .Field("moveVector", &AxisEventData::moveVector)
        .Field("moveDir", &AxisEventData::moveDir)
        .Done();
  }();
  return t;
}

const TypeInfo& PointerEventData::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    BaseEventData::RegisterType();
    // The nested enum has two names: one joined with a plus sign and a dotted one for scripts.
    TypeBuilder<InputButton>("TarnEngine.EventSystems.PointerEventData+InputButton")
        .ScriptName("TarnEngine.EventSystems.PointerEventData.InputButton")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Left", InputButton::Left)
        .Enum("Right", InputButton::Right)
        .Enum("Middle", InputButton::Middle)
        .Done();
    // The object references are exposed read-only, through lambdas that unwrap each Ref to a plain
    // pointer, null when it is empty. The raycast results, the hovered list, rawPointerPress and
    // lastPress are not registered, so they stay reachable from C++ only.
    return TypeBuilder<PointerEventData>("TarnEngine.EventSystems.PointerEventData")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<BaseEventData>()
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("button", &PointerEventData::button)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("clickTime", &PointerEventData::clickTime)
        .Field("eligibleForClick", &PointerEventData::eligibleForClick)
        .Field("dragging", &PointerEventData::dragging)
        .Field("useDragThreshold", &PointerEventData::useDragThreshold)
        .Method("IsPointerMoving", &PointerEventData::IsPointerMoving)
        .ReadOnly("pointerEnter", [](const PointerEventData& d) { return d.pointerEnter.Get(); })
        .ReadOnly("pointerPress", [](const PointerEventData& d) { return d.pointerPress.Get(); })
        .ReadOnly("pointerDrag", [](const PointerEventData& d) { return d.pointerDrag.Get(); })
        .Done();
  }();
  return t;
}

}  // namespace engine
