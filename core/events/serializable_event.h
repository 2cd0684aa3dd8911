#pragma once
// Serialisable events: stored persistent calls plus callbacks added by code
// at run time. Invoke() runs the persistent calls without arguments, then the
// runtime callbacks in list order. Stored field: "_persistentCalls".

#include <memory>
#include <span>
#include <vector>

#include "core/events/serializable_callback.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/base/value.h"

namespace VK::Events {

class SerializableEventBase {
 public:
  virtual ~SerializableEventBase() = default;

  // The group's Invoke(args), when there is a group.
  void InvokePersistentCalls(std::span<const engine::Value> args);
  // A member-wise copy whose group is the group's clone.
  virtual std::shared_ptr<SerializableEventBase> Clone() const;

  const std::shared_ptr<SerializableCallbackGroup>& persistentCalls() const { return _persistentCalls; }
  // The group, made when missing.
  SerializableCallbackGroup& EnsurePersistentCalls();

  static const engine::TypeInfo& RegisterType();

 protected:
  std::shared_ptr<SerializableCallbackGroup> _persistentCalls;
};

class SerializableEvent : public SerializableEventBase {
 public:
  using RuntimeCall = engine::Delegate<void()>;

  SerializableEvent() = default;

  // The persistent calls with EMPTY_ARGS (so a Dynamic callback with
  // parameters fails with its count mismatch), then each runtime callback over
  // a snapshot of the list.
  void Invoke();

  std::shared_ptr<SerializableEventBase> Clone() const override;
  // The same, typed; the copy holds the same runtime callbacks.
  std::shared_ptr<SerializableEvent> CloneEvent() const;

  void AddRuntimeCall(RuntimeCall call);
  // Removes the first equal callback; false when none.
  bool RemoveRuntimeCall(const RuntimeCall& call);
  int runtimeCallCount() const { return static_cast<int>(_runtimeCalls.size()); }

  static std::span<const engine::Value> EMPTY_ARGS() { return {}; }

  static const engine::TypeInfo& RegisterType();

 private:
  std::vector<RuntimeCall> _runtimeCalls;  // not stored
};

}  // namespace VK::Events
