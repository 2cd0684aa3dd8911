/*
 * Turns registered records into JSON and back, with TypeInfo supplying the members to visit and
 * serial::Read and serial::Write in the header supplying the form of each value. ReadFields and
 * WriteFields walk the chain of base types, calling each field's own codec, which comes back here
 * for nested records. One context travels through the whole walk, carrying the reference
 * resolvers, the shared externals list, the warning count and the name of the current field.
 * Unsuitable data is mostly warned about and passed over, while nesting beyond the cap throws
 * FormatError.
 */
#include "platform/engine/reflection/serialization.h"

#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/asset_references.h"

namespace engine {

namespace {

// Either part may be empty: where "Panel" and field "layer" give "Panel, field 'layer': ", the
// field alone gives "field 'layer': ", and neither gives no prefix at all.
std::string Prefix(const std::string& where, const std::string& field) {
  std::string out = where;
  if (!field.empty()) {
    if (!out.empty()) out += ", ";
    out += "field '" + field + "'";
  }
  if (!out.empty()) out += ": ";
  return out;
}

}  // namespace

// ---- contexts ----

void ReadContext::Warn(const std::string& text) {
  ++warnings_;
  Debug::LogWarning(Prefix(where, field) + text);
}

// The keys are tried in the order $ref, $external, $asset, $guid, and the first one present
// decides: a node whose $ref fails gives null and does not fall back to its $asset. Every branch
// that gets past the chain has a non-null object.
Ref<Object> ReadContext::ResolveReference(const Json& node, const TypeInfo* wanted) {
  if (node.is_null()) return nullptr;
  if (!node.is_object()) {
    serial::WarnType(*this, "an object reference", node);
    return nullptr;
  }
  Object* found = nullptr;
  if (auto it = node.find("$ref"); it != node.end()) {
    if (!it->is_string()) {
      serial::WarnType(*this, "a path in \"$ref\"", *it);
      return nullptr;
    }
    std::optional<int> component;
    if (auto c = node.find("$component"); c != node.end()) {
      // The range is checked before the cast, so an index too large for int is refused and cannot
      // wrap round to another component.
      if (auto i = serial::JsonToInteger(*c); i && *i >= 0 && *i <= std::numeric_limits<int>::max()) {
        component = static_cast<int>(*i);
      } else {
        serial::WarnType(*this, "a component index", *c);
        return nullptr;
      }
    }
    const std::string path = it->get<std::string>();
    found = tree ? tree(path, component, wanted) : nullptr;
    if (!found) {
      Warn("the reference \"" + path + "\" does not resolve inside this data.");
      return nullptr;
    }
  } else if (auto ext = node.find("$external"); ext != node.end()) {
    auto i = serial::JsonToInteger(*ext);
    // The index comes from the data while the list comes from the caller, so a context with no
    // externals refuses every $external node.
    if (!i || *i < 0 || static_cast<size_t>(*i) >= externals.size()) {
      serial::WarnType(*this, "an external index", *ext);
      return nullptr;
    }
    found = externals[static_cast<size_t>(*i)].Get();
    if (!found) return nullptr;  // destroyed meanwhile: null, as the original reads
  } else if (auto asset = node.find("$asset"); asset != node.end()) {
    if (!asset->is_string()) {
      serial::WarnType(*this, "a path in \"$asset\"", *asset);
      return nullptr;
    }
    found = AssetReferences::Load(asset->get<std::string>(), wanted).Get();
    if (!found) {
      Warn("the asset \"" + asset->get<std::string>() + "\" is not found.");
      return nullptr;
    }
  } else if (auto guid = node.find("$guid"); guid != node.end()) {
    if (!guid->is_string()) {
      serial::WarnType(*this, "a GUID in \"$guid\"", *guid);
      return nullptr;
    }
    found = AssetReferences::LoadByGuid(guid->get<std::string>(), wanted).Get();
    if (!found) {
      Warn("the asset with GUID " + guid->get<std::string>() + " is not found.");
      return nullptr;
    }
  } else {
    serial::WarnType(*this, "an object reference", node);
    return nullptr;
  }
  // All four routes meet here, so an object of the wrong type becomes null whichever key named it,
  // even though the loaders were also told the wanted type.
  if (!IsObjectOfType(found, wanted)) {
    Warn("the referenced object '" + found->Name() + "' is a " + RuntimeTypeOf(*found)->FullName() + ", not a " +
         wanted->FullName() + ".");
    return nullptr;
  }
  return Ref<Object>(found);
}

void WriteContext::Warn(const std::string& text) {
  ++warnings_;
  Debug::LogWarning(Prefix(where, field) + text);
}

// The tree is asked first, so an object inside it is stored by path even when externals are kept.
// With keep_externals set, the asset lookup is not reached: assets outside the tree go into the
// list as well.
Json WriteContext::DescribeReference(const Object* object) {
  if (!object || !object->IsAlive()) return Json();
  if (tree) {
    if (auto node = tree(object)) return *node;
  }
  if (keep_externals) {
    // An object met again reuses its index: references to A, B, A give 0, 1, 0 and a list of two.
    // The indices mean something only beside this same list in the same order, so a reader must be
    // given it unchanged.
    for (size_t i = 0; i < externals.size(); ++i) {
      if (externals[i].Raw() == object) return Json{{"$external", i}};
    }
    externals.emplace_back(const_cast<Object*>(object));
    return Json{{"$external", externals.size() - 1}};
  }
  if (auto node = AssetReferences::Describe(object)) return *node;
  Warn("the reference to '" + object->Name() + "' points outside the data and is not stored.");
  return Json();
}

// ---- records ----

namespace {

// Each level needs a pointer to its own part of the object, which to_base supplies; where a type
// has no to_base, the climb stops and the fields above it are not read.
void ReadChain(const TypeInfo& type, void* self, const Json& node, ReadContext& ctx) {
  const TypeMembers& m = type.Members();
  if (type.Base() && m.to_base) ReadChain(*type.Base(), m.to_base(self), node, ctx);
  for (const auto& f : m.serialized) {
    auto it = node.find(f.name);
    if (it == node.end()) continue;
    // A nested record overwrites ctx.field with its own field names, so the outer name is kept
    // here and put back afterwards, also when the read throws. Warnings therefore name the
    // innermost field, not the whole path.
    std::string outer = std::move(ctx.field);
    ctx.field = f.name;
    try {
      f.read(self, *it, ctx);
    } catch (...) {
      ctx.field = std::move(outer);
      throw;
    }
    ctx.field = std::move(outer);
  }
}

void WriteChain(const TypeInfo& type, const void* self, Json& out, WriteContext& ctx) {
  const TypeMembers& m = type.Members();
  if (type.Base() && m.to_base) WriteChain(*type.Base(), m.to_base(const_cast<void*>(self)), out, ctx);
  for (const auto& f : m.serialized) {
    std::string outer = std::move(ctx.field);
    ctx.field = f.name;
    Json v = f.write(self, ctx);
    ctx.field = std::move(outer);
    // The whole chain writes into one object, so a derived field with the same stored name as a
    // base field replaces the base's value.
    out[f.name] = std::move(v);
  }
}

// The hook of the most derived type in the chain that has one.
void RunHook(const TypeInfo& type, void* self, std::function<void(void*)> TypeMembers::*hook) {
  // The pointer climbs in step with the type, because a hook expects the address of the part
  // belonging to the type that declares it. Just one hook runs, so a derived hook that needs its
  // base's work must call it itself.
  void* p = self;
  for (const TypeInfo* t = &type; t; t = t->Base()) {
    const TypeMembers& m = t->Members();
    if (m.*hook) {
      (m.*hook)(p);
      return;
    }
    if (!m.to_base) return;
    p = m.to_base(p);
  }
}

}  // namespace

void ReadFields(const TypeInfo& type, void* self, const Json& node, ReadContext& ctx) {
  if (!node.is_object()) {
    serial::WarnType(ctx, "an object", node);
  } else {
    ReadChain(type, self, node, ctx);
  }
  // The hook runs even when the node was not an object and no field was read, so it must cope with
  // a record still holding its earlier values.
  RunHook(type, self, &TypeMembers::after_load);
}

Json WriteFields(const TypeInfo& type, const void* self, WriteContext& ctx) {
  // The hook may change the record despite the const pointer, and it has to run before WriteChain
  // for those changes to reach the output.
  RunHook(type, const_cast<void*>(self), &TypeMembers::before_save);
  Json out = Json::object();
  WriteChain(type, self, out, ctx);
  return out;
}

// Type and pointer are taken from the same Instance because ReadFields needs an address that
// matches the type exactly.
void ReadObjectFields(Object& object, const Json& node, ReadContext& ctx) {
  Instance i = Instance::OfObject(&object);
  ReadFields(*i.Type(), i.Ptr(), node, ctx);
}

Json WriteObjectFields(const Object& object, WriteContext& ctx) {
  Instance i = Instance::OfObject(const_cast<Object*>(&object));
  return WriteFields(*i.Type(), i.Ptr(), ctx);
}

// Types alone are examined, without an object, so the walk does not depend on to_base as RunHook
// does.
bool HasSerializedData(const TypeInfo& type) {
  for (const TypeInfo* t = &type; t; t = t->Base()) {
    const TypeMembers& m = t->Members();
    if (!m.serialized.empty() || m.after_load || m.before_save) return true;
  }
  return false;
}

// A registered reader takes precedence over the reference form. An empty Value can mean a stored
// null, a reference that failed or a type with no stored form; the last also leaves a warning.
Value ReadValue(const TypeInfo& type, const Json& node, ReadContext& ctx) {
  const TypeMembers& m = type.Members();
  if (m.read_value) return m.read_value(node, ctx);
  if (type.IsEngineObjectType() || &type == &TypeRegistry::EngineObject()) {
    Ref<Object> r = ctx.ResolveReference(node, &type);
    return r ? Value(r) : Value();
  }
  ctx.Warn("the type " + type.FullName() + " has no stored form.");
  return Value();
}

Json WriteValue(const TypeInfo& type, const Value& value, WriteContext& ctx) {
  const TypeMembers& m = type.Members();
  if (m.write_value) return m.write_value(value, ctx);
  // Tested before IsNull, so a value holding a reference goes through DescribeReference even if
  // its target is gone, and is then stored as null.
  if (auto* r = value.TryGet<Ref<Object>>()) return ctx.DescribeReference(r->Get());
  if (value.IsNull()) return Json();
  ctx.Warn("the type " + type.FullName() + " has no stored form.");
  return Json();
}

// ---- field helpers ----

namespace serial {

// JSON numbers cannot express NaN or the infinities, so these become the texts that JsonToDouble
// recognises.
Json FloatToJson(double v, bool single) {
  if (std::isnan(v)) return Json("NaN");
  if (std::isinf(v)) return Json(v > 0 ? "Infinity" : "-Infinity");
  if (!single) return Json(v);
  // The shortest text that reads back as the same float, carried as a double.
  char buf[64];
  // Widening 0.1f directly would store 0.10000000149011612. Printing it as a float gives "0.1",
  // and reading that text as a double stores 0.1, which narrows back to the same float.
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  double d = 0.0;
  std::from_chars(buf, r.ptr, d);
  return Json(d);
}

// Just the three special texts are accepted as strings; a number in quotes such as "1.5" gives
// nullopt.
std::optional<double> JsonToDouble(const Json& node) {
  if (node.is_number()) return node.get<double>();
  if (node.is_string()) {
    const auto& s = node.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

std::optional<int64_t> JsonToInteger(const Json& node) {
  // nlohmann counts unsigned numbers as integers too, so they are excluded here and get their own
  // range check below.
  if (node.is_number_integer() && !node.is_number_unsigned()) return node.get<int64_t>();
  if (node.is_number_unsigned()) {
    const uint64_t u = node.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
    return std::nullopt;
  }
  if (node.is_number_float()) {
    const double d = node.get<double>();
    // Whole floats are accepted, so 3.0 reads as 3 while 3.5 is refused. The upper bound is
    // exclusive because 2^63 is a valid double but one past the int64_t maximum; NaN fails the
    // floor comparison and infinities fail the bounds.
    if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Unsigned numbers are taken directly, since going through JsonToInteger would lose the values
// above the int64_t maximum.
std::optional<uint64_t> JsonToUnsigned(const Json& node) {
  if (node.is_number_unsigned()) return node.get<uint64_t>();
  if (auto i = JsonToInteger(node); i && *i >= 0) return static_cast<uint64_t>(*i);
  return std::nullopt;
}

namespace {
constexpr size_t kDescribeLimit = 60;

// Appends a scalar's JSON text, reading at most about `room` bytes of a long string.
void AppendScalar(std::string& out, const Json& node, size_t room) {
  if (node.is_string()) {
    const auto& text = node.get_ref<const std::string&>();
    Json cut = text.size() > room ? Json(text.substr(0, room)) : node;
    // Cutting by bytes can split a UTF-8 character, and dump throws on invalid UTF-8 by default;
    // the replace handler substitutes the broken part instead.
    out += cut.dump(-1, ' ', false, Json::error_handler_t::replace);
  } else {
    out += node.dump();
  }
}
}  // namespace

std::string Describe(const Json& node) {
  // Written with an explicit stack and stopped once past the limit, so a node
  // nested ten thousand levels deep costs no more than a small one.
  struct Frame {
    const Json* node;
    Json::const_iterator it;
    bool first;
  };
  std::string out;
  std::vector<Frame> stack;
  auto open = [&](const Json& n) {
    if (n.is_structured()) {
      out += n.is_object() ? '{' : '[';
      stack.push_back({&n, n.cbegin(), true});
    } else {
      AppendScalar(out, n, kDescribeLimit);
    }
  };
  open(node);
  while (!stack.empty() && out.size() <= kDescribeLimit) {
    Frame& f = stack.back();
    if (f.it == f.node->cend()) {
      out += f.node->is_object() ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!f.first) out += ',';
    f.first = false;
    const Json& child = *f.it;
    if (f.node->is_object()) out += Json(f.it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ':';
    // Advanced before the child is opened, so that when the child's frame is popped this one
    // resumes at the next element. The key above had to be read first.
    ++f.it;
    open(child);  // may grow the stack: `f` is not used after this
  }
  // Keeps 57 bytes and adds three dots, which makes exactly 60.
  if (out.size() > kDescribeLimit) out = out.substr(0, kDescribeLimit - 3) + "...";
  return out;
}

std::string NestingError() {
  return "The data is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels.";
}

// The root counts as level 1, so 2048 nested containers pass and the 2049th throws, the same
// boundary that ParseLimited applies to text.
void CheckDepth(const Json& node) {
  // Depth-first over the structured values only, with an explicit stack.
  std::vector<std::pair<const Json*, int>> todo{{&node, 1}};
  while (!todo.empty()) {
    auto [n, depth] = todo.back();
    todo.pop_back();
    if (!n->is_structured()) continue;
    if (depth > kMaxJsonDepth) throw FormatError(NestingError());
    for (const auto& child : *n)
      if (child.is_structured()) todo.emplace_back(&child, depth + 1);
  }
}

namespace {

template <class J>
J ParseLimited(std::string_view text, const typename J::parser_callback_t* each = nullptr) {
  bool too_deep = false;
  typename J::parser_callback_t limit = [&too_deep, each](int depth, typename J::parse_event_t event, J& parsed) {
    // The parser passes the number of containers already open, 0 for the outermost, so a depth of
    // 2048 at a start event means the 2049th level.
    if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      too_deep = true;
      return false;
    }
    // Once the cap is passed, the remaining values are dropped and the caller's callback is no
    // longer called.
    if (too_deep) return false;
    return each ? (*each)(depth, event, parsed) : true;
  };
  // The final false turns off parse exceptions, so bad syntax yields a discarded value that
  // callers must test for. The depth error is raised after the parse and wins over a syntax error
  // found later in the text.
  J doc = J::parse(text.begin(), text.end(), limit, false);
  if (too_deep) throw FormatError(NestingError());
  return doc;
}

}  // namespace

Json ParseJson(std::string_view text) { return ParseLimited<Json>(text); }

nlohmann::ordered_json ParseOrderedJson(std::string_view text) { return ParseLimited<nlohmann::ordered_json>(text); }

// The callback is used only during this call, but it must hold a function: its address is non-null
// even when it is empty, so it would be invoked.
nlohmann::ordered_json ParseOrderedJson(std::string_view text, const nlohmann::ordered_json::parser_callback_t& each) {
  return ParseLimited<nlohmann::ordered_json>(text, &each);
}

void WarnType(ReadContext& ctx, const char* wanted, const Json& node) {
  ctx.Warn(std::string("expected ") + wanted + ", found " + Describe(node) + ".");
}

void WarnUnregistered(ReadContext& ctx, const char* cpp_name) {
  ctx.Warn(std::string("the record type ") + cpp_name + " is not registered; its data is skipped.");
}

// serial::Write follows this warning with a null value, so the field's key still appears in the
// output.
void WarnUnregistered(WriteContext& ctx, const char* cpp_name) {
  ctx.Warn(std::string("the record type ") + cpp_name + " is not registered; it is not stored.");
}

// A number is returned without checking that it names a member, so unknown values survive a load
// and save. Names need the registered type; without it a text gives nullopt.
std::optional<int64_t> EnumFromJson(const TypeInfo* type, const Json& node) {
  if (auto i = JsonToInteger(node)) return i;
  if (node.is_string() && type) return type->EnumValue(node.get_ref<const std::string&>());
  return std::nullopt;
}

}  // namespace serial

}  // namespace engine
