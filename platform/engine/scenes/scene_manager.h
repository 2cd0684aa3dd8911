#pragma once
// Scene loading and the start-up hooks.
//
// A scene is a name plus, optionally, a builder registered for it that creates
// its objects. Loading a scene in single mode destroys every object except
// those kept with DontDestroyOnLoad, fires the scene-unloaded event for the
// old scene, builds the new one and fires the scene-loaded event. LoadScene
// takes effect at the start of the next frame, as a device engine does.
//
// Start-up hooks run once per Engine, in registration order: BeforeSceneLoad
// hooks before the first scene is built, AfterSceneLoad hooks after it.

#include <functional>
#include <string>

#include "platform/engine/base/delegate.h"
#include "platform/engine/scenes/scene.h"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };
enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

// Registers a process-wide start-up hook; returns an id for UnregisterStartupHook.
int RegisterStartupHook(StartupPhase phase, std::function<void()> hook);
void UnregisterStartupHook(int id);

class SceneManager {
 public:
  // Single mode: replaces the loaded scenes with `name` at the start of the
  // next frame (the last request of a frame wins). Additive mode builds `name`
  // beside the loaded scenes at the same moment.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene GetActiveScene();
  // Loaded scenes, the kept objects' scene not counted.
  static int SceneCount();
  static Scene GetSceneAt(int index);
  // The first loaded scene with this name; invalid when none.
  static Scene GetSceneByName(const std::string& name);

  // Content of a scene, built when it loads (objects made by `build` belong to it).
  // Registered on the current Engine.
  static void RegisterScene(const std::string& name, std::function<void()> build);

  // Events of the current Engine.
  static CallbackList<Scene>& sceneUnloaded();
  static CallbackList<Scene, LoadSceneMode>& sceneLoaded();
};

}  // namespace engine
