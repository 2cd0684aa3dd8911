/*
 * Brings up the engine on the boot scene and measures the way to the first plugin's __main. The
 * constructor hangs two callbacks on LuaManager; Start lets the engine call BuildBootScene, and
 * the Lua host's steps reach OnBootStep, which moves the timeline from phase to phase. Failures
 * are kept as text: scene_error_ goes from the scene builder to Start, fault_ to whoever polls
 * Fault. The callbacks are class-wide and hold `this`, so one ClientBoot must be gone before the
 * next is made.
 */
#include "app/client_boot.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "app/client_registration.h"
#include "launch/game_boot.h"
#include "boot/services/native_utils.h"
#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/sdk/android_bridge.h"
#include "script/lua_manager.h"

namespace TarnClient {

namespace {

// The boot scene of a game that brings none: the canvas of the boot page and the boot component.
constexpr const char* kDefaultBootScene = R"([
  {"name": "BootCanvas", "components": [
    {"$type": "TarnEngine.RectTransform"},
    {"$type": "TarnEngine.Canvas"},
    {"$type": "TarnEngine.UI.CanvasScaler"},
    {"$type": "TarnEngine.UI.GraphicRaycaster"}]},
  {"name": "GameBoot", "components": [{"$type": "GameBoot", "bootPlugin": "resupdater"}]}
])";

// Whether a root object tree carries the boot component.
bool HoldsGameBoot(const engine::Json& root) {
  if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return false;
  for (const auto& c : root["components"])
    if (c.is_object() && c.value("$type", std::string()) == "GameBoot") return true;
  return false;
}

std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

const char* BootPhaseName(BootPhase phase) {
  switch (phase) {
    case BootPhase::EngineStart: return "engine start";
    case BootPhase::BundleLoading: return "bundle loading";
    case BootPhase::LuaBinding: return "Lua binding";
    case BootPhase::PluginLaunch: return "plugin launch";
  }
  return "?";
}

// ---- BootTimeline ----

void BootTimeline::Close(int frame, Clock::time_point at) {
  // -1 means that no phase is running, so the first Enter has nothing to book.
  if (running_ < 0) return;
  ms_[running_] += std::chrono::duration<double, std::milli>(at - since_).count();
  // A phase that begins and ends within one frame adds its milliseconds but 0 frames.
  frames_[running_] += frame - since_frame_;
  running_ = -1;
}

void BootTimeline::Enter(BootPhase phase, int frame, Clock::time_point at) {
  if (finished_) return;
  // Books the old phase first, as the lines below overwrite the start it is measured from.
  Close(frame, at);
  running_ = static_cast<int>(phase);
  since_ = at;
  since_frame_ = frame;
}

void BootTimeline::Finish(int frame, Clock::time_point at) {
  if (finished_) return;
  Close(frame, at);
  finished_ = true;
}

// Sums closed visits; the running phase is missing until the next Enter or Finish books it.
double BootTimeline::TotalMilliseconds() const {
  double sum = 0;
  for (double v : ms_) sum += v;
  return sum;
}

int BootTimeline::TotalFrames() const {
  int sum = 0;
  for (int v : frames_) sum += v;
  return sum;
}

// Each figure is rounded by itself, so the parts may not add up to the printed total: four phases
// of 0.04 ms show as 0.0 each beside a total of 0.2.
std::string BootTimeline::Summary() const {
  std::string s = "boot: ";
  s += Fixed(TotalMilliseconds());
  s += " ms, ";
  s += std::to_string(TotalFrames());
  s += " frames (";
  for (int i = 0; i < kBootPhaseCount; ++i) {
    if (i) s += ", ";
    s += BootPhaseName(static_cast<BootPhase>(i));
    s += ' ';
    s += Fixed(ms_[i]);
    s += " ms/";
    s += std::to_string(frames_[i]);
  }
  s += ')';
  return s;
}

// ---- ClientBoot ----

ClientBoot::ClientBoot(engine::EngineConfig config) {
  // Taken before the registration, and handed to Enter once the engine exists, so that both count
  // as engine start.
  const auto started = BootTimeline::Clock::now();
  RegisterClientSystem();
  // The game's own layer: hidden pages move their canvases there.
  if (config.user_layers.empty()) config.user_layers = {{8, "InvisibleUI"}};
  engine_ = std::make_unique<engine::Engine>(std::move(config));
  timeline_.Enter(BootPhase::EngineStart, 0, started);
  // Set after engine_, which OnBootStep dereferences. The captured pointer holds because the class
  // can be neither copied nor moved and the destructor clears both callbacks.
  LuaManager::onBootStep = [this](LuaManager::BootStep step) { OnBootStep(static_cast<int>(step)); };
  LuaManager::onPluginMainDone = [this](const std::string& plugin, bool ok) {
    if (plugin == plugin_ && !ok && fault_.empty()) {
      fault_ = "the plugin '" + plugin_ + "' raised an error in its __main (see the errors above)";
    }
  };
}

ClientBoot::~ClientBoot() {
  // Cleared before the engine goes, so that no step during its shutdown reaches this object.
  LuaManager::onBootStep = nullptr;
  LuaManager::onPluginMainDone = nullptr;
  // Reset by hand because members are destroyed after this body, which would be too late for the
  // resets below.
  engine_.reset();
  // The bundle framework's class-wide state outlives engines; a next boot starts clean.
  Tarn::XAssets::ResetXAssetsState();
  Tarn::XAssets::AssetBundleDownloadManager::Reset();
}

void ClientBoot::SetDevServer(const std::string& address) { dev_server_ = address; }

bool ClientBoot::bootEnded() const { return GameBoot::HasBootEnded(); }

bool ClientBoot::launched() const {
  LuaManager* m = LuaManager::Instance();
  return !plugin_.empty() && m && m->IsPluginLoaded(plugin_);
}

void ClientBoot::OnBootStep(int step) {
  const int frame = engine_->FrameCount();
  switch (static_cast<LuaManager::BootStep>(step)) {
    case LuaManager::BootStep::LuaBinding: timeline_.Enter(BootPhase::LuaBinding, frame); break;
    case LuaManager::BootStep::BundleLoading: timeline_.Enter(BootPhase::BundleLoading, frame); break;
    case LuaManager::BootStep::PluginLaunch:
      plugin_launch_seen_ = true;
      timeline_.Enter(BootPhase::PluginLaunch, frame);
      break;
    case LuaManager::BootStep::PluginMain:
      main_seen_ = true;
      timeline_.Finish(frame);
      break;
  }
}

std::string ClientBoot::Fault() {
  // The first fault sticks; while there is none, each call asks again.
  if (!fault_.empty()) return fault_;
  fault_ = GameBoot::BootFault();
  if (!fault_.empty()) return fault_;
  // The environment runs right after the plugin launch step begins, within the same frame.
  if (plugin_launch_seen_ && !main_seen_ && !LuaManager::IsPluginEnvInited()) {
    fault_ = "the plugin environment 'LuaEnv/plugin.txt' in the resources is missing or broken "
             "(it must make the table 'plugins'; see the errors above)";
    return fault_;
  }
  return fault_;
}

// Reads the boot scene's trees in order. The boot component loads the built-in UI
// when it is created: reading its tree counts as bundle loading, until its boot
// routine waits for the device ids (or has already started the Lua host).
void ClientBoot::BuildBootScene() {
  // The parser gets a view into this text, so it must outlive the parse. A resource that is
  // present but empty is parsed too; the default scene stands in only when LoadText gives none.
  std::optional<std::string> text = engine::Resources::LoadText(kBootSceneResource);
  engine::Json roots;
  try {
    roots = engine::serial::ParseJson(text ? *text : std::string_view(kDefaultBootScene));
  } catch (const std::exception& e) {
    scene_error_ = std::string(kBootSceneResource) + " is broken: " + e.what();
    return;
  }
  // Malformed text can come back as a discarded value instead of an exception, so it is caught
  // here. An empty array passes, and Start then finds no plugin.
  if (roots.is_discarded() || !roots.is_array()) {
    scene_error_ = std::string(kBootSceneResource) + " is not an array of object trees";
    return;
  }
  try {
    for (const auto& root : roots) {
      const bool boot = HoldsGameBoot(root);
      if (boot) timeline_.Enter(BootPhase::BundleLoading, engine_->FrameCount());
      engine::SceneData::Read(root);
      // If reading the tree has already brought the Lua host to its own phase, that phase keeps
      // running; going back to engine start would book its time wrongly.
      if (boot && timeline_.Running(BootPhase::BundleLoading))
        timeline_.Enter(BootPhase::EngineStart, engine_->FrameCount());
    }
  } catch (const std::exception& e) {
    scene_error_ = std::string(kBootSceneResource) + " is broken: " + e.what();
  }
}

bool ClientBoot::Start(std::string& error) {
  if (dev_server_.empty()) {
    engine::PlayerPrefs::DeleteKey(kDevServerPref);
  } else {
    engine::PlayerPrefs::SetString(kDevServerPref, dev_server_);
  }
  Tarn::XAssets::XAssets::InstallAssetReferenceLoaders();
  // The headless device answers what the native glue asks of the platform.
  LB::Native::Android::AndroidNativeUtils::AnswerAsDevice("", "");
  engine::SceneManager::RegisterScene(kBootSceneName, [this] { BuildBootScene(); });
  engine_->Start(kBootSceneName);
  if (!scene_error_.empty()) {
    error = scene_error_;
    return false;
  }
  // With several GameBoots the last one found names the plugin.
  for (engine::Object* b : engine::FindObjectsOfTypeAll(GameBoot::RegisterType()))
    if (auto* boot = dynamic_cast<GameBoot*>(b)) plugin_ = boot->bootPlugin;
  // Also taken when a GameBoot exists but its bootPlugin is empty.
  if (plugin_.empty()) {
    error = "the boot scene has no GameBoot with a plugin";
    return false;
  }
  return true;
}

}  // namespace TarnClient
