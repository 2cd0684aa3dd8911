#include "core/action/type_internal_util.h"

#include <string>
#include <unordered_map>

#include "platform/engine/reflection/type_members.h"

namespace UDesign::Action {

namespace {
// A found type is kept for good; a miss only until the registry changes (types
// register explicitly at start-up, possibly after a name was first asked for).
struct Entry {
  const engine::TypeInfo* type;
  uint64_t generation;
};
std::unordered_map<std::string, Entry>& Cache() {
  static auto* c = new std::unordered_map<std::string, Entry>();
  return *c;
}
}  // namespace

const engine::TypeInfo* TypeInternalUtil::GetType(std::string_view typeName) {
  if (typeName.empty()) return nullptr;
  auto& cache = Cache();
  std::string key(typeName);
  auto it = cache.find(key);
  if (it != cache.end() && (it->second.type || it->second.generation == engine::TypeRegistry::Generation()))
    return it->second.type;
  const uint64_t generation = engine::TypeRegistry::Generation();
  const engine::TypeInfo* t = engine::TypeRegistry::Find(key);
  if (it != cache.end()) it->second = {t, generation};
  else cache.emplace(std::move(key), Entry{t, generation});
  return t;
}

engine::Value TypeInternalUtil::GetDefaultValue(const engine::TypeInfo* type) {
  if (!type || type->IsEngineObjectType()) return {};
  const auto& m = type->Members();
  return m.new_value ? m.new_value() : engine::Value();
}

}  // namespace UDesign::Action
