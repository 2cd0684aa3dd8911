#pragma once
// One stored parameter of a persistent function call: its type's
// assembly-qualified name, its value as text or JSON, or an engine object
// reference. Stored fields: "_typename", "_json", "_refValue". The value is
// rebuilt after each load:
//   primitive types (bool, 8- to 64-bit integers, char, float, double): the
//     invariant-culture parse of the text; the type's default when it fails
//   text: the text itself
//   engine object types: the reference
//   other registered types: the value read from the JSON text
// A type that does not resolve leaves the value as it was.

#include <optional>
#include <string>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/serialization.h"

namespace UDesign::Action {

class FuncParamPersistent : public engine::SerializationCallbacks {
 public:
  FuncParamPersistent() = default;

  // The parameter type (resolved from the stored name through TypeInternalUtil).
  const engine::TypeInfo* type() const;
  // Sets the type and resets the value to the type's default.
  void set_type(const engine::TypeInfo* type);
  const engine::Value& value() const { return _value; }
  void set_value(engine::Value v) { _value = std::move(v); }

  const std::string& typeName() const { return _typename; }
  // The stored text; null (nullopt) is kept apart from empty text.
  const std::optional<std::string>& json() const { return _json; }

  void OnAfterLoad() override;
  // Editor side: writes the value back into the stored fields ("type is null"
  // warning when the type does not resolve).
  void OnBeforeSave() override;

  // Whether the type is one of the primitive types.
  static bool IsPrimitive(const engine::TypeInfo* type);

  static const engine::TypeInfo& RegisterType();

 private:
  std::string _typename;
  std::optional<std::string> _json;
  engine::Ref<engine::Object> _refValue;
  engine::Value _value;  // not stored
};

}  // namespace UDesign::Action
