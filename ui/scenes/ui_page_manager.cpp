#include "ui/scenes/ui_page_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"

std::unordered_map<std::string, UIPageConfigList::UIPageConfig>& UIPageManager::PageConfigMap() {
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, UIPageConfigList::UIPageConfig>();
    engine::RegisterReset([m] { m->clear(); });
    return m;
  }();
  return *map;
}

void UIPageManager::RegisterPageConfigs(const UIPageConfigList& configs) {
  auto& map = PageConfigMap();
  for (const auto& c : configs.pages()) map.insert_or_assign(c.pageName, c);
}

const UIPageConfigList::UIPageConfig* UIPageManager::GetPageConfig(const std::string& pageName) {
  auto& map = PageConfigMap();
  auto it = map.find(pageName);
  return it == map.end() ? nullptr : &it->second;
}

bool UIPageManager::IsPushable(const std::string& pageName) {
  const auto* c = GetPageConfig(pageName);
  return !c || c->pushable;
}

const engine::TypeInfo& UIPageManager::RegisterType() {
  UIPageConfigList::RegisterType();
  static const engine::TypeInfo& t =
      engine::TypeBuilder<UIPageManager>("UIPageManager")
          .StaticMethod("RegisterPageConfigs", [](UIPageConfigList* l) { if (l) RegisterPageConfigs(*l); },
                        {"configs"})
          .StaticMethod("GetPageConfig",
                        [](std::string name) -> engine::Value {
                          const auto* c = GetPageConfig(name);
                          return c ? engine::Value::Box(*c)
                                   : engine::Value();
                        },
                        {"pageName"})
          .Done();
  return t;
}
