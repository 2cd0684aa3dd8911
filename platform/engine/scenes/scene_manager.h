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
#include <memory>
#include <string>

#include "platform/engine/base/delegate.h"
#include "platform/engine/scenes/scene.h"

namespace engine {

class AsyncOperation;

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
  // The scene new objects go to; false (nothing changes) for a scene that is not loaded.
  static bool SetActiveScene(Scene scene);

  // Loads over frames: progress rises by 0.45 a frame up to 0.9 and holds
  // there while the operation's scene activation is not allowed; the frame
  // after it is allowed the scene is built (as LoadScene does) and the
  // operation completes.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects and drops it on the next frame (the
  // scene-unloaded event fires). Null for a scene that is not loaded and for
  // the last loaded scene, which cannot be unloaded.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  // The same at once; false when refused.
  static bool UnloadScene(const std::string& name);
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
