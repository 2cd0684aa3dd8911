#pragma once
// Persistent function calls: a stored method call by name on a target object,
// and an ordered group of them. Stored fields: FunctionPersistent "_target",
// "_funcName", "_paramsPersistent"; FunctionGroupPersistent "_actions".
//
// The method is looked up at every call (by exact name and exact parameter
// types, on the target's run-time type and its bases); the parameter values
// and types are taken from the records at the first call and reused. Any
// failure (no target, no such method, wrong values, an error inside the
// method) is written to the exception log, then the error log
// "Invoke method failed:<name>", and rethrown.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/action/func_param_persistent.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"

namespace UDesign::Action {

class FunctionPersistent {
 public:
  FunctionPersistent() = default;
  FunctionPersistent(engine::Object* target, std::string funcName)
      : _target(target), _funcName(std::move(funcName)) {}

  void Invoke();

  const engine::Ref<engine::Object>& target() const { return _target; }
  void set_target(engine::Object* t) { _target = engine::Ref<engine::Object>(t); }
  const std::string& funcName() const { return _funcName; }
  void set_funcName(std::string name) { _funcName = std::move(name); }
  std::vector<std::shared_ptr<FuncParamPersistent>>& paramsPersistent() { return _paramsPersistent; }

  static const engine::TypeInfo& RegisterType();

 private:
  engine::Ref<engine::Object> _target;
  std::string _funcName;
  std::vector<std::shared_ptr<FuncParamPersistent>> _paramsPersistent;
  // Not stored: taken at the first call.
  std::shared_ptr<const std::vector<engine::Value>> _paramsRaw;
  std::vector<const engine::TypeInfo*> _paramsType;
};

class FunctionGroupPersistent {
 public:
  // For index 0, 1, ... while below the current count; a failing call stops the group.
  void Invoke();
  int Count() const { return static_cast<int>(_actions.size()); }
  void Add(std::shared_ptr<FunctionPersistent> func) { _actions.push_back(std::move(func)); }
  void Clear() { _actions.clear(); }
  // ArgumentOutOfRangeError outside 0..Count-1.
  const std::shared_ptr<FunctionPersistent>& Get(int index) const;

  static const engine::TypeInfo& RegisterType();

 private:
  std::vector<std::shared_ptr<FunctionPersistent>> _actions;
};

}  // namespace UDesign::Action
