#pragma once
// Layers by name, one table per Engine. Built in: 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; user layers 8 to
// 31 come from EngineConfig::user_layers. Sorting layers come from
// EngineConfig::sorting_layers in drawing order; "Default" has id 0 and is
// put first when the configuration does not list it; the others get ids 1, 2,
// ... in configuration order. A sorting layer's value is its drawing position.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TypeInfo;

struct LayerMask {
  int32_t value = 0;

  // The layer number of `name`; -1 for a name that is not defined.
  static int NameToLayer(std::string_view name);
  // The name of layer `layer`; "" when undefined or out of 0..31.
  static std::string LayerToName(int layer);
  // The mask of every named layer that is defined (unknown names add nothing).
  static int32_t GetMask(std::initializer_list<std::string_view> names);
  static int32_t GetMask(const std::vector<std::string>& names);

  static const TypeInfo& RegisterType();
};

struct SortingLayer {
  int id = 0;
  std::string name;
  int value = 0;

  // Every sorting layer in drawing order.
  static std::vector<SortingLayer> layers();
  // The id of `name`; 0 (the "Default" layer) for an unknown name.
  static int NameToID(std::string_view name);
  // "" for an unknown id.
  static std::string IDToName(int id);
  static bool IsValid(int id);
  // The drawing position; 0 for an unknown id or name.
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);

  static const TypeInfo& RegisterType();
};

}  // namespace engine
