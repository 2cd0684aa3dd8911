/*
 * Queues scene loads and carries them out, keeps the process-wide start-up hooks and answers
 * questions about loaded scenes. SceneManager::LoadScene only adds to pending_loads;
 * Lifecycle::LoadScene does the work and hands over to BuildScene, which runs the registered
 * builder and then fires the loaded event. Hooks sit behind their own mutex, outside the engine
 * state that holds scenes, builders and events. Queries use TryState and give an empty answer when
 * there is no state.
 */
#include "platform/engine/scenes/scene_manager.h"

#include <mutex>
#include <vector>

#include "platform/engine/engine_internal.h"

namespace engine {

using detail::EngineState;
using detail::Lifecycle;

namespace {

struct HookEntry {
  int id;
  StartupPhase phase;
  std::function<void()> fn;
};

// Function-local statics are built on first use, so a hook registered from another file's static
// initialiser still finds a constructed mutex and list.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> v;
  return v;
}
// Guarded by HookMutex. Ids run 1, 2, 3 and are not reused after a hook is unregistered.
int g_next_hook_id = 1;

const char* kKeptSceneName = "DontDestroyOnLoad";

}  // namespace

int RegisterStartupHook(StartupPhase phase, std::function<void()> hook) {
  std::lock_guard lock(HookMutex());
  int id = g_next_hook_id++;
  Hooks().push_back({id, phase, std::move(hook)});
  return id;
}

void UnregisterStartupHook(int id) {
  std::lock_guard lock(HookMutex());
  // An unknown or already removed id matches nothing, so the call then has no effect.
  std::erase_if(Hooks(), [id](const HookEntry& h) { return h.id == id; });
}

namespace detail {

void RunStartupHooks(EngineState& s, StartupPhase phase) {
  std::vector<HookEntry> snapshot;
  {
    std::lock_guard lock(HookMutex());
    // Hooks run from a copy after the lock is released, so a hook may itself register or
    // unregister hooks without deadlocking on this non-recursive mutex. Such changes do not touch
    // the current run: a hook removed by an earlier one still runs.
    snapshot = Hooks();
  }
  for (auto& h : snapshot) {
    if (h.phase == phase) Lifecycle::Call(s, [&h] { h.fn(); });
  }
}

// The result points into s.scenes, so it must not be kept across anything that adds or clears
// scenes.
SceneRecord* Lifecycle::FindScene(EngineState& s, int handle) {
  for (auto& r : s.scenes) {
    if (r.handle == handle) return &r;
  }
  return nullptr;
}

void Lifecycle::BuildScene(EngineState& s, int handle, const std::string& name, LoadSceneMode mode) {
  auto it = s.scene_builders.find(name);
  if (it != s.scene_builders.end()) {
    std::function<void()> build = it->second;  // a builder may register scenes
    // Saved rather than reset to a fixed value, so a build nested in another gives the outer
    // scene's handle back when it ends.
    const int outer = s.building_scene;
    s.building_scene = handle;
    Call(s, [&build] { build(); });
    s.building_scene = outer;
  }
  // Reached without a builder too: a name nobody registered still loads, as a scene with no built
  // content, and fires the event.
  Scene scene{handle};
  Call(s, [&s, scene, mode] { s.scene_loaded.Invoke(scene, mode); });
}

void Lifecycle::LoadScene(EngineState& s, const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // OnDestroy callbacks may make new objects in the old scenes: those go too (in a few rounds at most).
    for (int round = 0; round < 16; ++round) {
      // Refs are gathered before anything is destroyed, because destruction can change s.roots and
      // can take another gathered object with it; Get() is then null and that entry is skipped.
      std::vector<Ref<SceneObject>> doomed;
      for (Transform* r : s.roots) {
        if (r->object_->scene_ != kDontDestroyOnLoadScene) doomed.emplace_back(r->object_);
      }
      if (doomed.empty()) break;
      for (auto& r : doomed) {
        if (SceneObject* o = r.Get()) DestroyObjectNow(s, o);
      }
    }
    // Callbacks may change s.scenes, so the loop walks a copy. The old records stay in place until
    // all callbacks have run, which lets a callback still look up the unloaded scene's name.
    std::vector<SceneRecord> old = s.scenes;
    for (auto& rec : old) {
      Scene scene{rec.handle};
      Call(s, [&s, scene] { s.scene_unloaded.Invoke(scene); });
    }
    s.scenes.clear();
    s.scenes.push_back({s.next_scene_handle++, name});
    // Set before the build, so builder code already sees the new scene as the active one.
    s.active_scene = s.scenes.back().handle;
    BuildScene(s, s.active_scene, name, mode);
  } else {
    s.scenes.push_back({s.next_scene_handle++, name});
    // The active scene is left alone here; only the single-mode branch moves it.
    BuildScene(s, s.scenes.back().handle, name, mode);
  }
}

}  // namespace detail

// ---- Scene ----

bool Scene::IsValid() const {
  // The kept scene has no record in s.scenes, so it must be answered before the lookup.
  if (handle == detail::kDontDestroyOnLoadScene) return true;
  EngineState* s = Lifecycle::TryState();
  return s && Lifecycle::FindScene(*s, handle) != nullptr;
}

bool Scene::IsLoaded() const { return IsValid(); }

std::string Scene::Name() const {
  if (handle == detail::kDontDestroyOnLoadScene) return kKeptSceneName;
  EngineState* s = Lifecycle::TryState();
  if (!s) return {};
  detail::SceneRecord* r = Lifecycle::FindScene(*s, handle);
  return r ? r->name : std::string();
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  EngineState* s = Lifecycle::TryState();
  if (!s) return out;
  for (Transform* r : s->roots) {
    SceneObject* o = r->GetSceneObject();
    if (o->GetScene().handle == handle && o->IsAlive()) out.push_back(o);
  }
  return out;
}

int Scene::RootCount() const { return static_cast<int>(GetRootObjects().size()); }

// ---- SceneManager ----

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  EngineState& s = Lifecycle::StateOf("Loading a scene");
  // A single load would wipe out whatever was queued before it, additive requests included.
  // Queuing additive A, single B, additive C leaves B and C.
  if (mode == LoadSceneMode::Single) s.pending_loads.clear();
  s.pending_loads.emplace_back(name, mode);
}

Scene SceneManager::GetActiveScene() {
  EngineState* s = Lifecycle::TryState();
  return s ? Scene{s->active_scene} : Scene{};
}

int SceneManager::SceneCount() {
  EngineState* s = Lifecycle::TryState();
  return s ? static_cast<int>(s->scenes.size()) : 0;
}

Scene SceneManager::GetSceneAt(int index) {
  EngineState* s = Lifecycle::TryState();
  if (!s || index < 0 || index >= static_cast<int>(s->scenes.size())) return {};
  return Scene{s->scenes[static_cast<size_t>(index)].handle};
}

Scene SceneManager::GetSceneByName(const std::string& name) {
  EngineState* s = Lifecycle::TryState();
  if (!s) return {};
  for (auto& r : s->scenes) {
    if (r.name == name) return Scene{r.handle};
  }
  return {};
}

void SceneManager::RegisterScene(const std::string& name, std::function<void()> build) {
  EngineState& s = Lifecycle::StateOf("Registering a scene");
  // Registering a name again replaces its builder for later loads; scenes already built are
  // unaffected.
  s.scene_builders[name] = std::move(build);
}

CallbackList<Scene>& SceneManager::sceneUnloaded() {
  // A reference has to be returned even without an engine state. Callbacks added to this list do
  // not appear in an engine's own list.
  static CallbackList<Scene> none;
  EngineState* s = Lifecycle::TryState();
  return s ? s->scene_unloaded : none;
}

CallbackList<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
  static CallbackList<Scene, LoadSceneMode> none;
  EngineState* s = Lifecycle::TryState();
  return s ? s->scene_loaded : none;
}

}  // namespace engine
