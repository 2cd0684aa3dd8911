#pragma once
// Objects outside a tree that serialised data refers to: assets by path
// ({"$asset": path}) and by GUID ({"$guid": GUID}).
//
// The default path loader reads the resources folder: a text asset when a
// TextAsset is wanted, else a JSON file holding a data asset ({"$type", ...})
// or an object tree (an object template); loaded assets are cached by path.
// The asset-bundle layer replaces the loaders with its own. An asset that was
// loaded (or named with Remember) is written back under the same path or GUID.
// Main thread; everything is forgotten when an Engine is made or destroyed.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/reflection/type_members.h"

namespace engine {

class AssetReferences {
 public:
  // `wanted` is the type the reference must have (null: any).
  using Loader = std::function<Ref<Object>(const std::string& key, const TypeInfo* wanted)>;

  // Replaces the loader of "$asset" paths; an empty loader restores the default.
  static void SetPathLoader(Loader loader);
  // Sets the loader of "$guid" references (none by default: they stay null).
  static void SetGuidLoader(Loader loader);

  static Ref<Object> Load(const std::string& path, const TypeInfo* wanted);
  static Ref<Object> LoadByGuid(const std::string& guid, const TypeInfo* wanted);
  // The default loader (for loaders that fall back to it).
  static Ref<Object> LoadFromResources(const std::string& path, const TypeInfo* wanted);

  // Names an asset so that references to it are written as {"$asset": path} / {"$guid": guid}.
  static void Remember(const Object* asset, std::string path);
  static void RememberGuid(const Object* asset, std::string guid);
  // The reference node of a named asset (a GUID wins over a path), or nullopt.
  static std::optional<Json> Describe(const Object* asset);

  // Forgets loaders, names and cached assets (run by the Engine's reset).
  static void Reset();
};

}  // namespace engine
