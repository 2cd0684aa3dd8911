#include "app/client_boot.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "app/client_registration.h"
#include "boot/xassets/bundle_group.h"
#include "boot/xassets/bundle_loader.h"
#include "boot/xassets/download_manager.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/app/resources.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/scenes/scene_manager.h"
#include "script/lua_manager.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/register_pages_loader.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"

namespace TarnClient {

namespace {

constexpr const char* kBuiltinGroup = "UI";
constexpr const char* kBuiltinBundle = "builtin_prefabs.tarn3d";
constexpr const char* kBuiltinPageRegister = "Assets/Game/Arts/UI/builtin/prefabs/builtin_page_register.asset";
constexpr const char* kBootPage = "boot_loading";
constexpr const char* kBootCanvas = "BootCanvas";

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
  if (running_ < 0) return;
  ms_[running_] += std::chrono::duration<double, std::milli>(at - since_).count();
  frames_[running_] += frame - since_frame_;
  running_ = -1;
}

void BootTimeline::Enter(BootPhase phase, int frame, Clock::time_point at) {
  if (finished_) return;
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

ClientBoot::ClientBoot(engine::EngineConfig config, std::string plugin) : plugin_(std::move(plugin)) {
  const auto started = BootTimeline::Clock::now();
  RegisterClientSystem();
  // The game's own layer: hidden pages move their canvases there.
  if (config.user_layers.empty()) config.user_layers = {{8, "InvisibleUI"}};
  engine_ = std::make_unique<engine::Engine>(std::move(config));
  timeline_.Enter(BootPhase::EngineStart, 0, started);
  LuaManager::onBootStep = [this](LuaManager::BootStep step) { OnBootStep(static_cast<int>(step)); };
}

ClientBoot::~ClientBoot() {
  LuaManager::onBootStep = nullptr;
  engine_.reset();
  // The bundle framework's class-wide state outlives engines; a next boot starts clean.
  Tarn::XAssets::ResetXAssetsState();
  Tarn::XAssets::AssetBundleDownloadManager::Reset();
}

void ClientBoot::SetDevServer(const std::string& address) { dev_server_ = address; }

bool ClientBoot::launched() const {
  LuaManager* m = LuaManager::Instance();
  return m && m->IsPluginLoaded(plugin_);
}

void ClientBoot::OnBootStep(int step) {
  const int frame = engine_->FrameCount();
  switch (static_cast<LuaManager::BootStep>(step)) {
    case LuaManager::BootStep::LuaBinding: timeline_.Enter(BootPhase::LuaBinding, frame); break;
    case LuaManager::BootStep::BundleLoading: timeline_.Enter(BootPhase::BundleLoading, frame); break;
    case LuaManager::BootStep::PluginLaunch: timeline_.Enter(BootPhase::PluginLaunch, frame); break;
    case LuaManager::BootStep::PluginMain: timeline_.Finish(frame); break;
  }
}

bool ClientBoot::Start(std::string& error) {
  if (dev_server_.empty()) {
    engine::PlayerPrefs::DeleteKey(kDevServerPref);
  } else {
    engine::PlayerPrefs::SetString(kDevServerPref, dev_server_);
  }
  Tarn::XAssets::XAssets::InstallAssetReferenceLoaders();
  // The page loader and the input event system come before the boot scene's objects.
  UIPageManager::RegisterLoader(std::make_shared<RegisterPagesLoader>());
  EventSystemManager::Ensure();

  engine::SceneManager::RegisterScene(kBootSceneName, [this] {
    std::optional<std::string> text = engine::Resources::LoadText(kBootSceneResource);
    if (!text) {
      scene_error_ = "the boot scene '" + std::string(kBootSceneResource) + "' is missing";
      return;
    }
    engine::Json tree = engine::Json::parse(*text, nullptr, false);
    if (!tree.is_object() && !tree.is_array()) {
      scene_error_ = "the boot scene '" + std::string(kBootSceneResource) + "' is not a JSON object tree";
      return;
    }
    try {
      if (tree.is_array()) {
        for (const engine::Json& root : tree) engine::SceneData::Read(root);
      } else {
        engine::SceneData::Read(tree);
      }
    } catch (const std::exception& e) {
      scene_error_ = "the boot scene '" + std::string(kBootSceneResource) + "' is broken: " + e.what();
    }
  });
  engine_->Start(kBootSceneName);
  if (!scene_error_.empty()) {
    error = scene_error_;
    return false;
  }
  timeline_.Enter(BootPhase::BundleLoading, engine_->FrameCount());
  if (!LoadBuiltinUI(error)) return false;

  auto options = std::make_shared<LuaManager::LuaManagerBootOptions>();
  options->manifestUrls = std::vector<std::string>{};
  options->loadStrategy = LuaManager::AssetBundlesLoadStrategy::CacheOnly;
  options->launchPlugin = plugin_;
  booting_ = LuaManager::Boot(options);
  return true;
}

// The group "UI" from its manifest shipped with the app: the built-in bundle after
// its dependencies, then its page register, which maps the built-in page names.
bool ClientBoot::LoadBuiltinUI(std::string& error) {
  namespace xa = Tarn::XAssets;
  xa::AssetBundleManifestManager::ConfigLocation(kBuiltinGroup, {}, -1);
  try {
    if (!xa::AssetBundleManifestManager::LoadSyncFromInternal(kBuiltinGroup)) {
      error = "the built-in UI group '" + std::string(kBuiltinGroup) + "' could not be loaded";
      return false;
    }
    for (const std::string& dep : xa::AssetBundleUtil::GetDependBundles(kBuiltinBundle))
      xa::AssetBundleManager::LoadFromInternalSync(dep);
  } catch (const std::exception& e) {
    error = "the built-in UI bundle '" + std::string(kBuiltinBundle) + "' is not in its group: " + e.what();
    return false;
  }
  if (!xa::AssetBundleManager::LoadFromInternalSync(kBuiltinBundle)) {
    error = "the built-in UI bundle '" + std::string(kBuiltinBundle) + "' could not be loaded";
    return false;
  }
  try {
    if (!xa::XAssets::Load<UDesign::Scene::UIPageRegister>(kBuiltinPageRegister)) {
      error = "the built-in page register '" + std::string(kBuiltinPageRegister) + "' is missing";
      return false;
    }
  } catch (const std::exception& e) {
    error = "the built-in page register '" + std::string(kBuiltinPageRegister) + "' is broken: " + e.what();
    return false;
  }
  // The boot page under the boot canvas; the launched plugin takes the screen over.
  UIPage* page = UIPageManager::Load(kBootPage);
  if (!page) {
    error = "the boot page '" + std::string(kBootPage) + "' could not be loaded";
    return false;
  }
  if (engine::SceneObject* canvas = engine::SceneObject::Find(kBootCanvas))
    page->GetTransform()->SetParent(canvas->GetTransform(), false);
  page->Show();
  return true;
}

}  // namespace TarnClient
