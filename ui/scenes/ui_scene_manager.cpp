/*
 * Keeps one shared registry with a name map, changed by RegisterScene and UnregisterScene, and an
 * active list, changed by Enable and Disable. The two are independent, so a scene can be in one
 * and not in the other. Both hold references that can turn null, which is why readers skip or
 * erase such entries. CompareSceneOrder defines the list order: Enable places one scene by it, and
 * a canvas or camera change made afterwards shows in the list only after ResortScenes or another
 * Enable.
 */
#include "ui/scenes/ui_scene_manager.h"

#include <algorithm>

#include "logging/ulog/ulog_system.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/engine.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/canvas.h"
#include "ui/scenes/ui_scene.h"

namespace {

struct Registry {
  engine::OrderedMap<std::string, engine::Ref<UIScene>> scenes;
  std::vector<engine::Ref<UIScene>> active;
  UISceneManager::SceneHook onEnable;
  UISceneManager::SceneHook onDisable;
};

Registry& R() {
  static Registry* r = [] {
    auto* reg = new Registry();
    // A reset drops both hooks along with the scenes, so they have to be set again afterwards.
    engine::RegisterReset([reg] {
      reg->scenes.Clear();
      reg->active.clear();
      reg->onEnable = nullptr;
      reg->onDisable = nullptr;
    });
    return reg;
  }();
  return *r;
}

ULogSystem::Logger& Logger() {
  static ULogSystem::Logger* logger = &ULogSystem::GetLogger("UISceneManager");
  return *logger;
}

// The canvas that decides how the scene's canvas is drawn.
engine::Canvas* DrawingCanvas(engine::Canvas* c) {
  engine::Canvas* root = c->rootCanvas();
  return root ? root : c;
}

}  // namespace

void UISceneManager::RegisterScene(UIScene* scene) {
  if (!scene) return;
  const std::string& name = scene->Name();
  Logger().Log("RegisterScene:" + name);
  Registry& r = R();
  // Only a live scene blocks its name; an entry whose scene is gone is overwritten below.
  if (auto* existing = r.scenes.Find(name); existing && existing->Get()) {
    Logger().Error("Duplicate Registe Scene:" + name);
    return;
  }
  r.scenes.Set(name, engine::Ref<UIScene>(scene));
}

void UISceneManager::UnregisterScene(UIScene* scene) {
  if (!scene) return;
  const std::string& name = scene->Name();
  Logger().Log("UnRegisterScene:" + name);
  Registry& r = R();
  // A rejected duplicate of the name never takes the live scene's entry away.
  if (auto* existing = r.scenes.Find(name); existing && (existing->Raw() == scene || existing->IsNull()))
    r.scenes.Remove(name);
}

void UISceneManager::Enable(UIScene* scene) {
  if (!scene) return;
  Registry& r = R();
  // Removing the scene's own entry first keeps it in the list once when it is enabled twice. This
  // must come before the search, since erasing invalidates iterators.
  std::erase_if(r.active, [scene](const engine::Ref<UIScene>& s) { return s.Raw() == scene || s.IsNull(); });
  auto at = r.active.end();
  for (auto it = r.active.begin(); it != r.active.end(); ++it) {
    // Strictly less than, so equal scenes are passed over: with sorting orders 0, 5, 5, 10 on one
    // camera, a new 5 goes in just before the 10.
    if (CompareSceneOrder(scene, it->Get()) < 0) {
      at = it;
      break;
    }
  }
  r.active.insert(at, engine::Ref<UIScene>(scene));
  if (r.onEnable) {
    // The call goes through a copy, so the hook may replace or clear onUISceneEnable while it
    // runs. The scene is already in the list by then.
    SceneHook hook = r.onEnable;
    hook(scene);
  }
}

void UISceneManager::Disable(UIScene* scene) {
  if (!scene) return;
  Registry& r = R();
  std::erase_if(r.active, [scene](const engine::Ref<UIScene>& s) { return s.Raw() == scene || s.IsNull(); });
  if (r.onDisable) {
    // Copied for the same reason as in Enable; the scene has already left the list.
    SceneHook hook = r.onDisable;
    hook(scene);
  }
}

UIScene* UISceneManager::GetScene(const std::string& sceneName) {
  auto* s = R().scenes.Find(sceneName);
  return s ? s->Get() : nullptr;
}

std::vector<UIScene*> UISceneManager::scenes() {
  std::vector<UIScene*> out;
  for (const auto& [name, s] : R().scenes)
    if (UIScene* scene = s.Get()) out.push_back(scene);
  return out;
}

std::vector<UIScene*> UISceneManager::activeScenes() {
  std::vector<UIScene*> out;
  for (const auto& s : R().active)
    if (UIScene* scene = s.Get()) out.push_back(scene);
  return out;
}

int UISceneManager::activeSceneCount() {
  std::erase_if(R().active, [](const engine::Ref<UIScene>& s) { return s.IsNull(); });
  return static_cast<int>(R().active.size());
}

UIScene* UISceneManager::GetActiveSceneByIndex(int index) {
  // Counting also erases null entries, so the index below refers to live scenes only.
  const int count = activeSceneCount();
  if (index < 0 || index >= count) throw engine::IndexOutOfRangeError();
  return R().active[static_cast<size_t>(index)].Get();
}

UIScene* UISceneManager::top() {
  const auto& active = R().active;
  // The list is bottom first, so the search runs from the back and passes over null entries.
  for (auto it = active.rbegin(); it != active.rend(); ++it)
    if (UIScene* s = it->Get()) return s->rootScene();
  return nullptr;
}

int UISceneManager::CompareSceneOrder(UIScene* s1, UIScene* s2) {
  engine::Canvas* c1 = s1 ? s1->canvas() : nullptr;
  engine::Canvas* c2 = s2 ? s2->canvas() : nullptr;
  // This also covers two scenes without a canvas, so at most one pointer is null on the next line.
  if (c1 == c2) return 0;
  if (!c1 || !c2) return c1 ? 1 : -1;
  // Render mode and camera come from the root canvas, but the sorting order at the end comes from
  // each scene's own canvas.
  engine::Canvas* d1 = DrawingCanvas(c1);
  engine::Canvas* d2 = DrawingCanvas(c2);
  const bool overlay1 = d1->renderMode() == engine::RenderMode::ScreenSpaceOverlay;
  const bool overlay2 = d2->renderMode() == engine::RenderMode::ScreenSpaceOverlay;
  if (overlay1 != overlay2) return overlay1 ? 1 : -1;
  engine::Camera* cam1 = d1->worldCamera();
  engine::Camera* cam2 = d2->worldCamera();
  // A canvas with a camera lies above one without; two without compare equal, whatever their
  // sorting orders.
  if (!cam1 || !cam2) {
    if (cam1) return 1;
    if (cam2) return -1;
    return 0;
  }
  // Testing the sign keeps fractions: depths 1.0 and 0.5 give 1, where a cast to int would give 0.
  // Different cameras of equal depth give 1 in both directions, which the "< 0" tests of Enable
  // and ResortScenes treat as a tie.
  if (cam1 != cam2) return cam1->Depth() - cam2->Depth() >= 0.0f ? 1 : -1;
  // Orders 3 and 10 give -7, which puts s1 below s2.
  return c1->sortingOrder() - c2->sortingOrder();
}

void UISceneManager::ResortScenes() {
  auto& active = R().active;
  // Null entries go first, as they would otherwise compare like scenes without a canvas and sink
  // to the bottom.
  std::erase_if(active, [](const engine::Ref<UIScene>& s) { return s.IsNull(); });
  std::stable_sort(active.begin(), active.end(), [](const engine::Ref<UIScene>& a, const engine::Ref<UIScene>& b) {
    return CompareSceneOrder(a.Get(), b.Get()) < 0;
  });
}

const UISceneManager::SceneHook& UISceneManager::onUISceneEnable() { return R().onEnable; }
void UISceneManager::set_onUISceneEnable(SceneHook hook) { R().onEnable = std::move(hook); }
const UISceneManager::SceneHook& UISceneManager::onUISceneDisable() { return R().onDisable; }
void UISceneManager::set_onUISceneDisable(SceneHook hook) { R().onDisable = std::move(hook); }
