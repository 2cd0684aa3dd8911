#pragma once
// The member tables of a registered type and the handle of a live instance.
//
// A TypeInfo (base/type_info.h) owns one TypeMembers, filled once by
// TypeBuilder<T>: the methods, properties, fields and constructors the type
// declares itself (inherited members are reached through the base type), its
// stored fields with their JSON read and write, its after-load and
// before-save hooks, its factory and copy. Only what is registered here is
// reachable by name from data or scripts.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"

namespace engine {

using Json = nlohmann::ordered_json;

class Component;
class BoundInvoker;
class ReadContext;
class WriteContext;
class CallStack;
struct PlainVm;
struct StackSlot;
struct PlainOut;

// The registered type of an engine object's dynamic class: its exact class
// when registered, else the nearest registered base (the engine's Object type
// at worst). Cached per C++ class.
const TypeInfo* RuntimeTypeOf(const Object& object);
// Whether `object` can stand where a `wanted` is expected (null object or
// null / Object / System.Object wanted: always).
bool IsObjectOfType(const Object* object, const TypeInfo* wanted);

// A live instance of a registered type: its address, seen as its registered
// run-time type, and what tells whether it is still alive (engine objects) or
// keeps it alive (host objects).
class Instance {
 public:
  Instance() = default;
  // An engine object at its run-time type; null gives an empty instance.
  static Instance OfObject(Object* object);
  // A host object or boxed value held by `value`, or the engine object it refers to.
  static Instance FromValue(const Value& value);
  // A plain C++ object of a registered type; the caller keeps it alive.
  template <class T>
  static Instance Of(T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return OfObject(const_cast<std::remove_cv_t<T>*>(p));
    } else {
      Instance i;
      i.ptr_ = const_cast<std::remove_cv_t<T>*>(p);
      i.type_ = p ? TypeRegistry::Of<std::remove_cv_t<T>>() : nullptr;
      return i;
    }
  }
  // An address of `type` (the caller keeps the object alive).
  static Instance Raw(void* p, const TypeInfo* type);

  bool IsNull() const { return ptr_ == nullptr; }
  // Not null, and its engine object (if any) not destroyed.
  bool IsAlive() const { return ptr_ && (!life_ || life_->alive); }
  const TypeInfo* Type() const { return type_; }
  void* Ptr() const { return ptr_; }
  // The engine object, when the instance is one.
  Object* AsObject() const { return IsAlive() ? object_ : nullptr; }
  // This instance's address seen as `base` (its own type or one of its
  // bases); null when it is neither, or dead.
  void* As(const TypeInfo* base) const;
  // The instance as a Value (engine objects as Ref, host objects shared).
  Value ToValue() const;

 private:
  void* ptr_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Object* object_ = nullptr;
  std::shared_ptr<detail::LifeToken> life_;
  std::shared_ptr<HostObject> host_;
};

// A parameter: its name and its registered type, resolved on first use (so
// that types may register in any order).
class ParamInfo {
 public:
  ParamInfo(std::string name, const TypeInfo* (*resolve)()) : name_(std::move(name)), resolve_(resolve) {}
  ParamInfo(const ParamInfo& o) : name_(o.name_), out_(o.out_), resolve_(o.resolve_), cached_(o.cached_.load()) {}
  ParamInfo& operator=(const ParamInfo&) = delete;

  const std::string& Name() const { return name_; }
  // Null when the C++ type was never registered.
  const TypeInfo* Type() const;
  // An out parameter (Out<T>): a script passes nothing for it and gets it back as an extra result.
  bool IsOut() const { return out_; }
  void SetOut(bool out) { out_ = out; }

 private:
  std::string name_;
  bool out_ = false;
  const TypeInfo* (*resolve_)() = nullptr;
  mutable std::atomic<const TypeInfo*> cached_{nullptr};
};

// Raw call forms the builder makes. `self` points at an object of the
// declaring type (null for static members).
using RawInvoke = std::function<Value(void* self, std::span<const Value> args)>;
using RawBind = std::function<std::unique_ptr<BoundInvoker>(void* self, const Instance& keeper)>;
using RawGet = std::function<Value(void* self)>;
using RawSet = std::function<void(void* self, const Value& value)>;
// Typed forms over a script stack (platform/engine/reflection/stack_call.h):
// an invoke returns its result count or -1 when the arguments do not convert;
// a setter takes the value as argument 0 and returns false when it does not convert.
using RawStackInvoke = std::function<int(void* self, CallStack& stack)>;
using RawStackGet = std::function<void(void* self, CallStack& stack)>;
using RawStackSet = std::function<bool(void* self, CallStack& stack)>;
// The plain form of a member whose parameters and result are numbers,
// booleans, enumerations or text (see reflection::PlainThunk): `callee` is the
// member's own call object; the arguments are in `args`, one slot each.
using RawPlainInvoke = int (*)(const void* callee, void* self, const StackSlot* args, PlainOut& out, void* vm,
                               const PlainVm& api);

class MethodInfo {
 public:
  const std::string& Name() const { return name_; }
  const TypeInfo* DeclaringType() const { return declaring_; }
  const std::vector<ParamInfo>& Parameters() const { return params_; }
  int ParameterCount() const { return static_cast<int>(params_.size()); }
  const TypeInfo* ParameterType(int i) const { return params_[static_cast<size_t>(i)].Type(); }
  // Null for a method without result.
  const TypeInfo* ReturnType() const { return return_type_ ? return_type_() : nullptr; }
  bool ReturnsVoid() const { return returns_void_; }
  bool IsStatic() const { return static_; }
  // The getter or setter of a property ("get_x", "set_x"): found by name like
  // any method, listed by the script API as the property instead.
  bool IsAccessor() const { return accessor_; }

  // Exactly these parameter types, in order (a null type matches nothing).
  bool Matches(std::span<const TypeInfo* const> types) const;
  // Whether `args` convert to the parameters by the exact rules (count included).
  bool Accepts(std::span<const Value> args) const;

  // Calls the method on `self` (ignored when static) with exactly
  // ParameterCount() arguments converted by the exact rules. An empty self is
  // a NullReferenceError, a destroyed one a MissingReferenceError, one of
  // another type an InvalidCastError, a wrong count an ArgumentError. Errors
  // of the method itself propagate unchanged.
  Value Invoke(const Instance& self, std::span<const Value> args) const;
  // A typed invoker bound to `self`: BoundAction<A...> for a method without
  // result, BoundFunc<A..., R> with one (see bound_invoker.h).
  std::unique_ptr<BoundInvoker> Bind(const Instance& self) const;
  // The typed call over a script stack: `self` is the instance seen as the
  // declaring type (ignored when static). See RawStackInvoke.
  int InvokeStack(void* self, CallStack& stack) const { return stack_invoke_(self, stack); }
  // Arguments a script passes (out parameters excluded).
  int InCount() const { return in_count_; }
  // Whether the method has a plain form: its parameters are all numbers,
  // booleans, enumerations or text, and so is its result (or it has none; no
  // out parameter).
  bool IsPlain() const { return plain_ != nullptr; }
  // The plain call: takes InCount() arguments from `args` (read by the
  // caller), calls and gives a number or boolean result in `out` (a text
  // result is pushed on `vm`); the result count (0 or 1) or -1 when an
  // argument does not convert by the exact rules (nothing called, nothing pushed).
  int InvokePlain(void* self, const StackSlot* args, PlainOut& out, void* vm, const PlainVm& api) const {
    return plain_(plain_callee_.get(), self, args, out, vm, api);
  }

  // "System.Void SetActive(System.Boolean)".
  std::string ToString() const;

 private:
  friend struct detail::TypeInfoAccess;
  template <class T>
  friend class TypeBuilder;
  MethodInfo() = default;
  void* SelfFor(const Instance& self) const;

  std::string name_;
  const TypeInfo* declaring_ = nullptr;
  std::vector<ParamInfo> params_;
  const TypeInfo* (*return_type_)() = nullptr;
  bool returns_void_ = true;
  bool static_ = false;
  bool accessor_ = false;
  RawInvoke invoke_;
  RawBind bind_;
  RawStackInvoke stack_invoke_;
  int in_count_ = 0;
  RawPlainInvoke plain_ = nullptr;
  std::shared_ptr<const void> plain_callee_;
};

// A property or a field.
class PropertyInfo {
 public:
  const std::string& Name() const { return name_; }
  const TypeInfo* DeclaringType() const { return declaring_; }
  const TypeInfo* Type() const { return type_ ? type_() : nullptr; }
  bool IsField() const { return field_; }
  bool IsStatic() const { return static_; }
  bool IsConstant() const { return constant_; }
  bool CanRead() const { return static_cast<bool>(get_); }
  bool CanWrite() const { return static_cast<bool>(set_); }

  // Reads or writes on `self` (ignored when static); the same instance rules as
  // MethodInfo::Invoke. Reading a write-only or writing a read-only member is a
  // NotSupportedError; a value of the wrong type is an InvalidCastError.
  Value GetValue(const Instance& self) const;
  void SetValue(const Instance& self, const Value& value) const;
  // Typed forms over a script stack (`self` seen as the declaring type). A
  // property of a callback type has no script getter: scripts only assign it.
  bool CanScriptRead() const { return static_cast<bool>(stack_get_); }
  bool CanScriptWrite() const { return static_cast<bool>(stack_set_); }
  void GetStack(void* self, CallStack& stack) const { stack_get_(self, stack); }
  bool SetStack(void* self, CallStack& stack) const { return stack_set_(self, stack); }

 private:
  friend struct detail::TypeInfoAccess;
  template <class T>
  friend class TypeBuilder;
  PropertyInfo() = default;
  void* SelfFor(const Instance& self) const;

  std::string name_;
  const TypeInfo* declaring_ = nullptr;
  const TypeInfo* (*type_)() = nullptr;
  bool field_ = false;
  bool static_ = false;
  bool constant_ = false;
  RawGet get_;
  RawSet set_;
  RawStackGet stack_get_;
  RawStackSet stack_set_;
};

// A public constructor: makes a new value of the type (value types and plain
// classes boxed, host classes shared) from exact arguments.
class ConstructorInfo {
 public:
  const TypeInfo* DeclaringType() const { return declaring_; }
  const std::vector<ParamInfo>& Parameters() const { return params_; }
  int ParameterCount() const { return static_cast<int>(params_.size()); }
  bool Matches(std::span<const TypeInfo* const> types) const;
  bool Accepts(std::span<const Value> args) const;
  Value Invoke(std::span<const Value> args) const;
  // Pushes the new value; -1 when the arguments do not convert.
  int InvokeStack(CallStack& stack) const { return stack_invoke_(nullptr, stack); }

 private:
  friend struct detail::TypeInfoAccess;
  template <class T>
  friend class TypeBuilder;
  ConstructorInfo() = default;

  const TypeInfo* declaring_ = nullptr;
  std::vector<ParamInfo> params_;
  std::function<Value(std::span<const Value> args)> invoke_;
  RawStackInvoke stack_invoke_;
};

// A stored field: its key in the data and its JSON read and write. `self`
// points at an object of the declaring type.
struct SerializedField {
  std::string name;
  std::function<void(void* self, const Json& node, ReadContext& ctx)> read;
  std::function<Json(const void* self, WriteContext& ctx)> write;
};

// What TypeBuilder<T> records about a type.
struct TypeMembers {
  bool built = false;  // a TypeBuilder has filled these tables

  std::vector<std::unique_ptr<MethodInfo>> methods;        // declared here, registration order
  std::vector<std::unique_ptr<PropertyInfo>> properties;   // declared here (fields included)
  std::vector<std::unique_ptr<ConstructorInfo>> constructors;
  std::vector<SerializedField> serialized;                 // stored fields declared here, in data order

  // The address of the base part of an object of this type (null without a base).
  void* (*to_base)(void*) = nullptr;
  // This type's address inside an engine object / a host object, or null when it is not one.
  void* (*from_object)(Object*) = nullptr;
  void* (*from_host)(HostObject*) = nullptr;

  // Factories: a component to add to a scene object (with the per-frame
  // callbacks its type has), another engine object (assets), a default value
  // (value types and plain classes, boxed; host classes shared).
  std::function<std::unique_ptr<Component>()> new_component;
  uint32_t component_callbacks = 0;
  std::function<std::unique_ptr<Object>()> new_object;
  std::function<Value()> new_value;
  // A copy of a value of this type (value types and copyable classes).
  std::function<Value(const Value&)> copy;

  // Hooks around the stored fields (self: an object of this type).
  std::function<void(void* self)> after_load;
  std::function<void(void* self)> before_save;

  // A whole value of this type as JSON and back (value types, records,
  // enumerations as their number, primitives).
  std::function<Value(const Json& node, ReadContext& ctx)> read_value;
  std::function<Json(const Value& value, WriteContext& ctx)> write_value;
  // Primitives: the invariant text parse and default text form.
  std::function<std::optional<Value>(std::string_view text)> parse;
  std::function<std::string(const Value& value)> to_text;
  // Enumerations: a boxed value from its number and back.
  std::function<Value(int64_t)> enum_box;
  std::function<std::optional<int64_t>(const Value&)> enum_unbox;
  // Whether a Value holds exactly this type (or, for references, a subclass; null included).
  std::function<bool(const Value&)> accepts;
  // Host lists whose script form is a plain array of their values, not an object (null: an object).
  std::function<const std::vector<Value>*(const HostObject&)> script_array;
};

namespace detail {
// Used by TypeBuilder and the engine's own registration.
struct TypeInfoAccess {
  static TypeMembers& Mutable(const TypeInfo& t) { return *const_cast<TypeInfo&>(t).members_; }
};
}  // namespace detail

}  // namespace engine
