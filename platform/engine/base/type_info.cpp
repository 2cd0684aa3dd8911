/*
 * Keeps one process-wide registry of type descriptions and answers questions about names, enum
 * entries and inheritance from them. Registration adds a TypeInfo under an exclusive lock, indexes
 * it by its names and, when given, its C++ type, and drops the cached name lookups. The finders
 * first make sure the built-in types are registered, then read the same maps, with name searches
 * remembered until the next new type. Types are never removed, so the pointers and references
 * handed out stay valid and can be compared to test identity.
 */
#include "platform/engine/base/type_info.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_members.h"

namespace engine {

// An empty script name falls back to the full name, and an empty assembly to the default one. The
// qualified name is built from the members, not from desc, whose strings have been moved out by
// then.
TypeInfo::TypeInfo(TypeDesc desc)
    : full_name_(std::move(desc.full_name)),
      script_name_(desc.script_name.empty() ? full_name_ : std::move(desc.script_name)),
      assembly_(desc.assembly.empty() ? std::string(TypeRegistry::kDefaultAssembly) : std::move(desc.assembly)),
      assembly_qualified_name_(full_name_ + ", " + assembly_),
      base_(desc.base),
      kind_(desc.kind),
      enum_entries_(std::move(desc.enum_entries)),
      interfaces_(std::move(desc.interfaces)),
      members_(std::make_unique<TypeMembers>()) {}

TypeInfo::~TypeInfo() = default;

// The part after the last dot: "System.Int32" gives "Int32", and a name without a dot comes back
// whole. The view points into full_name_.
std::string_view TypeInfo::Name() const {
  std::string_view n = full_name_;
  auto dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

std::vector<std::string> TypeInfo::EnumNames() const {
  std::vector<std::string> out;
  for (auto& e : enum_entries_) out.push_back(e.name);
  return out;
}

std::vector<int64_t> TypeInfo::EnumValues() const {
  std::vector<int64_t> out;
  for (auto& e : enum_entries_) out.push_back(e.value);
  return out;
}

// When several entries share a value, the first one declared gives the name.
std::optional<std::string> TypeInfo::EnumName(int64_t value) const {
  for (auto& e : enum_entries_)
    if (e.value == value) return e.name;
  return std::nullopt;
}

std::optional<int64_t> TypeInfo::EnumValue(std::string_view name) const {
  for (auto& e : enum_entries_)
    if (e.name == name) return e.value;
  return std::nullopt;
}

// Strict: the walk starts at the base, so a type is not a subclass of itself. Interfaces are not
// considered.
bool TypeInfo::IsSubclassOf(const TypeInfo* other) const {
  if (!other) return false;
  for (const TypeInfo* t = base_; t; t = t->base_)
    if (t == other) return true;
  return false;
}

// Unlike IsSubclassOf, this accepts the type itself. At each step up the base chain it also
// searches that type's interfaces, recursing so that interfaces inherited by interfaces count.
bool TypeInfo::IsAssignableTo(const TypeInfo* other) const {
  if (!other) return false;
  for (const TypeInfo* t = this; t; t = t->base_) {
    if (t == other) return true;
    for (const TypeInfo* i : t->interfaces_)
      if (i == other || i->IsAssignableTo(other)) return true;
  }
  return false;
}

bool TypeInfo::IsEngineObjectType() const { return IsSubclassOf(&TypeRegistry::EngineObject()); }

namespace {

// The mutex guards the containers; the two atomics can be read without it.
struct Registry {
  std::shared_mutex mutex;
  std::deque<std::unique_ptr<TypeInfo>> types;  // stable addresses
  std::unordered_map<std::string, const TypeInfo*> by_full_name;
  std::unordered_map<std::string, const TypeInfo*> by_qualified_name;
  std::unordered_map<std::string, const TypeInfo*> by_script_name;  // the first registration of a name wins
  std::unordered_map<std::type_index, const TypeInfo*> by_cpp;
  std::unordered_map<std::string, const TypeInfo*> lookups;  // cached results, misses included
  std::atomic<uint64_t> searches{0};
  std::atomic<uint64_t> generation{0};

  // The caller must hold the mutex exclusively. emplace keeps an existing entry, so a later type
  // cannot take over a name already in use.
  void Index(const TypeInfo* p) {
    by_full_name.emplace(p->FullName(), p);
    by_qualified_name.emplace(p->AssemblyQualifiedName(), p);
    by_script_name.emplace(p->ScriptName(), p);
    // A cached miss may be a hit now, and a cached fallback by full name may have a better match.
    lookups.clear();
    generation.fetch_add(1, std::memory_order_release);
  }
};

Registry& Reg() {
  static Registry* r = new Registry();  // never destroyed: types are used during static teardown
  return *r;
}

}  // namespace

// Builds a TypeInfo; TypeRegistry is its friend.
const TypeInfo& TypeRegistry::RegisterCpp(TypeDesc desc, std::type_index cpp_type) {
  Registry& r = Reg();
  std::unique_lock lock(r.mutex);
  // The C++ type is checked before the name, so registering it again returns the first description
  // and ignores desc.
  if (auto it = r.by_cpp.find(cpp_type); it != r.by_cpp.end()) return *it->second;
  if (auto it = r.by_full_name.find(desc.full_name); it != r.by_full_name.end()) {
    TypeInfo* existing = const_cast<TypeInfo*>(it->second);
    // A type first registered by name alone gets its C++ type here. One that already has a C++
    // type keeps it.
    if (!existing->cpp_type_) {
      existing->cpp_type_ = cpp_type;
      r.by_cpp.emplace(cpp_type, existing);
      // Name lookups are unaffected by this binding, so their cache stays, but the generation
      // still has to show the change.
      r.generation.fetch_add(1, std::memory_order_release);
    }
    return *existing;
  }
  auto info = std::unique_ptr<TypeInfo>(new TypeInfo(std::move(desc)));
  info->cpp_type_ = cpp_type;
  const TypeInfo* p = info.get();
  r.types.push_back(std::move(info));
  r.by_cpp.emplace(cpp_type, p);
  r.Index(p);
  return *p;
}

const TypeInfo& TypeRegistry::Register(TypeDesc desc) {
  Registry& r = Reg();
  std::unique_lock lock(r.mutex);
  // Registering a full name again returns the existing type and ignores the new description,
  // whatever its assembly or base.
  if (auto it = r.by_full_name.find(desc.full_name); it != r.by_full_name.end()) return *it->second;
  auto info = std::unique_ptr<TypeInfo>(new TypeInfo(std::move(desc)));
  const TypeInfo* p = info.get();
  r.types.push_back(std::move(info));
  r.Index(p);
  return *p;
}

namespace {
// Splits "Full.Name, Assembly[, Version=..., ...]" into its name and assembly.
std::pair<std::string_view, std::string_view> SplitQualified(std::string_view name) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  auto comma = name.find(',');
  // An empty assembly tells Find that none was given.
  if (comma == std::string_view::npos) return {trim(name), {}};
  std::string_view rest = name.substr(comma + 1);
  auto comma2 = rest.find(',');
  // Anything after the second comma is dropped: "A.B, Lib, Version=1" gives "A.B" and "Lib".
  return {trim(name.substr(0, comma)), trim(comma2 == std::string_view::npos ? rest : rest.substr(0, comma2))};
}
}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  // Must run before the lock is taken: registering the built-ins locks the same mutex, which is
  // not recursive.
  EngineObject();  // make sure the built-in types exist
  detail::EnsureEngineTypes();
  Registry& r = Reg();
  std::string key(name);
  {
    // Repeated lookups finish here under a shared lock, so readers do not block each other.
    std::shared_lock lock(r.mutex);
    if (auto it = r.lookups.find(key); it != r.lookups.end()) return it->second;
  }
  std::unique_lock lock(r.mutex);
  // Checked again because another thread may have filled in the answer between the two locks.
  if (auto it = r.lookups.find(key); it != r.lookups.end()) return it->second;
  // Counts searches that got past the cache, not calls to Find.
  r.searches.fetch_add(1, std::memory_order_relaxed);
  const TypeInfo* found = nullptr;
  auto [type_name, assembly] = SplitQualified(name);
  if (assembly.empty()) {
    // Own types first, then the base library, then anything else by full name.
    auto it = r.by_qualified_name.find(std::string(type_name) + ", " + kDefaultAssembly);
    if (it == r.by_qualified_name.end()) it = r.by_qualified_name.find(std::string(type_name) + ", " + kCoreAssembly);
    if (it != r.by_qualified_name.end()) {
      found = it->second;
    } else if (auto f = r.by_full_name.find(std::string(type_name)); f != r.by_full_name.end()) {
      found = f->second;
    }
  } else {
    // A named assembly must match exactly; there is no fallback to other assemblies.
    auto it = r.by_qualified_name.find(std::string(type_name) + ", " + std::string(assembly));
    if (it != r.by_qualified_name.end()) found = it->second;
  }
  // A null result is stored too, so asking again for an unknown name costs one cache probe until a
  // new type is indexed.
  r.lookups.emplace(std::move(key), found);
  return found;
}

const TypeInfo* TypeRegistry::Find(std::type_index cpp_type) {
  EngineObject();
  detail::EnsureEngineTypes();
  Registry& r = Reg();
  std::shared_lock lock(r.mutex);
  auto it = r.by_cpp.find(cpp_type);
  return it == r.by_cpp.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByScriptName(std::string_view name) {
  if (name.empty()) return nullptr;
  EngineObject();
  detail::EnsureEngineTypes();
  Registry& r = Reg();
  std::shared_lock lock(r.mutex);
  auto it = r.by_script_name.find(std::string(name));
  return it == r.by_script_name.end() ? nullptr : it->second;
}

// A snapshot in registration order; types added later are not in it.
std::vector<const TypeInfo*> TypeRegistry::AllTypes() {
  EngineObject();
  detail::EnsureEngineTypes();
  Registry& r = Reg();
  std::shared_lock lock(r.mutex);
  std::vector<const TypeInfo*> out;
  out.reserve(r.types.size());
  for (auto& t : r.types) out.push_back(t.get());
  return out;
}

// The acquire load pairs with the release increments made on registration. A caller that keeps
// results can compare this number with an earlier one to learn that the registry has changed.
uint64_t TypeRegistry::Generation() { return Reg().generation.load(std::memory_order_acquire); }

uint64_t TypeRegistry::SearchCount() { return Reg().searches.load(std::memory_order_relaxed); }

namespace {
struct Builtins {
  const TypeInfo* object;
  const TypeInfo* value_type;
  const TypeInfo* enum_type;
  const TypeInfo* boolean;
  const TypeInfo* int32;
  const TypeInfo* int64;
  const TypeInfo* single;
  const TypeInfo* dbl;
  const TypeInfo* string;
  const TypeInfo* byte_array;
  const TypeInfo* engine_object;
};

// Built once, on first use, by the static's initializer. Code run inside it must not call the
// accessors below or Find, which would enter the same initialization again.
const Builtins& GetBuiltins() {
  static const Builtins b = [] {
    Builtins x{};
    auto sys = [](const char* name, const TypeInfo* base, TypeKind kind) {
      TypeDesc d;
      d.full_name = name;
      d.assembly = TypeRegistry::kCoreAssembly;
      d.base = base;
      d.kind = kind;
      return d;
    };
    // Bases come first, because each description stores a pointer to its already registered base.
    x.object = &TypeRegistry::Register(sys("System.Object", nullptr, TypeKind::Class));
    x.value_type = &TypeRegistry::Register(sys("System.ValueType", x.object, TypeKind::Class));
    x.enum_type = &TypeRegistry::Register(sys("System.Enum", x.value_type, TypeKind::Class));
    x.boolean = &TypeRegistry::Register<bool>(sys("System.Boolean", x.value_type, TypeKind::ValueType));
    x.int32 = &TypeRegistry::Register<int32_t>(sys("System.Int32", x.value_type, TypeKind::ValueType));
    x.int64 = &TypeRegistry::Register<int64_t>(sys("System.Int64", x.value_type, TypeKind::ValueType));
    x.single = &TypeRegistry::Register<float>(sys("System.Single", x.value_type, TypeKind::ValueType));
    x.dbl = &TypeRegistry::Register<double>(sys("System.Double", x.value_type, TypeKind::ValueType));
    x.string = &TypeRegistry::Register<std::string>(sys("System.String", x.object, TypeKind::Class));
    x.byte_array = &TypeRegistry::Register(sys("System.Byte[]", x.object, TypeKind::Class));
    TypeDesc eo;
    eo.full_name = "TarnEngine.Object";
    eo.assembly = TypeRegistry::kEngineAssembly;
    eo.base = x.object;
    x.engine_object = &TypeRegistry::Register<Object>(std::move(eo));
    return x;
  }();
  return b;
}
}  // namespace

// Each accessor registers the whole built-in set if it is the first to be called, so none depends
// on start-up order.
const TypeInfo& TypeRegistry::EngineObject() { return *GetBuiltins().engine_object; }
const TypeInfo& TypeRegistry::SystemObject() { return *GetBuiltins().object; }
const TypeInfo& TypeRegistry::Boolean() { return *GetBuiltins().boolean; }
const TypeInfo& TypeRegistry::Int32() { return *GetBuiltins().int32; }
const TypeInfo& TypeRegistry::Int64() { return *GetBuiltins().int64; }
const TypeInfo& TypeRegistry::Single() { return *GetBuiltins().single; }
const TypeInfo& TypeRegistry::Double() { return *GetBuiltins().dbl; }
const TypeInfo& TypeRegistry::String() { return *GetBuiltins().string; }
const TypeInfo& TypeRegistry::ByteArray() { return *GetBuiltins().byte_array; }

}  // namespace engine
