/*
 * Reads a build configuration from JSON text, checks it, and answers queries about its dimensions,
 * variants, version and properties. The static queries go through Default(), which loads the
 * built-in resource on first use and keeps the outcome, failure included, until the engine reset
 * hook clears it. DeserializeFromJson passes the text through ReadDocument into a constructor, and
 * both constructors build the dimension-to-variant map, so an instance exists only if that map
 * could be built. ToJsonString goes the other way, from the held values to JSON text.
 */
#include "boot/config/runtime_player_build_configs.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/app/resources.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/serialization.h"

namespace ContinuousBuilder::Standard {

using Json = nlohmann::ordered_json;

// Clears the pointer and the flag together: with the flag left set, Default() would return null
// after a reset instead of loading again.
struct BuildConfigsReset {
  static void Run() {
    RuntimePlayerBuildConfigs::_default.reset();
    RuntimePlayerBuildConfigs::_isDefaultLoadCalled = false;
  }
};

namespace {

// The comma expression registers the hook during static initialisation and yields true; the
// variable exists only to make that call happen.
[[maybe_unused]] const bool kResetRegistered = (engine::RegisterReset(&BuildConfigsReset::Run), true);

// Being noreturn, it lets ReadDocument and ReadTextArray carry on below a failed check as if the
// value had the right type.
[[noreturn]] void Malformed(const std::string& what) {
  throw engine::FormatError("The build configuration is malformed: " + what);
}

// A missing key and an explicit null both give nullopt, while an empty array gives an empty
// vector. BuildDimensionMap depends on the difference: it rejects absent dimensions but accepts an
// empty list.
std::optional<std::vector<std::string>> ReadTextArray(const Json& doc, const char* name) {
  auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) Malformed(std::string("\"") + name + "\" is not an array");
  std::vector<std::string> out;
  out.reserve(it->size());
  for (const Json& e : *it) {
    if (!e.is_string()) Malformed(std::string("\"") + name + "\" holds something other than text");
    out.push_back(e.get<std::string>());
  }
  return out;
}

engine::Value ToValue(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return {};
    case Json::value_t::boolean:
      return j.get<bool>();
    case Json::value_t::number_integer:
      return j.get<int64_t>();
    // The parser types non-negative integers as unsigned, so a plain 5 arrives here and becomes an
    // int64. Only values above 9223372036854775807 fall through to double, which may round them.
    case Json::value_t::number_unsigned: {
      const uint64_t u = j.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return j.get<double>();
    case Json::value_t::string:
      return j.get<std::string>();
    default:
      // Nested arrays and objects are kept as their JSON text.
      return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

// Not an exact inverse of ToValue: a nested array such as [1,2], kept as text there, is written
// here as a JSON string.
Json ToJson(const engine::Value& v) {
  if (v.IsNull()) return nullptr;
  switch (v.Kind()) {
    case engine::ValueKind::Bool:
      return v.As<bool>();
    case engine::ValueKind::Int32:
      return v.As<int32_t>();
    case engine::ValueKind::Int64:
      return v.As<int64_t>();
    case engine::ValueKind::Float:
      // Widening shows the float's exact value, so 0.1f is written as 0.10000000149011612.
      return static_cast<double>(v.As<float>());
    case engine::ValueKind::Double:
      return v.As<double>();
    default:
      return v.ToString();
  }
}

RuntimePlayerBuildConfigs::JSONSerializeObject ReadDocument(const std::string& text) {
  Json doc = engine::serial::ParseJson(text);
  // Tested before is_object, which is also false for a discarded value, so that unparsable text
  // gets its own message.
  if (doc.is_discarded()) Malformed("the text is not JSON");
  if (!doc.is_object()) Malformed("the document is not a JSON object");
  RuntimePlayerBuildConfigs::JSONSerializeObject out;
  out.dimensions = ReadTextArray(doc, "dimensions");
  out.variants = ReadTextArray(doc, "variants");
  if (auto it = doc.find("versionName"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) Malformed("\"versionName\" is not text");
    out.versionName = it->get<std::string>();
  }
  // Unlike the other keys, an explicit null is rejected here; only a missing key leaves the field
  // at its initial value.
  if (auto it = doc.find("versionCode"); it != doc.end()) {
    const Json& c = *it;
    constexpr double kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    double d = 0;
    if (c.is_number_unsigned())
      d = static_cast<double>(c.get<uint64_t>());
    else if (c.is_number_integer())
      d = static_cast<double>(c.get<int64_t>());
    else if (c.is_number_float())
      d = c.get<double>();
    else
      Malformed("\"versionCode\" is not an integer");
    // Every 32-bit integer is exact in a double, so the range test is reliable, and its negated
    // form would also catch NaN. 3.0 is accepted as 3, while 3.5 and 2147483648 are rejected. The
    // cast below needs this check, since converting an out-of-range double is undefined.
    if (!(d >= kMin && d <= kMax) || d != std::floor(d)) Malformed("\"versionCode\" is not a 32-bit integer");
    out.versionCode = static_cast<int32_t>(d);
  }
  if (auto it = doc.find("properties"); it != doc.end() && !it->is_null()) {
    if (!it->is_object()) Malformed("\"properties\" is not an object");
    RuntimePlayerBuildConfigs::Properties props;
    for (auto p = it->begin(); p != it->end(); ++p) props.Set(p.key(), ToValue(p.value()));
    out.properties = std::move(props);
  }
  return out;
}

}  // namespace

RuntimePlayerBuildConfigs::RuntimePlayerBuildConfigs(JSONSerializeObject values) : _serializedValues(std::move(values)) {
  BuildDimensionMap();
}

RuntimePlayerBuildConfigs::RuntimePlayerBuildConfigs(std::vector<std::string> dimensions,
                                                     std::vector<std::string> variants,
                                                     std::optional<std::string> versionName, int32_t versionCode,
                                                     Properties properties) {
  _serializedValues.dimensions = std::move(dimensions);
  _serializedValues.variants = std::move(variants);
  _serializedValues.versionName = std::move(versionName);
  _serializedValues.versionCode = versionCode;
  _serializedValues.properties = std::move(properties);
  BuildDimensionMap();
}

// Pairs the lists by index: dimensions {x, y} with variants {p, q, r} give x to p and y to q, and
// the surplus r is ignored. Too few variants or a repeated dimension throws.
void RuntimePlayerBuildConfigs::BuildDimensionMap() {
  _dimensionVariants.Clear();
  if (!_serializedValues.dimensions) throw engine::ArgumentNullError("dimensions");
  const auto& dims = *_serializedValues.dimensions;
  // Absent variants count as zero, so the check below throws before the loop could dereference
  // them, unless there are no dimensions and the loop never runs.
  const size_t variant_count = _serializedValues.variants ? _serializedValues.variants->size() : 0;
  if (variant_count < dims.size())
    throw engine::ArgumentError("The build configuration has " + std::to_string(dims.size()) + " dimensions but " +
                                    std::to_string(variant_count) + " variants.",
                                "variants");
  for (size_t i = 0; i < dims.size(); ++i) {
    if (!_dimensionVariants.TryAdd(dims[i], (*_serializedValues.variants)[i]))
      throw engine::ArgumentError("An item with the same key has already been added. Key: " + dims[i]);
  }
}

std::shared_ptr<RuntimePlayerBuildConfigs> RuntimePlayerBuildConfigs::Default() {
  if (!_isDefaultLoadCalled) {
    // Set before loading, so a missing or malformed resource is tried, and logged, once rather
    // than on every query.
    _isDefaultLoadCalled = true;
    if (auto text = engine::Resources::LoadText(DEFAULT_BUILTIN_PATH)) {
      try {
        _default = DeserializeFromJson(*text);
      } catch (const std::exception& e) {
        engine::Debug::LogError("The build configuration \"" + std::string(DEFAULT_BUILTIN_PATH) +
                                "\" cannot be read and is ignored: " + engine::DescribeError(e));
        _default.reset();
      }
    }
  }
  return _default;
}

bool RuntimePlayerBuildConfigs::exists() { return Default() != nullptr; }

std::optional<std::vector<std::string>> RuntimePlayerBuildConfigs::dimensions() {
  auto c = Default();
  return c ? c->_serializedValues.dimensions : std::nullopt;
}

std::optional<std::vector<std::string>> RuntimePlayerBuildConfigs::variants() {
  auto c = Default();
  return c ? c->_serializedValues.variants : std::nullopt;
}

std::optional<std::string> RuntimePlayerBuildConfigs::versionName() {
  auto c = Default();
  return c ? c->_serializedValues.versionName : std::nullopt;
}

// Gives 0 without a configuration, which callers can tell from a configured 0 only through
// exists().
int32_t RuntimePlayerBuildConfigs::versionCode() {
  auto c = Default();
  return c ? c->_serializedValues.versionCode : 0;
}

engine::Value RuntimePlayerBuildConfigs::GetProperty(const std::string& key) {
  auto c = Default();
  // The pointer leads into the configuration, which the local shared pointer keeps alive until the
  // value has been copied out.
  const engine::Value* v = c ? c->FindProperty(key) : nullptr;
  return v ? *v : engine::Value();
}

std::optional<std::string> RuntimePlayerBuildConfigs::GetVariantInDimension(const std::string& dimension) {
  auto c = Default();
  return c ? c->FindVariant(dimension) : std::nullopt;
}

// Format and argument errors reach a direct caller; only Default() turns them into a log line and
// a null result.
std::shared_ptr<RuntimePlayerBuildConfigs> RuntimePlayerBuildConfigs::DeserializeFromJson(const std::string& jsonText) {
  return std::make_shared<RuntimePlayerBuildConfigs>(ReadDocument(jsonText));
}

// The result points into this object's properties, so it must not outlive the object. Null means
// the key or the whole property set is absent.
const engine::Value* RuntimePlayerBuildConfigs::FindProperty(const std::string& key) const {
  return _serializedValues.properties ? _serializedValues.properties->Find(key) : nullptr;
}

std::optional<std::string> RuntimePlayerBuildConfigs::FindVariant(const std::string& dimension) const {
  if (const std::string* v = _dimensionVariants.Find(dimension)) return *v;
  return std::nullopt;
}

std::string RuntimePlayerBuildConfigs::ToJsonString() const {
  auto texts = [](const std::optional<std::vector<std::string>>& list) -> Json {
    if (!list) return nullptr;
    Json a = Json::array();
    for (const auto& s : *list) a.push_back(s);
    return a;
  };
  Json doc = Json::object();
  doc["dimensions"] = texts(_serializedValues.dimensions);
  doc["variants"] = texts(_serializedValues.variants);
  // Both branches are wrapped in Json to give the conditional a single type.
  doc["versionName"] = _serializedValues.versionName ? Json(*_serializedValues.versionName) : Json(nullptr);
  doc["versionCode"] = _serializedValues.versionCode;
  if (_serializedValues.properties) {
    Json props = Json::object();
    for (const auto& [key, value] : *_serializedValues.properties) props[key] = ToJson(value);
    doc["properties"] = std::move(props);
  } else {
    doc["properties"] = nullptr;
  }
  // The replace handler substitutes invalid UTF-8, where the default handler would throw.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ContinuousBuilder::Standard
