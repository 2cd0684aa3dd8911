#pragma once
// Value: the dynamically typed value of promise results, reflective and
// callback-record arguments and script values. It holds exactly one of:
// null, bool, int32, int64, float, double, string, a Ref to an engine Object
// (reads null once the object is destroyed), or a shared HostObject (boxed
// structs and enumerations, byte arrays, errors, script references).
//
// Access is by exact kind: As<int32_t>() of an int64 is an InvalidCastError,
// As<int32_t>() of null a NullReferenceError; reference kinds (Ref, shared_ptr)
// read null as null.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"

namespace engine {

// Base of every non-engine object a Value can hold.
class HostObject : public std::enable_shared_from_this<HostObject> {
 public:
  virtual ~HostObject() = default;
  // The default text of the object: its type's full name, or "HostObject".
  virtual std::string ToString() const;
  // Text for a format item's specifier ("{0:F2}"); the default ignores the specifier.
  virtual std::string ToString(std::string_view format) const;
  // Registered type of the object, or null.
  virtual const TypeInfo* GetTypeInfo() const { return nullptr; }
  // Value equality; the default is identity.
  virtual bool Equals(const HostObject& other) const { return this == &other; }
};

namespace detail {
template <class T>
concept HasToString = requires(const T& t) {
  { t.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToStringFormat = requires(const T& t, std::string_view f) {
  { t.ToString(f) } -> std::convertible_to<std::string>;
};
template <class T>
concept Comparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};
// Comparable, looking through vectors, whose == compiles only when their elements' does.
template <class T>
struct ComparableValue : std::bool_constant<Comparable<T>> {};
template <class T, class A>
struct ComparableValue<std::vector<T, A>> : ComparableValue<T> {};
template <class T>
concept EqualityComparable = ComparableValue<T>::value;
std::string BoxedEnumText(const TypeInfo* type, int64_t value);
std::string BoxedEnumText(const TypeInfo* type, int64_t value, std::string_view format);
}  // namespace detail

// A boxed struct or enumeration. The text of a boxed enumeration is its value's
// registered name (its number when it has none); a struct's is its ToString()
// when it has one, else its registered type's full name.
template <class T>
class Boxed : public HostObject {
 public:
  explicit Boxed(T value) : value_(std::move(value)) {}
  const T& Get() const { return value_; }
  T& Get() { return value_; }

  std::string ToString() const override {
    if constexpr (std::is_enum_v<T>) {
      return detail::BoxedEnumText(GetTypeInfo(), static_cast<int64_t>(value_));
    } else if constexpr (detail::HasToString<T>) {
      return std::string(value_.ToString());
    } else {
      return HostObject::ToString();
    }
  }
  std::string ToString(std::string_view format) const override {
    if (format.empty()) return ToString();
    if constexpr (std::is_enum_v<T>) {
      return detail::BoxedEnumText(GetTypeInfo(), static_cast<int64_t>(value_), format);
    } else if constexpr (detail::HasToStringFormat<T>) {
      return std::string(value_.ToString(format));
    } else {
      return ToString();
    }
  }
  const TypeInfo* GetTypeInfo() const override { return TypeRegistry::Of<T>(); }
  bool Equals(const HostObject& other) const override {
    if constexpr (detail::EqualityComparable<T>) {
      auto* o = dynamic_cast<const Boxed<T>*>(&other);
      return o && static_cast<bool>(o->value_ == value_);
    } else {
      return this == &other;
    }
  }

 private:
  T value_;
};

// A byte array (System.Byte[]): shared, mutable bytes.
class ByteArray : public HostObject {
 public:
  ByteArray() = default;
  explicit ByteArray(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  ByteArray(const void* data, size_t size);
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  std::string ToString() const override { return "System.Byte[]"; }
  const TypeInfo* GetTypeInfo() const override;

 private:
  std::vector<uint8_t> bytes_;
};

// An error carried as a value (a promise's rejection reason, for example).
class ErrorObject : public HostObject {
 public:
  explicit ErrorObject(std::exception_ptr error);
  const std::exception_ptr& Error() const { return error_; }
  // The error's message; "" for a non-std error.
  std::string Message() const;
  // The error's type name ("System.InvalidOperationException").
  std::string TypeName() const;
  // "<type name>: <message>".
  std::string ToString() const override;
  [[noreturn]] void Rethrow() const { std::rethrow_exception(error_); }

 private:
  std::exception_ptr error_;
};

enum class ValueKind { Null, Bool, Int32, Int64, Float, Double, String, Object, Host };
const char* ValueKindName(ValueKind kind);

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT
  Value(bool v) : data_(v) {}  // NOLINT
  // Integers: up to 32 bits signed (and 8/16-bit unsigned) are int32, the rest int64.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I v) {  // NOLINT
    if constexpr (sizeof(I) < 4 || (sizeof(I) == 4 && std::is_signed_v<I>)) {
      data_ = static_cast<int32_t>(v);
    } else {
      data_ = static_cast<int64_t>(v);
    }
  }
  Value(float v) : data_(v) {}  // NOLINT
  Value(double v) : data_(v) {}  // NOLINT
  Value(std::string v) : data_(std::move(v)) {}  // NOLINT
  Value(std::string_view v) : data_(std::string(v)) {}  // NOLINT
  Value(const char* v) : data_(std::string(v ? v : "")) {}  // NOLINT
  template <class T>
    requires std::is_base_of_v<Object, T>
  Value(const Ref<T>& r) : data_(Ref<Object>(r)) {}  // NOLINT
  template <class T>
    requires std::is_base_of_v<Object, T>
  Value(T* p) : data_(Ref<Object>(p)) {}  // NOLINT
  // Any other pointer would silently become a bool.
  template <class T>
    requires(!std::is_base_of_v<Object, T> && !std::is_same_v<std::remove_cv_t<T>, char>)
  Value(T*) = delete;
  template <class T>
    requires std::is_base_of_v<HostObject, T>
  Value(std::shared_ptr<T> h) {  // NOLINT
    if (h) data_ = std::shared_ptr<HostObject>(std::move(h));
  }

  // Boxes a struct or enumeration.
  template <class T>
  static Value Box(T v) {
    return Value(std::make_shared<Boxed<std::decay_t<T>>>(std::move(v)));
  }
  static Value Bytes(std::vector<uint8_t> bytes) { return Value(std::make_shared<ByteArray>(std::move(bytes))); }
  static Value FromError(std::exception_ptr e) { return Value(std::make_shared<ErrorObject>(std::move(e))); }

  // The stored kind. A Ref to a destroyed object keeps kind Object but reads null.
  ValueKind Kind() const { return static_cast<ValueKind>(data_.index()); }
  // Null, or a Ref whose object is dead.
  bool IsNull() const;
  bool IsNumber() const;

  // True when As<T>() would succeed without error on a non-null value.
  template <class T>
  bool Is() const;

  // Exact-kind access; see the header comment.
  template <class T>
  T As() const;

  // The payload if the kind is exactly T (bool, int32_t, int64_t, float, double,
  // std::string, Ref<Object>, std::shared_ptr<HostObject>); else null.
  template <class T>
  const T* TryGet() const {
    return std::get_if<T>(&data_);
  }

  // A host object of class T (Boxed<S>, ByteArray, ...) or null.
  template <class T>
    requires std::is_base_of_v<HostObject, T>
  std::shared_ptr<T> AsHost() const {
    if (auto* h = std::get_if<std::shared_ptr<HostObject>>(&data_)) return std::dynamic_pointer_cast<T>(*h);
    return nullptr;
  }

  // Invariant-culture text: "" for null, "True"/"False", numbers as the
  // general format gives them (floats 7 and doubles 15 significant digits),
  // an engine object as "<name> (<type>)", a host object its own text.
  std::string ToString() const;
  // Text under a format item's specifier, e.g. "F2" or "X4".
  std::string ToString(std::string_view format) const;

  // The registered type of the held value (null when null).
  const TypeInfo* GetTypeInfo() const;

  // Same kind and equal payload; objects by identity, host objects by Equals.
  // Two null values are equal; a dead Ref equals null.
  bool operator==(const Value& other) const;

 private:
  [[noreturn]] void ThrowNull() const;
  [[noreturn]] void ThrowCast(const char* wanted) const;

  std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Ref<Object>,
               std::shared_ptr<HostObject>>
      data_;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
}  // namespace detail

template <class T>
bool Value::Is() const {
  if (IsNull()) return false;
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    return std::holds_alternative<T>(data_);
  } else if constexpr (detail::IsRef<T>::value) {
    auto* r = std::get_if<Ref<Object>>(&data_);
    return r && dynamic_cast<typename detail::IsRef<T>::Element*>(r->Get()) != nullptr;
  } else if constexpr (detail::IsSharedPtr<T>::value) {
    return AsHost<typename detail::IsSharedPtr<T>::Element>() != nullptr;
  } else {
    return AsHost<Boxed<T>>() != nullptr;
  }
}

template <class T>
T Value::As() const {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    if (auto* p = std::get_if<T>(&data_)) return *p;
    if (IsNull()) ThrowNull();
    ThrowCast(typeid(T).name());
  } else if constexpr (detail::IsRef<T>::value) {
    using E = typename detail::IsRef<T>::Element;
    if (IsNull()) return T();
    auto* r = std::get_if<Ref<Object>>(&data_);
    if (!r) ThrowCast(typeid(E).name());
    E* e = dynamic_cast<E*>(r->Get());
    if (!e) ThrowCast(typeid(E).name());
    return T(e);
  } else if constexpr (detail::IsSharedPtr<T>::value) {
    using E = typename detail::IsSharedPtr<T>::Element;
    if (IsNull()) return T();
    auto h = AsHost<E>();
    if (!h) ThrowCast(typeid(E).name());
    return h;
  } else {
    // A boxed struct or enumeration, by value.
    if (IsNull()) ThrowNull();
    auto b = AsHost<Boxed<T>>();
    if (!b) ThrowCast(typeid(T).name());
    return b->Get();
  }
}

}  // namespace engine
