/*
 * Turns lists of page template references into a class-wide lookup from page name to asset path.
 * Enabling a register copies its entries into one shared map, and FindPathByName later reads that
 * map and asks the stored entry for its path, so a name is found only after a register listing it
 * was enabled. The RegisterType methods describe the same classes to reflection, with element and
 * base types registered ahead of the types built on them.
 */
#include "ui/scenes/ui_page_register.h"

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign::Scene {

std::unordered_map<std::string, UIPageRegisterItem>& UIPageRegister::PageNameToItem() {
  // Made on first use and never freed. The reset action empties the map in place, so the returned
  // reference stays good afterwards.
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, UIPageRegisterItem>();
    engine::RegisterReset([m] { m->clear(); });
    return m;
  }();
  return *map;
}

void UIPageRegister::OnEnable() {
  auto& map = PageNameToItem();
  for (const UIPageRegisterItem& item : _items.values()) {
    std::optional<std::string> name = item.name();
    // An entry without a usable name is logged and skipped, and the entries after it are still
    // mapped.
    if (!name || name->empty()) {
      engine::Debug::LogError("PageName is null. ignore, guid = " + item.GUID());
      continue;
    }
    // try_emplace stores a copy and leaves an existing key alone: with two entries named "Shop",
    // the second is dropped without a log line. Later edits of _items do not reach the copy.
    map.try_emplace(*name, item);
  }
}

std::optional<std::string> UIPageRegister::FindPathByName(const std::string& pageName) {
  auto& map = PageNameToItem();
  auto it = map.find(pageName);
  if (it == map.end()) {
    engine::Debug::LogError("Can not find path by pageName = " + pageName);
    engine::Debug::LogErrorFormat("Register Item Count = {0}", static_cast<int>(map.size()));
    return std::nullopt;
  }
  // The path is worked out now, not at enable time, so even a mapped name can give none here.
  return it->second.assetPath();
}

int UIPageRegister::RegisteredCount() { return static_cast<int>(PageNameToItem().size()); }

const engine::TypeInfo& UIPageRegisterItem::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // _reference below is a field of this type, so it is registered first, and only if it is not
    // in the registry yet.
    if (!engine::TypeRegistry::Of<Tarn::XAssets::ObjectLightRef>())
      engine::TypeBuilder<Tarn::XAssets::ObjectLightRef>("Tarn.XAssets.ObjectLightRef")
          .ValueType()
          .Serialized("_guid", &Tarn::XAssets::ObjectLightRef::_guid)
          .Serialized("_sceneObject", &Tarn::XAssets::ObjectLightRef::_sceneObject)
          .Done();
    return engine::TypeBuilder<UIPageRegisterItem>("UDesign.Scene.UIPageRegisterItem")
        .ValueType()
        .Serialized("_reference", &UIPageRegisterItem::_reference)
        .ReadOnly("GUID", [](const UIPageRegisterItem& i) { return i.GUID(); })
        .ReadOnly("assetPath", [](const UIPageRegisterItem& i) { return i.assetPath().value_or(""); })
        .ReadOnly("name", [](const UIPageRegisterItem& i) { return i.name().value_or(""); })
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UIPageRegister::UIPageRegisterItemList::RegisterType() {
  UIPageRegisterItem::RegisterType();
  UDesign::BeautifulListBase::RegisterType();
  static const engine::TypeInfo& t =
      engine::TypeBuilder<UIPageRegisterItemList>("UDesign.Scene.UIPageRegister.UIPageRegisterItemList")
          .Base<UDesign::BeautifulListBase>()
          .Apply(Describe<UIPageRegisterItemList>)
          .Done();
  return t;
}

const engine::TypeInfo& UIPageRegister::RegisterType() {
  UIPageRegisterItemList::RegisterType();
  static const engine::TypeInfo& t =
      engine::TypeBuilder<UIPageRegister>("UDesign.Scene.UIPageRegister")
          .Base<engine::DataAsset>()
          .Serialized("_items", &UIPageRegister::_items)
          .Method("AddPage", &UIPageRegister::AddPage, {"item"})
          .StaticMethod("FindPathByName",
                        [](std::string pageName) -> engine::Value {
                          // A missing path reaches reflection callers as an empty Value instead of
                          // an optional.
                          auto p = UIPageRegister::FindPathByName(pageName);
                          return p ? engine::Value(*p) : engine::Value();
                        },
                        {"pageName"})
          .Done();
  return t;
}

}  // namespace UDesign::Scene
