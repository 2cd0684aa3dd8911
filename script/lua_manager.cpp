/*
 * Owns the Lua machine and the plugins that run in it. A boot is one frame routine: set up the
 * machine, configure and load the bundles, load the plugin environment, then launch the entry
 * plugin. Static calls share one component, found or created by Instance, while the boot options
 * live outside it and can be set before it exists. Lua source comes through LoadFile, which picks
 * disk, a plugin's bundle or the engine's resources by the form of the name. The order matters:
 * plugin files are found through a path cache built after the bundles load, and launched plugins
 * through the table LoadPluginEnv captures.
 */
#include "script/lua_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/luabind/lua_log.h"
#include "script/bind_lists.h"

using engine::Debug;
using engine::Value;
namespace xa = Tarn::XAssets;

namespace {

// Returned by reference so that Boot and the reset can swap the whole object. Both put a new
// object or a non-null one there, so callers dereference it unchecked.
std::shared_ptr<LuaManager::LuaManagerBootOptions>& Options() {
  static auto options = std::make_shared<LuaManager::LuaManagerBootOptions>();
  return options;
}
engine::Ref<LuaManager>& InstanceRef() {
  static engine::Ref<LuaManager> instance;
  return instance;
}
// The comma expression makes the registration a side effect of initializing this constant, before
// any manager is needed. The reset puts back default options, no instance and debug off.
[[maybe_unused]] const bool kResetRegistered = (engine::RegisterReset([] {
                                                  Options() = std::make_shared<LuaManager::LuaManagerBootOptions>();
                                                  InstanceRef() = nullptr;
                                                  LuaPluginUtil::debug = false;
                                                }),
                                                true);

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  // The size test comes first because s.size() - n would wrap around for a text shorter than the
  // tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
std::string DotsToSlashes(std::string s) {
  std::replace(s.begin(), s.end(), '.', '/');
  return s;
}
std::string ToLower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// A name without a final ".lua" or ".txt".
std::string WithoutScriptExtension(std::string s) {
  // Only one extension goes: "main.lua.txt" becomes "main.lua".
  if (EndsWith(s, ".lua") || EndsWith(s, ".txt")) s.resize(s.size() - 4);
  return s;
}
std::string Combine(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}
// The last element of a "/"-separated path, without its extension.
std::string LastElementStem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = last.find_last_of('.');
  // A dot in first place is kept, so ".x" does not become empty. Only the last extension is cut:
  // "a/b.lua.txt" gives "b.lua".
  if (dot != std::string::npos && dot > 0) last.resize(dot);
  return last;
}
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "a/b/c" gives "a/b" and "a" gives an empty text, which is what ends the climb in
  // ExtractFullpath.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Calls the function pushed below its `nargs` arguments in protected mode with the
// binding's error handler; errors go through the log hook. Pops the function and arguments.
bool ProtectedCall(luabind::LuaVm& vm, int nargs) {
  lua_State* L = vm.State();
  // The handler has to sit below the function at a fixed index. With five values on the stack and
  // one argument, the function is at 4; the insert puts the handler at 4 and moves the function to
  // 5.
  const int fn = lua_gettop(L) - nargs;
  vm.PushErrorHandler();
  lua_insert(L, fn);
  const bool ok = lua_pcall(L, nargs, 0, fn) == 0;
  if (!ok) {
    const char* msg = lua_tostring(L, -1);
    luabind::Log(luabind::kLogError, msg ? msg : "(error object is not a string)");
    lua_pop(L, 1);
  }
  // After lua_pcall with no results, and the message popped on failure, only the handler is left
  // at this index.
  lua_remove(L, fn);
  return ok;
}

}  // namespace

// ---- life cycle ----

LuaManager* LuaManager::Instance() {
  auto& ref = InstanceRef();
  // The reference reads as null once its component is destroyed, so a later call searches again
  // and, if need be, creates a new manager.
  if (LuaManager* m = ref.Get()) return m;
  LuaManager* found = engine::FindObjectOfType<LuaManager>();
  if (!found) found = engine::SceneObject::Create("LuaManager")->AddComponent<LuaManager>();
  ref = found;
  return found;
}

void LuaManager::Awake() {
  // The first manager to wake becomes the shared one; a later one does not displace it while it
  // lives.
  if (!InstanceRef().Get()) InstanceRef() = this;
}

void LuaManager::Start() {
  // The component holds the Lua machine, so it has to survive a scene change.
  engine::DontDestroyOnLoad(GetSceneObject());
  if (autoBoot) {
    // With autoBoot on, the component's own plugin name replaces whatever launchPlugin the shared
    // options held.
    Options()->launchPlugin = autoBootPlugin;
    AutoBoot();
  }
}

void LuaManager::OnDestroy() {
  // The reference into the Lua state is released before the machine that owns that state.
  _pluginsTable.Reset();
  _svr.reset();
  _retired.reset();
  if (InstanceRef().Get() == this) InstanceRef() = nullptr;
}

const std::shared_ptr<LuaManager::LuaManagerBootOptions>& LuaManager::options() { return Options(); }

engine::RoutineHandle LuaManager::Boot(std::shared_ptr<LuaManagerBootOptions> options) {
  Options() = options ? std::move(options) : std::make_shared<LuaManagerBootOptions>();
  // Sets the bundle locations at once; BootRoutine sets them again only after the Lua setup has
  // finished.
  ConfigAssetBundles();
  return AutoBoot();
}

engine::RoutineHandle LuaManager::AutoBoot() {
  LuaManager* m = Instance();
  return m->StartRoutine(BootRoutine(m));
}

namespace {
void ReportBootStep(LuaManager::BootStep step) {
  if (LuaManager::onBootStep) LuaManager::onBootStep(step);
}
}  // namespace

// Static and given a Ref instead of using this, because the component can be destroyed while the
// routine waits; the Ref then tests false.
engine::Routine LuaManager::BootRoutine(engine::Ref<LuaManager> self) {
  ReportBootStep(BootStep::LuaBinding);
  co_await Setup(nullptr);
  ReportBootStep(BootStep::BundleLoading);
  ConfigAssetBundles();
  if (Options()->loadStrategy == AssetBundlesLoadStrategy::CacheOnly) {
    // Under CacheOnly, a check that resolves to true switches the loader away from the configured
    // addresses before LoadBundles runs. A rejected check, or any other result, leaves them in
    // place.
    Promise::Ptr check = CheckIfDownloadRequiredAsync();
    co_await check;
    if (check->state() == Promise::State::Resolved && check->result() == Value(true))
      ConfigAssetbundlesLoaderToInternal();
  }
  co_await LoadBundles();
  if (!self) co_return;
  ReportBootStep(BootStep::PluginLaunch);
  LoadPluginEnv();
  co_await LaunchPlugin(Options()->launchPlugin.value_or(std::string()), nullptr);
}

engine::RoutineHandle LuaManager::Setup(std::function<void(float)> onProgress) {
  LuaManager* m = Instance();
  return m->StartRoutine(SetupRoutine(m, std::move(onProgress)));
}

engine::Routine LuaManager::SetupRoutine(engine::Ref<LuaManager> self, std::function<void(float)> onProgress) {
  if (self->_svr) {
    // A new machine replaces the old one. Scripts of the old VM may be running
    // (this call can come from one of them), so it closes on the next frame.
    self->_pluginsTable.Reset();
    self->_isInited = false;
    // From this move on L() gives null and isInited() false, although the old state stays alive in
    // _retired until the next frame.
    self->_retired = std::move(self->_svr);
    co_await engine::NextFrame();
    if (!self) co_return;
    self->_retired.reset();
    if (self->_svr) co_return;  // another Setup took over meanwhile
  }
  self->_isInited = false;
  self->_svr = std::make_unique<luabind::LuaSvr>();
  luabind::LuaSvr* svr = self->_svr.get();
  std::vector<luabind::LuaSvr::Binder> binders;
  for (auto& r : Corvid::AllBindRegistrations()) binders.emplace_back(std::move(r));
  // Installed before Init, so that scripts requested during start-up already go through LoadFile.
  svr->SetLoader([self](const std::string& name) -> std::optional<std::string> {
    if (!self) return std::nullopt;
    return self->LoadFile(name);
  });
  svr->Init(
      *self, std::move(binders),
      [onProgress](int percent) {
        // Converts percent to a fraction: 50 arrives as 0.5.
        if (onProgress) onProgress(static_cast<float>(percent) / 100.0f);
      },
      [self, svr] {
        // Another Setup may have replaced the machine before this one finishes. Comparing pointers
        // keeps the old one's completion from marking the new one as ready.
        if (self && self->_svr.get() == svr) self->_isInited = true;
      },
      luabind::LuaSvr::kOpenNativeModules);
  while (self && !self->_isInited) co_await engine::NextFrame();
}

bool LuaManager::isInited() {
  // Reads the reference directly instead of calling Instance(), so that a mere query does not
  // create a manager. L() and IsPluginEnvInited do the same.
  LuaManager* m = InstanceRef().Get();
  return m && m->_isInited;
}

lua_State* LuaManager::L() {
  LuaManager* m = InstanceRef().Get();
  return m && m->_svr ? m->_svr->L() : nullptr;
}

// ---- bundles ----

void LuaManager::ConfigAssetBundles() {
  // An unset manifest list is passed as an empty one, while unset bundle addresses leave earlier
  // ConfigUrl settings alone.
  const auto& o = *Options();
  xa::AssetBundleManifestManager::ConfigLocation(manifestName, o.manifestUrls.value_or(std::vector<std::string>{}),
                                                 o.manifestVerion);
  if (o.assetbundleUrls)
    for (const auto& [name, urls] : *o.assetbundleUrls) xa::AssetBundleManager::ConfigUrl(name, urls);
}

void LuaManager::ConfigAssetbundlesLoaderToInternal() {
  // Gives the manifest and each bundle named in the options an empty address list; bundles not
  // named there are not touched.
  xa::AssetBundleManifestManager::ConfigLocation(manifestName, {}, -1);
  if (const auto& urls = Options()->assetbundleUrls)
    for (const auto& entry : *urls) xa::AssetBundleManager::ConfigUrl(entry.first, {});
}

Tarn::Task::Promise::Ptr LuaManager::CheckIfDownloadRequiredAsync() {
  return xa::AssetBundleUtil::CheckIfRemoteUpgradeRequired(manifestName);
}

Tarn::Task::Promise::Ptr LuaManager::LoadBundles() {
  return xa::AssetBundleManifestManager::ReloadIfDirty(manifestName)
      ->Then([](Value) -> Value {
        // The hashes come from the manifest handled in the step before and are handed over ahead
        // of the reload, which is asked for dirty bundles only.
        for (const std::string& name : xa::AssetBundleManifestManager::GetAllAssetBundleNames(manifestName)) {
          xa::AssetBundleManager::ConfigHash(name, xa::AssetBundleManifestManager::GetHash(name));
          xa::AssetBundleManager::ConfigInternalHash(name, xa::AssetBundleManifestManager::GetInternalHash(name));
        }
        return Value(xa::AssetBundleUtil::ReloadAssetBundles(manifestName, xa::ReloadOptions::DirtyOnly, true));
      })
      ->Then([](Value v) -> Value {
        // The path cache is rebuilt here because it depends on the manifest's bundle names. The
        // incoming value is passed through, so the caller still gets the result of the reload
        // step.
        Instance()->GeneratePluginPathCache();
        return v;
      });
}

void LuaManager::GeneratePluginPathCache() {
  // Cleared before the manifest is read, so a failure leaves an empty cache instead of outdated
  // folders.
  _pluginNameToPath.clear();
  std::vector<std::string> names;
  try {
    names = xa::AssetBundleManifestManager::GetAllAssetBundleNames(manifestName);
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
    return;
  }
  for (const std::string& n : names) {
    for (const std::string& p : pluginSearchPathInEditor) {
      const std::string folder = Combine(p, n);
      // For bundle "foo" and search path "Assets/Plugins" this asks who owns
      // "Assets/Plugins/foo/main.lua.txt". The folder counts only if the owner is "foo" itself,
      // and the first search path that fits wins.
      const std::string* owner = xa::AssetBundleRuntimeLoader::FindAssetBundleNameRef(Combine(folder, "main.lua.txt"));
      if (owner && *owner == n) {
        _pluginNameToPath[n] = folder;
        break;
      }
    }
  }
}

const std::string* LuaManager::PluginFolder(const std::string& lowerName) const {
  // The pointer refers into the map and is good only until GeneratePluginPathCache clears it. The
  // key is matched exactly, so callers settle the case of the name beforehand.
  auto it = _pluginNameToPath.find(lowerName);
  return it == _pluginNameToPath.end() ? nullptr : &it->second;
}

// ---- the file loader ----

std::optional<std::string> LuaManager::LoadFile(const std::string& fileName) {
  // The extension has to go before dots become slashes, or "ui.main.lua" would end as
  // "ui/main/lua" instead of "ui/main".
  const std::string name = WithoutScriptExtension(fileName);
  if (StartsWith(name, "file://")) {
    const std::string path = DotsToSlashes(name.substr(7)) + ".lua";
    std::ifstream in(path, std::ios::binary);
    // A missing disk file throws, whereas a missing plugin file is logged and a missing resource
    // just gives an empty optional.
    if (!in) throw std::runtime_error("Could not find file '" + path + "'.");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  if (StartsWith(name, "plug://")) {
    const std::string rest = name.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) {
      Debug::LogError("error");
      return std::nullopt;
    }
    return LoadFileFromPlugin(rest.substr(0, slash), DotsToSlashes(rest.substr(slash + 1)));
  }
  engine::Ref<engine::TextAsset> text = engine::Resources::Load<engine::TextAsset>(DotsToSlashes(name));
  if (!text) return std::nullopt;
  return text->Bytes();
}

std::optional<std::string> LuaManager::LoadFileFromPlugin(const std::string& plugin, const std::string& file) {
  const std::string name = ToLower(plugin);
  const std::string* folder = PluginFolder(name);
  if (!folder) {
    Debug::LogError("Can not find a plugin named " + name);
    return std::nullopt;
  }
  try {
    const std::string path = Combine(*folder, file) + ".lua.txt";
    engine::Ref<engine::Object> asset = xa::AssetBundleRuntimeLoader::LoadAsset_S(path, &engine::TextAsset::StaticType());
    // The cast gives null both for no asset and for one of another type. The throw is caught just
    // below, so either case ends as a logged error and an empty optional.
    auto* text = dynamic_cast<engine::TextAsset*>(asset.Get());
    if (!text) throw std::runtime_error("Can not load lua file " + path);
    return text->Bytes();
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
    return std::nullopt;
  }
}

Value LuaManager::DoFile(const std::string& fileName) {
  if (!_svr) {
    Debug::LogError("DoFile " + fileName + ": the Lua VM is not set up");
    return Value();
  }
  Value result;
  _svr->DoFile(fileName, &result);
  return result;
}

// ---- plugins ----

void LuaManager::LoadPluginEnv() {
  LuaManager* m = Instance();
  m->DoFile("LuaEnv/plugin.txt");
  // Dropped even if the script failed, so a table from an earlier load is not mistaken for the
  // current one. IsPluginEnvInited stays false unless the script leaves a global table named
  // plugins.
  m->_pluginsTable.Reset();
  if (!m->_svr) return;
  lua_State* L = m->_svr->L();
  lua_getglobal(L, "plugins");
  if (lua_istable(L, -1)) m->_pluginsTable = luabind::LuaRef(m->_svr->Vm(), -1);
  lua_pop(L, 1);
}

bool LuaManager::IsPluginEnvInited() {
  LuaManager* m = InstanceRef().Get();
  return m && m->_pluginsTable.IsValid();
}

// When this returns true exactly one value has been pushed, the entry or nil, and the caller must
// remove it; when false, nothing was pushed.
bool LuaManager::PushPluginEntry(const std::string& name) const {
  if (!_svr) return false;
  lua_State* L = _svr->L();
  if (!_pluginsTable.Push()) {
    lua_pushnil(L);
    return true;
  }
  lua_pushlstring(L, name.data(), name.size());
  // A raw read bypasses metamethods, so looking up an entry cannot run script code.
  lua_rawget(L, -2);
  lua_remove(L, -2);
  return true;
}

bool LuaManager::IsPluginLoaded(const std::string& pluginName) const {
  if (!_pluginsTable.IsValid() || !PushPluginEntry(pluginName)) return false;
  lua_State* L = _svr->L();
  const bool loaded = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return loaded;
}

engine::RoutineHandle LuaManager::LaunchPlugin(const std::string& pluginName, LaunchCallback callback) {
  LuaManager* m = Instance();
  return m->StartRoutine(LaunchRoutine(m, pluginName, std::move(callback)));
}

engine::Routine LuaManager::LaunchRoutine(engine::Ref<LuaManager> self, std::string name, LaunchCallback callback) {
  // A plugin with an entry is not run a second time; Relaunch unloads it first for that reason.
  if (self->IsPluginLoaded(name)) {
    Debug::LogWarning("IsPluginLoaded:" + name);
    if (callback) callback(std::nullopt);
    co_return;
  }
  if (!self->_svr) {
    Debug::LogError("LaunchPlugin " + name + ": the Lua VM is not set up");
    co_return;
  }
  bool loaded = false;
  // Running main.lua need not create the plugin's entry at once: the loop further down looks for
  // it once per frame before __main is called.
  self->_svr->DoFile("plug://" + name + "/main.lua", nullptr, &loaded);
  if (!loaded) {
    // The file is missing or does not compile: the binding has logged why; say which plugin.
    luabind::Log(luabind::kLogError, "LaunchPlugin " + name + ": main.lua could not be loaded");
    co_return;
  }
  while (self && !self->IsPluginLoaded(name)) co_await engine::NextFrame();
  // The wait can span frames in which the component is destroyed, so this is tested before the Lua
  // state is used.
  if (!self || !self->_svr) co_return;
  lua_State* L = self->_svr->L();
  const int top = lua_gettop(L);
  std::string error;
  bool main_ran = false, main_ok = false;
  self->PushPluginEntry(name);
  if (!lua_istable(L, -1)) {
    error = "plugin " + name + " is not a table";
  } else {
    lua_getfield(L, -1, "__main");
    if (!lua_isfunction(L, -1)) {
      error = "plugin " + name + " has no function __main";
    } else {
      ReportBootStep(BootStep::PluginMain);
      main_ok = ProtectedCall(self->_svr->Vm(), 0);  // script errors are reported by the binding
      main_ran = true;
    }
  }
  // The stack is put back before the hook and the callback run, since either may enter Lua again.
  lua_settop(L, top);
  // Reported only if __main was actually called; a script error inside it arrives as false.
  if (main_ran && LuaManager::onPluginMainDone) LuaManager::onPluginMainDone(name, main_ok);
  if (!error.empty()) {
    Debug::LogError(error);
    if (callback) callback(error);
  }
}

void LuaManager::Relaunch(const std::string& pluginName) {
  // Unload finishes before the launch routine starts, so a plugin whose table entry was removed is
  // not taken for one already loaded.
  Unload(pluginName);
  LaunchPlugin(pluginName, nullptr);
}

void LuaManager::Unload(const std::string& pluginName) {
  LuaManager* m = Instance();
  if (!m->_pluginsTable.IsValid() || !m->PushPluginEntry(pluginName)) {
    Debug::LogError("Unload " + pluginName + ": the plugin environment is not loaded");
    return;
  }
  lua_State* L = m->_svr->L();
  // The entry just pushed is left out of the count, so the final lua_settop removes it too: with
  // three values before the call, the top is now 4 and 3 is kept.
  const int top = lua_gettop(L) - 1;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "__unload");
    if (lua_isfunction(L, -1)) ProtectedCall(m->_svr->Vm(), 0);
    else lua_pop(L, 1);
    // The unload may have closed the VM's environment; write only while it is still known.
    if (m->_pluginsTable.Push()) {
      // The entry is set to nil even when __unload failed, so IsPluginLoaded turns false and the
      // plugin can be launched again.
      lua_pushlstring(L, pluginName.data(), pluginName.size());
      lua_pushnil(L);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

void LuaManager::UnloadAll() {
  LuaManager* m = Instance();
  if (!m->_pluginsTable.IsValid()) return;
  // A snapshot of the names: an __unload may unload other plugins.
  std::vector<std::string> names;
  lua_State* L = m->_svr->L();
  m->_pluginsTable.Push();
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // Testing the type first leaves number keys unconverted, which lua_next requires.
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t len = 0;
      const char* s = lua_tolstring(L, -2, &len);
      names.emplace_back(s, len);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // A name already removed by another plugin's __unload finds nil, and nothing more is done for
  // it.
  for (const std::string& n : names) Unload(n);
}

void LuaManager::Reboot(const std::string& entryPluginName) {
  // The old plugins go first, while their environment is still in place. The cache is then rebuilt
  // before Relaunch, which finds main.lua through it.
  UnloadAll();
  Instance()->GeneratePluginPathCache();
  Relaunch(entryPluginName);
}

void LuaManager::LaunchAllPlugin() {
  // Each launch is a routine of its own; none waits for the one before it.
  for (const std::string& name : GetPluginList(false)) LaunchPlugin(name, nullptr);
}

std::vector<std::string> LuaManager::GetPluginList(bool /*containsIgnored*/) const {
  std::vector<std::string> list;
  try {
    for (std::string n : xa::AssetBundleManifestManager::GetAllAssetBundleNames(manifestName)) {
      const size_t dot = n.find_last_of('.');
      // Bundle names lose their last extension, so "foo.ab" is listed as "foo".
      if (dot != std::string::npos) n.resize(dot);
      list.push_back(std::move(n));
    }
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
  return list;
}

std::optional<std::string> LuaManager::GetPluginPath(const std::string& pluginName) {
  std::error_code ec;
  // Looks at the disk instead of the path cache. With the error code overload, a path that cannot
  // be examined counts as no folder instead of throwing.
  for (const std::string& p : Instance()->pluginSearchPathInEditor)
    if (std::filesystem::is_directory(Combine(p, pluginName), ec)) return p + "/" + pluginName;
  return std::nullopt;
}

bool LuaManager::ExistFile(const std::string& pluginName, const std::string& fileName) {
  const std::string* folder = Instance()->PluginFolder(ToLower(pluginName));
  if (!folder) {
    Debug::LogError("search failed :" + pluginName + ":" + fileName);
    return false;
  }
  // Expects a file name with slashes and no extension; LuaPluginUtil::ExistFile brings other
  // spellings into that form.
  return xa::AssetBundleRuntimeLoader::ContainsAsset_S(Combine(*folder, fileName) + ".lua.txt");
}

Value LuaManager::FindLuaVar(const std::string& pluginName, const std::string& name) {
  LuaManager* m = Instance();
  if (!m->_svr) return Value();
  lua_State* L = m->_svr->L();
  const int top = lua_gettop(L);
  Value out;
  // Reads the global table afresh, so it does not need the reference taken by LoadPluginEnv.
  // lua_gettable honours metamethods, so values inherited through __index are found. A missing
  // plugin is logged, while a missing variable just gives a null value.
  lua_getglobal(L, "plugins");
  if (lua_istable(L, -1)) {
    lua_pushlstring(L, pluginName.data(), pluginName.size());
    lua_gettable(L, -2);
  } else {
    lua_pushnil(L);
  }
  if (!lua_istable(L, -1)) {
    Debug::LogError("Can not find plugin named : " + pluginName);
  } else {
    lua_pushlstring(L, name.data(), name.size());
    lua_gettable(L, -2);
    if (!lua_isnil(L, -1)) out = m->_svr->Vm().ToValue(-1);
  }
  lua_settop(L, top);
  return out;
}

void LuaManager::UseFile(const std::string& pluginName, const std::string& path) {
  LuaManager* m = Instance();
  if (!m->_pluginsTable.IsValid() || !m->PushPluginEntry(pluginName))
    throw std::runtime_error("UseFile: the plugin environment is not loaded");
  lua_State* L = m->_svr->L();
  const int top = lua_gettop(L) - 1;
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    throw std::runtime_error("UseFile: plugin " + pluginName + " is not loaded");
  }
  lua_getfield(L, -1, "use");
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    throw std::runtime_error("UseFile: plugin " + pluginName + " has no function use");
  }
  lua_pushlstring(L, path.data(), path.size());
  // An error raised inside use is only logged, unlike the missing environment, plugin or function
  // above, which throw.
  ProtectedCall(m->_svr->Vm(), 1);
  lua_settop(L, top);
}

void LuaManager::UseFile(const std::string& fullPath) {
  std::string plugin, file;
  ExtractFullpath(fullPath, plugin, file);
  UseFile(plugin, file);
}

// Climbs one folder per turn until the current folder is the one cached under its own name. With
// "foo" cached at "Assets/foo", "Assets/foo/main.lua" ends on the first turn with file "main" and
// plugin "foo".
void LuaManager::ExtractFullpath(const std::string& fullPath, std::string& pluginName, std::string& filename) {
  LuaManager* m = Instance();
  std::string current = fullPath;
  while (true) {
    filename = LastElementStem(current);
    current = Parent(current);
    pluginName = LastElementStem(current);
    // With no match the path shrinks until no name is left, which ends the loop with an empty
    // plugin name.
    if (pluginName.empty()) return;
    const std::string* folder = m->PluginFolder(pluginName);
    // The whole folder is compared, because an unrelated folder can bear a plugin's name.
    if (folder && *folder == current) return;
  }
}

// ---- LuaPluginUtil ----

void LuaPluginUtil::ExtractUrl(const std::string& url, std::string& plug, std::string& path) {
  if (StartsWith(url, "plug://")) {
    const std::string rest = url.substr(7);
    const size_t slash = rest.find('/');
    plug = rest.substr(0, slash);
    path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    return;
  }
  plug.clear();
  path = url;
}

bool LuaPluginUtil::ExistFile(const std::string& pluginName, const std::string& fileName) {
  return LuaManager::ExistFile(pluginName, DotsToSlashes(WithoutScriptExtension(fileName)));
}

bool LuaPluginUtil::ExistFile(const std::string& url) {
  std::string plug, path;
  ExtractUrl(url, plug, path);
  if (plug.empty()) return false;
  return ExistFile(plug, path);
}
