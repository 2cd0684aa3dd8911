#pragma once
// Typed reading of an appender's free settings. A setting of the wrong JSON type
// (text where a number is read, a number beyond 32 bits) reads as missing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace VK::Log4Tarn::Configurations {

class ConfigsReader {
 public:
  ConfigsReader() = default;
  explicit ConfigsReader(nlohmann::ordered_json value) : _value(std::move(value)) {}

  bool Has(const std::string& key) const;
  int32_t GetInt(const std::string& key, int32_t def) const;
  bool GetBool(const std::string& key, bool def) const;
  std::string GetString(const std::string& key, const std::string& def) const;
  std::vector<std::string> GetStringArray(const std::string& key, const std::vector<std::string>& def) const;
  // A reader over the value under the key; null when the key is missing.
  std::shared_ptr<ConfigsReader> GetConfigs(const std::string& key) const;

  // The raw value under the key, or null when missing.
  const nlohmann::ordered_json* Get(const std::string& key) const;
  const nlohmann::ordered_json& Value() const { return _value; }

 private:
  nlohmann::ordered_json _value;
};

}  // namespace VK::Log4Tarn::Configurations
