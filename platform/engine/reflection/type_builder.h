/*
 * Turns C++ functions, member pointers and constants into type-erased closures that all take the
 * instance as a void*, so one set of member tables can serve types of different shapes. The
 * signature traits in detail split a function type into return type, instance parameter and
 * remaining arguments; Shape then generates the call forms from those pieces. TypeBuilder collects
 * the results in its own TypeMembers and leaves the registry alone until Done(), which resolves
 * the base, registers the type, adds the type-wide operations through FillOps() and moves the
 * tables across. A base must therefore be registered before Done() runs for a type derived from
 * it. The closures outlive the builder, so they capture what they need by value and do not capture
 * the builder itself.
 */
#pragma once
// TypeBuilder<T>: registers a type with its script-visible members and its
// stored fields, in one function next to the class. Registration is explicit
// (a static that registers itself would be dropped from a static library):
// call the function from the module's registration entry point.
//
//   const engine::TypeInfo& Door::RegisterType() {
//     return engine::TypeBuilder<Door>("Castle.Door")
//         .Base<engine::Behaviour>()
//         .Method("Open", &Door::Open, {"speed"})
//         .Method<void(int)>("Lock", &Door::Lock)          // one overload of several
//         .StaticMethod("Count", &Door::Count)
//         .Property("width", &Door::Width, &Door::SetWidth)  // also get_width / set_width
//         .ReadOnly("isOpen", &Door::IsOpen)
//         .Field("label", &Door::label)                       // public field
//         .Serialized("_hinge", &Door::_hinge)                // stored field
//         .Done();
//   }
//
// Methods are given as member function pointers, or as callables whose first
// parameter is the instance (T&, const T&, T*). The kind is inferred
// (enumeration, component, class) unless set; engine object types must name
// their base. Done() registers the type (or takes an earlier registration of
// the same C++ type or name) and fills its tables once; later calls return the
// same TypeInfo and change nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/bound_invoker.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/reflection/stack_call.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/reflection/value_convert.h"

namespace engine {

namespace detail {

// ---- signatures of member function pointers and callables ----
template <class M>
struct MemberFn;
// Since C++17 noexcept is part of a function's type, so each combination of const and noexcept
// needs its own specialization. A member function with another qualifier, such as & or volatile,
// matches none of them and fails to compile, because the primary template has no definition.
#define ENGINE_MEMBER_FN(QUAL, IS_CONST)                        \
  template <class C, class R, class... A>                       \
  struct MemberFn<R (C::*)(A...) QUAL> {                        \
    using Class = C;                                            \
    using Ret = R;                                              \
    using Args = TypeList<A...>;                                \
    static constexpr bool kConst = IS_CONST;                    \
  };
ENGINE_MEMBER_FN(, false)
ENGINE_MEMBER_FN(const, true)
ENGINE_MEMBER_FN(noexcept, false)
ENGINE_MEMBER_FN(const noexcept, true)
#undef ENGINE_MEMBER_FN

template <class F>
struct Callable : MemberFn<decltype(&F::operator())> {};
// Functors and lambdas go through the primary template, which takes the address of operator(). A
// generic lambda or a functor with overloaded call operators has no single such address and is
// rejected at compile time. Plain function pointers have no operator(), hence the separate
// specializations here and for noexcept.
template <class R, class... A>
struct Callable<R (*)(A...)> {
  using Ret = R;
  using Args = TypeList<A...>;
};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> {
  using Ret = R;
  using Args = TypeList<A...>;
};

template <class L>
struct ListSize;
template <class... A>
struct ListSize<TypeList<A...>> {
  static constexpr size_t value = sizeof...(A);
};
template <class L>
struct DropFirst;
// Splits a parameter list into its head and the rest: TypeList<Door&, int, float> gives First =
// Door& and type = TypeList<int, float>. An empty list has no definition, so a callable registered
// as an instance method without an instance parameter does not compile.
template <class F, class... A>
struct DropFirst<TypeList<F, A...>> {
  using First = F;
  using type = TypeList<A...>;
};

// The instance pointer from the self parameter of a callable (T&, const T&, T*).
template <class T, class P>
decltype(auto) SelfArg(void* self) {
  // self must hold the address of the T object itself, since a cast from void* adjusts nothing.
  // Going through T* first lets the compiler apply the offset when P names a base of T. The
  // reference branch below works the same way and yields P exactly as the callable declared it.
  if constexpr (std::is_pointer_v<P>) {
    return static_cast<P>(static_cast<T*>(self));
  } else {
    return static_cast<P>(*static_cast<T*>(self));
  }
}

// Converts the arguments left to right, calls, boxes the result.
template <class R, class... A, class Call, size_t... I>
Value CallConverted(Call&& call, [[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
  // Braces matter here: braced initialization evaluates its elements left to right, while the
  // order of plain function arguments is unspecified. With two bad arguments, a conversion that
  // throws on the first is the one reported. The tuple also keeps the converted values alive until
  // the call returns, so parameters taken by reference have something to refer to. args must hold
  // at least sizeof...(A) values, as this function does not compare the counts.
  std::tuple<reflection::StoredArg<A>...> converted{reflection::Arg<reflection::StoredArg<A>>::From(args[I])...};
  if constexpr (std::is_void_v<R>) {
    call(reflection::PassArg<A>(std::get<I>(converted))...);
    return Value();
  } else {
    // A call without a result gives an empty Value in the branch above; here the result is
    // converted while the tuple is still alive, so a reference into one of the converted arguments
    // is still valid when ToValue reads it.
    return reflection::ToValue(call(reflection::PassArg<A>(std::get<I>(converted))...));
  }
}

// Generates the call forms for one signature, R being the result and A... the arguments without
// the instance. The callables given to it share one convention, call(self, args...), so static
// functions, member functions and instance callables need no separate code below.
template <class R, class... A>
struct Shape {
  template <class Call>
  static RawInvoke MakeInvoke(Call call) {
    // The outer closure owns a copy of call, because it is stored and run long after registration.
    // The inner lambda may capture by reference, since CallConverted finishes with it before
    // returning.
    return [call](void* self, std::span<const Value> args) -> Value {
      return CallConverted<R, A...>([&](auto&&... a) -> decltype(auto) { return call(self, std::forward<decltype(a)>(a)...); },
                                    args, std::index_sequence_for<A...>{});
    };
  }
  // The typed invoker of this shape, bound to self.
  template <class Call>
  static RawBind MakeBind(Call call) {
    // Binding fixes self once, so later calls through the invoker pass typed arguments and skip
    // the Value conversion. The invoker keeps self as a plain pointer and ignores the Instance
    // argument, so it is usable only while that object exists.
    return [call](void* self, const Instance&) -> std::unique_ptr<BoundInvoker> {
      if constexpr (std::is_void_v<R>) {
        return std::make_unique<BoundAction<reflection::StoredArg<A>...>>(
            [call, self](reflection::StoredArg<A>... a) { call(self, reflection::PassArg<A>(a)...); });
      } else {
        using S = reflection::StoredArg<R>;
        // The result type comes last in the BoundFunc list: a method taking A1 and A2 and
        // returning R gives BoundFunc<stored A1, stored A2, stored R>. Building S inside the
        // closure turns a returned reference into the stored form before it leaves.
        return std::make_unique<BoundFunc<reflection::StoredArg<A>..., S>>(
            [call, self](reflection::StoredArg<A>... a) -> S { return S(call(self, reflection::PassArg<A>(a)...)); });
      }
    };
  }
  // The typed call over a script stack.
  template <class Call>
  static RawStackInvoke MakeStack(Call call) {
    return [call](void* self, CallStack& s) -> int {
      // Hides self, so that CallFromStack sees a callable taking just the script arguments A....
      auto bound = [&](auto&&... a) -> decltype(auto) { return call(self, std::forward<decltype(a)>(a)...); };
      return reflection::CallFromStack<R, A...>(bound, s);
    };
  }
  static constexpr int kInCount = reflection::InCount<A...>();
  static constexpr bool kPlain = reflection::kIsPlain<R, A...>;
  // The plain thunk of a plain shape (null for the others).
  template <class Call>
  static RawPlainInvoke Plain() {
    if constexpr (kPlain) {
      return &reflection::PlainThunk<Call, R, A...>;
    } else {
      return nullptr;
    }
  }
  // Builds the parameter descriptions. Missing names are filled in by position: with names
  // {"speed"} and two parameters the result is "speed" and "arg1". Names beyond the parameter
  // count are ignored.
  static std::vector<ParamInfo> Params(const std::vector<std::string>& names) {
    std::vector<ParamInfo> out;
    // The resolvers are function pointers and are not called here, so a parameter's type does not
    // have to be registered before the method that uses it. The trailing nullptr, like the
    // trailing false in outs, keeps the array from having zero length when there are no
    // parameters; the loop stops before reaching it.
    const TypeInfo* (*resolvers[])() = {&reflection::ParamType<A>..., nullptr};
    const bool outs[] = {reflection::IsOut<reflection::StoredArg<A>>::value..., false};
    for (size_t i = 0; i < sizeof...(A); ++i) {
      out.emplace_back(i < names.size() ? names[i] : "arg" + std::to_string(i), resolvers[i]);
      out.back().SetOut(outs[i]);
    }
    return out;
  }
};

template <class R, class L>
struct ShapeOf;
template <class R, class... A>
struct ShapeOf<R, TypeList<A...>> {
  using type = Shape<R, A...>;
};

// Returns a pointer to the function that looks up the type of R, or null for void. As with
// parameters, the lookup itself is left for later, so a method may return a type that is
// registered after its own.
template <class R>
const TypeInfo* (*ReturnResolver())() {
  if constexpr (std::is_void_v<R>) {
    return nullptr;
  } else {
    return &reflection::ParamType<R>;
  }
}

[[noreturn]] void ThrowBuilderError(const std::string& type, const std::string& what);

}  // namespace detail

// Collects the description and members of T through chained calls that each return *this. The work
// ends with Done(); without it, nothing collected here reaches the registry.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string full_name) : members_(std::make_unique<TypeMembers>()) {
    desc_.full_name = std::move(full_name);
    // Just two kinds are deduced from T; any other type keeps the default of TypeDesc. A plain
    // struct that should count as a value type therefore needs ValueType(). Kind() overwrites the
    // deduced value, and the last call wins.
    if constexpr (std::is_enum_v<T>) {
      desc_.kind = TypeKind::Enum;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      desc_.kind = TypeKind::Component;
    }
  }
  TypeBuilder(const TypeBuilder&) = delete;
  TypeBuilder& operator=(const TypeBuilder&) = delete;

  // The dotted script name, when it differs from the full name.
  TypeBuilder& ScriptName(std::string name) {
    desc_.script_name = std::move(name);
    return *this;
  }
  TypeBuilder& Assembly(std::string assembly) {
    desc_.assembly = std::move(assembly);
    return *this;
  }
  TypeBuilder& Kind(TypeKind kind) {
    desc_.kind = kind;
    return *this;
  }
  TypeBuilder& ValueType() { return Kind(TypeKind::ValueType); }
  TypeBuilder& Interface() { return Kind(TypeKind::Interface); }

  // The registered base class; its members and stored fields are inherited.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() needs a base class of T");
    // Stored as a function and called in Done(), so naming a base here does not yet require it to
    // be registered.
    base_ = [] { return TypeRegistry::Of<B>(); };
    // With multiple inheritance the B part of a T may lie at a different address from the T
    // itself. The cast back to T* before the cast to B* lets the compiler apply that offset;
    // reinterpreting the void* directly as B* would give inherited members a wrong address.
    members_->to_base = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }
  TypeBuilder& Implements(const TypeInfo& iface) {
    // Keeps the address of iface, not a copy, so it has to be the registered TypeInfo itself and
    // not a temporary.
    desc_.interfaces.push_back(&iface);
    return *this;
  }

  // An enumeration value, in declaration order.
  TypeBuilder& Enum(std::string name, T value) {
    static_assert(std::is_enum_v<T>, "Enum() is for enumerations");
    // Values are widened to int64_t so that enumerations with different underlying types share one
    // table: an entry with value 3 in an enum based on uint8_t is stored as 3, and -1 in one based
    // on int stays -1.
    desc_.enum_entries.push_back({std::move(name), static_cast<int64_t>(value)});
    return *this;
  }

  // A public constructor taking A... (value types and classes boxed, host classes shared).
  template <class... A>
  TypeBuilder& Constructor(std::vector<std::string> param_names = {}) {
    static_assert(!std::is_base_of_v<Object, T>, "engine objects are not constructed by scripts or data");
    auto c = std::unique_ptr<ConstructorInfo>(new ConstructorInfo());
    // Only the parameter list of this shape is used, so void stands in as its result type; the
    // value built is described by the closures below.
    c->params_ = detail::Shape<void, A...>::Params(param_names);
    // A constructor has no instance, so this form takes arguments alone. A host class is created
    // behind a shared_ptr, and other types are built as a temporary and put in a box.
    c->invoke_ = [](std::span<const Value> args) -> Value {
      return detail::CallConverted<Value, A...>(
          [](auto&&... a) -> Value {
            if constexpr (std::is_base_of_v<HostObject, T>) {
              return Value(std::make_shared<T>(std::forward<decltype(a)>(a)...));
            } else {
              return Value::Box(T(std::forward<decltype(a)>(a)...));
            }
          },
          args, std::index_sequence_for<A...>{});
    };
    // The unnamed first parameter is the instance slot that the stack signature shares with
    // methods. Both branches return shared_ptr<HostObject>, so boxed values and host classes leave
    // through the same CallFromStack instantiation for a given A....
    c->stack_invoke_ = [](void*, CallStack& s) -> int {
      auto make = [](auto&&... a) -> std::shared_ptr<HostObject> {
        if constexpr (std::is_base_of_v<HostObject, T>) {
          return std::make_shared<T>(std::forward<decltype(a)>(a)...);
        } else {
          return std::make_shared<Boxed<T>>(T(std::forward<decltype(a)>(a)...));
        }
      };
      return reflection::CallFromStack<std::shared_ptr<HostObject>, A...>(make, s);
    };
    members_->constructors.push_back(std::move(c));
    return *this;
  }

  // A constructor entry that makes its value through `make(A...)`: for the
  // engine objects a script may create (a scene object from its name), which
  // the engine makes itself rather than through a plain constructor.
  template <class... A, class F>
  TypeBuilder& Factory(F make, std::vector<std::string> param_names = {}) {
    using R = decltype(make(std::declval<A>()...));
    auto c = std::unique_ptr<ConstructorInfo>(new ConstructorInfo());
    c->params_ = detail::Shape<void, A...>::Params(param_names);
    // A... has to be spelled out by the caller, as in Factory<std::string>(make), since it appears
    // in no parameter from which it could be deduced. The result is converted according to what
    // make returns, which need not be T.
    c->invoke_ = [make](std::span<const Value> args) -> Value {
      return detail::CallConverted<R, A...>(make, args, std::index_sequence_for<A...>{});
    };
    c->stack_invoke_ = [make](void*, CallStack& s) -> int {
      // Captures are const inside a lambda that is not mutable. The local copy gives CallFromStack
      // a non-const callable, and each call starts from the make that was registered.
      auto call = make;
      return reflection::CallFromStack<R, A...>(call, s);
    };
    members_->constructors.push_back(std::move(c));
    return *this;
  }

  // An instance method: a member function pointer of T or a base, or a
  // callable whose first parameter is the instance.
  template <class F>
    requires(!std::is_member_function_pointer_v<F>)
  TypeBuilder& Method(std::string name, F f, std::vector<std::string> param_names = {}) {
    using Sig = detail::Callable<F>;
    using Rest = typename detail::DropFirst<typename Sig::Args>;
    using SelfP = typename Rest::First;
    using ShapeT = typename detail::ShapeOf<typename Sig::Ret, typename Rest::type>::type;
    // decltype(auto) passes on a returned reference as a reference; plain auto would copy the
    // object at this step, and would not compile for a type that cannot be copied.
    auto call = [f](void* self, auto&&... a) -> decltype(auto) {
      return f(detail::SelfArg<T, SelfP>(self), std::forward<decltype(a)>(a)...);
    };
    AddMethod<typename Sig::Ret, ShapeT>(std::move(name), call, param_names, false);
    return *this;
  }
  template <class Sig, class C>
  TypeBuilder& Method(std::string name, Sig C::*pmf, std::vector<std::string> param_names = {}) {
    // For an inherited function, &Door::Open has the type of a pointer into the base that declares
    // it, so C may differ from T. The call still goes through T*, which is what self points to.
    static_assert(std::is_base_of_v<C, T>, "a member function of T or of a base of T");
    using M = detail::MemberFn<Sig C::*>;
    using ShapeT = typename detail::ShapeOf<typename M::Ret, typename M::Args>::type;
    auto call = [pmf](void* self, auto&&... a) -> decltype(auto) {
      return (static_cast<T*>(self)->*pmf)(std::forward<decltype(a)>(a)...);
    };
    AddMethod<typename M::Ret, ShapeT>(std::move(name), call, param_names, false);
    return *this;
  }
  // A static method: a function pointer or a callable.
  template <class F>
  TypeBuilder& StaticMethod(std::string name, F f, std::vector<std::string> param_names = {}) {
    using Sig = detail::Callable<F>;
    using ShapeT = typename detail::ShapeOf<typename Sig::Ret, typename Sig::Args>::type;
    // Accepts self and drops it, so static methods fit the same Shape closures as instance
    // methods. The static flag passed to AddMethod below is what tells them apart afterwards.
    auto call = [f](void*, auto&&... a) -> decltype(auto) { return f(std::forward<decltype(a)>(a)...); };
    AddMethod<typename Sig::Ret, ShapeT>(std::move(name), call, param_names, true);
    return *this;
  }

  // A property with getter and setter (member functions or callables taking
  // the instance first); also findable as the methods get_<name> and set_<name>.
  template <class G, class S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    // Property("width", ...) leaves three entries: the property "width" and the methods
    // "get_width" and "set_width". The property's type is taken from the getter's result, not from
    // the setter's parameter.
    auto* p = AddProperty(name, MakeGetter(getter), MakeSetter(setter), GetterType<G>(), false, false);
    p->stack_get_ = StackGetter(GetterCall(getter));
    p->stack_set_ = MakeStackSetter(setter);
    AddAccessors(name, getter, setter);
    return *this;
  }
  template <class G>
  TypeBuilder& ReadOnly(std::string name, G getter) {
    auto* p = AddProperty(name, MakeGetter(getter), nullptr, GetterType<G>(), false, false);
    p->stack_get_ = StackGetter(GetterCall(getter));
    AddAccessors(name, getter, nullptr);
    return *this;
  }
  template <class S>
  TypeBuilder& WriteOnly(std::string name, S setter) {
    // With no getter to ask, the type comes from the setter's value parameter.
    auto* p = AddProperty(name, nullptr, MakeSetter(setter), SetterType<S>(), false, false);
    p->stack_set_ = MakeStackSetter(setter);
    AddAccessors(name, nullptr, setter);
    return *this;
  }
  // A static property; pass nullptr for a missing getter or setter.
  template <class G, class S>
  TypeBuilder& StaticProperty(std::string name, G getter, S setter) {
    RawGet get;
    RawSet set;
    RawStackGet stack_get;
    RawStackSet stack_set;
    // Stays null if neither accessor is given. The getter's result decides the type when there is
    // one, and the setter's parameter is consulted only without it. Static properties get no get_
    // or set_ methods, unlike the instance ones above.
    const TypeInfo* (*type)() = nullptr;
    if constexpr (!std::is_null_pointer_v<G>) {
      get = [getter](void*) { return reflection::ToValue(getter()); };
      type = &reflection::ParamType<typename detail::Callable<G>::Ret>;
      stack_get = StackGetter([getter](void*) -> decltype(auto) { return getter(); });
    }
    // A static setter has no instance parameter, so its first parameter is already the value. In
    // the instance setters the value comes second, after the object.
    if constexpr (!std::is_null_pointer_v<S>) {
      using V = typename detail::DropFirst<typename detail::Callable<S>::Args>::First;
      set = [setter](void*, const Value& v) { setter(reflection::Arg<reflection::StoredArg<V>>::From(v)); };
      if (!type) type = &reflection::ParamType<V>;
      stack_set = StackSetter<reflection::StoredArg<V>>([setter](void*, reflection::StoredArg<V>& v) { setter(std::move(v)); });
    }
    auto* p = AddProperty(name, std::move(get), std::move(set), type, false, true);
    p->stack_get_ = std::move(stack_get);
    p->stack_set_ = std::move(stack_set);
    return *this;
  }
  // A named constant, readable only.
  template <class V>
  TypeBuilder& Constant(std::string name, V value) {
    // Each closure owns its own copy of the constant, so the caller's variable may go away after
    // registration.
    auto p = AddProperty(name, [value](void*) { return reflection::ToValue(value); }, nullptr,
                         &reflection::ParamType<V>, true, true);
    p->constant_ = true;
    // The reference points at the copy held in the closure, so a large constant is not copied just
    // to be pushed. The explicit return type is needed: without it the lambda would return by
    // value.
    p->stack_get_ = StackGetter([value](void*) -> const V& { return value; });
    return *this;
  }
  // A public field: readable and writable.
  template <class F, class C>
  TypeBuilder& Field(std::string name, F C::*ptr) {
    static_assert(std::is_base_of_v<C, T>, "a field of T or of a base of T");
    AddProperty(
        name, [ptr](void* self) { return reflection::ToValue(static_cast<T*>(self)->*ptr); },
        [ptr](void* self, const Value& v) {
          static_cast<T*>(self)->*ptr = reflection::Arg<reflection::StoredArg<F>>::From(v);
        },
        &reflection::ParamType<F>, true, false);
    auto* p = members_->properties.back().get();
    // Returning const F& avoids copying the field before it is pushed; a lambda without the return
    // type would copy it.
    p->stack_get_ = StackGetter([ptr](void* self) -> const F& { return static_cast<T*>(self)->*ptr; });
    // The value is moved because it is a local of StackSetter that nobody reads afterwards.
    p->stack_set_ = StackSetter<F>([ptr](void* self, F& v) { static_cast<T*>(self)->*ptr = std::move(v); });
    return *this;
  }
  template <class F, class C>
  TypeBuilder& ReadOnlyField(std::string name, F C::*ptr) {
    static_assert(std::is_base_of_v<C, T>, "a field of T or of a base of T");
    auto* p = AddProperty(name, [ptr](void* self) { return reflection::ToValue(static_cast<T*>(self)->*ptr); },
                          nullptr, &reflection::ParamType<F>, true, false);
    p->stack_get_ = StackGetter([ptr](void* self) -> const F& { return static_cast<T*>(self)->*ptr; });
    return *this;
  }

  // A stored field under its serialised name (not visible to scripts unless
  // also registered as a Field).
  template <class F, class C>
  TypeBuilder& Serialized(std::string name, F C::*ptr) {
    static_assert(std::is_base_of_v<C, T>, "a field of T or of a base of T");
    SerializedField f;
    f.name = std::move(name);
    // Hands over the field itself, not a copy, so the reader works on the value already in the
    // object. The member pointer is formed inside the class's own registration function, which is
    // why a private field can be listed.
    f.read = [ptr](void* self, const Json& node, ReadContext& ctx) { serial::Read(node, static_cast<T*>(self)->*ptr, ctx); };
    f.write = [ptr](const void* self, WriteContext& ctx) { return serial::Write(static_cast<const T*>(self)->*ptr, ctx); };
    members_->serialized.push_back(std::move(f));
    return *this;
  }
  // A stored value kept behind accessors (a transform's position).
  template <class G, class S>
  TypeBuilder& SerializedProperty(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<typename detail::Callable<G>::Ret>;
    SerializedField f;
    f.name = std::move(name);
    // The current value is read first and used as the starting point, so parts that the node does
    // not change survive. With a position of (1, 2, 3) and a node that changes only the first
    // component to 5, the setter receives (5, 2, 3). The setter runs even when the value is
    // unchanged. The getter must accept both T& and const T&, as writing calls it on a const
    // object.
    f.read = [getter, setter](void* self, const Json& node, ReadContext& ctx) {
      T& obj = *static_cast<T*>(self);
      V v = getter(obj);
      serial::Read(node, v, ctx);
      setter(obj, v);
    };
    f.write = [getter](const void* self, WriteContext& ctx) {
      return serial::Write(V(getter(*static_cast<const T*>(self))), ctx);
    };
    members_->serialized.push_back(std::move(f));
    return *this;
  }
  // Hooks run after the stored fields are read / before they are written
  // (records deriving from SerializationCallbacks get theirs without this).
  TypeBuilder& AfterLoad(std::function<void(T&)> hook) {
    // Holds one hook: a second call replaces the first. A hook set here also replaces the
    // OnAfterLoad of a type deriving from SerializationCallbacks, because FillOps() fills the slot
    // only when it is empty. BeforeSave() works alike with OnBeforeSave.
    members_->after_load = [hook](void* self) { hook(*static_cast<T*>(self)); };
    return *this;
  }
  TypeBuilder& BeforeSave(std::function<void(T&)> hook) {
    members_->before_save = [hook](void* self) { hook(*static_cast<T*>(self)); };
    return *this;
  }

  // Host values of this type cross to scripts as a plain array of `items(value)`.
  TypeBuilder& ScriptArray(const std::vector<Value>& (*items)(const T&)) {
    static_assert(std::is_base_of_v<HostObject, T>, "ScriptArray() is for host classes");
    // The result is the address of what items returns by reference, so that vector has to outlive
    // the call, for example as a member of the value. A host object that is not a T gives null.
    members_->script_array = [items](const HostObject& h) -> const std::vector<Value>* {
      auto* t = dynamic_cast<const T*>(&h);
      return t ? &items(*t) : nullptr;
    };
    return *this;
  }

  // Runs `describe(*this)`: shared registration steps (a template base's stored fields).
  template <class F>
  TypeBuilder& Apply(F&& describe) {
    describe(*this);
    return *this;
  }

  // Registers the type (once) and returns it.
  const TypeInfo& Done() {
    // A repeated registration stops here, before the base is looked up, and whatever this builder
    // collected is dropped.
    if (const TypeInfo* existing = TypeRegistry::Of<T>(); existing && existing->Members().built) return *existing;
    if (base_) {
      desc_.base = base_();
      // Registering the derived type first ends here, so a module's entry point has to register
      // bases before the types that derive from them.
      if (!desc_.base) detail::ThrowBuilderError(desc_.full_name, "its base type is not registered yet");
    } else if constexpr (std::is_base_of_v<Object, T> && !std::is_same_v<Object, T>) {
      detail::ThrowBuilderError(desc_.full_name, "an engine object type must name its base");
    }
    const TypeInfo& type = TypeRegistry::Register<T>(desc_);
    // Register can hand back an entry that already existed under this name. If that entry belongs
    // to a different C++ type, filling it would mix the members of two classes. An entry with no
    // C++ type recorded passes the check.
    if (type.CppType() && *type.CppType() != std::type_index(typeid(T)))
      detail::ThrowBuilderError(desc_.full_name, "the name is already registered for another class");
    TypeMembers& m = detail::TypeInfoAccess::Mutable(type);
    if (m.built) return type;
    // Has to run before the move below, since it writes into members_ and looks there for hooks
    // set by AfterLoad() and BeforeSave().
    FillOps();
    // Each member points back to its declaring type. The tables hold unique_ptrs, so the infos
    // keep their addresses when the tables are moved, and these links can be set beforehand.
    for (auto& x : members_->methods) x->declaring_ = &type;
    for (auto& x : members_->properties) x->declaring_ = &type;
    for (auto& x : members_->constructors) x->declaring_ = &type;
    m = std::move(*members_);
    // Set after the move, because the assignment above replaces the whole of m, including this
    // flag.
    m.built = true;
    return type;
  }

 private:
  // Fills in one method entry with all of its call forms, each holding its own copy of call.
  // Entries are appended without comparing names, so overloads registered under one name each get
  // an entry.
  template <class R, class ShapeT, class Call>
  MethodInfo* AddMethod(std::string name, Call call, const std::vector<std::string>& param_names, bool is_static) {
    auto m = std::unique_ptr<MethodInfo>(new MethodInfo());
    m->name_ = std::move(name);
    m->params_ = ShapeT::Params(param_names);
    m->return_type_ = detail::ReturnResolver<R>();
    m->returns_void_ = std::is_void_v<R>;
    m->static_ = is_static;
    m->invoke_ = ShapeT::MakeInvoke(call);
    m->bind_ = ShapeT::MakeBind(call);
    m->stack_invoke_ = ShapeT::MakeStack(call);
    m->in_count_ = ShapeT::kInCount;
    if constexpr (ShapeT::kPlain) {
      m->plain_ = ShapeT::template Plain<Call>();
      // The plain form is a bare function pointer and cannot carry captures, so the callable it
      // needs, with its member pointer or functor, is kept beside it.
      m->plain_callee_ = std::make_shared<const Call>(call);
    }
    MethodInfo* raw = m.get();
    members_->methods.push_back(std::move(m));
    return raw;
  }

  PropertyInfo* AddProperty(const std::string& name, RawGet get, RawSet set, const TypeInfo* (*type)(), bool field,
                            bool is_static) {
    auto p = std::unique_ptr<PropertyInfo>(new PropertyInfo());
    p->name_ = name;
    p->type_ = type;
    p->field_ = field;
    p->static_ = is_static;
    p->get_ = std::move(get);
    p->set_ = std::move(set);
    // The raw pointer stays valid while the vector grows, since growth moves the unique_ptrs and
    // not the PropertyInfo objects. Callers use it to add the stack forms.
    PropertyInfo* raw = p.get();
    members_->properties.push_back(std::move(p));
    return raw;
  }

  template <class G>
  static RawGet MakeGetter(G getter) {
    if constexpr (std::is_member_function_pointer_v<G>) {
      return [getter](void* self) { return reflection::ToValue((static_cast<T*>(self)->*getter)()); };
    } else {
      using SelfP = typename detail::DropFirst<typename detail::Callable<G>::Args>::First;
      return [getter](void* self) { return reflection::ToValue(getter(detail::SelfArg<T, SelfP>(self))); };
    }
  }
  template <class S>
  static RawSet MakeSetter(S setter) {
    // The position of the value depends on the kind of setter: it is the first parameter of a
    // member function, but the second parameter of a callable, whose first is the instance. Hence
    // DropFirst is applied once here and twice below.
    if constexpr (std::is_member_function_pointer_v<S>) {
      using Arg0 = typename detail::DropFirst<typename detail::MemberFn<S>::Args>::First;
      return [setter](void* self, const Value& v) {
        (static_cast<T*>(self)->*setter)(reflection::Arg<reflection::StoredArg<Arg0>>::From(v));
      };
    } else {
      using Args = typename detail::Callable<S>::Args;
      using SelfP = typename detail::DropFirst<Args>::First;
      using V = typename detail::DropFirst<typename detail::DropFirst<Args>::type>::First;
      return [setter](void* self, const Value& v) {
        setter(detail::SelfArg<T, SelfP>(self), reflection::Arg<reflection::StoredArg<V>>::From(v));
      };
    }
  }
  // The getter as a call on self, for the stack forms.
  template <class G>
  static auto GetterCall(G getter) {
    if constexpr (std::is_member_function_pointer_v<G>) {
      return [getter](void* self) -> decltype(auto) { return (static_cast<T*>(self)->*getter)(); };
    } else {
      using SelfP = typename detail::DropFirst<typename detail::Callable<G>::Args>::First;
      return [getter](void* self) -> decltype(auto) { return getter(detail::SelfArg<T, SelfP>(self)); };
    }
  }
  template <class Get>
  static RawStackGet StackGetter(Get get) {
    using S = std::remove_cvref_t<decltype(get(nullptr))>;
    // get(nullptr) appears inside decltype only, to name the result type; it is not executed. A
    // null result here leaves the property without a stack getter.
    if constexpr (reflection::IsCallback<S>::value) {
      return nullptr;  // callbacks are assigned by scripts, never read
    } else {
      return [get](void* self, CallStack& s) { reflection::PushResult<decltype(get(nullptr))>(s, get(self)); };
    }
  }
  // `set(self, V&)` after reading V from argument 0.
  template <class V, class Set>
  static RawStackSet StackSetter(Set set) {
    return [set](void* self, CallStack& s) -> bool {
      V v{};
      // On a failed read the setter is not called, so the object stays as it was and the caller
      // sees false. V must be default-constructible, because it exists before the argument is read
      // into it.
      if (!reflection::StackArg<V>::Get(s, 0, v)) return false;
      set(self, v);
      return true;
    };
  }
  template <class S>
  static RawStackSet MakeStackSetter(S setter) {
    if constexpr (std::is_member_function_pointer_v<S>) {
      using V = reflection::StoredArg<typename detail::DropFirst<typename detail::MemberFn<S>::Args>::First>;
      return StackSetter<V>([setter](void* self, V& v) { (static_cast<T*>(self)->*setter)(std::move(v)); });
    } else {
      using Args = typename detail::Callable<S>::Args;
      using SelfP = typename detail::DropFirst<Args>::First;
      using V = reflection::StoredArg<typename detail::DropFirst<typename detail::DropFirst<Args>::type>::First>;
      return StackSetter<V>([setter](void* self, V& v) { setter(detail::SelfArg<T, SelfP>(self), std::move(v)); });
    }
  }
  // Read from the inside out: a function without parameters that returns a pointer to a function
  // returning const TypeInfo*. The address is handed on without calling ParamType.
  template <class G>
  static const TypeInfo* (*GetterType())() {
    if constexpr (std::is_member_function_pointer_v<G>) {
      return &reflection::ParamType<typename detail::MemberFn<G>::Ret>;
    } else {
      return &reflection::ParamType<typename detail::Callable<G>::Ret>;
    }
  }
  template <class S>
  static const TypeInfo* (*SetterType())() {
    if constexpr (std::is_member_function_pointer_v<S>) {
      return &reflection::ParamType<typename detail::DropFirst<typename detail::MemberFn<S>::Args>::First>;
    } else {
      using Args = typename detail::Callable<S>::Args;
      return &reflection::ParamType<typename detail::DropFirst<typename detail::DropFirst<Args>::type>::First>;
    }
  }
  template <class G, class S>
  void AddAccessors(const std::string& name, G getter, S setter) {
    if constexpr (!std::is_null_pointer_v<G>) {
      // Passing nullptr for a missing accessor makes its type nullptr_t, so the block for it is
      // not compiled. Method() appends exactly one entry, which is why back() is the one to mark.
      Method("get_" + name, getter);
      members_->methods.back()->accessor_ = true;
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      Method("set_" + name, setter, {"value"});
      members_->methods.back()->accessor_ = true;
    }
  }

  // Fills the operations that depend on the whole type: recovering a T* from an engine object or
  // box, creating, copying and storing values. Operations that T cannot support, such as creating
  // an abstract class, are left empty, so users of the table have to test for them.
  void FillOps() {
    TypeMembers& m = *members_;
    if constexpr (std::is_base_of_v<Object, T>) {
      // dynamic_cast gives null for an object of another class and the correct T address
      // otherwise, which is what the member closures expect as self.
      m.from_object = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
      m.accepts = [](const Value& v) { return reflection::Arg<T*>::Accepts(v); };
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        if constexpr (std::is_base_of_v<Component, T>) {
          m.new_component = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
          m.component_callbacks = detail::CallbacksOf<T>();
        } else {
          m.new_object = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
        }
      }
    } else {
      if constexpr (std::is_base_of_v<HostObject, T>) {
        m.from_host = [](HostObject* h) -> void* { return dynamic_cast<T*>(h); };
        m.accepts = [](const Value& v) { return reflection::Arg<std::shared_ptr<T>>::Accepts(v); };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
          m.new_value = [] { return Value(std::make_shared<T>()); };
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
          m.copy = [](const Value& v) -> Value {
            auto h = v.AsHost<T>();
            // Copies the object itself, so the new Value does not share state with the old one
            // through the same shared_ptr. An empty or foreign Value gives an empty one.
            return h ? Value(std::make_shared<T>(*h)) : Value();
          };
        // A host class as a whole value: its stored fields (null reads as null).
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
          m.read_value = [](const Json& node, ReadContext& ctx) -> Value {
            if (node.is_null()) return Value();
            // Starts from a default-constructed object, so fields that the node does not mention
            // keep their defaults.
            auto h = std::make_shared<T>();
            if (const TypeInfo* t = TypeRegistry::Of<T>()) ReadFields(*t, h.get(), node, ctx);
            return Value(std::shared_ptr<HostObject>(std::move(h)));
          };
        m.write_value = [](const Value& v, WriteContext& ctx) -> Json {
          auto h = v.AsHost<T>();
          const TypeInfo* t = TypeRegistry::Of<T>();
          return (h && t) ? WriteFields(*t, h.get(), ctx) : Json();
        };
      } else if constexpr (!std::is_abstract_v<T>) {
        // Types that are not host classes live inside Boxed<T>. The address returned is that of
        // the value in the box, so a method called on it changes the box's contents and not a
        // copy.
        m.from_host = [](HostObject* h) -> void* {
          auto* b = dynamic_cast<Boxed<T>*>(h);
          return b ? &b->Get() : nullptr;
        };
        m.accepts = [](const Value& v) { return v.AsHost<Boxed<T>>() != nullptr; };
        if constexpr (std::is_default_constructible_v<T> && std::is_move_constructible_v<T>)
          m.new_value = [] { return Value::Box(T{}); };
        if constexpr (std::is_copy_constructible_v<T>)
          m.copy = [](const Value& v) -> Value {
            auto b = v.AsHost<Boxed<T>>();
            return b ? Value::Box(T(b->Get())) : Value();
          };
      }
      if constexpr (std::is_enum_v<T>) {
        // The number is converted without looking it up in the enumeration's entries, so one with
        // no named entry is boxed as it is. Unboxing gives nullopt for a value of another type.
        m.enum_box = [](int64_t n) { return Value::Box(static_cast<T>(n)); };
        m.enum_unbox = [](const Value& v) -> std::optional<int64_t> {
          if (auto b = v.AsHost<Boxed<T>>()) return static_cast<int64_t>(b->Get());
          return std::nullopt;
        };
        m.read_value = [](const Json& node, ReadContext& ctx) -> Value {
          T e{};
          serial::Read(node, e, ctx);
          return Value::Box(e);
        };
        m.write_value = [](const Value& v, WriteContext&) -> Json {
          auto b = v.AsHost<Boxed<T>>();
          return b ? Json(static_cast<int64_t>(b->Get())) : Json();
        };
      } else if constexpr (std::is_class_v<T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                           std::is_move_constructible_v<T> && !std::is_base_of_v<HostObject, T>) {
        m.read_value = [](const Json& node, ReadContext& ctx) -> Value {
          // Unlike a host class, a record has no null form: a null node gives a boxed default
          // record, not an empty Value. A node such as 5 also gives the default record, but with a
          // warning first.
          T record{};
          if (node.is_object()) {
            if (const TypeInfo* t = TypeRegistry::Of<T>()) ReadFields(*t, &record, node, ctx);
          } else if (!node.is_null()) {
            serial::WarnType(ctx, "an object", node);
          }
          return Value::Box(std::move(record));
        };
        m.write_value = [](const Value& v, WriteContext& ctx) -> Json {
          auto b = v.AsHost<Boxed<T>>();
          const TypeInfo* t = TypeRegistry::Of<T>();
          return (b && t) ? WriteFields(*t, &b->Get(), ctx) : Json();
        };
      }
    }
    if constexpr (std::is_base_of_v<SerializationCallbacks, T>) {
      // The cast goes through T* because the SerializationCallbacks part may not be at the start
      // of T.
      if (!m.after_load) m.after_load = [](void* self) { static_cast<SerializationCallbacks*>(static_cast<T*>(self))->OnAfterLoad(); };
      if (!m.before_save)
        m.before_save = [](void* self) { static_cast<SerializationCallbacks*>(static_cast<T*>(self))->OnBeforeSave(); };
    }
  }

  TypeDesc desc_;
  // Null until Base() is called; Done() uses that to tell a missing base from one that is not
  // registered yet.
  const TypeInfo* (*base_)() = nullptr;
  // Gathered apart from the registry so that a repeated registration can be discarded without
  // touching the live type. Done() moves the contents out, after which the builder has nothing
  // left to register.
  std::unique_ptr<TypeMembers> members_;
};

}  // namespace engine
