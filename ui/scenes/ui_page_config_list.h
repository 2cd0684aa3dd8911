#pragma once
// Per-page configuration as a data asset. Enabling the asset (loading it)
// hands its configurations to the page manager.

#include <string>
#include <vector>

#include "platform/engine/reflection/data_asset.h"

class UIPageConfigList : public engine::DataAsset {
 public:
  struct UIPageConfig {
    std::string pageName;
    // False: a Single or Group transition that covers the page drops it from the stack.
    bool pushable = true;

    bool operator==(const UIPageConfig&) const = default;
    static const engine::TypeInfo& RegisterType();
  };

  std::vector<UIPageConfig> _pages;

  const std::vector<UIPageConfig>& pages() const { return _pages; }
  void OnEnable() override;

  static const engine::TypeInfo& RegisterType();
};
