/*
 * Gives the dynamic Value, and the host objects it can carry, their text, their registered type
 * and their equality. Each Value method switches on the stored kind: null, bool, numbers, strings
 * and engine objects are handled here, while a host object is asked through its virtual methods.
 * Boxed enumerations come back to this code through BoxedEnumText, which looks the value's name up
 * in the TypeInfo. A Ref whose object has been destroyed keeps its kind but counts as null, so
 * code that reads the payload checks for that first.
 */
#include "platform/engine/base/value.h"

#include "platform/engine/base/format.h"

namespace engine {

std::string HostObject::ToString() const {
  const TypeInfo* t = GetTypeInfo();
  return t ? t->FullName() : std::string("HostObject");
}

// The call is virtual, so a class that overrides only the plain ToString() still gives its own
// text when a specifier is passed.
std::string HostObject::ToString(std::string_view) const { return ToString(); }

namespace detail {
// Falls back to the decimal number when the type is not registered or no entry has the value.
std::string BoxedEnumText(const TypeInfo* type, int64_t value) {
  if (type) {
    if (auto name = type->EnumName(value)) return *name;
  }
  return std::to_string(value);
}
// Boxed handles an empty format before calling this, so an empty one here is refused like any
// longer text: "X" on 255 gives "000000FF", but "X8" throws.
std::string BoxedEnumText(const TypeInfo* type, int64_t value, std::string_view format) {
  // "G"/"F" give the name, "D" the number, "X" eight hexadecimal digits.
  if (format.size() == 1) {
    switch (format[0]) {
      case 'G': case 'g': case 'F': case 'f':
        return BoxedEnumText(type, value);
      case 'D': case 'd':
        return std::to_string(value);
      case 'X': case 'x':
        // The value is narrowed to 32 bits first, so only its low half is shown.
        return FormatNumber(static_cast<int32_t>(value), "X8");
      default:
        break;
    }
  }
  throw FormatError("Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
}
}  // namespace detail

// Copies the bytes, so the caller's buffer may go away afterwards.
ByteArray::ByteArray(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

const TypeInfo* ByteArray::GetTypeInfo() const { return &TypeRegistry::ByteArray(); }

ErrorObject::ErrorObject(std::exception_ptr error) : error_(std::move(error)) {}

std::string ErrorObject::Message() const {
  if (!error_) return "";
  // An exception_ptr cannot be inspected directly; throwing it again and catching it is how its
  // message is reached.
  try {
    std::rethrow_exception(error_);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "";
  }
}

std::string ErrorObject::TypeName() const {
  if (!error_) return "System.Exception";
  try {
    std::rethrow_exception(error_);
  } catch (const std::exception& e) {
    return ErrorTypeName(e);
  } catch (...) {
    return "System.Exception";
  }
}

std::string ErrorObject::ToString() const { return DescribeError(error_); }

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return "System.Boolean";
    case ValueKind::Int32: return "System.Int32";
    case ValueKind::Int64: return "System.Int64";
    case ValueKind::Float: return "System.Single";
    case ValueKind::Double: return "System.Double";
    case ValueKind::String: return "System.String";
    // An object kind does not say which class is held, so both object kinds give a general name;
    // Value::GetTypeInfo gives the actual type.
    case ValueKind::Object: return "TarnEngine.Object";
    case ValueKind::Host: return "System.Object";
  }
  return "?";
}

bool Value::IsNull() const {
  switch (Kind()) {
    case ValueKind::Null: return true;
    // The stored index alone cannot tell a dead Ref, so the Ref is resolved on each call.
    case ValueKind::Object: return std::get<Ref<Object>>(data_).Get() == nullptr;
    default: return false;
  }
}

bool Value::IsNumber() const {
  switch (Kind()) {
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double: return true;
    default: return false;
  }
}

void Value::ThrowNull() const { throw NullReferenceError(); }

void Value::ThrowCast(const char*) const {
  // The .NET text names neither side; keep it so callers can match it exactly.
  throw InvalidCastError();
}

std::string Value::ToString() const { return ToString(std::string_view()); }

// The specifier matters only for numbers and host objects; bools, strings and engine objects
// ignore it.
std::string Value::ToString(std::string_view format) const {
  switch (Kind()) {
    case ValueKind::Null: return "";
    case ValueKind::Bool: return std::get<bool>(data_) ? "True" : "False";
    case ValueKind::Int32: return FormatNumber(std::get<int32_t>(data_), format);
    case ValueKind::Int64: return FormatNumber(std::get<int64_t>(data_), format);
    case ValueKind::Float: return FormatNumber(std::get<float>(data_), format);
    case ValueKind::Double: return FormatNumber(std::get<double>(data_), format);
    case ValueKind::String: return std::get<std::string>(data_);
    case ValueKind::Object: {
      Object* o = std::get<Ref<Object>>(data_).Get();
      if (!o) return "";
      const TypeInfo* t = o->GetTypeInfo();
      return o->Name() + " (" + (t ? t->FullName() : std::string("TarnEngine.Object")) + ")";
    }
    // The pointer needs no check: Value's constructor leaves the value null when given an empty
    // shared_ptr.
    case ValueKind::Host: return std::get<std::shared_ptr<HostObject>>(data_)->ToString(format);
  }
  return "";
}

const TypeInfo* Value::GetTypeInfo() const {
  switch (Kind()) {
    case ValueKind::Null: return nullptr;
    case ValueKind::Bool: return &TypeRegistry::Boolean();
    case ValueKind::Int32: return &TypeRegistry::Int32();
    case ValueKind::Int64: return &TypeRegistry::Int64();
    case ValueKind::Float: return &TypeRegistry::Single();
    case ValueKind::Double: return &TypeRegistry::Double();
    case ValueKind::String: return &TypeRegistry::String();
    case ValueKind::Object: {
      Object* o = std::get<Ref<Object>>(data_).Get();
      return o ? o->GetTypeInfo() : nullptr;
    }
    case ValueKind::Host: return std::get<std::shared_ptr<HostObject>>(data_)->GetTypeInfo();
  }
  return nullptr;
}

bool Value::operator==(const Value& other) const {
  const bool a_null = IsNull(), b_null = other.IsNull();
  // Nulls are settled before kinds are compared, so a dead Ref equals a plain null although their
  // kinds differ.
  if (a_null || b_null) return a_null == b_null;
  // No numeric conversion takes place: an int32 1 and an int64 1 are unequal.
  if (Kind() != other.Kind()) return false;
  switch (Kind()) {
    case ValueKind::Object:
      return std::get<Ref<Object>>(data_).Get() == std::get<Ref<Object>>(other.data_).Get();
    case ValueKind::Host: {
      auto& a = std::get<std::shared_ptr<HostObject>>(data_);
      auto& b = std::get<std::shared_ptr<HostObject>>(other.data_);
      // The same pointer is equal at once; otherwise the left object's Equals decides.
      return a == b || a->Equals(*b);
    }
    case ValueKind::Float: {
      const float a = std::get<float>(data_), b = std::get<float>(other.data_);
      return a == b || (a != a && b != b);  // boxed NaN equals itself
    }
    case ValueKind::Double: {
      const double a = std::get<double>(data_), b = std::get<double>(other.data_);
      return a == b || (a != a && b != b);
    }
    default:
      // Both variants hold the same alternative here, so this compares the payloads alone.
      return data_ == other.data_;
  }
}

}  // namespace engine
