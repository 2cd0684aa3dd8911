#include "core/reflection/type_caches.h"

#include <unordered_map>

namespace VK::Reflection {

namespace {
struct Cache {
  std::unordered_map<std::string, const engine::TypeInfo*> _cachedTypes;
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
  if (auto it = c._cachedTypes.find(key); it != c._cachedTypes.end()) return it->second;
  ++c.searches;
  const engine::TypeInfo* found = engine::TypeRegistry::Find(key);
  c._cachedTypes.emplace(std::move(key), found);
  return found;
}

uint64_t TypeCaches::SearchCount() { return TheCache().searches; }

}  // namespace VK::Reflection
