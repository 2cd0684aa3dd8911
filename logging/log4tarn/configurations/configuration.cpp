/*
 * Turns the configuration text into records and looks them up by name. Parse reads three optional
 * sections; a missing or null one is skipped, while a value of the wrong type throws with the path
 * to it. The settings of an appender are kept as raw JSON behind a ConfigsReader and are not
 * checked here, and ReadLayout later picks the layout out of them.
 */
#include "logging/log4tarn/configurations/configuration.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/serialization.h"

namespace VK::Log4Tarn::Configurations {

namespace {

using json = nlohmann::ordered_json;

// The path tells the user where to look, as in: "appenders.file.type" must be text, not number.
[[noreturn]] void WrongType(const std::string& where, const char* wanted, const json& v) {
  throw engine::FormatError("\"" + where + "\" must be " + wanted + ", not " + v.type_name());
}

// Null counts as missing, so a key can be switched off without being removed.
std::optional<std::string> OptText(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) WrongType(where + "." + key, "text", *it);
  return it->get<std::string>();
}

Catagory ReadCatagory(const json& v, const std::string& where) {
  if (!v.is_object()) WrongType(where, "an object", v);
  Catagory c;
  c.name = OptText(v, "name", where);
  c.matchType = OptText(v, "matchType", where);
  c.level = OptText(v, "level", where);
  auto it = v.find("appenders");
  // Without a list the category has no appenders. Inside the list null is an error, unlike for the
  // list itself.
  if (it != v.end() && !it->is_null()) {
    if (!it->is_array()) WrongType(where + ".appenders", "an array", *it);
    for (const auto& name : *it) {
      if (!name.is_string()) WrongType(where + ".appenders", "an array of text", name);
      c.appenders.push_back(name.get<std::string>());
    }
  }
  return c;
}

}  // namespace

// Searches in document order. The pointer refers into the vector, so adding to appenders
// afterwards may leave it dangling.
const Appender* Configuration::FindAppender(const std::string& name) const {
  for (const auto& [key, record] : appenders) {
    if (key == name) return &record;
  }
  return nullptr;
}

const std::string* Configuration::FindAppenderType(const std::string& name) const {
  for (const auto& [key, full] : appenderTypesRegister) {
    if (key == name) return &full;
  }
  return nullptr;
}

Configuration Configuration::Parse(const std::string& text) {
  json root = engine::serial::ParseJson(text);     // too deep: FormatError
  if (root.is_discarded()) root = json::parse(text);  // a syntax error: the parser's own error
  if (!root.is_object()) WrongType("configuration", "an object", root);
  Configuration config;
  if (auto it = root.find("appenderTypesRegister"); it != root.end() && !it->is_null()) {
    if (!it->is_object()) WrongType("appenderTypesRegister", "an object", *it);
    for (auto e = it->begin(); e != it->end(); ++e) {
      if (e->is_null()) continue;
      if (!e->is_string()) WrongType("appenderTypesRegister." + e.key(), "text", *e);
      config.appenderTypesRegister.emplace_back(e.key(), e->get<std::string>());
    }
  }
  if (auto it = root.find("appenders"); it != root.end() && !it->is_null()) {
    if (!it->is_object()) WrongType("appenders", "an object", *it);
    for (auto e = it->begin(); e != it->end(); ++e) {
      if (e->is_null()) continue;
      const std::string where = "appenders." + e.key();
      if (!e->is_object()) WrongType(where, "an object", *e);
      Appender a;
      a.type = OptText(*e, "type", where);
      // Taken whatever its JSON type; if it is not an object, the reader finds no keys in it.
      if (auto c = e->find("configs"); c != e->end()) a.configs = *c;
      // Made after configs is filled, because the reader holds its own copy and would not see a
      // later change.
      a.reader = std::make_shared<ConfigsReader>(a.configs);
      config.appenders.emplace_back(e.key(), std::move(a));
    }
  }
  if (auto it = root.find("catagories"); it != root.end() && !it->is_null()) {
    if (!it->is_array()) WrongType("catagories", "an array", *it);
    std::vector<Catagory> list;
    for (size_t i = 0; i < it->size(); ++i) {
      list.push_back(ReadCatagory((*it)[i], "catagories[" + std::to_string(i) + "]"));
    }
    // Assigned just when the section exists, so an empty array stays distinct from no section at
    // all.
    config.catagories = std::move(list);
  }
  return config;
}

// A layout that is present but not an object also ends as "basic" without a pattern, since the
// lookups in it find nothing.
Layout ReadLayout(const ConfigsReader& configs) {
  Layout layout;
  auto reader = configs.GetConfigs("layout");
  if (!reader) return layout;
  layout.type = reader->GetString("type", "basic");
  // Read with Get rather than GetString so that a missing pattern stays unset instead of becoming
  // empty text.
  if (const auto* p = reader->Get("pattern"); p && p->is_string()) layout.pattern = p->get<std::string>();
  return layout;
}

}  // namespace VK::Log4Tarn::Configurations
