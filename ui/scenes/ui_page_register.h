#pragma once
// The page register: a data asset listing page templates by light reference.
// A page's name is its template's file name without extension. Enabling a
// register (loading it) maps each entry's page name, class-wide, to the entry;
// the first entry mapped under a name wins, also across several registers.

#include <optional>
#include <string>
#include <unordered_map>

#include "boot/xassets/asset_paths.h"
#include "core/action/beautiful_list.h"
#include "platform/engine/reflection/data_asset.h"

namespace UDesign::Scene {

class UIPageRegisterItem {
 public:
  UIPageRegisterItem() = default;
  explicit UIPageRegisterItem(std::string guid) { _reference._guid = std::move(guid); }

  const std::string& GUID() const { return _reference.GUID(); }
  // The template's path in the loaded bundles' GUID table, or none.
  std::optional<std::string> assetPath() const { return _reference.assetPath(); }
  // The file name of assetPath without extension (the page name), or none.
  std::optional<std::string> name() const { return _reference.fileNameWithoutExtension(); }

  Tarn::XAssets::ObjectLightRef _reference;

  static const engine::TypeInfo& RegisterType();
};

class UIPageRegister : public engine::DataAsset {
 public:
  class UIPageRegisterItemList : public UDesign::BeautifulList<UIPageRegisterItem> {
   public:
    static const engine::TypeInfo& RegisterType();
  };

  UIPageRegisterItemList _items;

  // Appends an entry to _items only: the name map is filled at the next enable.
  void AddPage(const UIPageRegisterItem& item) { _items.values().push_back(item); }
  void OnEnable() override;

  // The asset path registered for the page name, or none (with two error lines).
  static std::optional<std::string> FindPathByName(const std::string& pageName);
  static int RegisteredCount();

  static const engine::TypeInfo& RegisterType();

 private:
  static std::unordered_map<std::string, UIPageRegisterItem>& PageNameToItem();
};

}  // namespace UDesign::Scene
