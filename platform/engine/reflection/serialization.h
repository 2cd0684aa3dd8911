#pragma once
// Serialised data: the JSON read and write of stored fields through the type
// registry.
//
// A record (a registered class or struct) is a JSON object of its stored
// fields under their serialised names, base type's fields first; unknown keys
// are ignored and missing keys leave a field as it is. Field values:
//   bool, numbers        JSON booleans and numbers (floats written in their
//                        shortest exact form; "NaN", "Infinity", "-Infinity"
//                        as text); enumerations as their number (a value's
//                        name is read too)
//   std::string          text (null reads as "")
//   Ref<T>               an engine object reference: null, {"$ref": path
//                        inside the same tree} (optionally with
//                        "$component": index), {"$asset": asset path} or
//                        {"$guid": GUID}
//   std::vector<E>       an array (null reads as empty)
//   optional / unique_ptr / shared_ptr of E   null or E
//   registered records   a nested object
// Only registered types are read: a record of an unregistered type is skipped
// with a warning. Records that derive from SerializationCallbacks hear
// OnBeforeSave before their fields are written and OnAfterLoad after their
// fields (and so their nested records) are read.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/invariant_parse.h"
#include "platform/engine/reflection/type_members.h"

namespace engine {

// Stored records that take part in loading and saving.
class SerializationCallbacks {
 public:
  virtual ~SerializationCallbacks() = default;
  // Before the record's fields are written.
  virtual void OnBeforeSave() {}
  // After the record's fields have been read.
  virtual void OnAfterLoad() {}
};

// What a read needs besides the data: how references resolve, where warnings go.
class ReadContext {
 public:
  // Resolves "$ref" paths of the tree being read: the object at `path` (or
  // its component at `component`), as `wanted`; null when there is none.
  using TreeResolver = std::function<Object*(std::string_view path, std::optional<int> component, const TypeInfo* wanted)>;

  ReadContext() = default;
  virtual ~ReadContext() = default;

  // The object a reference node stands for, when it is a `wanted` (null
  // otherwise, with a warning for a reference that does not resolve).
  Ref<Object> ResolveReference(const Json& node, const TypeInfo* wanted);

  // Logs a warning about the data, prefixed with what is being read.
  void Warn(const std::string& text);
  int WarningCount() const { return warnings_; }

  TreeResolver tree;
  // Objects of an in-memory copy that stay shared: {"$external": index}.
  std::vector<Ref<Object>> externals;
  // Prefixes warnings: what is being read, and the field being read.
  std::string where;
  std::string field;

 private:
  int warnings_ = 0;
};

class WriteContext {
 public:
  // Describes objects of the tree being written: a "$ref" node or nullopt when
  // the object is not in the tree.
  using TreeDescriber = std::function<std::optional<Json>(const Object* object)>;

  WriteContext() = default;
  virtual ~WriteContext() = default;

  // The reference node for `object`: null for none (or a destroyed object);
  // "$ref" inside the tree; "$external" in an in-memory copy; "$asset" or
  // "$guid" for a known asset; else null, with a warning.
  Json DescribeReference(const Object* object);

  void Warn(const std::string& text);
  int WarningCount() const { return warnings_; }

  TreeDescriber tree;
  // In-memory copies keep references that leave the tree (see ReadContext).
  bool keep_externals = false;
  std::vector<Ref<Object>> externals;
  std::string where;
  std::string field;

 private:
  int warnings_ = 0;
};

// ---- records through the registry ----

// Reads the stored fields of `type` (base types first) into `self`, an object
// of exactly that type, then runs its after-load hook.
void ReadFields(const TypeInfo& type, void* self, const Json& node, ReadContext& ctx);
// Runs the before-save hook, then writes the stored fields (base types first).
Json WriteFields(const TypeInfo& type, const void* self, WriteContext& ctx);
// The same for an engine object, at its run-time type.
void ReadObjectFields(Object& object, const Json& node, ReadContext& ctx);
Json WriteObjectFields(const Object& object, WriteContext& ctx);
// Whether the type or one of its bases has stored fields or hooks.
bool HasSerializedData(const TypeInfo& type);

// A whole value of a registered value type, record, enumeration or primitive.
Value ReadValue(const TypeInfo& type, const Json& node, ReadContext& ctx);
Json WriteValue(const TypeInfo& type, const Value& value, WriteContext& ctx);

// Typed helpers for records.
template <class T>
void FromJson(const Json& node, T& out, ReadContext& ctx);
template <class T>
void FromJson(const Json& node, T& out) {
  ReadContext ctx;
  FromJson(node, out, ctx);
}
template <class T>
Json ToJson(const T& value, WriteContext& ctx);
template <class T>
Json ToJson(const T& value) {
  WriteContext ctx;
  return ToJson(value, ctx);
}

// ---- field codecs ----

namespace serial {

Json FloatToJson(double v, bool single);
// Reads a JSON number (or "NaN"/"Infinity"/"-Infinity") as a double.
std::optional<double> JsonToDouble(const Json& node);
std::optional<int64_t> JsonToInteger(const Json& node);
std::optional<uint64_t> JsonToUnsigned(const Json& node);
// A short description of `node` for warnings: a bounded prefix of its JSON
// text, made in bounded time and space however large or deep the node is.
std::string Describe(const Json& node);

// Data nested deeper than this is refused wherever JSON is read (every walk
// over it would recurse as deep). An object tree at its own cap of 1000
// levels takes two JSON levels per level ("children" arrays), hence the room.
constexpr int kMaxJsonDepth = 2048;
// Throws FormatError when `node` is nested deeper than kMaxJsonDepth (checked without recursion).
void CheckDepth(const Json& node);
// Parses `text`: a syntax error gives a discarded value; nesting deeper than
// kMaxJsonDepth throws FormatError.
Json ParseJson(std::string_view text);
// The same for the insertion-ordered JSON type, for files rewritten with
// their members kept in order.
nlohmann::ordered_json ParseOrderedJson(std::string_view text);
// The same, handing every parse event within the cap to `each` (nlohmann's
// parser callback: return false to drop the value; what it throws ends the parse).
nlohmann::ordered_json ParseOrderedJson(std::string_view text, const nlohmann::ordered_json::parser_callback_t& each);

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsOwner : std::false_type {};
template <class E>
struct IsOwner<std::unique_ptr<E>> : std::true_type {
  using Element = E;
  static std::unique_ptr<E> Make() { return std::make_unique<E>(); }
};
template <class E>
struct IsOwner<std::shared_ptr<E>> : std::true_type {
  using Element = E;
  static std::shared_ptr<E> Make() { return std::make_shared<E>(); }
};
template <class T>
struct IsObjectRef : std::false_type {};
template <class E>
struct IsObjectRef<Ref<E>> : std::true_type {
  using Element = E;
};

void WarnType(ReadContext& ctx, const char* wanted, const Json& node);
void WarnUnregistered(ReadContext& ctx, const char* cpp_name);
void WarnUnregistered(WriteContext& ctx, const char* cpp_name);
std::optional<int64_t> EnumFromJson(const TypeInfo* type, const Json& node);

template <class F>
void Read(const Json& node, F& out, ReadContext& ctx);
template <class F>
Json Write(const F& value, WriteContext& ctx);

template <class F>
void Read(const Json& node, F& out, ReadContext& ctx) {
  if constexpr (std::is_same_v<F, bool>) {
    if (node.is_boolean()) {
      out = node.get<bool>();
    } else if (auto i = JsonToInteger(node)) {
      out = *i != 0;
    } else {
      WarnType(ctx, "a bool", node);
    }
  } else if constexpr (std::is_enum_v<F>) {
    if (auto v = EnumFromJson(TypeRegistry::Of<F>(), node)) {
      out = static_cast<F>(*v);
    } else {
      WarnType(ctx, "an enumeration value", node);
    }
  } else if constexpr (std::is_integral_v<F>) {
    if constexpr (std::is_unsigned_v<F> && sizeof(F) == 8) {
      if (auto u = JsonToUnsigned(node)) {
        out = static_cast<F>(*u);
        return;
      }
    } else if (auto i = JsonToInteger(node)) {
      if (*i >= static_cast<int64_t>(std::numeric_limits<F>::min()) &&
          *i <= static_cast<int64_t>(std::numeric_limits<F>::max())) {
        out = static_cast<F>(*i);
        return;
      }
    }
    WarnType(ctx, "an integer in range", node);
  } else if constexpr (std::is_floating_point_v<F>) {
    if (auto d = JsonToDouble(node)) {
      if constexpr (std::is_same_v<F, float>) {
        out = reflection::NarrowToSingle(*d);
      } else {
        out = static_cast<F>(*d);
      }
    } else {
      WarnType(ctx, "a number", node);
    }
  } else if constexpr (std::is_same_v<F, std::string>) {
    if (node.is_string()) {
      out = node.get<std::string>();
    } else if (node.is_null()) {
      out.clear();
    } else {
      WarnType(ctx, "a text", node);
    }
  } else if constexpr (IsObjectRef<F>::value) {
    using E = typename IsObjectRef<F>::Element;
    Ref<Object> r = ctx.ResolveReference(node, TypeRegistry::Of<std::remove_cv_t<E>>());
    out = F(dynamic_cast<E*>(r.Get()));
  } else if constexpr (IsVector<F>::value) {
    using E = typename IsVector<F>::Element;
    if (node.is_null()) {
      out.clear();
      return;
    }
    if (!node.is_array()) {
      WarnType(ctx, "an array", node);
      return;
    }
    out.clear();
    out.reserve(node.size());
    for (const Json& item : node) {
      out.emplace_back();
      if constexpr (IsOwner<E>::value) {
        // Stored lists hold records, never holes: a null item reads as a new record.
        out.back() = IsOwner<E>::Make();
        if (!item.is_null()) Read(item, *out.back(), ctx);
      } else {
        Read(item, out.back(), ctx);
      }
    }
  } else if constexpr (IsOptional<F>::value) {
    if (node.is_null()) {
      out.reset();
      return;
    }
    if (!out) out.emplace();
    Read(node, *out, ctx);
  } else if constexpr (IsOwner<F>::value) {
    if (node.is_null()) {
      out.reset();
      return;
    }
    if (!out) out = IsOwner<F>::Make();
    Read(node, *out, ctx);
  } else {
    static_assert(std::is_class_v<F>, "no JSON form for this field type");
    static_assert(!std::is_base_of_v<Object, F>, "engine objects are stored as Ref<T> references");
    if constexpr (requires { F::RegisterType(); }) F::RegisterType();  // registration kept next to the class
    const TypeInfo* type = TypeRegistry::Of<F>();
    if (!type || !type->Members().built) {
      WarnUnregistered(ctx, typeid(F).name());
      return;
    }
    if (!node.is_object()) {
      WarnType(ctx, "an object", node);
      return;
    }
    ReadFields(*type, &out, node, ctx);
  }
}

template <class F>
Json Write(const F& value, WriteContext& ctx) {
  if constexpr (std::is_same_v<F, bool>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<F>) {
    return Json(static_cast<int64_t>(value));
  } else if constexpr (std::is_integral_v<F>) {
    if constexpr (std::is_unsigned_v<F>) {
      return Json(static_cast<uint64_t>(value));
    } else {
      return Json(static_cast<int64_t>(value));
    }
  } else if constexpr (std::is_floating_point_v<F>) {
    return FloatToJson(static_cast<double>(value), std::is_same_v<F, float>);
  } else if constexpr (std::is_same_v<F, std::string>) {
    return Json(value);
  } else if constexpr (IsObjectRef<F>::value) {
    return ctx.DescribeReference(value.Get());
  } else if constexpr (IsVector<F>::value) {
    Json arr = Json::array();
    for (const auto& item : value) {
      if constexpr (IsOwner<typename IsVector<F>::Element>::value) {
        arr.push_back(item ? Write(*item, ctx) : Json());
      } else {
        arr.push_back(Write(item, ctx));
      }
    }
    return arr;
  } else if constexpr (IsOptional<F>::value || IsOwner<F>::value) {
    return value ? Write(*value, ctx) : Json();
  } else {
    static_assert(std::is_class_v<F>, "no JSON form for this field type");
    if constexpr (requires { F::RegisterType(); }) F::RegisterType();
    const TypeInfo* type = TypeRegistry::Of<F>();
    if (!type || !type->Members().built) {
      WarnUnregistered(ctx, typeid(F).name());
      return Json();
    }
    return WriteFields(*type, &value, ctx);
  }
}

}  // namespace serial

template <class T>
void FromJson(const Json& node, T& out, ReadContext& ctx) {
  serial::Read(node, out, ctx);
}
template <class T>
Json ToJson(const T& value, WriteContext& ctx) {
  return serial::Write(value, ctx);
}

}  // namespace engine
