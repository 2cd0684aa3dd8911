#pragma once
// Events keyed by the values of an enumeration, stored as two parallel lists
// ("_enums" and "_events"); the lookup table is rebuilt after each load.
// Used through a stored subclass per enumeration, registered with
//
//   engine::TypeBuilder<StateEvents>("UDesign.StateActor.StateEvents")
//       .Base<VK::Events::EnumableEventBase>()
//       .Apply(EnumableEvent<StateEventType, SerializableEvent>::Describe<StateEvents>)
//       .Done();
//
// After load: with lists missing or of different lengths the table stays
// empty (every GetEvent returns null); a key met twice logs the warning
// "Duplicate key:<name>" and keeps the first event.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/reflection/type_builder.h"

namespace VK::Events {

class EnumableEventBase {
 public:
  virtual ~EnumableEventBase() = default;

  static const engine::TypeInfo& RegisterType();
};

// Editor hint on an enumerable event field.
struct EnumableEventStyleAttribute {
  bool drawBackground = true;
  bool drawHeader = true;
};

template <class TEnum, class TEvent>
class EnumableEvent : public EnumableEventBase, public engine::SerializationCallbacks {
 public:
  EnumableEvent() = default;

  // The event stored for the value, or null.
  std::shared_ptr<TEvent> GetEvent(TEnum value) const {
    auto it = _eventsDict.find(value);
    return it == _eventsDict.end() ? nullptr : it->second;
  }

  void OnAfterLoad() override {
    _eventsDict.clear();
    if (_enums.size() != _events.size()) return;
    for (size_t i = 0; i < _enums.size(); ++i) {
      if (_eventsDict.count(_enums[i])) {
        engine::Debug::LogWarning("Duplicate key:" + KeyName(_enums[i]));
        continue;
      }
      _eventsDict.emplace(_enums[i], _events[i]);
    }
  }
  void OnBeforeSave() override {}

  std::vector<TEnum>& enums() { return _enums; }
  std::vector<std::shared_ptr<TEvent>>& events() { return _events; }

  // Adds the stored fields to the registration of a subclass.
  template <class Derived>
  static void Describe(engine::TypeBuilder<Derived>& b) {
    b.Serialized("_enums", &EnumableEvent::_enums);
    b.Serialized("_events", &EnumableEvent::_events);
  }

  // The value's name, or its number when it has none.
  static std::string KeyName(TEnum value) {
    const engine::TypeInfo* t = engine::TypeRegistry::Of<TEnum>();
    if (t) {
      if (auto name = t->EnumName(static_cast<int64_t>(value))) return *name;
    }
    return std::to_string(static_cast<int64_t>(value));
  }

 protected:
  std::vector<TEnum> _enums;
  std::vector<std::shared_ptr<TEvent>> _events;

 private:
  std::map<TEnum, std::shared_ptr<TEvent>> _eventsDict;  // not stored
};

}  // namespace VK::Events
