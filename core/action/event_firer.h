#pragma once
// Named events: entries by name with persistent calls and one runtime
// callback, grouped; and the EventFirer component, which fires them and tells
// a process-wide hook about every firing, so that scripts can watch all named
// events in one place.
//
// Stored fields: EventEntry "_eventName", "_persistentCalls"; EventGroup
// "_eventList"; EventFirer "_events". Names compare exactly; the first entry of
// a name wins.

#include <memory>
#include <string>
#include <vector>

#include "core/action/function_persistent.h"
#include "logging/log4tarn/conditional_logger.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/objects/component.h"

namespace UDesign {

class EventEntry {
 public:
  using Callback = engine::Delegate<void()>;

  EventEntry() = default;
  explicit EventEntry(std::string eventName) : _eventName(std::move(eventName)) {}

  const std::string& eventName() const { return _eventName; }
  // The persistent calls, made on first read when absent.
  Action::FunctionGroupPersistent& persistentCalls();
  // The one runtime callback; setting replaces it.
  const Callback& onCall() const { return _runtimeCall; }
  void set_onCall(Callback call) { _runtimeCall = std::move(call); }
  // The persistent calls (when there are any), then the runtime callback (when set).
  void Invoke();

  static const engine::TypeInfo& RegisterType();

 private:
  std::string _eventName;
  std::shared_ptr<Action::FunctionGroupPersistent> _persistentCalls;
  Callback _runtimeCall;  // not stored
};

class EventGroup {
 public:
  void Clear() { _eventList.clear(); }
  int Count() const { return static_cast<int>(_eventList.size()); }
  bool Contains(const std::string& eventName) const { return FindEntry(eventName) != nullptr; }
  std::shared_ptr<EventEntry> FindEntry(const std::string& eventName) const;
  std::shared_ptr<EventEntry> EnsureEntry(const std::string& eventName);
  // Invoke of the found entry; nothing when there is none.
  void InvokeEvent(const std::string& eventName);

  static const engine::TypeInfo& RegisterType();

 private:
  std::vector<std::shared_ptr<EventEntry>> _eventList;
};

class EventFirer : public engine::Behaviour {
 public:
  // The global fire hook: (firer, event name); the firer is null for FireGlobal.
  using FireHook = engine::Delegate<void(EventFirer*, std::string)>;

  EventFirer() = default;

  // Runs the first entry of that name (nothing, and no report, when there is
  // none), then calls the hook when set. A failing persistent call propagates
  // after its logs; the entry's callback and the hook are then not called.
  // Once destroyed, the firer has no group and fires as an empty one.
  void Fire(const std::string& eventName);
  // Calls the hook with no firer; no entry of any firer runs.
  static void FireGlobal(const std::string& eventName);

  // The group, made on first read when absent.
  EventGroup& events();

  static const FireHook& onEventFire();
  static void set_onEventFire(FireHook hook);

  void OnDestroy() override;

  static const engine::TypeInfo& RegisterType();

 private:
  static VK::Log4Tarn::ConditionalLogger& Logger();
  std::shared_ptr<EventGroup> _events;
};

}  // namespace UDesign
