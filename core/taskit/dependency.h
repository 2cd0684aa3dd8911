#pragma once
// What a task waits for before it turns active.

#include <string>
#include <utility>

#include "core/eventbus/event_bus.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"

namespace VK::Taskit {

class IDependency : public engine::HostObject {
 public:
  ~IDependency() override = default;
  virtual bool IsActive() = 0;
  // Calls `action` once, the next time the dependency turns active.
  virtual void OnceActive(engine::Delegate<void()> action) = 0;
  virtual const std::string& name() const = 0;
};

class DefaultDependency : public IDependency {
 public:
  explicit DefaultDependency(std::string name) : _name(std::move(name)) {}
  DefaultDependency(const DefaultDependency&) = delete;
  DefaultDependency& operator=(const DefaultDependency&) = delete;

  bool IsActive() override { return _isActive; }
  // A change to true calls every waiting callback once and forgets it.
  void SetActive(bool active) {
    if (active == _isActive) return;
    _isActive = active;
    if (active) _bus.Post();
  }
  // Waits for the next change to active, also when the dependency is active already.
  void OnceActive(engine::Delegate<void()> action) override { _bus.Once(std::move(action)); }

  const std::string& name() const override { return _name; }
  void set_name(std::string name) { _name = std::move(name); }

 private:
  bool _isActive = false;
  VK::EventBus::EventBus<> _bus;
  std::string _name;
};

}  // namespace VK::Taskit
