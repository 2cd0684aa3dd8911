#pragma once
// Persistent calls set in scene data plus runtime listeners. Invoke runs the
// persistent calls in order, then the listeners in subscription order; a
// failing persistent call stops it before the listeners. Stored field:
// "_persistentCalls".

#include <memory>

#include "core/action/function_persistent.h"
#include "platform/engine/base/delegate.h"

namespace UDesign::Action {

class AdvancedEventRegister {
 public:
  using Listener = engine::Delegate<void()>;

  AdvancedEventRegister() : _persistentCalls(std::make_shared<FunctionGroupPersistent>()) {}

  void AddListener(Listener action) { _runtimeCalls.Add(std::move(action)); }
  void RemoveListener(const Listener& action) { _runtimeCalls.Remove(action); }
  void Invoke();

  // Null only when the data stored none.
  const std::shared_ptr<FunctionGroupPersistent>& persistentCalls() const { return _persistentCalls; }
  int listenerCount() const { return _runtimeCalls.Count(); }

  static const engine::TypeInfo& RegisterType();

 private:
  std::shared_ptr<FunctionGroupPersistent> _persistentCalls;
  engine::CallbackList<> _runtimeCalls;  // not stored
};

}  // namespace UDesign::Action
