/*
 * Looks up settings by key in one JSON value and converts them to plain types. The typed getters
 * go through Get and hand back the caller's default when the key is missing or the value does not
 * fit. GetConfigs wraps a nested value in a new reader with its own copy, so that reader may
 * outlive this one.
 */
#include "logging/log4tarn/configurations/configs_reader.h"

#include <cmath>
#include <limits>

namespace VK::Log4Tarn::Configurations {

const nlohmann::ordered_json* ConfigsReader::Get(const std::string& key) const {
  // On a value that is not an object, such as the null of a default reader, each key reads as
  // missing.
  if (!_value.is_object()) return nullptr;
  auto it = _value.find(key);
  if (it == _value.end()) return nullptr;
  // Points into _value, so it must not be used after the reader is gone.
  return &*it;
}

bool ConfigsReader::Has(const std::string& key) const { return Get(key) != nullptr; }

// Whole numbers written as decimals count too: 3.0 reads as 3, while 3.5 and 3000000000 give the
// default.
int32_t ConfigsReader::GetInt(const std::string& key, int32_t def) const {
  const auto* v = Get(key);
  if (!v) return def;
  if (v->is_number_integer()) {
    if (v->is_number_unsigned()) {
      auto u = v->get<uint64_t>();
      // Compared as unsigned before the cast, which would otherwise turn 3000000000 into a
      // negative number.
      return u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(u) : def;
    }
    auto i = v->get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return def;
    return static_cast<int32_t>(i);
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined.
    if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
        d <= std::numeric_limits<int32_t>::max()) {
      return static_cast<int32_t>(d);
    }
  }
  return def;
}

bool ConfigsReader::GetBool(const std::string& key, bool def) const {
  const auto* v = Get(key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

std::string ConfigsReader::GetString(const std::string& key, const std::string& def) const {
  const auto* v = Get(key);
  return v && v->is_string() ? v->get<std::string>() : def;
}

std::vector<std::string> ConfigsReader::GetStringArray(const std::string& key,
                                                       const std::vector<std::string>& def) const {
  const auto* v = Get(key);
  if (!v || !v->is_array()) return def;
  std::vector<std::string> out;
  // Each element keeps its position: ["a", null, 5] gives "a", an empty string and "5".
  for (const auto& e : *v) {
    if (e.is_string()) {
      out.push_back(e.get<std::string>());
    } else if (e.is_null()) {
      out.emplace_back();
    } else {
      out.push_back(e.dump());
    }
  }
  return out;
}

std::shared_ptr<ConfigsReader> ConfigsReader::GetConfigs(const std::string& key) const {
  const auto* v = Get(key);
  // A key that is present with a null value still gets a reader, one that finds no keys.
  if (!v) return nullptr;
  return std::make_shared<ConfigsReader>(*v);
}

}  // namespace VK::Log4Tarn::Configurations
