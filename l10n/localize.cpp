/*
 * Loads modules of string tables and looks up texts in them. A load turns each language into a
 * path, fetches the resource, decodes it and stores the finished module in one shared state, which
 * the lookups then search. Within a module the tables are tried in order, main language first.
 * Load does this at once, while LoadAsync runs it as a routine on a shared component and spreads
 * the reading over frames. Lookups return views into the tables, so a result must not be kept past
 * the life of its module.
 */
#include "l10n/localize.h"

#include "core/loops/loop_object.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

namespace ULocalization {

namespace {

// The class-wide state behind the static methods of Localize. Modules are owned jointly with
// callers of GetModule and Load; dropping them here does not destroy one that is still held
// elsewhere.
struct State {
  engine::OrderedMap<std::string, std::shared_ptr<LocalizeModule>> modules;
  engine::OrderedMap<std::string, Decoder> decoders;
  engine::OrderedMap<std::string, DecoderAsync> async_decoders;
  std::string default_module_file;
  bool debug = false;
  engine::Ref<LocalizeComp> comp;

  // Also gives the starting state, so it must put in the built-in decoders and not just clear.
  // Only "csv" has an asynchronous decoder: LoadAsync with "json" throws until one is set.
  void Reset() {
    modules = {};
    decoders = {};
    async_decoders = {};
    decoders.Set("json", [](std::string_view c) { return DecoderImpl::JsonDecode(c); });
    decoders.Set("csv", [](std::string_view c) { return DecoderImpl::CSVDecode(c); });
    async_decoders.Set("csv", [](std::string c, DecoderImpl::ProgressCallback p, DecoderImpl::DoneCallback d) {
      return DecoderImpl::CSVDecodeAsync(std::move(c), std::move(p), std::move(d));
    });
    default_module_file = "default.json";
    debug = false;
    // Lets go of the old component, so the next Instance call has to provide one again.
    comp.Reset();
  }
};

State& S() {
  static State& state = *[] {
    auto* s = new State();  // class-wide; outlives every engine
    // Filled before the first caller sees it; without this the decoder maps would be empty.
    s->Reset();
    engine::RegisterReset([s] { s->Reset(); });
    return s;
  }();
  return state;
}

// Module "ui", format "csv" and language "en" give "en/ui.csv". DefaultLoader later cuts the
// extension, but a custom loader receives the whole path.
std::string PathOf(const std::string& module, const std::string& format, const std::string& language) {
  return language + "/" + module + "." + format;
}

// The resource at path through the loader (or the default one); warns when there is none.
engine::Ref<engine::TextAsset> LoadResource(const std::string& path, const Loader& loader) {
  engine::Ref<engine::TextAsset> asset = loader ? loader(path) : Localize::DefaultLoader(path);
  if (!asset) engine::Debug::LogWarning("[Localize] Load failed:" + path);
  return asset;
}

// An unknown format throws, while a missing resource gives null, so one absent language need not
// stop the load.
std::shared_ptr<Collection> ReadCollection(const std::string& module, const std::string& format,
                                           const std::string& language, const Loader& loader) {
  const Decoder* decoder = S().decoders.Find(format);
  if (!decoder) throw engine::Exception("there is no decoder for this format : " + format);
  engine::Ref<engine::TextAsset> asset = LoadResource(PathOf(module, format, language), loader);
  if (!asset) return nullptr;
  return (*decoder)(asset->Text());
}

// Drops missing tables and keeps the order of the rest. When the main language is missing, the
// first fallback found takes its place and mainLanguage reports that one. No table at all is an
// error.
std::shared_ptr<LocalizeModule> MakeModule(const std::string& name, std::vector<std::shared_ptr<Collection>> read) {
  std::vector<std::shared_ptr<Collection>> tables;
  for (auto& c : read) {
    if (c) tables.push_back(std::move(c));
  }
  if (tables.empty()) throw engine::Exception("All fallback string collection is null!");
  return std::make_shared<LocalizeModule>(name, std::move(tables));
}

engine::Routine LoadAsyncRoutine(std::string moduleName, std::string format, std::string mainLan,
                                 std::vector<std::string> fallbackLans, Loader loader, LoadProgress onProgress,
                                 LoadCompleted onLoadCompleted) {
  if (!S().async_decoders.Contains(format)) throw engine::Exception("no decoder for format : " + format);
  // Compares with the language named inside the first table, not with its folder. The fallback
  // list is not compared, so asking again with other fallbacks returns the module as it was
  // loaded.
  if (const auto* existing = S().modules.Find(moduleName); existing && (*existing)->mainLanguage() == mainLan) {
    onLoadCompleted(*existing);
    co_return;
  }
  engine::Debug::Log(engine::Format("[Localize] LoadAsync, mainLan = {0}", mainLan));
  std::vector<std::string> languages{mainLan};
  languages.insert(languages.end(), fallbackLans.begin(), fallbackLans.end());
  const float n = static_cast<float>(languages.size());
  // One slot per language, filled by index; a slot stays null when its resource is missing. The
  // decoder's callback refers to this vector, which lives in the routine's frame until the nested
  // decode is over.
  std::vector<std::shared_ptr<Collection>> read(languages.size());
  for (size_t i = 0; i < languages.size(); ++i) {
    // Each language gets an equal share of the progress. With two languages the second covers 0.5
    // to 1, so its halfway point reports 0.5 + 0.5 * 0.5 = 0.75.
    const float from = static_cast<float>(i) / n;
    const float to = static_cast<float>(i + 1) / n;
    auto report = [onProgress, from, to](float p) {
      if (onProgress) onProgress(from + (to - from) * p);
    };
    report(0.0f);
    // Looked up again for each language, because the routine has yielded in between and the
    // decoders may have been changed or reset.
    const DecoderAsync* decoder = S().async_decoders.Find(format);
    if (!decoder) throw engine::Exception("there is no decoder for this format : " + format);
    engine::Ref<engine::TextAsset> asset = LoadResource(PathOf(moduleName, format, languages[i]), loader);
    if (asset) {
      // Nested: a decoder error ends this load as well.
      co_await (*decoder)(asset->Text(), report, [&read, i](std::shared_ptr<Collection> c) { read[i] = std::move(c); });
    } else {
      // A missing language still gives the frame back, so a row of them does not run in one step.
      co_await engine::NextFrame();
    }
    report(1.0f);
  }
  std::shared_ptr<LocalizeModule> module = MakeModule(moduleName, std::move(read));
  // Stored before the callback runs, so the callback can already look up texts in the new module.
  S().modules.Set(moduleName, module);
  onLoadCompleted(module);
}

}  // namespace

// ---- LocalizeModule ----

std::string LocalizeModule::mainLanguage() const { return _fallbacks.empty() ? std::string() : _fallbacks[0]->language; }

// Lists the first table alone; keys that only a fallback holds do not appear, though TryGet finds
// them.
std::vector<std::string> LocalizeModule::GetAllKeys() const {
  if (_fallbacks.empty()) throw engine::Exception("All collection is null");
  return _fallbacks[0]->GetAllKeys();
}

// A key stored with empty text counts as found and hides the text of later tables. The value is
// cleared first, so a miss leaves no old view behind.
bool LocalizeModule::TryGet(const StringTable::Key& key, std::string_view& value) const {
  value = {};
  if (key.text.empty()) return false;
  for (const auto& c : _fallbacks) {
    if (const std::string* v = (*c)[key]) {
      value = *v;
      return true;
    }
  }
  return false;
}

std::string_view LocalizeModule::Get(std::string_view key) const {
  const bool debug = Localize::debug();
  // Hashed once for all tables of the module.
  const StringTable::Key hashed(key);
  for (const auto& c : _fallbacks) {
    if (const std::string* v = (*c)[hashed]) return *v;
    if (debug) engine::Debug::LogWarning(engine::Format("Can not find key = {0},Try fallback...", key));
  }
  if (debug) engine::Debug::LogWarning(engine::Format("Finally Can not find key = {0},return empty)", key));
  return {};
}

// ---- LocalizeComp ----

LocalizeComp* LocalizeComp::Instance() {
  VK::Async::detail::EnsureLoopObject(S().comp, "LocalizeComp");
  return S().comp.Get();
}

// Load routines are started on the one shared component, so they do not depend on an object of the
// caller.
engine::RoutineHandle LocalizeComp::Run(engine::Routine routine) { return Instance()->StartRoutine(std::move(routine)); }

// ---- Localize ----

bool Localize::TryGetValue(std::string_view key, std::string_view& value, const std::string*& moduleName) {
  const StringTable::Key hashed(key);  // one hash for every table
  // The first module that holds the key wins, so a key used in two modules should be read with its
  // module name.
  for (const auto& [name, module] : S().modules) {
    if (module->TryGet(hashed, value)) {
      // Points at the module's own name and is valid only as long as that module.
      moduleName = &module->moduleName();
      return true;
    }
  }
  value = {};
  moduleName = nullptr;
  return false;
}

// An empty result means either a missing key or an empty text; TryGetValue tells them apart.
std::string_view Localize::GetValue(std::string_view key, const std::string*& moduleName) {
  std::string_view value;
  if (TryGetValue(key, value, moduleName)) return value;
  engine::Debug::LogWarning("[Localization] Can't find key :" + std::string(key));
  return {};
}

std::string_view Localize::GetValue(std::string_view key) {
  const std::string* module = nullptr;
  return GetValue(key, module);
}

// Only the named module is searched. A missing key is logged by Get in debug mode alone, but a
// missing module is logged in every case.
std::string_view Localize::GetValue(std::string_view moduleName, std::string_view key) {
  const auto* module = S().modules.Find(std::string(moduleName));
  if (!module) {
    engine::Debug::LogWarning("[Localization]Can't find module named:" + std::string(moduleName));
    return {};
  }
  return (*module)->Get(key);
}

// A pattern that does not fit its arguments must not break the caller: the exception and the
// pattern are logged and the result is empty.
std::string Localize::FormatValue(std::string_view pattern, std::span<const engine::Value> ps) {
  try {
    return engine::FormatValues(pattern, ps);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    engine::Debug::LogError(pattern);
    return {};
  }
}

// A missing key has been logged by GetValue and goes on as an empty pattern.
std::string Localize::GetValueFormat(std::string_view key, std::span<const engine::Value> ps) {
  return FormatValue(GetValue(key), ps);
}

// Looks up the module itself instead of using GetValue, so that a missing module returns before
// any formatting.
std::string Localize::GetValueFormat(std::string_view moduleName, std::string_view key,
                                     std::span<const engine::Value> ps) {
  const auto* module = S().modules.Find(std::string(moduleName));
  if (!module) {
    engine::Debug::LogWarning("[Localization]Can't find module named:" + std::string(moduleName));
    return {};
  }
  return FormatValue((*module)->Get(key), ps);
}

bool Localize::ExistModule(std::string_view name) { return S().modules.Contains(std::string(name)); }

// Unknown names give null. The shared pointer keeps the module and its texts alive after
// UnloadAll.
std::shared_ptr<LocalizeModule> Localize::GetModule(std::string_view name) {
  const auto* m = S().modules.Find(std::string(name));
  return m ? *m : nullptr;
}

std::vector<std::string> Localize::GetModuleNames() {
  std::vector<std::string> names;
  for (const auto& [name, module] : S().modules) names.push_back(name);
  return names;
}

// Views and name pointers from earlier lookups become invalid unless someone still holds their
// module.
void Localize::UnloadAll() { S().modules = {}; }

// Lists the formats of Load only; LoadAsync uses a separate set of decoders.
std::vector<std::string> Localize::supportFormats() {
  std::vector<std::string> names;
  for (const auto& [name, decoder] : S().decoders) names.push_back(name);
  return names;
}

std::shared_ptr<LocalizeModule> Localize::Load(const std::string& moduleName, const std::string& format,
                                               const std::string& mainLan, const std::vector<std::string>& fallbackLans,
                                               Loader loader) {
  // The format is checked even when the module is already loaded.
  if (!S().decoders.Contains(format)) throw engine::Exception("no decoder for format : " + format);
  if (const auto* existing = S().modules.Find(moduleName); existing && (*existing)->mainLanguage() == mainLan)
    return *existing;
  std::vector<std::shared_ptr<Collection>> read;
  // The main language goes in first, because position decides the search order.
  read.push_back(ReadCollection(moduleName, format, mainLan, loader));
  for (const auto& lan : fallbackLans) read.push_back(ReadCollection(moduleName, format, lan, loader));
  std::shared_ptr<LocalizeModule> module = MakeModule(moduleName, std::move(read));
  // Reached only when all reads went through, so a failed load leaves an earlier module of this
  // name in place.
  S().modules.Set(moduleName, module);
  return module;
}

engine::RoutineHandle Localize::LoadAsync(const std::string& moduleName, const std::string& format,
                                          const std::string& mainLan, const std::vector<std::string>& fallbackLans,
                                          Loader loader, LoadProgress onProgress, LoadCompleted onLoadCompleted) {
  // Checked here, so the caller gets the error directly; the routine calls onLoadCompleted without
  // testing it.
  if (!onLoadCompleted) throw engine::ArgumentNullError("onLoadCompleted");
  return LocalizeComp::Run(LoadAsyncRoutine(moduleName, format, mainLan, fallbackLans, std::move(loader),
                                            std::move(onProgress), std::move(onLoadCompleted)));
}

// Refers to the stored string itself, so a later set_defaultModuleFile changes what the caller
// sees.
const std::string& Localize::defaultModuleFile() { return S().default_module_file; }
void Localize::set_defaultModuleFile(std::string file) { S().default_module_file = std::move(file); }

std::string Localize::defaultModuleName() {
  std::string_view f = S().default_module_file;
  // The folder goes first, then the part from the last dot on: "tables/ui.en.json" becomes
  // "ui.en". A name without a dot is kept whole.
  if (const size_t slash = f.find_last_of("/\\"); slash != std::string_view::npos) f.remove_prefix(slash + 1);
  if (const size_t dot = f.rfind('.'); dot != std::string_view::npos) f = f.substr(0, dot);
  return std::string(f);
}

bool Localize::debug() { return S().debug; }
void Localize::set_debug(bool on) { S().debug = on; }

// "en/ui.csv" asks for the resource "en/ui". The folder is split off before the dot is searched,
// so "v1.2/ui" keeps its folder intact. A missing resource is logged here and returned as null.
engine::Ref<engine::TextAsset> Localize::DefaultLoader(const std::string& path) {
  std::string_view p = path;
  std::string_view dir;
  if (const size_t slash = p.find_last_of("/\\"); slash != std::string_view::npos) {
    dir = p.substr(0, slash);
    p.remove_prefix(slash + 1);
  }
  if (const size_t dot = p.rfind('.'); dot != std::string_view::npos) p = p.substr(0, dot);
  // A path without a folder names the resource itself (not "/name").
  const std::string name = dir.empty() ? std::string(p) : std::string(dir) + "/" + std::string(p);
  engine::Ref<engine::TextAsset> asset = engine::Resources::Load<engine::TextAsset>(name);
  if (!asset) engine::Debug::LogError(engine::Format("Resources.Load({0}) is null", name));
  return asset;
}

// Affects Load only; a format meant for LoadAsync as well needs SetDecoderAsync too. Both settings
// last until the state is reset.
void Localize::SetDecoder(const std::string& format, Decoder decoder) { S().decoders.Set(format, std::move(decoder)); }
void Localize::SetDecoderAsync(const std::string& format, DecoderAsync decoder) {
  S().async_decoders.Set(format, std::move(decoder));
}

}  // namespace ULocalization
