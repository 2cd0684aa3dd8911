/*
 * Converts one call parameter between its live value and a storable form: a type name with either
 * a text or an object reference. The type name selects the branch in both directions: primitives
 * use their type's own text conversion, strings are kept raw, engine objects go to the reference,
 * and other types become JSON. Loading rebuilds _value from the stored fields, and saving must run
 * before they are written so that they reflect it. The type is looked up from its name on each
 * use.
 */
#include "core/action/func_param_persistent.h"

#include "core/action/type_internal_util.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Action {

using engine::TypeRegistry;
using engine::Value;

bool FuncParamPersistent::IsPrimitive(const engine::TypeInfo* t) {
  // Needed before the comparisons, since a registry lookup can itself return null and would then
  // equal a null t.
  if (!t) return false;
  // Compares addresses, which relies on one type record per type. Strings and enums are not in the
  // list and take other branches.
  return t == &TypeRegistry::Boolean() || t == &TypeRegistry::Int32() || t == &TypeRegistry::Int64() ||
         t == &TypeRegistry::Single() || t == &TypeRegistry::Double() || t == TypeRegistry::Of<uint8_t>() ||
         t == TypeRegistry::Of<int8_t>() || t == TypeRegistry::Of<int16_t>() || t == TypeRegistry::Of<uint16_t>() ||
         t == TypeRegistry::Of<uint32_t>() || t == TypeRegistry::Of<uint64_t>() || t == TypeRegistry::Of<char16_t>();
}

namespace {
// Parameters of an engine object type (the Object type itself included) keep their value as a reference.
bool IsObjectReference(const engine::TypeInfo* t) { return t == &TypeRegistry::EngineObject() || t->IsEngineObjectType(); }
}  // namespace

const engine::TypeInfo* FuncParamPersistent::type() const { return TypeInternalUtil::GetType(_typename); }

// Changing the type discards the old value for the new type's default. The stored text and
// reference stay as they were until the next save.
void FuncParamPersistent::set_type(const engine::TypeInfo* t) {
  _typename = t ? t->AssemblyQualifiedName() : std::string();
  _value = TypeInternalUtil::GetDefaultValue(t);
}

void FuncParamPersistent::OnAfterLoad() {
  const engine::TypeInfo* t = type();
  // An unresolved type name leaves _value and the stored fields untouched.
  if (!t) return;
  if (IsPrimitive(t)) {
    // Missing text, a type without a parser and text the parser rejects all end in the type's
    // default.
    auto parsed = t->Members().parse && _json ? t->Members().parse(*_json) : std::nullopt;
    _value = parsed ? *parsed : TypeInternalUtil::GetDefaultValue(t);
  } else if (t == &TypeRegistry::String()) {
    // An empty text stays an empty string, distinct from null.
    _value = _json ? Value(*_json) : Value();  // null text stays null
  } else if (IsObjectReference(t)) {
    _value = _refValue ? Value(_refValue) : Value();
  } else if (!_json || _json->empty()) {
    _value = TypeInternalUtil::GetDefaultValue(t);
  } else {
    engine::ReadContext ctx;
    ctx.where = "Reading a parameter of type " + t->FullName();
    // Malformed text comes back as a discarded node, so a bad parameter costs a warning and a
    // default value, not the whole load.
    engine::Json node = engine::serial::ParseJson(*_json);
    if (node.is_discarded()) {
      ctx.Warn("the text is not JSON: " + *_json);
      _value = TypeInternalUtil::GetDefaultValue(t);
    } else {
      _value = engine::ReadValue(*t, node, ctx);
    }
  }
}

void FuncParamPersistent::OnBeforeSave() {
  const engine::TypeInfo* t = type();
  if (!t) {
    engine::Debug::LogWarning("type is null");
    // Without a type the value cannot be turned into text, so the old text is cleared; _refValue
    // is kept.
    _json.reset();
    return;
  }
  if (IsPrimitive(t)) {
    // A null primitive is replaced in _value too, so the live value and the saved text agree.
    if (_value.IsNull()) _value = TypeInternalUtil::GetDefaultValue(t);
    _json = t->Members().to_text ? t->Members().to_text(_value) : _value.ToString();
  } else if (IsObjectReference(t)) {
    _refValue = engine::reflection::Arg<engine::Ref<engine::Object>>::From(_value);
  } else if (t == &TypeRegistry::String()) {
    // No text stands for null, which the load turns back into a null value.
    if (_value.IsNull()) _json.reset();
    else _json = engine::reflection::Arg<std::string>::From(_value);
  } else {
    // The JSON is written compactly on one line; the library's default handler would throw on
    // invalid UTF-8 instead of replacing it.
    engine::WriteContext ctx;
    ctx.where = "Saving a parameter of type " + t->FullName();
    // Text that is not UTF-8 is written with replacement characters, as the other writers do.
    _json = engine::WriteValue(*t, _value, ctx).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  }
}

const engine::TypeInfo& FuncParamPersistent::RegisterType() {
  // _value is not among the stored fields; OnAfterLoad derives it from these three.
  static const engine::TypeInfo& t = engine::TypeBuilder<FuncParamPersistent>("UDesign.Action.FuncParamPersistent")
                                         .Serialized("_typename", &FuncParamPersistent::_typename)
                                         .Serialized("_json", &FuncParamPersistent::_json)
                                         .Serialized("_refValue", &FuncParamPersistent::_refValue)
                                         .Done();
  return t;
}

}  // namespace UDesign::Action
