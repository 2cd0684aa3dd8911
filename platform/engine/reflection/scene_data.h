#pragma once
// Object trees in their data form:
//
//   {"name": "Panel", "active": true, "layer": 5,
//    "components": [{"$type": "TarnEngine.RectTransform", "anchoredPosition": {...}, ...},
//                   {"$type": "UDesign.EventFirer", "_events": {...}}],
//    "children": [ ...the same form... ]}
//
// The first component may be the transform ("TarnEngine.Transform" or
// "TarnEngine.RectTransform", which makes a UI object); without one the object
// gets a plain transform at the origin. The other components are created from
// their registered script names; "$type"s that are not registered component
// types are skipped with a warning, so data can never construct an arbitrary
// type. Missing keys take their defaults ("active" true, "layer" 0).
//
// References inside the tree are {"$ref": path} with an optional
// "$component": index: the path names objects from the tree's root, "" for
// the root itself, "Panel/Button" below it; a name shared by siblings is told
// apart as "Button[1]" (the second of that name). Without "$component" a
// reference to a component type resolves to the first component of that
// type on the object.
//
// Reading builds the whole tree inactive, adds the components, reads every
// field (so references may point anywhere in the tree), runs the after-load
// hooks, and only then activates the root as the data says: Awake and OnEnable
// run inside Read, parent before children. A failure destroys what was built
// and propagates.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/serialization.h"

namespace engine {

class SceneData {
 public:
  // The tree of `root` (before-save hooks run on its records).
  static Json Write(const SceneObject& root);
  static Json Write(const SceneObject& root, WriteContext& ctx);
  // Builds a tree under `parent` (null: the scene root); see the header comment.
  static SceneObject* Read(const Json& tree, Transform* parent = nullptr);
  static SceneObject* Read(const Json& tree, Transform* parent, ReadContext& ctx);

  // The path of `object` inside the tree of `root` ("" for the root); nullopt when outside.
  static std::optional<std::string> PathOf(const SceneObject& root, const SceneObject& object);
  // The object at a path inside the tree of `root`, or null.
  static SceneObject* FindByPath(const SceneObject& root, std::string_view path);
};

}  // namespace engine
