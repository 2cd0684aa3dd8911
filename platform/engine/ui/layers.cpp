/*
 * Answers name, number and mask queries for object layers and sorting layers from one shared table
 * that is built on demand. Lookups go through Table(), which fills the table from the current
 * engine's configuration on first use and again once a different engine is current. With no
 * engine, just the built-in entries exist. The two RegisterType methods expose the same queries to
 * reflection.
 */
#include "platform/engine/ui/layers.h"

#include <array>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

// The engine pointer is only compared, to tell whose configuration the table holds. An empty
// string in names marks a layer number without a name.
struct LayerTable {
  const Engine* engine = nullptr;
  bool built = false;
  std::array<std::string, 32> names;
  std::vector<SortingLayer> sorting;
};

// The reset handler is registered once, on first use. It swaps in a fresh table, so built is false
// again and the next Table() call rebuilds.
LayerTable& RawTable() {
  static LayerTable table;
  static const int reset = RegisterReset([] { table = LayerTable(); });
  (void)reset;
  return table;
}

void Build(LayerTable& t, const EngineConfig* config) {
  t.names = {};
  t.names[0] = "Default";
  t.names[1] = "TransparentFX";
  t.names[2] = "Ignore Raycast";
  t.names[4] = "Water";
  t.names[5] = "UI";
  t.sorting.clear();
  t.sorting.push_back({0, "Default", 0});
  if (!config) return;
  for (const auto& [layer, name] : config->user_layers) {
    // Numbers below 8 are refused even where no built-in name exists, such as 3 or 6.
    if (layer < 8 || layer > 31 || name.empty()) {
      Debug::LogWarning("Layer " + std::to_string(layer) + " \"" + name + "\" is not a user layer (8 to 31); ignored.");
      continue;
    }
    t.names[static_cast<size_t>(layer)] = name;
  }
  bool default_listed = false;
  for (const auto& name : config->sorting_layers) default_listed |= name == "Default";
  // A listed "Default" takes its configured place, so the entry pushed above must go first or the
  // duplicate test would drop the listed one. {"Back", "Default", "Front"} gives ids 1, 0, 2 and
  // values 0, 1, 2.
  if (default_listed) t.sorting.clear();
  int next_id = 1;
  for (const auto& name : config->sorting_layers) {
    if (name.empty()) continue;
    bool dup = false;
    for (const auto& l : t.sorting) dup |= l.name == name;
    // The first occurrence of a repeated name wins, and a skipped repeat uses up no id.
    if (dup) continue;
    const int id = name == "Default" ? 0 : next_id++;
    t.sorting.push_back({id, name, static_cast<int>(t.sorting.size())});
  }
}

const LayerTable& Table() {
  LayerTable& t = RawTable();
  const Engine* e = Engine::Current();
  if (!t.built || t.engine != e) {
    Build(t, e ? &e->Config() : nullptr);
    t.engine = e;
    t.built = true;
  }
  return t;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Undefined slots hold empty strings, so without this test an empty name would match slot 3.
  if (name.empty()) return -1;
  const auto& names = Table().names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return Table().names[static_cast<size_t>(layer)];
}

// Builds the mask unsigned so that layer 31 can be shifted into the top bit. {"Default", "UI"}
// gives 1 | 32 = 33.
int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return static_cast<int32_t>(mask);
}

int32_t LayerMask::GetMask(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const auto& n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return static_cast<int32_t>(mask);
}

std::vector<SortingLayer> SortingLayer::layers() { return Table().sorting; }

int SortingLayer::NameToID(std::string_view name) {
  for (const auto& l : Table().sorting)
    if (l.name == name) return l.id;
  // An unknown name and "Default" give the same result here, so a caller can't tell them apart by
  // the id.
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  for (const auto& l : Table().sorting)
    if (l.id == id) return l.name;
  return {};
}

bool SortingLayer::IsValid(int id) {
  for (const auto& l : Table().sorting)
    if (l.id == id) return true;
  return false;
}

int SortingLayer::GetLayerValueFromID(int id) {
  for (const auto& l : Table().sorting)
    if (l.id == id) return l.value;
  // 0 is also the value of whichever layer is drawn first; IsValid tells a known id from an
  // unknown one.
  return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  for (const auto& l : Table().sorting)
    if (l.name == name) return l.value;
  return 0;
}

const TypeInfo& LayerMask::RegisterType() {
  detail::EnsureEngineTypes();
  // The static initializer builds the description once. The wrappers take std::string, which
  // outlives the string_view handed on for the length of the call.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<LayerMask>("TarnEngine.LayerMask")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("value", &LayerMask::value)
        .Serialized("value", &LayerMask::value)
        .StaticMethod("NameToLayer", [](std::string name) { return LayerMask::NameToLayer(name); }, {"layerName"})
        .StaticMethod("LayerToName", &LayerMask::LayerToName, {"layer"})
        .StaticMethod("GetMask", [](std::string name) { return LayerMask::GetMask({std::string_view(name)}); }, {"layerName"})
        .Done();
  }();
  return t;
}

const TypeInfo& SortingLayer::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<SortingLayer>("TarnEngine.SortingLayer")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .ReadOnlyField("id", &SortingLayer::id)
        .ReadOnlyField("name", &SortingLayer::name)
        .ReadOnlyField("value", &SortingLayer::value)
        .StaticMethod("NameToID", [](std::string name) { return SortingLayer::NameToID(name); }, {"name"})
        .StaticMethod("IDToName", &SortingLayer::IDToName, {"id"})
        .StaticMethod("IsValid", &SortingLayer::IsValid, {"id"})
        .StaticMethod("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID, {"id"})
        .StaticMethod("GetLayerValueFromName", [](std::string name) { return SortingLayer::GetLayerValueFromName(name); },
                      {"name"})
        .Done();
  }();
  return t;
}

}  // namespace engine
