#pragma once
// Events keyed by the names of an enumeration's values. An entry matches a
// value when its "_enumName" equals the value's name exactly (a value without
// a name is written as its decimal number); the first match wins. Renaming a
// value therefore orphans the entries stored under the old name.
//
// Stored fields: EnumableTarnEventEntry "_enumName", "_evt";
// EnumableTarnEvents<T> "_entrys". Used through a stored subclass per
// enumeration, registered with .Apply(EnumableTarnEvents<T>::Describe<Sub>).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/action/function_persistent.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Action {

class EnumableTarnEventEntry {
 public:
  using Listener = engine::Delegate<void()>;

  EnumableTarnEventEntry() = default;
  explicit EnumableTarnEventEntry(std::string enumName) : _enumName(std::move(enumName)) {}

  const std::string& enumName() const { return _enumName; }
  // The persistent calls, made on first read when absent.
  FunctionGroupPersistent& evt();
  // The persistent calls (when there are any), then the runtime listeners.
  void Invoke();
  void AddListener(Listener action) { _runtimeListeners.Add(std::move(action)); }
  void RemoveListener(const Listener& action) { _runtimeListeners.Remove(action); }

  static const engine::TypeInfo& RegisterType();

 private:
  std::string _enumName;
  std::shared_ptr<FunctionGroupPersistent> _evt;
  engine::CallbackList<> _runtimeListeners;  // not stored
};

class EnumableTarnEventsBase {
 public:
  explicit EnumableTarnEventsBase(const engine::TypeInfo* enumType) : _enumType(enumType) {}
  virtual ~EnumableTarnEventsBase() = default;
  const engine::TypeInfo* enumType() const { return _enumType; }

  // The name entries use for a value: its registered name, else its decimal number.
  std::string NameOf(int64_t value) const;

  static const engine::TypeInfo& RegisterType();

 protected:
  mutable const engine::TypeInfo* _enumType;  // not stored
};

template <class T>
class EnumableTarnEvents : public EnumableTarnEventsBase, public engine::SerializationCallbacks {
 public:
  using Entry = EnumableTarnEventEntry;

  EnumableTarnEvents() : EnumableTarnEventsBase(engine::TypeRegistry::Of<T>()) {}

  void Clear() { _entrys.clear(); }
  int eventCount() const { return static_cast<int>(_entrys.size()); }
  bool Contains(T value) const { return GetEntry(value) != nullptr; }
  std::shared_ptr<Entry> GetEntry(T value) const {
    const std::string name = NameOfValue(value);
    for (const auto& e : _entrys)
      if (e && e->enumName() == name) return e;
    return nullptr;
  }
  std::shared_ptr<Entry> EnsureEntry(T value) {
    if (auto e = GetEntry(value)) return e;
    auto e = std::make_shared<Entry>(NameOfValue(value));
    _entrys.push_back(e);
    return e;
  }
  // The first matching entry's Invoke; without one the warning
  // "Can not find event by type = <name>".
  void InvokeEvent(T value) {
    if (auto e = GetEntry(value)) {
      e->Invoke();
    } else {
      engine::Debug::LogWarning("Can not find event by type = " + NameOfValue(value));
    }
  }

  // The entry name of a value (the enumeration may register after this record was made).
  std::string NameOfValue(T value) const {
    if (!_enumType) _enumType = engine::TypeRegistry::Of<T>();
    return NameOf(static_cast<int64_t>(value));
  }

  void OnBeforeSave() override {}
  void OnAfterLoad() override {}

  std::vector<std::shared_ptr<Entry>>& entrys() { return _entrys; }

  template <class Derived>
  static void Describe(engine::TypeBuilder<Derived>& b) {
    b.Serialized("_entrys", &EnumableTarnEvents::_entrys);
  }

 protected:
  std::vector<std::shared_ptr<Entry>> _entrys;
};

}  // namespace UDesign::Action
