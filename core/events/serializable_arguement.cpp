/*
 * Stores one callback argument of varying type in a fixed set of fields: a kind, a string, an
 * object reference and four int32 slots. The constructor picks the kind from a parameter type, and
 * the typed setters and getters pack values into the slots and unpack them. A table with one row
 * per plain value kind links the kind to its engine type, accessors and default, which lets
 * objectValue and the constructor work without knowing the type. Object and Enum have no row,
 * because their type is found through the name kept in the string.
 */
#include "core/events/serializable_arguement.h"

#include "core/events/convert_util.h"
#include "core/reflection/type_caches.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/format.h"
#include "platform/engine/reflection/type_builder.h"

namespace VK::Events {

using engine::Value;
using K = ArguementSerializeType;

namespace {
// Floats travel through the int32 slots as raw bits, not as rounded numbers: 0.5f is stored as
// 1056964608 and comes back exactly.
float F(int32_t bits) { return ConvertUtil::BitConvertIntToFloat(bits); }
int32_t B(float v) { return ConvertUtil::BitConvertFloatToInt(v); }

const engine::TypeInfo* Of(K kind);

// Builds a table row from a setter and getter pair, wrapping both so that they take and return a
// boxed Value. The setter's own kind check still applies when it is called through the row.
template <class T>
SerializableArguement::ArgTypeMeta Meta(K kind, void (SerializableArguement::*set)(T), T (SerializableArguement::*get)() const,
                                        T zero) {
  return SerializableArguement::ArgTypeMeta{
      kind, engine::TypeRegistry::Of<T>(),
      [set](SerializableArguement& a, const Value& v) { (a.*set)(engine::reflection::Arg<T>::From(v)); },
      [get](const SerializableArguement& a) { return engine::reflection::Arg<T>::To((a.*get)()); },
      engine::reflection::Arg<T>::To(zero)};
}
}  // namespace

// The position in the array is the kind's numeric value, so the order here must follow the
// enumeration. A value outside the array yields its number as text, for example "15".
std::string ArguementSerializeTypeName(ArguementSerializeType kind) {
  static const char* const names[] = {"String", "Int",     "Float",      "Bool",       "Object",
                                      "Vector2", "Vector3", "Vector4",    "Vector2Int", "Vector3Int",
                                      "Rect",    "RectInt", "Color",      "Quaternion", "Enum"};
  const auto i = static_cast<int32_t>(kind);
  if (i >= 0 && i < 15) return names[i];
  return std::to_string(i);
}

// Built on the first call and kept for the life of the process, so the row pointers handed out by
// the lookups below stay valid.
const std::vector<SerializableArguement::ArgTypeMeta>& SerializableArguement::TypeMetas() {
  using A = SerializableArguement;
  static const std::vector<ArgTypeMeta> metas = [] {
    std::vector<ArgTypeMeta> m;
    m.push_back(Meta<float>(K::Float, &A::set_floatValue, &A::floatValue, 0.0f));
    m.push_back(Meta<int32_t>(K::Int, &A::set_intValue, &A::intValue, 0));
    // Text: a reference type whose default is null.
    m.push_back(ArgTypeMeta{K::String, &engine::TypeRegistry::String(),
                            [](A& a, const Value& v) { a.set_stringValue(engine::reflection::Arg<std::string>::From(v)); },
                            [](const A& a) { return Value(a.stringValue()); }, Value()});
    m.push_back(Meta<bool>(K::Bool, &A::set_boolValue, &A::boolValue, false));
    m.push_back(Meta<engine::Vector2>(K::Vector2, &A::set_vector2Value, &A::vector2Value, {}));
    m.push_back(Meta<engine::Vector3>(K::Vector3, &A::set_vector3Value, &A::vector3Value, {}));
    // Vector4 has no typed setter: its record stores the four components under its own kind.
    m.push_back(ArgTypeMeta{K::Vector4, engine::TypeRegistry::Of<engine::Vector4>(),
                            [](A& a, const Value& v) {
                              // StoreFloats does not look at the kind, so this row makes the check
                              // that a typed setter would make.
                              a.AssertSerializeType(K::Vector4);
                              const auto q = engine::reflection::Arg<engine::Vector4>::From(v);
                              a.StoreFloats(q.x, q.y, q.z, q.w);
                            },
                            [](const A& a) { return Value::Box(a.vector4Value()); }, Value::Box(engine::Vector4())});
    m.push_back(Meta<engine::Vector2Int>(K::Vector2Int, &A::set_vector2IntValue, &A::vector2IntValue, {}));
    m.push_back(Meta<engine::Vector3Int>(K::Vector3Int, &A::set_vector3IntValue, &A::vector3IntValue, {}));
    m.push_back(Meta<engine::Rect>(K::Rect, &A::set_rectValue, &A::rectValue, {}));
    m.push_back(Meta<engine::RectInt>(K::RectInt, &A::set_rectIntValue, &A::rectIntValue, {}));
    m.push_back(Meta<engine::Color>(K::Color, &A::set_colorValue, &A::colorValue, {}));
    // The default of a stored quaternion is all zeros, as every value kind's.
    m.push_back(Meta<engine::Quaternion>(K::Quaternion, &A::set_quaternionValue, &A::quaternionValue,
                                         engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f)));
    return m;
  }();
  return metas;
}

const SerializableArguement::ArgTypeMeta* SerializableArguement::GetTypeMeta(ArguementSerializeType kind) {
  for (const auto& m : TypeMetas())
    if (m.serializeType == kind) return &m;
  return nullptr;
}

// Matches by address, so a type is found only through the same TypeInfo object that its row holds.
const SerializableArguement::ArgTypeMeta* SerializableArguement::MetaOfType(const engine::TypeInfo* type) {
  if (!type) return nullptr;
  for (const auto& m : TypeMetas())
    if (m.type == type) return &m;
  return nullptr;
}

namespace {
const engine::TypeInfo* Of(K kind) {
  const auto* m = SerializableArguement::GetTypeMeta(kind);
  return m ? m->type : nullptr;
}
}  // namespace

// Object and enumeration types are tested first and keep their qualified name, which type() later
// resolves. Other types must have a row in the table; a null type fails all three tests and throws
// with an empty name.
SerializableArguement::SerializableArguement(const engine::TypeInfo* parameterType) {
  if (parameterType && parameterType->IsEngineObjectType()) {
    _serializeType = K::Object;
    _string = parameterType->AssemblyQualifiedName();
  } else if (parameterType && parameterType->IsEnum()) {
    _serializeType = K::Enum;
    _string = parameterType->AssemblyQualifiedName();
  } else if (const ArgTypeMeta* meta = MetaOfType(parameterType)) {
    // The kind must be set before the default is assigned, because the setter behind the row
    // throws when the kind differs.
    _serializeType = meta->serializeType;
    meta->onAssignValue(*this, meta->defaultValue);
  } else {
    throw engine::NotImplementedError("unsupport type:" + (parameterType ? parameterType->FullName() : std::string()));
  }
}

// For Object and Enum the name is looked up on each call; for the other kinds the type comes from
// the table, or is null when the kind has no row.
const engine::TypeInfo* SerializableArguement::type() const {
  if (_serializeType == K::Object || _serializeType == K::Enum) return VK::Reflection::TypeCaches::GetType(_string);
  return Of(_serializeType);
}

// Object and Enum are answered before the table is searched, as they have no row there. A missing
// object gives an empty Value, and so does an unknown kind.
Value SerializableArguement::objectValue() const {
  if (_serializeType == K::Object) return _tarnObject ? Value(_tarnObject) : Value();
  if (_serializeType == K::Enum) return enumValue();
  if (const ArgTypeMeta* meta = GetTypeMeta(_serializeType)) return meta->onGetValue(*this);
  return Value();
}

void SerializableArguement::AssertSerializeType(ArguementSerializeType kind) const {
  if (_serializeType != kind) {
    throw engine::InvalidOperationError(
        engine::Format("This operation is only valid when ArguementSerializeType is {0}, current is {1}",
                       ArguementSerializeTypeName(kind), ArguementSerializeTypeName(_serializeType)));
  }
}

// Writes the bits of four floats without checking the kind; callers check it first.
void SerializableArguement::StoreFloats(float x, float y, float z, float w) {
  _x = B(x);
  _y = B(y);
  _z = B(z);
  _w = B(w);
}

// Checks the kind on reading too, because for Object and Enum the same field holds a type name
// instead of text.
const std::string& SerializableArguement::stringValue() const {
  AssertSerializeType(K::String);
  return _string;
}
void SerializableArguement::set_stringValue(std::string v) {
  AssertSerializeType(K::String);
  _string = std::move(v);
}
void SerializableArguement::set_intValue(int32_t v) {
  AssertSerializeType(K::Int);
  _x = v;
}
// This getter and the vector, colour, quaternion and rectangle getters below that decode floats do
// not check the kind. They reinterpret whatever the slots hold, so the caller must know that the
// kind matches.
float SerializableArguement::floatValue() const { return F(_x); }
void SerializableArguement::set_floatValue(float v) {
  AssertSerializeType(K::Float);
  _x = B(v);
}
void SerializableArguement::set_boolValue(bool v) {
  AssertSerializeType(K::Bool);
  _x = v ? 1 : 0;
}
engine::Vector2 SerializableArguement::vector2Value() const { return {F(_x), F(_y)}; }
void SerializableArguement::set_vector2Value(engine::Vector2 v) {
  AssertSerializeType(K::Vector2);
  _x = B(v.x);
  _y = B(v.y);
}
engine::Vector3 SerializableArguement::vector3Value() const { return {F(_x), F(_y), F(_z)}; }
void SerializableArguement::set_vector3Value(engine::Vector3 v) {
  AssertSerializeType(K::Vector3);
  _x = B(v.x);
  _y = B(v.y);
  _z = B(v.z);
}
engine::Vector4 SerializableArguement::vector4Value() const { return {F(_x), F(_y), F(_z), F(_w)}; }
engine::Color SerializableArguement::colorValue() const { return {F(_x), F(_y), F(_z), F(_w)}; }
// The channels r, g, b, a take the slots x, y, z, w in that order, which colorValue relies on when
// it reads them back.
void SerializableArguement::set_colorValue(engine::Color v) {
  AssertSerializeType(K::Color);
  StoreFloats(v.r, v.g, v.b, v.a);
}
engine::Quaternion SerializableArguement::quaternionValue() const { return {F(_x), F(_y), F(_z), F(_w)}; }
void SerializableArguement::set_quaternionValue(engine::Quaternion v) {
  AssertSerializeType(K::Quaternion);
  StoreFloats(v.x, v.y, v.z, v.w);
}
// Integer kinds keep plain numbers in the slots: 3 is stored as 3, whereas the float 3 would be
// stored as 1077936128.
void SerializableArguement::set_vector2IntValue(engine::Vector2Int v) {
  AssertSerializeType(K::Vector2Int);
  _x = v.x;
  _y = v.y;
}
void SerializableArguement::set_vector3IntValue(engine::Vector3Int v) {
  AssertSerializeType(K::Vector3Int);
  _x = v.x;
  _y = v.y;
  _z = v.z;
}
engine::Rect SerializableArguement::rectValue() const { return {F(_x), F(_y), F(_z), F(_w)}; }
// The position takes the first two slots and the size the last two; rectValue reads them in the
// same order.
void SerializableArguement::set_rectValue(engine::Rect v) {
  AssertSerializeType(K::Rect);
  StoreFloats(v.x, v.y, v.width, v.height);
}
void SerializableArguement::set_rectIntValue(engine::RectInt v) {
  AssertSerializeType(K::RectInt);
  _x = v.x;
  _y = v.y;
  _z = v.width;
  _w = v.height;
}

// The slot x holds the enumeration's number, and the type found through the stored name boxes it.
// If the name resolves to no type, or to one without a boxing function, this throws.
Value SerializableArguement::enumValue() const {
  AssertSerializeType(K::Enum);
  const engine::TypeInfo* t = type();
  if (!t || !t->Members().enum_box) throw engine::ArgumentNullError("enumType");
  return t->Members().enum_box(_x);
}

const engine::TypeInfo& SerializableArguement::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    engine::TypeBuilder<ArguementSerializeType> kinds("VK.Events.ArguementSerializeType");
    // Covers the kinds from 0 (String) to 14 (Enum). The names come from the same function that
    // the error text uses, so a new kind needs both its name in that array and a higher limit
    // here.
    for (int32_t i = 0; i <= 14; ++i) kinds.Enum(ArguementSerializeTypeName(static_cast<K>(i)), static_cast<K>(i));
    // The kind enumeration is completed before the record whose first stored field has that type.
    kinds.Done();
    return engine::TypeBuilder<SerializableArguement>("VK.Events.SerializableArguement")
        .Serialized("_serializeType", &SerializableArguement::_serializeType)
        .Serialized("_string", &SerializableArguement::_string)
        .Serialized("_tarnObject", &SerializableArguement::_tarnObject)
        .Serialized("_x", &SerializableArguement::_x)
        .Serialized("_y", &SerializableArguement::_y)
        .Serialized("_z", &SerializableArguement::_z)
        .Serialized("_w", &SerializableArguement::_w)
        .Done();
  }();
  return t;
}

}  // namespace VK::Events
