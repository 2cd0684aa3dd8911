/*
 * Hands the pages of an enabled configuration asset to UIPageManager and describes the asset and
 * its element type to the engine's reflection.
 */
#include "ui/scenes/ui_page_config_list.h"

#include "platform/engine/reflection/type_builder.h"
#include "ui/scenes/ui_page_manager.h"

void UIPageConfigList::OnEnable() { UIPageManager::RegisterPageConfigs(*this); }

const engine::TypeInfo& UIPageConfigList::UIPageConfig::RegisterType() {
  static const engine::TypeInfo& t = engine::TypeBuilder<UIPageConfig>("UIPageConfigList.UIPageConfig")
                                         .ValueType()
                                         .Serialized("pageName", &UIPageConfig::pageName)
                                         .Serialized("pushable", &UIPageConfig::pushable)
                                         .Field("pageName", &UIPageConfig::pageName)
                                         .Field("pushable", &UIPageConfig::pushable)
                                         .Done();
  return t;
}

const engine::TypeInfo& UIPageConfigList::RegisterType() {
  // The element type is registered ahead of the list whose _pages field holds it. Calling this
  // again is harmless, since each description is a static built once.
  UIPageConfig::RegisterType();
  // The "pages" getter returns by value, so a reader gets a copy of the list and changes to it do
  // not reach _pages.
  static const engine::TypeInfo& t = engine::TypeBuilder<UIPageConfigList>("UIPageConfigList")
                                         .Base<engine::DataAsset>()
                                         .Serialized("_pages", &UIPageConfigList::_pages)
                                         .ReadOnly("pages", [](const UIPageConfigList& l) { return l._pages; })
                                         .Done();
  return t;
}
