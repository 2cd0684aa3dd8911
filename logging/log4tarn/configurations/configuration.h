#pragma once
// The records of the category-logger configuration (the JSON resource "log4tarn").

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "logging/log4tarn/configurations/configs_reader.h"

namespace VK::Log4Tarn::Configurations {

// How an appender formats: a named layout, or type "pattern" with its own pattern.
struct Layout {
  std::string type = "basic";
  std::optional<std::string> pattern;
};

struct Appender {
  std::optional<std::string> type;
  nlohmann::ordered_json configs;  // null when the record has none
  // The record's reader, made once.
  const ConfigsReader& GetReader() const { return *reader; }
  std::shared_ptr<const ConfigsReader> reader = std::make_shared<ConfigsReader>();
};

struct Catagory {
  std::optional<std::string> name;
  std::optional<std::string> matchType;
  std::optional<std::string> level;
  std::vector<std::string> appenders;
};

struct Configuration {
  // Kept in document order.
  std::vector<std::pair<std::string, std::string>> appenderTypesRegister;
  std::vector<std::pair<std::string, Appender>> appenders;
  std::optional<std::vector<Catagory>> catagories;

  const Appender* FindAppender(const std::string& name) const;
  const std::string* FindAppenderType(const std::string& name) const;

  // Reads a document; throws on text that is not JSON or on a value of the wrong type.
  static Configuration Parse(const std::string& text);
};

// The layout of an appender's "layout" setting; type "basic" without one.
Layout ReadLayout(const ConfigsReader& configs);

}  // namespace VK::Log4Tarn::Configurations
