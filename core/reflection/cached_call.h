#pragma once
// Cached reflective calls: a method named by text and exact parameter types,
// looked up once and bound to its target as a typed invoker, then called many
// times with an array of boxed arguments.
//
//   BaseCachedCall                  Invoke(args) -> boxed result or null
//   CachedCall<T...>                0 to 4 parameters, no result
//   CachedFunc<T..., TReturn>       0 to 4 parameters, then the result type
//
// The shapes are the engine registry's typed invokers (their `_action` is the
// callable bound to the target); see platform/engine/reflection/bound_invoker.h
// for the argument rules.

#include "platform/engine/reflection/bound_invoker.h"

namespace VK::Reflection {

using BaseCachedCall = engine::BoundInvoker;
template <class... T>
using CachedCall = engine::BoundAction<T...>;
template <class... T>
using CachedFunc = engine::BoundFunc<T...>;

}  // namespace VK::Reflection
