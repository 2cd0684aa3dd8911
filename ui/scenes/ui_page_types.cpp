/*
 * Runs the reflection registrations of the page loading types and the scene records from one call.
 */
#include "ui/scenes/ui_page_types.h"

#include "ui/scenes/ui_page_config_list.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_page_register.h"
#include "ui/scenes/ui_scene_types.h"

void RegisterUIPageTypes() {
  UDesign::Scene::UIPageRegister::RegisterType();
  UIPageConfigList::RegisterType();
  UIPageManager::RegisterType();
  RegisterUISceneRecordTypes();
}
