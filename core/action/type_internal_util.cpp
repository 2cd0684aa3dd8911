#include "core/action/type_internal_util.h"

#include <string>
#include <unordered_map>

#include "platform/engine/reflection/type_members.h"

namespace UDesign::Action {

namespace {
std::unordered_map<std::string, const engine::TypeInfo*>& Cache() {
  static auto* c = new std::unordered_map<std::string, const engine::TypeInfo*>();
  return *c;
}
}  // namespace

const engine::TypeInfo* TypeInternalUtil::GetType(std::string_view typeName) {
  if (typeName.empty()) return nullptr;
  auto& cache = Cache();
  std::string key(typeName);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const engine::TypeInfo* t = engine::TypeRegistry::Find(key);
  cache.emplace(std::move(key), t);
  return t;
}

engine::Value TypeInternalUtil::GetDefaultValue(const engine::TypeInfo* type) {
  if (!type || type->IsEngineObjectType()) return {};
  const auto& m = type->Members();
  return m.new_value ? m.new_value() : engine::Value();
}

}  // namespace UDesign::Action
