/*
 * Turns a C++ type into a display string through ShortTypeName, which selects a ShortName
 * specialization. Pointer and handle types pass on to the type they hold, lists and sets give a
 * fixed name, and the primary template asks the registry before it tries built-in or demangled
 * names.
 */
#pragma once
// The short type name a pool shows in its text form: the registered name when
// the type is registered, the base-library name of the built-in kinds, else
// the C++ class name without its namespace.

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"

namespace VK::CommonUtils::detail {

// Template arguments are cut before the namespace: "a::Box<b::Item>" becomes "a::Box", then "Box".
// In the other order the last "::" would be the one inside the argument, leaving "Item>". If
// demangling fails, the raw type name goes through the same cuts.
inline std::string DemangledShortName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  std::free(raw);
  if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

template <class T>
struct ShortName {
  static std::string Get() {
    // Asked first, so a registered name wins even over the built-in names below.
    if (const engine::TypeInfo* info = engine::TypeRegistry::Of<T>()) return std::string(info->Name());
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_same_v<T, int32_t>) return "Int32";
    else if constexpr (std::is_same_v<T, int64_t>) return "Int64";
    else if constexpr (std::is_same_v<T, float>) return "Single";
    else if constexpr (std::is_same_v<T, double>) return "Double";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, engine::Value>) return "Object";
    else return DemangledShortName(typeid(T));
  }
};
// Wrappers are peeled one layer at a time, so a shared_ptr to a vector of int ends in the vector
// case and gives "List`1".
template <class T>
struct ShortName<T*> : ShortName<T> {};
template <class T>
struct ShortName<std::shared_ptr<T>> : ShortName<T> {};
template <class T>
struct ShortName<engine::Ref<T>> : ShortName<T> {};
template <class T>
struct ShortName<std::vector<T>> {
  static std::string Get() { return "List`1"; }
};
template <class T>
struct ShortName<std::unordered_set<T>> {
  static std::string Get() { return "HashSet`1"; }
};

template <class T>
std::string ShortTypeName() {
  return ShortName<T>::Get();
}

}  // namespace VK::CommonUtils::detail
