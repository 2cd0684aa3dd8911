/*
 * Hands out named loggers whose switches and message format come from YAML filters. GetLogger
 * keeps one Logger per type name and makes sure there is a configuration before setting it up: the
 * one already loaded, else the one named in Initialize, else the default resource, else an empty
 * one. The filters that match the type name are then applied in file order. The registry mutex is
 * taken before the configuration mutex, so code that holds the latter must not call GetLogger.
 */
#include "logging/ulog/ulog_system.h"

#include <yaml-cpp/yaml.h>

#include "logging/util/clock.h"
#include "logging/util/console.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

namespace {

struct State {
  std::mutex mutex;  // the logger map's lock, held for the whole of GetLogger
  std::shared_ptr<const ULogSystem::Config> config;
  std::optional<std::string> configFileName;
  // Held by pointer and not erased here, so a reference returned by GetLogger stays valid while
  // the map grows.
  std::map<std::string, std::unique_ptr<ULogSystem::Logger>> loggers;
  std::map<std::string, bool> configured;  // name -> made under the current configuration
};

State& S() {
  // Never deleted, so loggers can still be looked up while other static objects are being
  // destroyed.
  static auto* state = new State();
  return *state;
}

std::mutex g_config_mutex;
const int g_reset = engine::RegisterReset([] { ULogSystem::ResetForTests(); });  // guards S().config and S().configFileName for readers outside GetLogger

std::optional<bool> OptBool(const YAML::Node& node, const char* key) {
  YAML::Node v = node[key];
  // Validity is tested first, because yaml-cpp throws when a missing node is asked for its type.
  // An absent key and an explicit null both mean "not set", which leaves the value to other
  // filters.
  if (!v || v.IsNull()) return std::nullopt;
  if (!v.IsScalar()) throw engine::FormatError(std::string("\"") + key + "\" must be true or false");
  const std::string& s = v.Scalar();
  if (s == "true" || s == "True" || s == "TRUE") return true;
  if (s == "false" || s == "False" || s == "FALSE") return false;
  // Other YAML spellings such as yes or on are rejected and not read as false.
  throw engine::FormatError(std::string("\"") + key + "\" must be true or false, not " + s);
}

std::optional<std::string> OptText(const YAML::Node& node, const char* key) {
  YAML::Node v = node[key];
  if (!v || v.IsNull()) return std::nullopt;
  if (!v.IsScalar()) throw engine::FormatError(std::string("\"") + key + "\" must be text");
  return v.Scalar();
}

void Apply(ULogSystem::Logger& logger, const ULogSystem::Config* config) {
  // Starts from the defaults, so nothing from an earlier configuration survives in a logger that
  // is set up again.
  logger.SetLogEnable(true);
  logger.SetWarnEnable(true);
  logger.SetErrorEnable(true);
  logger.SetOutputFormat(std::nullopt);
  if (!config) return;
  auto filters = config->GetFilters(logger.typeName());
  if (!filters) return;
  // Later filters win, field by field. If the first sets logEnable to false and warnEnable to
  // false and the second sets only logEnable to true, the logger ends with logs on and warnings
  // off.
  for (const auto* f : *filters) {
    if (f->logEnable) logger.SetLogEnable(*f->logEnable);
    if (f->warnEnable) logger.SetWarnEnable(*f->warnEnable);
    if (f->errorEnable) logger.SetErrorEnable(*f->errorEnable);
    if (f->outputFormat) logger.SetOutputFormat(f->outputFormat);
  }
}

}  // namespace

// ------------------------------------------------------------------ Config

ULogSystem::Config ULogSystem::Config::Parse(const std::string& yaml) {
  static const char* const kKeys[] = {"pattern", "editor", "logEnable", "warnEnable", "errorEnable", "outputFormat"};
  YAML::Node root = YAML::Load(yaml);
  Config config;
  if (!root || root.IsNull()) return config;
  if (!root.IsMap()) throw engine::FormatError("the configuration must be a mapping");
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string key = it->first.as<std::string>();
    // Unknown keys are errors here and in each filter, so a misspelt setting does not pass
    // unnoticed.
    if (key != "filters") throw engine::FormatError("unknown key \"" + key + "\"");
  }
  YAML::Node filters = root["filters"];
  // Leaves filters unset, unlike an empty sequence, which gives an empty list. Apply keeps the
  // defaults in both cases.
  if (!filters || filters.IsNull()) return config;
  if (!filters.IsSequence()) throw engine::FormatError("\"filters\" must be a sequence");
  std::vector<Filter> list;
  for (const auto& node : filters) {
    if (!node.IsMap()) throw engine::FormatError("each filter must be a mapping");
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string key = it->first.as<std::string>();
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known) throw engine::FormatError("unknown filter key \"" + key + "\"");
    }
    Filter f;
    f.pattern = OptText(node, "pattern");
    f.editor = OptBool(node, "editor");
    f.logEnable = OptBool(node, "logEnable");
    f.warnEnable = OptBool(node, "warnEnable");
    f.errorEnable = OptBool(node, "errorEnable");
    f.outputFormat = OptText(node, "outputFormat");
    if (f.pattern) {
      try {
        f._regex = std::make_shared<const tarnlog::Regex>(*f.pattern);
      } catch (const std::exception& e) {
        // A filter whose pattern does not compile is left out; the others apply.
        tarnlog::ConsoleWarning("ULogSystem filter skipped, bad pattern " + *f.pattern + ": " + e.what());
        // Kept without its _regex, the filter would match every type name in GetFilters.
        continue;
      }
    }
    list.push_back(std::move(f));
  }
  config.filters = std::move(list);
  return config;
}

// Returns pointers into this Config, so the caller must keep it alive while using them; GetLogger
// does so with its own shared_ptr.
std::optional<std::vector<const ULogSystem::Filter*>> ULogSystem::Config::GetFilters(const std::string& typeName) const {
  if (!filters) return std::nullopt;
  constexpr bool kInEditor = false;
  std::vector<const Filter*> out;
  for (const auto& f : *filters) {
    // With kInEditor false, a filter marked editor: true is skipped, while editor: false or no
    // editor key lets it through.
    if (f.editor && *f.editor != kInEditor) continue;
    if (f._regex && !f._regex->Search(typeName)) continue;
    out.push_back(&f);
  }
  return out;
}

// ------------------------------------------------------------------ Logger

std::optional<std::string> ULogSystem::Logger::outputFormat() const {
  std::lock_guard<std::mutex> lock(format_mutex_);
  return outputFormat_;
}

void ULogSystem::Logger::SetOutputFormat(std::optional<std::string> format) {
  std::lock_guard<std::mutex> lock(format_mutex_);
  outputFormat_ = std::move(format);
}

std::string ULogSystem::Logger::timestamp() { return engine::FormatDateTime(tarnlog::LocalNow(), TS_FORMAT); }

// Expands %m, %d and %c in one pass. With type Net and message "up", the format "[%c] %m" gives
// "[Net] up". Inserted text is not scanned again, so a percent sign in the message stays as it is.
std::string ULogSystem::Logger::FormatMessage(const std::string& message) const {
  auto format = outputFormat();
  if (!format) return message;
  std::string out;
  const std::string& f = *format;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out.push_back(f[i]);
      continue;
    }
    if (i + 1 >= f.size()) break;
    switch (f[++i]) {
      case 'm': out += message; break;
      case 'd': out += timestamp(); break;
      case 'c': out += _typeName; break;
      // An unknown letter is dropped together with its percent sign, and so is a lone percent sign
      // at the end.
      default: break;
    }
  }
  return out;
}

void ULogSystem::Logger::Write(int kind, const std::string& message) const {
  const std::string text = FormatMessage(message);
  switch (kind) {
    case 0: engine::Debug::Log(text); break;
    case 1: engine::Debug::LogWarning(text); break;
    default: engine::Debug::LogError(text); break;
  }
}

// ------------------------------------------------------------------ registry

bool ULogSystem::ReloadConfig(const std::string& configFileName) {
  if (configFileName.empty()) return false;
  std::optional<std::string> text;
  try {
    text = engine::Resources::LoadText(configFileName);
  } catch (const std::exception& e) {
    tarnlog::ConsoleException(e);
    return false;
  }
  if (!text) return false;
  std::shared_ptr<const Config> config;
  try {
    // Parsed before the lock is taken and swapped in only on success, so a missing or malformed
    // file leaves the previous configuration in force.
    config = std::make_shared<const Config>(Config::Parse(*text));
  } catch (const std::exception& e) {
    tarnlog::ConsoleException(e);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_config_mutex);
    S().config = std::move(config);
  }
  tarnlog::ConsoleInfo("ULogSystem.LoadConfig = " + configFileName);
  return true;
}

void ULogSystem::Initialize(const std::string& configFileName) {
  {
    std::lock_guard<std::mutex> lock(g_config_mutex);
    // Stored before loading and kept even if that fails, so EnsureLogConfig can try the same name
    // again when a logger is first requested.
    S().configFileName = configFileName;
  }
  ReloadConfig(configFileName);
}

bool ULogSystem::HasConfig() {
  std::lock_guard<std::mutex> lock(g_config_mutex);
  return S().config != nullptr;
}

void ULogSystem::ReloadConfigDefault() {
  // Called before locking, because ReloadConfig takes g_config_mutex itself.
  ReloadConfig(DEFAULT_CONFIG);
  std::lock_guard<std::mutex> lock(g_config_mutex);
  if (!S().config) {
    tarnlog::ConsoleWarning("No ULogSystemConfig found!");
    // An empty configuration counts as loaded, so later loggers do not repeat the search; without
    // filters they keep the defaults.
    S().config = std::make_shared<const Config>();
  }
}

void ULogSystem::EnsureLogConfig() {
  std::optional<std::string> name;
  {
    std::lock_guard<std::mutex> lock(g_config_mutex);
    if (S().config) return;
    // Copied out so that the lock is free again when ReloadConfig needs it.
    name = S().configFileName;
  }
  if (!ReloadConfig(name.value_or(""))) ReloadConfigDefault();
}

ULogSystem::Logger& ULogSystem::GetLogger(const std::string& typeName) {
  (void)g_reset;
  // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
  // released first.
  tarnlog::DeferredConsole defer;  // the configuration's messages go out after the lock is released
  std::lock_guard<std::mutex> lock(S().mutex);
  auto& slot = S().loggers[typeName];
  // A slot that exists but is not marked as configured is set up again in place, as happens after
  // ResetForTests.
  if (slot && S().configured[typeName]) return *slot;
  EnsureLogConfig();
  std::shared_ptr<const Config> config;
  {
    std::lock_guard<std::mutex> config_lock(g_config_mutex);
    // The shared_ptr keeps this configuration alive through Apply, even if a reload on another
    // thread replaces it.
    config = S().config;
  }
  if (!slot) slot = std::make_unique<Logger>(typeName);
  Apply(*slot, config.get());
  S().configured[typeName] = true;
  return *slot;
}

void ULogSystem::ResetForTests() {
  std::lock_guard<std::mutex> lock(S().mutex);
  {
    std::lock_guard<std::mutex> config_lock(g_config_mutex);
    S().config.reset();
    S().configFileName.reset();
  }
  S().configured.clear();
  // Loggers are put back to their defaults and not deleted, because callers may still hold
  // references to them.
  for (auto& [name, logger] : S().loggers) Apply(*logger, nullptr);
}
