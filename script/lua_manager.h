#pragma once
// LuaManager: hosts the script VM and the plugins of the "LuaPlugins" bundle
// group. Setup makes the VM and binds the bind lists over several frames;
// the file loader serves every script file ("plug://<plugin>/<file>" from the
// plugin bundles, "file://<path>" from disk, other names from the resources);
// the boot sequence configures and loads the plugin bundles, runs the plugin
// environment "LuaEnv/plugin.txt" and launches the first plugin through its
// `__main`. Plugins register themselves in the global table `plugins`.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/reflection/stack_call.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_server.h"

class LuaManager : public engine::Behaviour {
 public:
  enum class AssetBundlesLoadStrategy : int32_t { CacheOrDownload = 0, CacheOnly = 1 };

  class LuaManagerBootOptions : public engine::HostObject {
   public:
    std::optional<std::vector<std::string>> manifestUrls;
    int32_t manifestVerion = -1;
    // Download addresses per plugin bundle, in the order given.
    std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> assetbundleUrls;
    AssetBundlesLoadStrategy loadStrategy = AssetBundlesLoadStrategy::CacheOrDownload;
    std::optional<std::string> launchPlugin;
  };

  using Promise = Tarn::Task::Promise;
  using LaunchCallback = std::function<void(std::optional<std::string>)>;

  static constexpr const char* manifestName = "LuaPlugins";

  // The steps of the boot sequence, reported to `onBootStep` as each begins;
  // PluginMain comes right before a launched plugin's __main runs (on every launch).
  enum class BootStep : int32_t { LuaBinding = 0, BundleLoading = 1, PluginLaunch = 2, PluginMain = 3 };
  // Observer of the boot steps (boot timing); null by default, which costs one test per step.
  static inline std::function<void(BootStep)> onBootStep;
  // Observer of each launched plugin's __main once it has run: the plugin's name
  // and whether it returned without raising; null by default.
  static inline std::function<void(const std::string&, bool)> onPluginMainDone;

  // ---- life cycle ----
  static LuaManager* Instance();
  static engine::RoutineHandle Boot(std::shared_ptr<LuaManagerBootOptions> options);
  static engine::RoutineHandle AutoBoot();
  static engine::RoutineHandle Setup(std::function<void(float)> onProgress);
  static bool isInited();
  static lua_State* L();
  static const std::shared_ptr<LuaManagerBootOptions>& options();

  // ---- bundles ----
  static Promise::Ptr LoadBundles();
  static Promise::Ptr CheckIfDownloadRequiredAsync();

  // ---- plugins ----
  static void LoadPluginEnv();
  static bool IsPluginEnvInited();
  static engine::RoutineHandle LaunchPlugin(const std::string& pluginName, LaunchCallback callback);
  static void Relaunch(const std::string& pluginName);
  static void Unload(const std::string& pluginName);
  static void UnloadAll();
  static void Reboot(const std::string& entryPluginName);
  bool IsPluginLoaded(const std::string& pluginName) const;
  void LaunchAllPlugin();
  std::vector<std::string> GetPluginList(bool containsIgnored) const;
  static std::optional<std::string> GetPluginPath(const std::string& pluginName);
  static bool ExistFile(const std::string& pluginName, const std::string& fileName);
  static engine::Value FindLuaVar(const std::string& pluginName, const std::string& name);
  static void UseFile(const std::string& pluginName, const std::string& path);
  static void UseFile(const std::string& fullPath);
  static void ExtractFullpath(const std::string& fullPath, std::string& pluginName, std::string& filename);
  engine::Value DoFile(const std::string& fileName);
  std::optional<std::string> LoadFile(const std::string& fileName);

  // The machine server made by the last Setup, or null.
  luabind::LuaSvr* svr() const { return _svr.get(); }
  // The folder of a cached plugin (lower-case name), or null.
  const std::string* PluginFolder(const std::string& lowerName) const;

  // ---- scene values ----
  std::vector<std::string> pluginSearchPathInEditor{"Assets/LuaPlugins"};
  bool autoBoot = false;
  std::string autoBootPlugin;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static void ConfigAssetBundles();
  static void ConfigAssetbundlesLoaderToInternal();
  void GeneratePluginPathCache();
  std::optional<std::string> LoadFileFromPlugin(const std::string& plugin, const std::string& file);
  // Pushes plugins[name] (nil when the environment is not known); false when there is no VM.
  bool PushPluginEntry(const std::string& name) const;

  static engine::Routine BootRoutine(engine::Ref<LuaManager> self);
  static engine::Routine SetupRoutine(engine::Ref<LuaManager> self, std::function<void(float)> onProgress);
  static engine::Routine LaunchRoutine(engine::Ref<LuaManager> self, std::string name, LaunchCallback callback);

  std::unordered_map<std::string, std::string> _pluginNameToPath;
  std::unique_ptr<luabind::LuaSvr> _svr;
  std::unique_ptr<luabind::LuaSvr> _retired;  // the previous VM, closed once no script runs
  bool _isInited = false;
  luabind::LuaRef _pluginsTable;
};

// Script helpers over plugin URLs ("plug://<plugin>/<path>").
class LuaPluginUtil {
 public:
  static inline bool debug = false;
  static void ExtractUrl(const std::string& url, std::string& plug, std::string& path);
  static bool ExistFile(const std::string& pluginName, const std::string& fileName);
  static bool ExistFile(const std::string& url);
};
