#pragma once
// GameBoot: the front door of the app.
//
// AppLaunch, a start-up hook run before the first scene loads, configures the
// per-class loggers, routes the script binding's log messages to the logger
// "Corvid", installs the release-build error forwarder, registers the page
// loader and makes sure an input event system exists.
//
// The GameBoot component sits in the boot scene. When it is created it
// switches the in-game log console, hands device facts to the crash reporter,
// loads the built-in UI bundle, shows the page "boot_loading" under
// "BootCanvas" and starts the boot routine: device ids, the app version
// against the stored one, the cached manifests of "AssetBundles.json", then
// LuaManager::Boot with the boot options. From there the scripts drive the app.
//
// Main thread, except the error forwarder, which runs on whatever thread logs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/routines/routine.h"
#include "script/lua_manager.h"

namespace engine {
class MaskableGraphic;
class Scrollbar;
}  // namespace engine
namespace ULog {
class ULogRuntimeGUI;
}

// A configuration asset listing other configuration assets; nothing reads the list.
class PreloadAssets : public engine::DataAsset {
 public:
  std::vector<engine::Ref<engine::DataAsset>> _assets;
};

class GameBoot : public engine::Behaviour {
 public:
  using BootOptions = LuaManager::LuaManagerBootOptions;
  // Starts the Lua host with the options and returns the handle the boot waits on.
  using LuaBooter = std::function<engine::RoutineHandle(std::shared_ptr<BootOptions>)>;

  static constexpr const char* kDefaultBootPlugin = "resupdater";
  static constexpr const char* kBuiltinGroup = "UI";
  static constexpr const char* kBuiltinBundle = "builtin_prefabs.tarn3d";
  static constexpr const char* kBuiltinPageRegister = "Assets/Game/Arts/UI/builtin/prefabs/builtin_page_register.asset";
  static constexpr const char* kBootPage = "boot_loading";
  static constexpr const char* kBootCanvas = "BootCanvas";
  static constexpr const char* kAppVersionKey = "st_app_version";
  static constexpr const char* kAssetsJson = "/AssetBundles.json";
  static constexpr const char* kLuaPluginsGroup = "LuaPlugins";
  static constexpr const char* kBindingLoggerName = "Corvid";
  static constexpr const char* kStatusInitLua = "初始化Lua环境...";
  static constexpr const char* kStatusLoadBundles = "加载Lua资源包...";
  static constexpr const char* kStatusStartGame = "启动游戏...";

  // ---- scene values ----
  std::string bootPlugin = kDefaultBootPlugin;
  // The boot page's controls (one boot page per process), or null. The two
  // text labels are plain or rich texts (engine::Text or engine::RichText).
  static engine::Ref<engine::Scrollbar> progressBar;
  static engine::Ref<engine::MaskableGraphic> des;
  static engine::Ref<engine::MaskableGraphic> progressText;
  // A text label's text ("" for another graphic or none) and its setter.
  static std::string LabelText(const engine::MaskableGraphic* label);
  static void SetLabelText(engine::MaskableGraphic* label, const std::string& text);
  engine::Ref<ULog::ULogRuntimeGUI> _logGUI;

  // ---- start-up ----
  static void AppLaunch();
  static void ApplyLogConfig();
  static bool IsReleaseVersion();
  static void EnsureEventSystem();
  static void RegisterEventArguementTypes();

  // The release error forwarder: errors, asserts and exceptions go to the crash
  // reporter, the analytics event "ERROR" and the statistics event "ERROR".
  // Safe from any thread; a message logged while forwarding on the same thread
  // is not forwarded again.
  static void ForwardReleaseError(const std::string& message, const std::string& stackTrace, engine::LogType type);
  // Whether the forwarder listens to the current engine's log console.
  static bool IsForwarderSubscribed();

  // ---- the boot ----
  std::string dataPath() const;
  void UpdateProgress(float progress);
  // Empties the manifest list of the file, keeping its other members; false
  // (with the fault logged, the file as it was) when that fails.
  bool ClearAssetsJson(const std::string& assetsJsonFile);
  engine::Routine StartLoadLua();
  engine::Routine PrepareDeviceIds();

  // What the boot hands to the Lua host from "AssetBundles.json".
  struct BootInputs {
    std::vector<std::string> manifestUrls;
    int32_t manifestVersion = -1;
    std::vector<std::pair<std::string, std::vector<std::string>>> assetbundleUrls;
  };
  enum class ReadResult { Found, NoEntry, Malformed };
  // Reads the first "LuaPlugins" entry of a cached manifest document into
  // `out`. Malformed documents leave `out` empty and say why in `problem`.
  static ReadResult ReadLuaPlugins(const std::string& jsonText, BootInputs& out, std::string& problem);

  // Whether a boot routine has passed its last step (the Lua host's boot has ended) in this engine.
  static bool HasBootEnded();
  // What of the built-in UI (group, bundles, page register) did not load in this engine,
  // naming it; empty when all did. The boot goes on either way.
  static std::string BootFault();

  // Replaces LuaManager::Boot (null restores it); tests.
  static void SetLuaBooter(LuaBooter booter);

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  // Registers AppLaunch as a start-up hook before the first scene (once) and the type.
  static void RegisterStartupHook();
  static const engine::TypeInfo& RegisterType();

 private:
  void LoadBuiltinAssets();
  void SetStatus(const char* text) const;
  static engine::Routine LoadLuaRoutine(engine::Ref<GameBoot> self);
  static engine::Routine DeviceIdsRoutine(engine::Ref<GameBoot> self);
};
