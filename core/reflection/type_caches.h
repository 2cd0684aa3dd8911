#pragma once
// Process-wide cache of types looked up by assembly-qualified name. A name
// that resolves to nothing is cached too: later lookups of it return null
// without a new search until the registry changes (its generation number),
// since types register explicitly at start-up. Main thread only; never emptied.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/base/type_info.h"

namespace VK::Reflection {

class TypeCaches {
 public:
  // Null for a null or empty name (nothing cached) and for a name that does
  // not resolve. A name without an assembly part is looked for among the
  // system's own types first, then in the base library.
  static const engine::TypeInfo* GetType(std::string_view assemblyQualifiedName);
  // How many names were actually resolved (not served from the cache).
  static uint64_t SearchCount();
};

}  // namespace VK::Reflection
