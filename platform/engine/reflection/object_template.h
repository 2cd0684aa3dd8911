#pragma once
// Object templates and Instantiate.
//
// An object template is an asset holding an object tree in its data form
// (see scene_data.h). Instantiate builds a new tree from a template, or
// copies a live object deeply, and runs the copy's Awake and OnEnable inside
// the call, parent before children, once the whole tree and its fields are
// in place. The copy's root is named "<name>(Clone)". References inside the
// copied tree point into the copy; references that leave a live original's
// tree keep pointing at the same objects; references in a template resolve
// as the template's data says (assets by path or GUID).
//
// Only registered component types and fields are copied: a component of an
// unregistered type is left out, with a warning.

#include <string>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/serialization.h"

namespace engine {

class ObjectTemplate final : public Object {
 public:
  explicit ObjectTemplate(Json tree, std::string name = {});
  ~ObjectTemplate() override;

  // The tree in its data form.
  const Json& Data() const { return tree_; }

  // A template owned by the asset store.
  static ObjectTemplate* Create(Json tree, std::string name = {});
  // A template holding the data of a live tree (a snapshot: later changes of
  // the tree are not seen). References that leave the tree are kept when they
  // name assets, and dropped with a warning otherwise.
  static ObjectTemplate* FromLive(const SceneObject& root);
  // A template loaded through AssetReferences (the resources folder by default).
  static Ref<ObjectTemplate> Load(const std::string& path);

  static const TypeInfo& StaticType();

 private:
  Json tree_;
};

// A new tree from the template, under `parent` (null: at the scene root) with
// the template's local placement.
SceneObject* Instantiate(const ObjectTemplate& source, Transform* parent = nullptr);
SceneObject* Instantiate(const ObjectTemplate& source, SceneObject* parent);
// A deep copy of a live object. Without a parent the copy takes the
// original's world placement; under a parent it keeps the original's local
// placement unless `world_position_stays`.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool world_position_stays = false);
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, bool world_position_stays = false);
// A copy of the component's whole object; returns the copy's matching component.
Component* InstantiateComponent(const Component& original, Transform* parent = nullptr,
                                bool world_position_stays = false);
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent = nullptr, bool world_position_stays = false) {
  return static_cast<T*>(InstantiateComponent(original, parent, world_position_stays));
}
// A copy of a data asset (owned by the asset store), named "<name>(Clone)".
DataAsset* Instantiate(const DataAsset& original);

}  // namespace engine
