#include "core/events/serializable_callback.h"

#include <mutex>

#include "core/reflection/cached_call_arguements_type_register.h"
#include "core/reflection/cached_call_factory.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_builder.h"

namespace VK::Events {

using engine::Value;

// ---- ArguementsCache ----

const std::vector<const engine::TypeInfo*>& ArguementsCache::types() {
  if (!_types) {
    std::vector<const engine::TypeInfo*> t;
    if (_arguements) {
      for (const auto& a : *_arguements) t.push_back(a.type());
    }
    _types = std::move(t);
  }
  return *_types;
}

const std::vector<Value>& ArguementsCache::values() {
  if (!_values) {
    std::vector<Value> v;
    if (_arguements) {
      for (const auto& a : *_arguements) v.push_back(a.objectValue());
    }
    _values = std::move(v);
  }
  return *_values;
}

// ---- SerializableCallback ----

void SerializableCallback::RegisterCacheCallArguementTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = VK::Reflection::CachedCallArguementsTypeRegister;
    R::EnsureCall<int32_t>();
    R::EnsureCall<bool>();
    R::EnsureCall<float>();
    R::EnsureCall<engine::Rect>();
    R::EnsureCall<engine::RectInt>();
    R::EnsureCall<engine::Color>();
    R::EnsureCall<engine::Vector2>();
    R::EnsureCall<engine::Vector2Int>();
    R::EnsureCall<engine::Vector3>();
    R::EnsureCall<engine::Vector3Int>();
    R::EnsureCall<engine::Vector4>();
    R::EnsureCall<engine::Quaternion>();
  });
}

SerializableCallback::SerializableCallback() {
  RegisterCacheCallArguementTypes();
  Reset(nullptr, nullptr);
}

SerializableCallback::SerializableCallback(engine::Object* target, const engine::MethodInfo* method) {
  RegisterCacheCallArguementTypes();
  Reset(target, method);
}

void SerializableCallback::Reset(engine::Object* target, const engine::MethodInfo* method) {
  if (method) {
    if (!target || !target->IsAlive()) throw engine::ArgumentNullError("target");
    const engine::TypeInfo* cls = engine::RuntimeTypeOf(*target);
    const engine::TypeInfo* declaring = method->DeclaringType();
    if (cls != declaring && !cls->IsSubclassOf(declaring)) {
      throw engine::ArgumentError(engine::Format("typemismatch {0} vs {1}", cls->FullName(),
                                                 declaring ? declaring->FullName() : std::string()));
    }
  }
  _target = engine::Ref<engine::Object>(target);
  _funcName = method ? method->Name() : std::string();
  RebuildArguements(method ? std::span<const engine::ParamInfo>(method->Parameters())
                           : std::span<const engine::ParamInfo>());
  _isCachedCallDirty = true;
  _arguementsCache.reset();
  _cachedCall.reset();
}

void SerializableCallback::RebuildArguements(std::span<const engine::ParamInfo> parameters) {
  if (_arguements) _arguements->clear();
  if (parameters.empty()) return;
  if (!_arguements) _arguements = std::make_shared<ArguementList>();
  for (const auto& p : parameters) {
    SerializableArguement a(p.Type());
    a.set_arguementName(p.Name());
    _arguements->push_back(std::move(a));
  }
}

ArguementsCache& SerializableCallback::arguementsCache() {
  if (!_arguementsCache) _arguementsCache = std::make_shared<ArguementsCache>(_arguements);
  return *_arguementsCache;
}

std::string SerializableCallback::TargetClassName() const {
  engine::Object* o = _target.Get();
  return o ? engine::RuntimeTypeOf(*o)->FullName() : std::string("null");
}

void SerializableCallback::Invoke(std::span<const Value> args) {
  if (_callState != CallState::Off) DoActualInvoke(args);
}

void SerializableCallback::DoActualInvoke(std::span<const Value> args) {
  if (!_cachedCall) {
    if (!_isCachedCallDirty) return;  // an earlier attempt failed and was reported
    _isCachedCallDirty = false;
    try {
      _cachedCall = VK::Reflection::CachedCallFactory::Create(_target.Get(), _funcName, arguementsCache().types(), false);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      return;
    }
    if (!_cachedCall) {
      engine::Debug::LogWarning(engine::Format("failed to invoke method:{0}.{1}", TargetClassName(), _funcName));
      return;
    }
  }
  auto call = _cachedCall;  // the call may Reset this callback
  if (_arguementMode == ArguementMode::Dynamic) {
    if (arguementsCount() != static_cast<int>(args.size())) {
      throw engine::ArgumentError(
          engine::Format("arguements count mismatch for <{0}.{1}>", TargetClassName(), _funcName));
    }
    call->Invoke(args);
  } else {
    arguementsCache();
    auto cache = _arguementsCache;  // kept alive across the call
    call->Invoke(cache->values());
  }
}

std::shared_ptr<SerializableCallback> SerializableCallback::Clone() const {
  auto c = std::make_shared<SerializableCallback>();
  c->_target = _target;
  c->_funcName = _funcName;
  c->_arguementMode = _arguementMode;
  c->_callState = _callState;
  c->_arguements = std::make_shared<ArguementList>();
  if (_arguements) {
    for (const auto& a : *_arguements) c->_arguements->push_back(a.Clone());
  }
  return c;
}

const engine::TypeInfo& SerializableCallback::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    SerializableArguement::RegisterType();
    engine::TypeBuilder<CallState>("VK.Events.CallState")
        .Enum("Off", CallState::Off)
        .Enum("EditorAndRuntime", CallState::EditorAndRuntime)
        .Enum("RuntimeOnly", CallState::RuntimeOnly)
        .Done();
    engine::TypeBuilder<ArguementMode>("VK.Events.ArguementMode")
        .Enum("Static", ArguementMode::Static)
        .Enum("Dynamic", ArguementMode::Dynamic)
        .Done();
    return engine::TypeBuilder<SerializableCallback>("VK.Events.SerializableCallback")
        .Serialized("_callState", &SerializableCallback::_callState)
        .Serialized("_target", &SerializableCallback::_target)
        .Serialized("_funcName", &SerializableCallback::_funcName)
        .Serialized("_arguements", &SerializableCallback::_arguements)
        .Serialized("_arguementMode", &SerializableCallback::_arguementMode)
        .Done();
  }();
  return t;
}

// ---- SerializableCallbackGroup ----

void SerializableCallbackGroup::Invoke(std::span<const Value> args) {
  for (size_t i = 0; i < _callbacks.size(); ++i) {
    std::shared_ptr<SerializableCallback> c = _callbacks[i];
    if (c && c->callState() != CallState::Off) c->DoActualInvoke(args);
  }
}

std::shared_ptr<SerializableCallbackGroup> SerializableCallbackGroup::Clone() const {
  auto g = std::make_shared<SerializableCallbackGroup>();
  for (const auto& c : _callbacks) g->_callbacks.push_back(c ? c->Clone() : nullptr);
  return g;
}

const engine::TypeInfo& SerializableCallbackGroup::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    SerializableCallback::RegisterType();
    return engine::TypeBuilder<SerializableCallbackGroup>("VK.Events.SerializableCallbackGroup")
        .Serialized("_callbacks", &SerializableCallbackGroup::_callbacks)
        .Done();
  }();
  return t;
}

}  // namespace VK::Events
