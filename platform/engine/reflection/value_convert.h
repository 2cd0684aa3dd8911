#pragma once
// Conversions between Value and the C++ types of registered members, by the
// exact rules of reflective calls:
//   - a value type (bool, numbers, enumerations, structs) takes only a value
//     of exactly that type: null is a NullReferenceError, another type an
//     InvalidCastError;
//   - a reference type (text, engine objects, host objects) takes null as
//     null (text: the empty string) and a value of that type or a subclass;
//     anything else is an InvalidCastError;
//   - Value itself takes anything.
// The small integers are carried in Value as the kind Value gives them
// (int8/uint8/int16/uint16 as int32, uint32/uint64 as int64) and must fit.
//
// Arg<T> is defined for the stored form of a parameter type (StoredArg<A>):
// cv and references dropped, std::string_view stored as std::string.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"

namespace engine::reflection {

template <class A>
struct StoredArgOf {
  using type = std::remove_cvref_t<A>;
};
template <class A>
  requires std::is_same_v<std::remove_cvref_t<A>, std::string_view>
struct StoredArgOf<A> {
  using type = std::string;
};
template <class A>
using StoredArg = typename StoredArgOf<A>::type;

// The registered type a Value of `v`'s content has, for messages.
std::string ValueTypeName(const Value& v);
[[noreturn]] void ThrowConvert(const Value& from, const TypeInfo* to, const char* cpp_name);
[[noreturn]] void ThrowNullValue(const TypeInfo* to, const char* cpp_name);

template <class T>
struct IsRefType : std::false_type {};
template <class T>
struct IsRefType<Ref<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsSharedType : std::false_type {};
template <class T>
struct IsSharedType<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};

// Value types and structs: boxed, exact.
template <class T>
struct Arg {
  static const TypeInfo* Type() { return TypeRegistry::Of<T>(); }
  static bool Accepts(const Value& v) { return v.Is<T>(); }
  static T From(const Value& v) {
    if (auto b = v.AsHost<Boxed<T>>()) return b->Get();
    if (v.IsNull()) ThrowNullValue(Type(), typeid(T).name());
    ThrowConvert(v, Type(), typeid(T).name());
  }
  static Value To(T v) { return Value::Box(std::move(v)); }
};

// The kinds Value carries directly.
template <class T>
  requires(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
           std::is_same_v<T, float> || std::is_same_v<T, double>)
struct Arg<T> {
  static const TypeInfo* Type() { return TypeRegistry::Of<T>(); }
  static bool Accepts(const Value& v) { return v.TryGet<T>() != nullptr; }
  static T From(const Value& v) {
    if (const T* p = v.TryGet<T>()) return *p;
    if (v.IsNull()) ThrowNullValue(Type(), typeid(T).name());
    ThrowConvert(v, Type(), typeid(T).name());
  }
  static Value To(T v) { return Value(v); }
};

// Small and unsigned integers, carried as the kind Value gives them.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, int32_t> && !std::is_same_v<T, int64_t>)
struct Arg<T> {
  using Carrier = std::conditional_t<(sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)), int32_t, int64_t>;
  static const TypeInfo* Type() { return TypeRegistry::Of<T>(); }
  static bool Fits(Carrier c) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      return true;  // an int64 carries the bits of a uint64
    } else {
      return c >= static_cast<Carrier>(std::numeric_limits<T>::min()) &&
             c <= static_cast<Carrier>(std::numeric_limits<T>::max());
    }
  }
  static bool Accepts(const Value& v) {
    const Carrier* p = v.TryGet<Carrier>();
    return p && Fits(*p);
  }
  static T From(const Value& v) {
    if (const Carrier* p = v.TryGet<Carrier>()) {
      if (Fits(*p)) return static_cast<T>(*p);
    }
    if (v.IsNull()) ThrowNullValue(Type(), typeid(T).name());
    ThrowConvert(v, Type(), typeid(T).name());
  }
  static Value To(T v) { return Value(v); }
};

// Text: a reference type; null reads as the empty string.
template <>
struct Arg<std::string> {
  static const TypeInfo* Type() { return &TypeRegistry::String(); }
  static bool Accepts(const Value& v) { return v.IsNull() || v.TryGet<std::string>() != nullptr; }
  static std::string From(const Value& v) {
    if (const std::string* p = v.TryGet<std::string>()) return *p;
    if (v.IsNull()) return {};
    ThrowConvert(v, Type(), "std::string");
  }
  static Value To(std::string v) { return Value(std::move(v)); }
};

// Any value.
template <>
struct Arg<Value> {
  static const TypeInfo* Type() { return &TypeRegistry::SystemObject(); }
  static bool Accepts(const Value&) { return true; }
  static Value From(const Value& v) { return v; }
  static Value To(Value v) { return v; }
};

// Engine objects by pointer.
template <class T>
  requires std::is_base_of_v<Object, T>
struct Arg<T*> {
  static const TypeInfo* Type() { return TypeRegistry::Of<std::remove_cv_t<T>>(); }
  static bool Accepts(const Value& v) {
    if (v.IsNull()) return true;
    auto* r = v.TryGet<Ref<Object>>();
    return r && dynamic_cast<T*>(r->Get()) != nullptr;
  }
  static T* From(const Value& v) {
    if (v.IsNull()) return nullptr;
    if (auto* r = v.TryGet<Ref<Object>>()) {
      if (T* t = dynamic_cast<T*>(r->Get())) return t;
    }
    ThrowConvert(v, Type(), typeid(T).name());
  }
  static Value To(T* p) { return p ? Value(Ref<Object>(const_cast<std::remove_cv_t<T>*>(p))) : Value(); }
};

// Engine objects by Ref.
template <class T>
struct Arg<Ref<T>> {
  static const TypeInfo* Type() { return TypeRegistry::Of<std::remove_cv_t<T>>(); }
  static bool Accepts(const Value& v) { return Arg<T*>::Accepts(v); }
  static Ref<T> From(const Value& v) { return Ref<T>(Arg<T*>::From(v)); }
  static Value To(const Ref<T>& r) { return r.Get() ? Value(Ref<Object>(r)) : Value(); }
};

// Host objects by shared pointer.
template <class T>
  requires std::is_base_of_v<HostObject, T>
struct Arg<std::shared_ptr<T>> {
  static const TypeInfo* Type() { return TypeRegistry::Of<T>(); }
  static bool Accepts(const Value& v) { return v.IsNull() || v.AsHost<T>() != nullptr; }
  static std::shared_ptr<T> From(const Value& v) {
    if (v.IsNull()) return nullptr;
    if (auto h = v.AsHost<T>()) return h;
    ThrowConvert(v, Type(), typeid(T).name());
  }
  static Value To(std::shared_ptr<T> h) { return Value(std::move(h)); }
};

// The registered type of a parameter or result type A (as written in the signature).
template <class A>
const TypeInfo* ParamType() {
  return Arg<StoredArg<A>>::Type();
}

// Boxes a member's result.
template <class R>
Value ToValue(R&& r) {
  using S = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<S, std::string_view>) {
    return Value(std::string(r));
  } else if constexpr (std::is_same_v<S, const char*> || std::is_same_v<S, char*>) {
    return r ? Value(std::string(r)) : Value();
  } else {
    return Arg<S>::To(std::forward<R>(r));
  }
}

// Hands a stored argument to a parameter declared as A.
template <class A>
decltype(auto) PassArg(StoredArg<A>& stored) {
  if constexpr (std::is_lvalue_reference_v<A>) {
    return static_cast<StoredArg<A>&>(stored);
  } else {
    return static_cast<StoredArg<A>&&>(stored);
  }
}

}  // namespace engine::reflection
