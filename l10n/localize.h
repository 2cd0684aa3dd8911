#pragma once
// Localize: the localisation service. A module is a named set of string tables
// (the main language first, then its fallbacks, in order) read from text
// resources at language + "/" + module + "." + format through a loader and
// decoded by the format's decoder, at once (Load) or over frames (LoadAsync, on
// the hidden LocalizeComp). Lookups name a module or search every module in
// load order. Main thread only.
//
// Lookups hand back views of the stored strings: valid until that module is
// loaded again or the modules are unloaded.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/collection.h"
#include "l10n/decoder_impl.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/base/format.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/routines/routine.h"

namespace ULocalization {

class LocalizeModule;

// (path) -> the text resource, or null.
using Loader = engine::Delegate<engine::Ref<engine::TextAsset>(std::string)>;
// (content) -> the table.
using Decoder = std::function<std::shared_ptr<Collection>(std::string_view)>;
// (content, progress, done) -> the decoding routine.
using DecoderAsync = std::function<engine::Routine(std::string, DecoderImpl::ProgressCallback, DecoderImpl::DoneCallback)>;
using LoadProgress = engine::Delegate<void(float)>;
using LoadCompleted = engine::Delegate<void(std::shared_ptr<LocalizeModule>)>;

class LocalizeModule : public engine::HostObject {
 public:
  LocalizeModule(std::string moduleName, std::vector<std::shared_ptr<Collection>> fallbacks)
      : _moduleName(std::move(moduleName)), _fallbacks(std::move(fallbacks)) {}

  const std::string& moduleName() const { return _moduleName; }
  // The language of the first table.
  std::string mainLanguage() const;
  // The keys of the first table; throws "All collection is null" without one.
  std::vector<std::string> GetAllKeys() const;
  // The first table that has the key gives its value.
  bool TryGet(std::string_view key, std::string_view& value) const { return TryGet(StringTable::Key(key), value); }
  bool TryGet(const StringTable::Key& key, std::string_view& value) const;
  // The same ("" on a miss); with Localize::debug each table that lacks the key warns.
  std::string_view Get(std::string_view key) const;
  const std::vector<std::shared_ptr<Collection>>& Collections() const { return _fallbacks; }

  const engine::TypeInfo* GetTypeInfo() const override;

 private:
  std::string _moduleName;
  std::vector<std::shared_ptr<Collection>> _fallbacks;
};

// The routine host of the service: made on first use as "LocalizeComp", kept
// across scene loads, made again after it was destroyed.
class LocalizeComp : public engine::Behaviour {
 public:
  static LocalizeComp* Instance();
  static engine::RoutineHandle Run(engine::Routine routine);
  static const engine::TypeInfo& RegisterType();
};

class Localize {
 public:
  // ---- lookups (never fail; misses warn and give "") ----
  static std::string_view GetValue(std::string_view key);
  // Also the module that had the key (null on a miss).
  static std::string_view GetValue(std::string_view key, const std::string*& moduleName);
  static std::string_view GetValue(std::string_view moduleName, std::string_view key);
  // Every module in load order; no log entry.
  static bool TryGetValue(std::string_view key, std::string_view& value, const std::string*& moduleName);
  // The value composite-formatted with ps; a format error is logged (exception,
  // then the format string as an error) and gives "".
  static std::string GetValueFormat(std::string_view key, std::span<const engine::Value> ps);
  static std::string GetValueFormat(std::string_view moduleName, std::string_view key,
                                    std::span<const engine::Value> ps);
  // Formats a found value with ps, with the lookups' error handling.
  static std::string FormatValue(std::string_view pattern, std::span<const engine::Value> ps);

  // ---- modules ----
  static bool ExistModule(std::string_view name);
  static std::shared_ptr<LocalizeModule> GetModule(std::string_view name);
  static std::vector<std::string> GetModuleNames();
  static void UnloadAll();
  static std::vector<std::string> supportFormats();

  static std::shared_ptr<LocalizeModule> Load(const std::string& moduleName, const std::string& format,
                                              const std::string& mainLan, const std::vector<std::string>& fallbackLans,
                                              Loader loader = nullptr);
  // onLoadCompleted must be given (ArgumentNullError otherwise); onProgress may be null.
  static engine::RoutineHandle LoadAsync(const std::string& moduleName, const std::string& format,
                                         const std::string& mainLan, const std::vector<std::string>& fallbackLans,
                                         Loader loader, LoadProgress onProgress, LoadCompleted onLoadCompleted);

  // ---- settings ----
  static const std::string& defaultModuleFile();
  static void set_defaultModuleFile(std::string file);
  static std::string defaultModuleName();
  static bool debug();
  static void set_debug(bool on);

  // The loader used when none is given: the application's built-in resources.
  static engine::Ref<engine::TextAsset> DefaultLoader(const std::string& path);

  // Registers (or replaces) a decoder for a format.
  static void SetDecoder(const std::string& format, Decoder decoder);
  static void SetDecoderAsync(const std::string& format, DecoderAsync decoder);

  static void RegisterType();
};

}  // namespace ULocalization
