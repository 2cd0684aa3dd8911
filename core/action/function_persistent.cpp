#include "core/action/function_persistent.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Action {

void FunctionPersistent::Invoke() {
  if (!_paramsRaw) {
    std::vector<engine::Value> raw;
    _paramsType.clear();
    for (const auto& p : _paramsPersistent) {
      raw.push_back(p ? p->value() : engine::Value());
      _paramsType.push_back(p ? p->type() : nullptr);
    }
    _paramsRaw = std::make_shared<const std::vector<engine::Value>>(std::move(raw));
  }
  try {
    engine::Object* target = _target.Get();
    if (!target) throw engine::NullReferenceError();
    engine::Instance self = engine::Instance::OfObject(target);
    const engine::MethodInfo* method = self.Type()->FindMethod(_funcName, _paramsType);
    if (!method) throw engine::MissingMethodError(self.Type()->FullName() + ":" + _funcName);
    const auto args = _paramsRaw;  // kept alive even if the call frees this record
    method->Invoke(self, *args);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    engine::Debug::LogError("Invoke method failed:" + _funcName);
    throw;
  }
}

const engine::TypeInfo& FunctionPersistent::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    FuncParamPersistent::RegisterType();
    return engine::TypeBuilder<FunctionPersistent>("UDesign.Action.FunctionPersistent")
        .Serialized("_target", &FunctionPersistent::_target)
        .Serialized("_funcName", &FunctionPersistent::_funcName)
        .Serialized("_paramsPersistent", &FunctionPersistent::_paramsPersistent)
        .Done();
  }();
  return t;
}

void FunctionGroupPersistent::Invoke() {
  for (size_t i = 0; i < _actions.size(); ++i) {
    std::shared_ptr<FunctionPersistent> f = _actions[i];
    if (f) f->Invoke();
  }
}

const std::shared_ptr<FunctionPersistent>& FunctionGroupPersistent::Get(int index) const {
  if (index < 0 || index >= Count()) throw engine::ArgumentOutOfRangeError("index");
  return _actions[static_cast<size_t>(index)];
}

const engine::TypeInfo& FunctionGroupPersistent::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    FunctionPersistent::RegisterType();
    return engine::TypeBuilder<FunctionGroupPersistent>("UDesign.Action.FunctionGroupPersistent")
        .Serialized("_actions", &FunctionGroupPersistent::_actions)
        .Method("Invoke", &FunctionGroupPersistent::Invoke)
        .ReadOnly("Count", &FunctionGroupPersistent::Count)
        .Method("Clear", &FunctionGroupPersistent::Clear)
        .Done();
  }();
  return t;
}

}  // namespace UDesign::Action
