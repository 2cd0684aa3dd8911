#pragma once
// One stored argument of a serialisable callback: its kind and its value,
// kept in the stored fields as the kind says (floats as their 32-bit pattern
// in the int32 fields).
//
//   kind         parameter type     stored in
//   String 0     text               _string
//   Int 1        int32              _x
//   Float 2      float              _x (bits)
//   Bool 3       bool               _x: 1 / 0, any non-zero reads true
//   Object 4     an engine object   _tarnObject; _string: the parameter
//                type (strictly derived from the engine Object type)        type's assembly-qualified name
//   Vector2 5 .. Vector4 7          _x.._w (bits)
//   Vector2Int 8, Vector3Int 9      _x.._z
//   Rect 10                         _x, _y, _z (width), _w (height), bits
//   RectInt 11                      _x, _y, _z, _w
//   Color 12, Quaternion 13         _x.._w (bits)
//   Enum 14      any enumeration    _string: its assembly-qualified name; _x: the value
//
// Stored fields: "_serializeType", "_string", "_tarnObject", "_x", "_y", "_z", "_w".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/math/color.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/rect_int.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector2_int.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector3_int.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/serialization.h"

namespace VK::Events {

enum class ArguementSerializeType : int32_t {
  String = 0,
  Int = 1,
  Float = 2,
  Bool = 3,
  Object = 4,
  Vector2 = 5,
  Vector3 = 6,
  Vector4 = 7,
  Vector2Int = 8,
  Vector3Int = 9,
  Rect = 10,
  RectInt = 11,
  Color = 12,
  Quaternion = 13,
  Enum = 14,
};
// "String", "Int", ... ; the number for a value without a name.
std::string ArguementSerializeTypeName(ArguementSerializeType kind);

class SerializableArguement : public engine::SerializationCallbacks {
 public:
  // How one kind is described, stored and read back.
  struct ArgTypeMeta {
    ArguementSerializeType serializeType;
    const engine::TypeInfo* type;
    std::function<void(SerializableArguement&, const engine::Value&)> onAssignValue;
    std::function<engine::Value(const SerializableArguement&)> onGetValue;
    // The value stored by the constructor from a parameter type.
    engine::Value defaultValue;
  };

  // For loading: kind String, every field empty.
  SerializableArguement() = default;
  // For a parameter of type `parameterType` (see the header comment):
  // engine object types give Object, enumerations Enum, the listed types their
  // kind with the default value; anything else is a NotImplementedError
  // "unsupport type:<full name>".
  explicit SerializableArguement(const engine::TypeInfo* parameterType);

  ArguementSerializeType serializeType() const { return _serializeType; }
  // The parameter type: resolved from _string for Object and Enum, else the kind's.
  const engine::TypeInfo* type() const;
  // The value, boxed.
  engine::Value objectValue() const;

  // Typed access. Setters, and the getters of stringValue and enumValue,
  // check the kind first (AssertSerializeType); the other getters read the
  // fields as they are.
  const std::string& stringValue() const;
  void set_stringValue(std::string v);
  int32_t intValue() const { return _x; }
  void set_intValue(int32_t v);
  float floatValue() const;
  void set_floatValue(float v);
  bool boolValue() const { return _x != 0; }
  void set_boolValue(bool v);
  engine::Vector2 vector2Value() const;
  void set_vector2Value(engine::Vector2 v);
  engine::Vector3 vector3Value() const;
  void set_vector3Value(engine::Vector3 v);
  engine::Vector4 vector4Value() const;
  engine::Color colorValue() const;
  void set_colorValue(engine::Color v);
  engine::Quaternion quaternionValue() const;
  void set_quaternionValue(engine::Quaternion v);
  engine::Vector2Int vector2IntValue() const { return {_x, _y}; }
  void set_vector2IntValue(engine::Vector2Int v);
  engine::Vector3Int vector3IntValue() const { return {_x, _y, _z}; }
  void set_vector3IntValue(engine::Vector3Int v);
  engine::Rect rectValue() const;
  void set_rectValue(engine::Rect v);
  engine::RectInt rectIntValue() const { return {_x, _y, _z, _w}; }
  void set_rectIntValue(engine::RectInt v);
  // The enumeration value of type() with the number _x, boxed.
  engine::Value enumValue() const;
  const engine::Ref<engine::Object>& objectReference() const { return _tarnObject; }

  // InvalidOperationError "This operation is only valid when ArguementSerializeType is {0}, current is {1}".
  void AssertSerializeType(ArguementSerializeType kind) const;

  const std::string& arguementName() const { return _arguementName; }
  void set_arguementName(std::string name) { _arguementName = std::move(name); }

  // A member-wise copy.
  SerializableArguement Clone() const { return *this; }

  // The kinds with a record, in the order Float, Int, String, Bool, Vector2,
  // Vector3, Vector4, Vector2Int, Vector3Int, Rect, RectInt, Color, Quaternion.
  static const std::vector<ArgTypeMeta>& TypeMetas();
  // The record of a kind, or null (Object and Enum have none).
  static const ArgTypeMeta* GetTypeMeta(ArguementSerializeType kind);
  // The kind of a parameter type, or null when it has no record.
  static const ArgTypeMeta* MetaOfType(const engine::TypeInfo* type);

  static const engine::TypeInfo& RegisterType();

 private:
  void StoreFloats(float x, float y, float z, float w);

  ArguementSerializeType _serializeType = ArguementSerializeType::String;
  std::string _string;
  engine::Ref<engine::Object> _tarnObject;
  int32_t _x = 0;
  int32_t _y = 0;
  int32_t _z = 0;
  int32_t _w = 0;
  std::string _arguementName;  // not stored
};

}  // namespace VK::Events
