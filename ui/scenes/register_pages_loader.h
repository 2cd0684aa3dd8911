#pragma once
// The page loader over the page register and the asset framework: a page name
// maps to a template path through UIPageRegister, the template is loaded through
// XAssets and instantiated at the root of the active scene, and the instance's
// page component is handed out. An instance without a page component is
// destroyed at once, so a bad template leaves nothing behind. A page name the
// register does not know fails the load at once, after the register's two error
// lines.

#include <functional>
#include <string>

#include "core/promise/promise.h"
#include "platform/engine/objects/scene_object.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_manager.h"

class RegisterPagesLoader : public UIPageManager::PageAssetLoader {
 public:
  using Promise = Tarn::Task::Promise;
  // Picks the page component of a fresh instance, or null.
  using PagePicker = std::function<engine::Component*(engine::SceneObject&)>;

  // A promise of the instance's page component (a Ref), or rejected: "Load Prefab failed"
  // when the asset framework gives no template, "page loaded is null" when the instance
  // has no page component, the register's miss when the name is unknown; an asset
  // framework failure passes through.
  static Promise::Ptr LoadPageAsync(const std::string& pageName, const PagePicker& pick);
  // The instance's page component, or null ("Load Prefab failed" on the log console when
  // no template is found).
  static engine::Component* LoadPage(const std::string& pageName, const PagePicker& pick);

  template <class TPage>
  static Promise::Ptr LoadAsyncAs(const std::string& pageName) {
    return LoadPageAsync(pageName, [](engine::SceneObject& o) -> engine::Component* { return o.GetComponent<TPage>(); });
  }
  template <class TPage>
  static TPage* LoadAs(const std::string& pageName) {
    return static_cast<TPage*>(
        LoadPage(pageName, [](engine::SceneObject& o) -> engine::Component* { return o.GetComponent<TPage>(); }));
  }

  Promise::Ptr LoadAsync(const std::string& pageName) override { return LoadAsyncAs<UIPage>(pageName); }
  UIPage* Load(const std::string& pageName) override { return LoadAs<UIPage>(pageName); }
};
