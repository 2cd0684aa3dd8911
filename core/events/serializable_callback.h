#pragma once
// A stored call of a method by name on a target object, with stored
// arguments; invoked through a cached typed call built at its first use.
//
// Stored fields: "_callState", "_target", "_funcName", "_arguements",
// "_arguementMode". Failures at the first call are reported once: a missing
// method as the warning "failed to invoke method:<class>.<method>", any other
// failure to build the call (no target, a parameter type that does not
// resolve, more than 4 parameters) as an exception log; the callback then does
// nothing until Reset. An error raised by the called method propagates.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/events/serializable_arguement.h"
#include "core/reflection/cached_call.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/type_members.h"

namespace VK::Events {

enum class CallState : int32_t { Off = 0, EditorAndRuntime = 1, RuntimeOnly = 2 };
enum class ArguementMode : int32_t { Static = 0, Dynamic = 1 };

using ArguementList = std::vector<SerializableArguement>;

// The types and values of a callback's arguments, each built once on first read.
class ArguementsCache {
 public:
  explicit ArguementsCache(std::shared_ptr<ArguementList> arguements) : _arguements(std::move(arguements)) {}

  int count() const { return _arguements ? static_cast<int>(_arguements->size()) : 0; }
  const std::vector<const engine::TypeInfo*>& types();
  const std::vector<engine::Value>& values();

 private:
  std::shared_ptr<ArguementList> _arguements;
  std::optional<std::vector<engine::Value>> _values;
  std::optional<std::vector<const engine::TypeInfo*>> _types;
};

class SerializableCallback {
 public:
  // RuntimeOnly, no target, no method.
  SerializableCallback();
  // Set up for `method` on `target` (see Reset).
  SerializableCallback(engine::Object* target, const engine::MethodInfo* method);

  // Points the callback at `method` on `target` and rebuilds the arguments
  // from the method's parameters. With a method, a missing or destroyed target
  // is an ArgumentNullError naming "target", and a target whose class is not
  // the method's declaring class (or derived from it) an ArgumentError
  // "typemismatch <target class> vs <declaring class>".
  void Reset(engine::Object* target, const engine::MethodInfo* method);
  // Clears the arguments, then appends one per parameter, built from its type and named after it.
  void RebuildArguements(std::span<const engine::ParamInfo> parameters);

  ArguementsCache& arguementsCache();
  int arguementsCount() const { return _arguements ? static_cast<int>(_arguements->size()) : 0; }

  // Calls DoActualInvoke unless the callback is Off.
  void Invoke(std::span<const engine::Value> args);
  // Static mode passes the stored values (args ignored); Dynamic mode passes
  // args, whose count must equal arguementsCount() (else an ArgumentError
  // "arguements count mismatch for <<class>.<method>>").
  void DoActualInvoke(std::span<const engine::Value> args);

  // A new callback with the same target, method name, mode, state and copies
  // of the arguments; no call or cache is carried over.
  std::shared_ptr<SerializableCallback> Clone() const;

  // The one-parameter call shapes of the argument kinds, registered once.
  static void RegisterCacheCallArguementTypes();

  CallState callState() const { return _callState; }
  void set_callState(CallState s) { _callState = s; }
  ArguementMode arguementMode() const { return _arguementMode; }
  void set_arguementMode(ArguementMode m) { _arguementMode = m; }
  const engine::Ref<engine::Object>& target() const { return _target; }
  const std::string& funcName() const { return _funcName; }
  // The stored arguments (null when there are none yet).
  const std::shared_ptr<ArguementList>& arguements() const { return _arguements; }
  // The cached call, once built.
  const std::shared_ptr<VK::Reflection::BaseCachedCall>& cachedCall() const { return _cachedCall; }

  static const engine::TypeInfo& RegisterType();

 private:
  std::string TargetClassName() const;

  CallState _callState = CallState::RuntimeOnly;
  engine::Ref<engine::Object> _target;
  std::string _funcName;
  std::shared_ptr<ArguementList> _arguements;
  ArguementMode _arguementMode = ArguementMode::Static;
  // Not stored.
  std::shared_ptr<ArguementsCache> _arguementsCache;
  std::shared_ptr<VK::Reflection::BaseCachedCall> _cachedCall;
  bool _isCachedCallDirty = true;
};

// Stored callbacks in call order.
class SerializableCallbackGroup {
 public:
  // For index 0, 1, ... while below the current count: DoActualInvoke of each callback that is not Off.
  void Invoke(std::span<const engine::Value> args);
  std::shared_ptr<SerializableCallbackGroup> Clone() const;

  std::vector<std::shared_ptr<SerializableCallback>>& callbacks() { return _callbacks; }
  const std::vector<std::shared_ptr<SerializableCallback>>& callbacks() const { return _callbacks; }

  static const engine::TypeInfo& RegisterType();

 private:
  std::vector<std::shared_ptr<SerializableCallback>> _callbacks;
};

}  // namespace VK::Events
