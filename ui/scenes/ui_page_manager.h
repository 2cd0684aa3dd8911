#pragma once
// The page manager (class-wide): page configurations read by the scenes' stack
// rules. A page without a configuration counts as pushable.

#include <string>
#include <unordered_map>

#include "ui/scenes/ui_page_config_list.h"

class UIPageManager {
 public:
  // Adds every configuration of the list; a later one of the same page name replaces the earlier.
  static void RegisterPageConfigs(const UIPageConfigList& configs);
  // The configuration, or null.
  static const UIPageConfigList::UIPageConfig* GetPageConfig(const std::string& pageName);
  // The page's pushable flag; true without a configuration.
  static bool IsPushable(const std::string& pageName);

  static const engine::TypeInfo& RegisterType();

 private:
  static std::unordered_map<std::string, UIPageConfigList::UIPageConfig>& PageConfigMap();
};
