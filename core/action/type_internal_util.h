#pragma once
// Type lookups of the persistent function calls: a cache of types by name in
// which a failed lookup is stored too, and the default value of a type.

#include <string_view>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"

namespace UDesign::Action {

class TypeInternalUtil {
 public:
  // Null for a null or empty name and for a name that resolves to no
  // registered type (remembered: later lookups do not search again).
  static const engine::TypeInfo* GetType(std::string_view typeName);
  // A new default instance for a value type or a type with a public
  // constructor without parameters; null otherwise (text, engine objects).
  static engine::Value GetDefaultValue(const engine::TypeInfo* type);
};

}  // namespace UDesign::Action
