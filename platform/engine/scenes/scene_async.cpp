// Asynchronous scene loads and unloads, and the active scene.

#include <algorithm>

#include "platform/engine/engine_internal.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/routines/async_operation.h"
#include "platform/engine/scenes/scene_manager.h"

namespace engine {

using detail::EngineState;
using detail::Lifecycle;

namespace {

// Progress goes to 0.45 on the first step and 0.9 on the second; the third loads the scene if
// activation is allowed.
constexpr float kLoadStep = 0.45f;
constexpr float kHeld = 0.9f;

class SceneLoadOperation : public AsyncOperation {
 public:
  SceneLoadOperation(std::string name, LoadSceneMode mode) : name_(std::move(name)), mode_(mode) {}
  void Step() override {
    if (Progress() < kHeld) {
      SetProgress(std::min(kHeld, Progress() + kLoadStep));
      return;
    }
    // While activation is held back, progress stays at 0.9 and this test is repeated at each step.
    if (!AllowSceneActivation()) return;
    EngineState& s = Lifecycle::StateOf("Loading a scene");
    Lifecycle::LoadScene(s, name_, mode_);
    Finish();
  }

 private:
  std::string name_;
  LoadSceneMode mode_;
};

// Destroys the scene's objects and drops its record; false when it is not loaded.
bool Unload(EngineState& s, int handle) {
  if (!Lifecycle::FindScene(s, handle)) return false;
  // Callbacks run during destruction may add root objects to the scene, so the roots are gathered
  // again until none is left, for at most 16 rounds.
  for (int round = 0; round < 16; ++round) {
    // Destroying objects can change s.roots, so the targets are collected first. They are held as
    // Ref because destroying one may also destroy another, which Get then reports as null.
    std::vector<Ref<SceneObject>> doomed;
    for (Transform* r : s.roots)
      if (r->GetSceneObject()->GetScene().handle == handle) doomed.emplace_back(r->GetSceneObject());
    if (doomed.empty()) break;
    for (auto& r : doomed)
      if (SceneObject* o = r.Get()) Lifecycle::DestroyObjectNow(s, o);
  }
  std::erase_if(s.scenes, [handle](const detail::SceneRecord& r) { return r.handle == handle; });
  // If the active scene was the one removed, the first remaining scene takes over.
  if (s.active_scene == handle && !s.scenes.empty()) s.active_scene = s.scenes.front().handle;
  Scene scene{handle};
  // Listeners are told after the record is gone, so the handle they receive no longer finds a
  // loaded scene.
  Lifecycle::Call(s, [&s, scene] { s.scene_unloaded.Invoke(scene); });
  return true;
}

class SceneUnloadOperation : public AsyncOperation {
 public:
  explicit SceneUnloadOperation(int handle) : handle_(handle) {}
  void Step() override {
    // The result is ignored: if the scene was unloaded since the request, the operation still
    // finishes and its callbacks run.
    Unload(Lifecycle::StateOf("Unloading a scene"), handle_);
    Finish();
  }

 private:
  int handle_;
};

// When several scenes share a name, the first in the list is chosen.
int HandleOf(EngineState& s, const std::string& name) {
  for (auto& r : s.scenes)
    if (r.name == name) return r.handle;
  return -2;  // no scene has it
}

}  // namespace

bool SceneManager::SetActiveScene(Scene scene) {
  EngineState* s = Lifecycle::TryState();
  if (!s || !Lifecycle::FindScene(*s, scene.handle)) return false;
  s->active_scene = scene.handle;
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  Lifecycle::StateOf("Loading a scene");
  auto op = std::make_shared<SceneLoadOperation>(name, mode);
  AsyncOperation::Run(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  EngineState& s = Lifecycle::StateOf("Unloading a scene");
  // The last remaining scene cannot be unloaded; that case and an unknown handle give null, so
  // callers must test the result before using it.
  if (!Lifecycle::FindScene(s, scene.handle) || s.scenes.size() < 2) return nullptr;
  auto op = std::make_shared<SceneUnloadOperation>(scene.handle);
  AsyncOperation::Run(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  EngineState& s = Lifecycle::StateOf("Unloading a scene");
  // An unknown name gives the handle -2, which matches no scene, so the overload returns null.
  return UnloadSceneAsync(Scene{HandleOf(s, name)});
}

// Works at once, inside the call: the objects are destroyed and listeners told before it returns.
bool SceneManager::UnloadScene(const std::string& name) {
  EngineState& s = Lifecycle::StateOf("Unloading a scene");
  const int handle = HandleOf(s, name);
  if (handle == -2 || s.scenes.size() < 2) return false;
  return Unload(s, handle);
}

}  // namespace engine
