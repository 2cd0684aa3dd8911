/*
 * Routes a named firing from a component to the first matching entry in its group, then to one
 * process-wide hook. An entry runs its stored calls before its single runtime callback. Groups and
 * stored-call lists are created on first access, while firing only tests for them and creates
 * nothing. Callables and shared objects are copied to locals before they run, so a handler may
 * replace or release the originals.
 */
#include "core/action/event_firer.h"

#include "logging/log4tarn/log_factory.h"
#include "platform/engine/base/format.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign {

// ---- EventEntry ----

Action::FunctionGroupPersistent& EventEntry::persistentCalls() {
  if (!_persistentCalls) _persistentCalls = std::make_shared<Action::FunctionGroupPersistent>();
  return *_persistentCalls;
}

void EventEntry::Invoke() {
  if (auto group = _persistentCalls) group->Invoke();
  // Calling a copy lets the callback replace or clear itself through set_onCall while it runs.
  if (Callback call = _runtimeCall) call();
}

const engine::TypeInfo& EventEntry::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    Action::FunctionGroupPersistent::RegisterType();
    return engine::TypeBuilder<EventEntry>("UDesign.EventEntry")
        .Serialized("_eventName", &EventEntry::_eventName)
        .Serialized("_persistentCalls", &EventEntry::_persistentCalls)
        .Constructor<std::string>({"eventName"})
        .ReadOnly("eventName", &EventEntry::eventName)
        .WriteOnly("onCall", &EventEntry::set_onCall)
        .Method("Invoke", &EventEntry::Invoke)
        .Done();
  }();
  return t;
}

// ---- EventGroup ----

std::shared_ptr<EventEntry> EventGroup::FindEntry(const std::string& eventName) const {
  // Linear search that skips null elements.
  for (const auto& e : _eventList)
    if (e && e->eventName() == eventName) return e;
  return nullptr;
}

std::shared_ptr<EventEntry> EventGroup::EnsureEntry(const std::string& eventName) {
  if (auto e = FindEntry(eventName)) return e;
  auto e = std::make_shared<EventEntry>(eventName);
  _eventList.push_back(e);
  return e;
}

void EventGroup::InvokeEvent(const std::string& eventName) {
  // The search is over before the entry runs, and e shares ownership, so a handler may add entries
  // or clear the group without breaking this call.
  if (auto e = FindEntry(eventName)) e->Invoke();
}

const engine::TypeInfo& EventGroup::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    EventEntry::RegisterType();
    return engine::TypeBuilder<EventGroup>("UDesign.EventGroup")
        .Serialized("_eventList", &EventGroup::_eventList)
        .Constructor<>()
        .Method("Clear", &EventGroup::Clear)
        .ReadOnly("Count", &EventGroup::Count)
        .Method("Contains", &EventGroup::Contains, {"eventName"})
        .Method("InvokeEvent", &EventGroup::InvokeEvent, {"eventName"})
        .Done();
  }();
  return t;
}

// ---- EventFirer ----

namespace {
struct HookState {
  EventFirer::FireHook hook;
};
// The state is allocated once and not deleted, so the hook stays reachable during static
// destruction.
HookState& Hook() {
  static HookState* s = [] {
    auto* st = new HookState();
    // Registered once together with the state; a reset empties the hook but keeps the object, so
    // references to it remain valid.
    engine::RegisterReset([st] { st->hook = nullptr; });
    return st;
  }();
  return *s;
}
}  // namespace

VK::Log4Tarn::ConditionalLogger& EventFirer::Logger() {
  static VK::Log4Tarn::ConditionalLogger& logger = VK::Log4Tarn::LogFactory::GetConditionalLogger<EventFirer>();
  return logger;
}

const EventFirer::FireHook& EventFirer::onEventFire() { return Hook().hook; }
void EventFirer::set_onEventFire(FireHook hook) { Hook().hook = std::move(hook); }

// The reference points into a group the firer owns; keep it no longer than the firer holds that
// group, which OnDestroy releases.
EventGroup& EventFirer::events() {
  if (!_events) _events = std::make_shared<EventGroup>();
  return *_events;
}

void EventFirer::Fire(const std::string& eventName) {
  LOG4TARN_DEBUG_LOG(Logger(), engine::Format("Fire {0} on {1}", eventName, Name()));
  // The copy matters because a handler may destroy this firer, and OnDestroy resets _events. A
  // live firer without a group stays silent; the warning needs both a missing group and a
  // destroyed firer.
  if (auto group = _events) {
    group->InvokeEvent(eventName);
  } else if (!IsAlive()) {
    LOG4TARN_WARN_LOG(Logger(), engine::Format("Fire {0} on a destroyed firer", eventName));
  }
  // Reached even when no entry matched. The hook is copied so that it can replace itself during
  // the call.
  if (FireHook hook = Hook().hook) hook(this, eventName);
}

void EventFirer::FireGlobal(const std::string& eventName) {
  if (FireHook hook = Hook().hook) hook(nullptr, eventName);
}

void EventFirer::OnDestroy() { _events.reset(); }

const engine::TypeInfo& EventFirer::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    EventGroup::RegisterType();
    return engine::TypeBuilder<EventFirer>("UDesign.EventFirer")
        .Base<engine::Behaviour>()
        .Serialized("_events", &EventFirer::_events)
        .Method("Fire", &EventFirer::Fire, {"eventName"})
        .StaticMethod("FireGlobal", &EventFirer::FireGlobal, {"eventName"})
        .StaticProperty("onEventFire", nullptr, [](FireHook hook) { set_onEventFire(std::move(hook)); })
        .ReadOnly("events", [](EventFirer& f) -> EventGroup* { return &f.events(); })
        .Done();
  }();
  return t;
}

}  // namespace UDesign
