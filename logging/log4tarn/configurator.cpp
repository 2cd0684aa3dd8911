/*
 * Turns configuration text into an immutable, indexed snapshot and publishes it by swapping one
 * shared pointer under a mutex. The file and resource loaders both end in TryLoadFromText, which
 * builds the snapshot with no lock held and installs it when indexing succeeds. Readers copy the
 * pointer through Current and then search without a lock. ConfigurateLogger is where the parts
 * meet: it makes sure something is loaded, picks a category for the logger and hands over that
 * category's level and appenders.
 */
#include "logging/log4tarn/configurator.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/ulogger.h"
#include "logging/util/console.h"
#include "logging/util/regex.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/errors.h"

namespace VK::Log4Tarn {

namespace {

using Configurations::Catagory;
using Configurations::Configuration;

constexpr const char* kNotLoadedWarning = "config file must be loaded first before you call any api of logger!";

struct FuzzyCatagory {
  Catagory catagory;
  std::shared_ptr<const tarnlog::Regex> regex;
};

// One installed configuration with its category index; never changed once published.
struct Installed {
  std::shared_ptr<const Configuration> configuration;
  std::map<std::string, Catagory> exact;
  std::vector<FuzzyCatagory> fuzzy;
};

// Where both mutexes are needed, default_mutex is taken first and mutex inside it, because loading
// the default resource ends in Install. Taking them in the opposite order elsewhere could
// deadlock.
struct State {
  std::mutex mutex;  // guards installed
  std::shared_ptr<const Installed> installed;
  std::mutex default_mutex;  // one thread at a time tries the default resource
  std::atomic<bool> not_configurated_warning_showed{false};
  std::atomic<bool> has_tried_load_default{false};
};

State& S() {
  static State* state = new State();  // outlives every static logger that may log at exit
  return *state;
}

// Returns a counted copy, so the snapshot a caller searches stays alive even if another thread
// installs a new one meanwhile.
std::shared_ptr<const Installed> Current() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().installed;
}

void Install(std::shared_ptr<const Installed> next) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().installed = std::move(next);
}

// Indexes the categories of a parsed configuration; throws on a duplicate exact
// name or an expression that does not compile.
std::shared_ptr<const Installed> Index(Configuration config) {
  auto out = std::make_shared<Installed>();
  if (config.catagories) {
    for (const auto& c : *config.catagories) {
      if (!c.name) {
        tarnlog::ConsoleWarning("name required for catagory");
        continue;
      }
      // A category without a matchType counts as exact. The comparison is case-sensitive, so
      // "Regex" ends up in the unknown branch, where the entry is dropped and the load goes on.
      if (!c.matchType || *c.matchType == "exact") {
        if (!out->exact.emplace(*c.name, c).second) {
          throw engine::ArgumentError("An item with the same key has already been added. Key: " + *c.name);
        }
      } else if (*c.matchType == "regex") {
        // File order is kept because GetCatagory takes the first expression that matches.
        out->fuzzy.push_back({c, std::make_shared<const tarnlog::Regex>(*c.name)});
      } else {
        tarnlog::ConsoleWarning("unknown matchType " + *c.matchType);
      }
    }
  }
  // The move must come after the loop, which still reads config and copies its entries into the
  // index.
  out->configuration = std::make_shared<const Configuration>(std::move(config));
  return out;
}

void WarnNotConfiguratedOnce() {
  // The exchange returns the old value, so of several threads arriving together just one prints
  // the warning.
  if (!S().not_configurated_warning_showed.exchange(true)) tarnlog::ConsoleWarning(kNotLoadedWarning);
}

}  // namespace

bool Configurator::TryLoadFromText(const std::string& configText) {
  try {
    auto next = Index(Configuration::Parse(configText));
    Install(std::move(next));
    return true;
  } catch (const std::exception& e) {
    tarnlog::ConsoleException(e);
    return false;
  }
}

// If the text fails and nothing was installed before, an empty configuration goes in, so loggers
// count as loaded and stop asking for the default resource. An earlier good configuration is kept.
// The check and the assignment share one lock so that a configuration installed meanwhile by
// another thread is not overwritten; Install would lock the same non-recursive mutex again.
void Configurator::LoadFromText(const std::string& configText) {
  TryLoadFromText(configText);
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().installed) S().installed = Index(Configuration{});
}

bool Configurator::TryLoad(const std::string& configFile) {
  std::ifstream in(configFile, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return TryLoadFromText(text.str());
}

void Configurator::Load(const std::string& configFile) {
  if (!TryLoad(configFile)) throw engine::IOError("configFile not found at " + configFile);
}

bool Configurator::TryLoadFromResources(const std::string& name) {
  std::optional<std::string> text;
  try {
    text = engine::Resources::LoadText(name);
  } catch (const std::exception& e) {
    tarnlog::ConsoleException(e);
    return false;
  }
  // A resource without text gives false with no console output from here, unlike one whose loading
  // throws.
  if (!text) return false;
  return TryLoadFromText(*text);
}

void Configurator::LoadFromResources(const std::string& name) {
  if (!TryLoadFromResources(name)) throw engine::IOError("configFile not found at Resources/" + name);
}

bool Configurator::IsConfigurationLoaded() { return Current() != nullptr; }

bool Configurator::CheckConfigFileLoaded() {
  if (IsConfigurationLoaded()) return true;
  WarnNotConfiguratedOnce();
  return false;
}

bool Configurator::TryLoadDefaultConfigIfNot() {
  if (IsConfigurationLoaded()) return true;
  {
    std::lock_guard<std::mutex> lock(S().default_mutex);
    // Checked again because another thread may have finished loading while this one waited for the
    // lock.
    if (IsConfigurationLoaded()) return true;
    // The flag is set before the attempt, so a missing or broken default resource is tried once
    // and not on each logger's first use. A later explicit load still succeeds and makes the first
    // check return true.
    if (!S().has_tried_load_default.exchange(true)) {
      if (TryLoadFromResources(DEFAULT_RESOURCE)) return true;
    }
  }
  WarnNotConfiguratedOnce();
  return false;
}

std::optional<Configurations::Catagory> Configurator::GetCatagory(const std::string& name) {
  auto installed = Current();
  if (!installed) return std::nullopt;
  if (auto it = installed->exact.find(name); it != installed->exact.end()) return it->second;
  for (const auto& f : installed->fuzzy) {
    if (f.regex->Search(name)) return f.catagory;
  }
  return std::nullopt;
}

void Configurator::ConfigurateLogger(ULogger& logger, const std::string& catagoryName) {
  if (!TryLoadDefaultConfigIfNot()) return;
  auto catagory = GetCatagory(catagoryName);
  // The fallback uses the same lookup: a logger "net.http" with no match of its own gets the exact
  // entry "default", or else the first expression matching that word. With neither, the logger
  // keeps its present level and appenders.
  if (!catagory) catagory = GetCatagory(DEFAULT_CATAGORY);
  if (!catagory) return;
  logger.ClearAppenders();
  logger.set_level(ParseLogLevel(catagory->level));
  for (const auto& name : catagory->appenders) {
    // A name that yields no appender is skipped and the remaining ones are still attached.
    if (auto appender = AppendersManager::GetAppender(name)) logger.Append(std::move(appender));
  }
}

std::shared_ptr<const Configurations::Appender> Configurator::GetAppender(const std::string& name) {
  // This merely checks and warns; unlike GetAppenderTypeFullName it does not try to load the
  // default resource.
  if (!CheckConfigFileLoaded()) return nullptr;
  auto installed = Current();
  if (const auto* record = installed->configuration->FindAppender(name)) {
    // Shares the configuration's lifetime: the record stays valid while anyone holds it.
    return std::shared_ptr<const Configurations::Appender>(installed->configuration, record);
  }
  tarnlog::ConsoleWarning("can not find appender by name = " + name);
  return nullptr;
}

std::optional<std::string> Configurator::GetAppenderTypeFullName(const std::string& appenderTypeName) {
  if (!TryLoadDefaultConfigIfNot()) return std::nullopt;
  auto installed = Current();
  if (const auto* full = installed->configuration->FindAppenderType(appenderTypeName)) return *full;
  return std::nullopt;
}

// A missing or unreadable level becomes All, so a misspelt level lets more through, not less.
// "warn" gives Warn and "8" gives Info.
LogLevel Configurator::ParseLogLevel(const std::optional<std::string>& level) {
  if (!level) return LogLevel::All;
  if (auto parsed = TryParseLogLevelName(*level)) return *parsed;
  tarnlog::ConsoleWarning("failed to parse " + *level + " to LogLevel");
  return LogLevel::All;
}

void Configurator::ResetForTests() {
  // The one place that installs null. The methods that dereference Current after a successful
  // check rely on loads replacing a configuration and never removing it.
  Install(nullptr);
  S().not_configurated_warning_showed.store(false);
  S().has_tried_load_default.store(false);
}

}  // namespace VK::Log4Tarn
