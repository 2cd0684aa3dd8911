#include "core/reflection/type_caches.h"

#include <unordered_map>

namespace VK::Reflection {

namespace {
// A found type is kept for good; a miss only until the registry changes.
struct Entry {
  const engine::TypeInfo* type;
  uint64_t generation;
};
struct Cache {
  std::unordered_map<std::string, Entry> _cachedTypes;
  uint64_t searches = 0;
};
Cache& TheCache() {
  static Cache* c = new Cache();
  return *c;
}
}  // namespace

const engine::TypeInfo* TypeCaches::GetType(std::string_view assemblyQualifiedName) {
  if (assemblyQualifiedName.empty()) return nullptr;
  Cache& c = TheCache();
  std::string key(assemblyQualifiedName);
  auto it = c._cachedTypes.find(key);
  if (it != c._cachedTypes.end() &&
      (it->second.type || it->second.generation == engine::TypeRegistry::Generation()))
    return it->second.type;
  ++c.searches;
  const uint64_t generation = engine::TypeRegistry::Generation();
  const engine::TypeInfo* found = engine::TypeRegistry::Find(key);
  if (it != c._cachedTypes.end()) it->second = {found, generation};
  else c._cachedTypes.emplace(std::move(key), Entry{found, generation});
  return found;
}

uint64_t TypeCaches::SearchCount() { return TheCache().searches; }

}  // namespace VK::Reflection
