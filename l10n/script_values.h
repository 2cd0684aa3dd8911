#pragma once
// ScriptValues: an ordered list of values crossing to and from scripts where a
// member takes a variable argument list (object[] ps) or gives extra results
// (out parameters: the method's result first, then each out value in order).
// The Lua binding spreads it into the call's results and packs varargs into it.

#include <vector>

#include "platform/engine/base/value.h"

namespace ULocalization {

class ScriptValues : public engine::HostObject {
 public:
  ScriptValues() = default;
  explicit ScriptValues(std::vector<engine::Value> values) : values(std::move(values)) {}
  std::vector<engine::Value> values;

  const engine::TypeInfo* GetTypeInfo() const override;
  static const engine::TypeInfo& RegisterType();
};

}  // namespace ULocalization
