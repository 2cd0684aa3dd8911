#pragma once
// Action records: an action id with its events, one per ActionEventType.
// Stored fields: ActionEvent "_eventType", "_persistentCalls"; ActionObject
// "_actionID", "_events". Records derived from ActionObject add their own
// fields and register with Base<ActionObject>().
//
// Invoking an event runs its persistent calls (when it has a group), then its
// runtime listeners in subscription order; a failing persistent call stops the
// invoke before the listeners.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/action/function_persistent.h"
#include "platform/engine/base/delegate.h"

namespace UDesign::Action {

enum class ActionEventType : int32_t { OnActive = 0, OnDeactive = 1 };

class ActionEvent {
 public:
  using Listener = engine::Delegate<void()>;

  ActionEvent() = default;
  explicit ActionEvent(ActionEventType type) : _eventType(type) {}

  ActionEventType type() const { return _eventType; }
  // The persistent calls, made on first read when absent.
  FunctionGroupPersistent& persistentCalls();
  bool HasPersistentCalls() const { return _persistentCalls != nullptr; }

  void add_onCall(Listener listener) { _onCall.Add(std::move(listener)); }
  void remove_onCall(const Listener& listener) { _onCall.Remove(listener); }
  int onCallCount() const { return _onCall.Count(); }

  void Invoke();

  static const engine::TypeInfo& RegisterType();

 private:
  ActionEventType _eventType = ActionEventType::OnActive;
  std::shared_ptr<FunctionGroupPersistent> _persistentCalls;
  engine::CallbackList<> _onCall;  // not stored
};

class ActionObject {
 public:
  ActionObject() = default;
  explicit ActionObject(std::string actionID) : _actionID(std::move(actionID)) {}

  const std::string& actionID() const { return _actionID; }
  void set_actionID(std::string id) { _actionID = std::move(id); }
  // The first event of that type, or null.
  std::shared_ptr<ActionEvent> GetEvent(ActionEventType type) const;
  // That event, or a new one of that type appended and returned.
  std::shared_ptr<ActionEvent> EnsureEvent(ActionEventType type);
  const std::vector<std::shared_ptr<ActionEvent>>& events() const { return _events; }

  static const engine::TypeInfo& RegisterType();

 protected:
  std::string _actionID;
  std::vector<std::shared_ptr<ActionEvent>> _events;
};

}  // namespace UDesign::Action
