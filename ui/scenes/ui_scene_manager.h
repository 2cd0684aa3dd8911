#pragma once
// UISceneManager: the class-wide registry of UI scenes by name (the first
// scene of a name wins) and the list of enabled scenes ordered bottom first
// by how they are drawn: overlay canvases above camera canvases, cameras by
// depth, one camera's canvases by sorting order; scenes that compare equal
// stay in the order they were enabled, the later above. `top` is the root
// scene of the last active scene. Main thread only.

#include <functional>
#include <string>
#include <vector>

class UIScene;

class UISceneManager {
 public:
  using SceneHook = std::function<void(UIScene*)>;

  static void RegisterScene(UIScene* scene);
  // Removes the entry of the scene's name when it is this scene's own.
  static void UnregisterScene(UIScene* scene);
  // Joins the active list in drawing order, then onUISceneEnable.
  static void Enable(UIScene* scene);
  // Leaves the active list, then onUISceneDisable.
  static void Disable(UIScene* scene);

  static UIScene* GetScene(const std::string& sceneName);
  // The registered scenes, in registration order.
  static std::vector<UIScene*> scenes();
  // The active scenes, bottom first.
  static std::vector<UIScene*> activeScenes();
  static int activeSceneCount();
  // Throws an index error outside 0..activeSceneCount-1.
  static UIScene* GetActiveSceneByIndex(int index);
  // The root scene of the topmost active scene; null when none is active.
  static UIScene* top();

  // Negative puts s1 below s2, positive above, 0 equal. A scene without a
  // canvas lies below one with a canvas; two without compare equal.
  static int CompareSceneOrder(UIScene* s1, UIScene* s2);
  // Sorts the whole active list again (stable).
  static void ResortScenes();

  static const SceneHook& onUISceneEnable();
  static void set_onUISceneEnable(SceneHook hook);
  static const SceneHook& onUISceneDisable();
  static void set_onUISceneDisable(SceneHook hook);
};
