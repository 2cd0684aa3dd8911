#pragma once
// The register of cached-call shapes the system guarantees. Registering a
// shape names it once (EnsureCall<T>, EnsureFunc<T, TReturn>); the
// construction guarded by Ensure never runs in practice (IsFalse() is false for
// the whole run), it only keeps the shape referenced.

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/reflection/cached_call.h"

namespace VK::Reflection {

class CachedCallArguementsTypeRegister {
 public:
  template <class T>
  static void EnsureCall() {
    Ensure([] {
      CachedCall<T> call;
      (void)call;
    });
    Add(typeid(CachedCall<T>));
  }
  template <class T, class TReturn>
  static void EnsureFunc() {
    Ensure([] {
      CachedFunc<T, TReturn> call;
      (void)call;
    });
    Add(typeid(CachedFunc<T, TReturn>));
  }

  // Runs `action` only when IsFalse() holds; an error it raises is wrapped in
  // an InvalidOperationError with an empty message.
  static void Ensure(const std::function<void()>& action);
  // False for the whole run: whether the UTC year was below 0 when first asked.
  static bool IsFalse();

  template <class Shape>
  static bool IsRegistered() {
    return IsRegistered(typeid(Shape));
  }
  static bool IsRegistered(std::type_index shape);
  // The registered shapes, in registration order.
  static std::vector<std::type_index> SupportedShapes();

 private:
  static void Add(std::type_index shape);
};

}  // namespace VK::Reflection
