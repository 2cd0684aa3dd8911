#pragma once
// Data assets: engine objects that are nothing but stored fields (navigation
// actions, page registers, tween curves ...). Their data form is
// {"$type": script name, fields by name}. A data asset class derives from
// DataAsset, has a public default constructor and registers with
// TypeBuilder<T>().Base<DataAsset>() (or a registered subclass).
//
// Assets made or loaded here are owned by the engine's asset store: they live
// until destroyed (engine::Destroy / DestroyImmediate) or until the Engine goes.

#include <string>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/serialization.h"

namespace engine {

class DataAsset : public Object {
 public:
  ~DataAsset() override;

  // A new asset of a registered data asset type, with default fields.
  static DataAsset* Create(const TypeInfo& type);
  template <class T>
  static T* Create() {
    const TypeInfo* t = TypeRegistry::Of<T>();
    return t ? dynamic_cast<T*>(Create(*t)) : nullptr;
  }
  // Reads {"$type", fields}; null, with a warning, when "$type" does not name
  // a registered data asset type.
  static DataAsset* FromJson(const Json& data, ReadContext& ctx);
  static DataAsset* FromJson(const Json& data);
  // {"$type": script name, fields}.
  Json ToJson(WriteContext& ctx) const;
  Json ToJson() const;

  // A data asset loaded through AssetReferences (the resources folder by default).
  static Ref<DataAsset> Load(const std::string& path);

  static const TypeInfo& StaticType();

  // Called once the asset is ready: after Create (default fields), after
  // FromJson and loading (fields read) and on an Instantiate copy. An
  // exception from it is logged and the asset is kept.
  virtual void OnEnable() {}

 protected:
  DataAsset() = default;

 private:
  friend class AssetReferences;
  static DataAsset* CreateQuiet(const TypeInfo& type);
  void NotifyEnabled();
};

// Hands an object made outside the store to it (it then owns and frees it).
void AdoptAsset(std::unique_ptr<Object> asset);

}  // namespace engine
