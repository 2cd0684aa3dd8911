/*
 * Turns a page name into a live page component: the register gives a path, the asset system loads
 * the object template, and an instance is made from which the picker selects the page. The
 * asynchronous route reports failures as rejected promises, while the synchronous one returns
 * null.
 */
#include "ui/scenes/register_pages_loader.h"

#include "boot/xassets/bundle_group.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/reflection/object_template.h"
#include "ui/scenes/ui_page_register.h"

namespace {

using Tarn::Task::Promise;
using engine::Value;

Value Error(const std::string& text) { return Value::FromError(std::make_exception_ptr(engine::Exception(text))); }

// The page component of a new instance of `tpl`; the instance is destroyed when it has none.
engine::Component* InstantiatePage(const engine::ObjectTemplate& tpl, const RegisterPagesLoader::PagePicker& pick) {
  engine::SceneObject* instance = engine::Instantiate(tpl);
  if (!instance) return nullptr;
  // An empty picker selects nothing, so the fresh instance is destroyed and the caller gets null.
  engine::Component* page = pick ? pick(*instance) : nullptr;
  if (!page) engine::DestroyImmediate(instance);
  return page;
}

}  // namespace

Promise::Ptr RegisterPagesLoader::LoadPageAsync(const std::string& pageName, const PagePicker& pick) {
  std::optional<std::string> path = UDesign::Scene::UIPageRegister::FindPathByName(pageName);
  if (!path) return Promise::Reject(Error("Can not find path by pageName = " + pageName));
  // The picker is captured by value because the continuation may run after the caller's own object
  // is gone.
  return Tarn::XAssets::XAssets::LoadAsync(*path, &engine::ObjectTemplate::StaticType())
      ->Then([pick](Value v) -> Value {
        // A value of another type and an object that is not a template both end as a null
        // template, so they share one rejection.
        const auto* ref = v.TryGet<engine::Ref<engine::Object>>();
        auto* tpl = ref ? dynamic_cast<engine::ObjectTemplate*>(ref->Get()) : nullptr;
        if (!tpl) return Value(Promise::Reject(Error("Load Prefab failed")));
        engine::Component* page = InstantiatePage(*tpl, pick);
        if (!page) return Value(Promise::Reject(Error("page loaded is null")));
        return Value(engine::Ref<engine::Object>(page));
      });
}

// Null covers an unknown name, a failed load and an instance without a page; of these, the failed
// load is the one logged here.
engine::Component* RegisterPagesLoader::LoadPage(const std::string& pageName, const PagePicker& pick) {
  std::optional<std::string> path = UDesign::Scene::UIPageRegister::FindPathByName(pageName);
  if (!path) return nullptr;
  auto* tpl = dynamic_cast<engine::ObjectTemplate*>(
      Tarn::XAssets::XAssets::Load(*path, &engine::ObjectTemplate::StaticType()).Get());
  if (!tpl || !tpl->IsAlive()) {
    engine::Debug::LogError("Load Prefab failed");
    return nullptr;
  }
  return InstantiatePage(*tpl, pick);
}
