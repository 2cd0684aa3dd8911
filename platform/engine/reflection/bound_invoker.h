#pragma once
// Typed invokers: a registered method bound once to its target as a callable
// of the method's exact signature, then called many times with an array of
// boxed arguments.
//
//   BoundAction<A...>     a method without result; Invoke returns null
//   BoundFunc<A..., R>    a method with result R (the last type argument);
//                         Invoke returns the result boxed
//
// Invoke converts args[i] to parameter i by the exact rules of
// value_convert.h, ignores elements beyond the parameters (fewer is an
// IndexOutOfRangeError) and calls the callable; errors of the method
// propagate unchanged. An engine target is held by its life token: calling it
// once it is destroyed is a MissingReferenceError. Make them with
// MethodInfo::Bind.

#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

#include "platform/engine/base/errors.h"
#include "platform/engine/base/value.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/reflection/value_convert.h"

namespace engine {

class BoundInvoker {
 public:
  virtual ~BoundInvoker() = default;
  // See the header comment.
  virtual Value Invoke(std::span<const Value> args) = 0;
  virtual int ParameterCount() const = 0;
  virtual bool ReturnsVoid() const = 0;

  // The method and target it is bound to (null / empty for an unbound invoker).
  const MethodInfo* Method() const { return method_; }
  const Instance& Target() const { return target_; }

  void BindTo(const MethodInfo* method, Instance target) {
    method_ = method;
    target_ = std::move(target);
  }

 protected:
  // Throws when the bound engine target has been destroyed.
  void CheckTarget() const {
    if (!target_.IsNull() && !target_.IsAlive())
      throw MissingReferenceError("The object you are trying to access has been destroyed or was never set.");
  }
  static void CheckCount(size_t have, size_t need) {
    if (have < need) throw IndexOutOfRangeError();
  }

 private:
  const MethodInfo* method_ = nullptr;
  Instance target_;
};

template <class... A>
class BoundAction final : public BoundInvoker {
 public:
  using Action = std::function<void(A...)>;

  // No target and no method; invoking it is a NullReferenceError.
  BoundAction() = default;
  explicit BoundAction(Action action) : _action(std::move(action)) {}

  Value Invoke(std::span<const Value> args) override {
    CheckCount(args.size(), sizeof...(A));
    CheckTarget();
    if (!_action) throw NullReferenceError();
    Call(args, std::index_sequence_for<A...>{});
    return {};
  }
  int ParameterCount() const override { return static_cast<int>(sizeof...(A)); }
  bool ReturnsVoid() const override { return true; }

  // The callable bound to the target.
  Action _action;

 private:
  template <size_t... I>
  void Call([[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
    // Braced initialisation converts the arguments left to right.
    std::tuple<A...> converted{reflection::Arg<A>::From(args[I])...};
    _action(std::move(std::get<I>(converted))...);
  }
};

namespace detail {
template <class... T>
struct TypeList {};

template <class... Ts>
struct SplitLast;
template <class R>
struct SplitLast<R> {
  using Result = R;
  using Params = TypeList<>;
};
template <class T, class... Rest>
struct SplitLast<T, Rest...> {
  using Result = typename SplitLast<Rest...>::Result;
  template <class L>
  struct Prepend;
  template <class... P>
  struct Prepend<TypeList<P...>> {
    using type = TypeList<T, P...>;
  };
  using Params = typename Prepend<typename SplitLast<Rest...>::Params>::type;
};

template <class R, class List>
class BoundFuncBase;

template <class R, class... A>
class BoundFuncBase<R, TypeList<A...>> : public BoundInvoker {
 public:
  using Action = std::function<R(A...)>;

  BoundFuncBase() = default;
  explicit BoundFuncBase(Action action) : _action(std::move(action)) {}

  Value Invoke(std::span<const Value> args) override {
    CheckCount(args.size(), sizeof...(A));
    CheckTarget();
    if (!_action) throw NullReferenceError();
    return Call(args, std::index_sequence_for<A...>{});
  }
  int ParameterCount() const override { return static_cast<int>(sizeof...(A)); }
  bool ReturnsVoid() const override { return false; }

  // The callable bound to the target.
  Action _action;

 private:
  template <size_t... I>
  Value Call([[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
    std::tuple<A...> converted{reflection::Arg<A>::From(args[I])...};
    return reflection::Arg<R>::To(_action(std::move(std::get<I>(converted))...));
  }
};
}  // namespace detail

// Ts: the parameter types, then the result type.
template <class... Ts>
class BoundFunc final
    : public detail::BoundFuncBase<typename detail::SplitLast<Ts...>::Result, typename detail::SplitLast<Ts...>::Params> {
  static_assert(sizeof...(Ts) >= 1, "BoundFunc needs a result type");
  using Base =
      detail::BoundFuncBase<typename detail::SplitLast<Ts...>::Result, typename detail::SplitLast<Ts...>::Params>;

 public:
  using Base::Base;
};

}  // namespace engine
