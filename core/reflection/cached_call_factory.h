#pragma once
// Builds cached calls: finds a registered method of a target's run-time type
// (or of one of its bases) by exact name and exact parameter types, and binds
// it to the target once.

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/reflection/cached_call.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/type_members.h"

namespace VK::Reflection {

// The shape of a cached call: a call or a function, over its type arguments
// (the parameter types, then a function's result type).
struct CachedCallShape {
  bool isFunc = false;
  std::vector<const engine::TypeInfo*> typeArguments;

  int ParameterCount() const { return static_cast<int>(typeArguments.size()) - (isFunc ? 1 : 0); }
  // "VK.Reflection.CachedCall<System.Int32, TarnEngine.Vector3>".
  std::string Name() const;
  bool operator==(const CachedCallShape&) const = default;
};

class CachedCallFactory {
 public:
  // The bound call for `func` on `target`, or null when there is no such
  // method and `throwExceptionsIfNotFound` is false (otherwise a
  // MissingMethodError "<target's full class name>:<func>"). A null target is
  // a NullReferenceError, a null parameter type an ArgumentNullError, and a
  // method of more than 4 parameters an ArgumentOutOfRangeError with
  // "max supported arguements lenght is 4".
  static std::shared_ptr<BaseCachedCall> Create(engine::Object* target, std::string_view func,
                                                std::span<const engine::TypeInfo* const> arguementTypes,
                                                bool throwExceptionsIfNotFound = true);
  static std::shared_ptr<BaseCachedCall> Create(engine::Object* target, std::string_view func,
                                                std::initializer_list<const engine::TypeInfo*> arguementTypes,
                                                bool throwExceptionsIfNotFound = true) {
    return Create(target, func, std::span<const engine::TypeInfo* const>(arguementTypes.begin(), arguementTypes.size()),
                  throwExceptionsIfNotFound);
  }
  // The same on any live registered instance (host objects too).
  static std::shared_ptr<BaseCachedCall> Create(const engine::Instance& target, std::string_view func,
                                                std::span<const engine::TypeInfo* const> arguementTypes,
                                                bool throwExceptionsIfNotFound = true);

  // The call shape for that many parameter types (none: CachedCall<>); 5 or more fail as above.
  static CachedCallShape MakeCachedCallGenericType(std::span<const engine::TypeInfo* const> arguementTypes);
  // The function shape: the parameter types followed by the result type, 1 to 5 in all.
  static CachedCallShape MakeCachedFuncGenericType(std::span<const engine::TypeInfo* const> arguementTypes,
                                                   const engine::TypeInfo* returnType);
  // True for a missing type and for System.Void.
  static bool IsVoidReturnType(const engine::TypeInfo* type);
};

}  // namespace VK::Reflection
