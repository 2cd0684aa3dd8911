#pragma once
// The type registry: one TypeInfo per registered class, enumeration or value
// type, with its script-visible names, its base and, for enumerations, its
// value names. Types are registered explicitly, once, next to their class.
// A TypeInfo has a stable address for the life of the process.
//
// Member tables (methods, properties and fields, constructors), the factory,
// copy and the JSON read and write of serialised fields are filled by
// TypeBuilder<T> (platform/engine/reflection/type_builder.h); their records
// are declared in platform/engine/reflection/type_members.h. Registration
// happens on the main thread before the members are used; lookups of
// registered members take no lock.

#include <cstdint>
#include <memory>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

struct TypeMembers;
class MethodInfo;
class PropertyInfo;
namespace detail {
struct TypeInfoAccess;
}

enum class TypeKind { Class, Component, ValueType, Enum, Interface };

struct EnumEntry {
  std::string name;
  int64_t value = 0;
};

// What a registration says about a type.
struct TypeDesc {
  std::string full_name;      // dotted, nested types included: "UIScene.PageTransitiveMode"
  std::string script_name;    // empty: the full name
  std::string assembly;       // empty: TypeRegistry::kDefaultAssembly
  const class TypeInfo* base = nullptr;  // null: none (System.Object for classes is implied, not stored)
  TypeKind kind = TypeKind::Class;
  std::vector<EnumEntry> enum_entries;   // declaration order
  std::vector<const class TypeInfo*> interfaces;
};

class TypeInfo {
 public:
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;
  ~TypeInfo();

  const std::string& FullName() const { return full_name_; }
  const std::string& ScriptName() const { return script_name_; }
  // "<full name>, <assembly>".
  const std::string& AssemblyQualifiedName() const { return assembly_qualified_name_; }
  const std::string& AssemblyName() const { return assembly_; }
  // The short name: the full name after its last '.'.
  std::string_view Name() const;
  const TypeInfo* Base() const { return base_; }
  TypeKind Kind() const { return kind_; }
  bool IsEnum() const { return kind_ == TypeKind::Enum; }
  bool IsValueType() const { return kind_ == TypeKind::ValueType || kind_ == TypeKind::Enum; }
  bool IsInterface() const { return kind_ == TypeKind::Interface; }
  const std::vector<const TypeInfo*>& Interfaces() const { return interfaces_; }
  // The C++ type bound at registration, if any.
  const std::optional<std::type_index>& CppType() const { return cpp_type_; }

  // Enumerations: entries in declaration order, names and lookups.
  const std::vector<EnumEntry>& EnumEntries() const { return enum_entries_; }
  std::vector<std::string> EnumNames() const;
  std::vector<int64_t> EnumValues() const;
  // The name of the first entry with this value; nullopt when none has it.
  std::optional<std::string> EnumName(int64_t value) const;
  // The value of the entry with this exact name.
  std::optional<int64_t> EnumValue(std::string_view name) const;

  // Strictly derived from `other` through the base chain (a type is not its own subclass).
  bool IsSubclassOf(const TypeInfo* other) const;
  // This type, a subclass of it, or an implementer of the interface `other`.
  bool IsAssignableTo(const TypeInfo* other) const;
  // Strictly derived from the engine's Object type (the Object type itself is not).
  bool IsEngineObjectType() const;

  // ---- members (filled by TypeBuilder<T>; empty for types registered without one) ----
  // The tables declared by this type itself, its factory and its serialisation.
  const TypeMembers& Members() const { return *members_; }
  // A method of this type or of a base whose name is exactly `name` and whose
  // parameter types are exactly `params`, in order; the most derived wins. Null when none.
  const MethodInfo* FindMethod(std::string_view name, std::span<const TypeInfo* const> params) const;
  const MethodInfo* FindMethod(std::string_view name, std::initializer_list<const TypeInfo*> params) const;
  // Every method of that name: this type's overloads first, then its bases'.
  std::vector<const MethodInfo*> FindMethods(std::string_view name) const;
  // A property or field of this type or of a base; null when none.
  const PropertyInfo* FindProperty(std::string_view name) const;

 private:
  friend class TypeRegistry;
  friend struct detail::TypeInfoAccess;
  explicit TypeInfo(TypeDesc desc);

  std::string full_name_;
  std::string script_name_;
  std::string assembly_;
  std::string assembly_qualified_name_;
  const TypeInfo* base_ = nullptr;
  TypeKind kind_ = TypeKind::Class;
  std::vector<EnumEntry> enum_entries_;
  std::vector<const TypeInfo*> interfaces_;
  std::optional<std::type_index> cpp_type_;
  std::unique_ptr<TypeMembers> members_;
};

// Process-wide registry. Registration and lookups are safe from any thread.
class TypeRegistry {
 public:
  static constexpr const char* kDefaultAssembly = "Client";   // the system's own types
  static constexpr const char* kEngineAssembly = "TarnEngine";  // the engine's types
  static constexpr const char* kCoreAssembly = "mscorlib";     // base-library types

  // Registers a type and returns its info. A second registration of the same
  // full name (or C++ type) returns the first one unchanged.
  static const TypeInfo& Register(TypeDesc desc);
  template <class T>
  static const TypeInfo& Register(TypeDesc desc) {
    return RegisterCpp(std::move(desc), typeid(T));
  }
  static const TypeInfo& RegisterCpp(TypeDesc desc, std::type_index cpp_type);

  // By full name ("VK.Async.Promise") or assembly-qualified name
  // ("VK.Async.Promise, Client"). A name without an assembly part is looked for
  // in the system's own types first, then in the base library. Misses are
  // remembered until the next registration. Null or empty names give null.
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index cpp_type);
  template <class T>
  static const TypeInfo* Of() {
    return Find(std::type_index(typeid(T)));
  }

  // By script name ("UIScene.PageTransitiveMode"): exact, without an assembly part.
  static const TypeInfo* FindByScriptName(std::string_view name);
  // Every registered type in registration order (a snapshot).
  static std::vector<const TypeInfo*> AllTypes();
  // Changes with every registration (for caches that depend on the registry's content).
  static uint64_t Generation();

  // How many name lookups actually searched the tables (tests of the miss cache).
  static uint64_t SearchCount();

  // The engine's Object type ("TarnEngine.Object") and the base-library types
  // that are always there: System.Object, System.ValueType, System.Enum,
  // System.Boolean, System.Int32, System.Int64, System.Single, System.Double,
  // System.String, System.Byte[].
  static const TypeInfo& EngineObject();
  static const TypeInfo& SystemObject();
  static const TypeInfo& Boolean();
  static const TypeInfo& Int32();
  static const TypeInfo& Int64();
  static const TypeInfo& Single();
  static const TypeInfo& Double();
  static const TypeInfo& String();
  static const TypeInfo& ByteArray();
};

}  // namespace engine
