// The asset store: data assets, object templates, asset references by path and GUID.

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/engine/app/resources.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/asset_references.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/scene_data.h"

namespace engine {

namespace {

// The Ref tells whether the entry still belongs to the object whose address is its map key.
struct NamedAsset {
  Ref<Object> asset;
  std::string key;
};

// Only `owned` keeps assets alive; the cache and the name maps hold Refs, which read null once
// their asset is destroyed.
struct AssetState {
  AssetReferences::Loader path_loader;
  AssetReferences::Loader guid_loader;
  std::vector<std::unique_ptr<Object>> owned;
  std::unordered_map<std::string, Ref<Object>> by_path;  // the default loader's cache
  std::unordered_map<const Object*, NamedAsset> paths;
  std::unordered_map<const Object*, NamedAsset> guids;
};

AssetState& State() {
  // Built on first use and never deleted, so references to it stay valid for the whole process.
  // Registering the reset here means it is registered once, and only if the store is used.
  static AssetState* s = [] {
    auto* st = new AssetState();
    RegisterReset([] { AssetReferences::Reset(); });
    return st;
  }();
  return *s;
}

// Frees owned assets that were destroyed (their Refs already read null).
void Sweep(AssetState& s) {
  std::erase_if(s.owned, [](const std::unique_ptr<Object>& o) { return !o->IsAlive(); });
}

const NamedAsset* Named(const std::unordered_map<const Object*, NamedAsset>& map, const Object* o) {
  auto it = map.find(o);
  // Names are keyed by address, and a new object can be allocated where a freed one was. Comparing
  // the Ref with the object keeps it from inheriting the old name.
  if (it == map.end() || it->second.asset.Get() != o) return nullptr;
  return &it->second;
}

std::string Stem(const std::string& path) {
  std::string s = path;
  if (auto slash = s.find_last_of("/\\"); slash != std::string::npos) s = s.substr(slash + 1);
  // Only the last extension goes: "ui/panel.main.json" becomes "panel.main". A leading dot is
  // kept, so ".panel" does not turn into an empty name.
  if (auto dot = s.rfind('.'); dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  return s;
}

// The registered data asset type that the "$type" of `data` names; null, with a warning, when none.
const TypeInfo* DataAssetTypeOf(const Json& data, ReadContext& ctx) {
  if (!data.is_object()) {
    serial::WarnType(ctx, "a data asset object", data);
    return nullptr;
  }
  auto t = data.find("$type");
  if (t == data.end() || !t->is_string()) {
    ctx.Warn("a data asset needs its \"$type\".");
    return nullptr;
  }
  const std::string& name = t->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::FindByScriptName(name);
  // The type must also have a factory, because CreateQuiet makes the asset through new_object.
  if (!type || !type->IsSubclassOf(TypeRegistry::Of<DataAsset>()) || !type->Members().new_object) {
    ctx.Warn("\"" + name + "\" is not a registered data asset type.");
    return nullptr;
  }
  return type;
}

}  // namespace

// Takes ownership for the store; callers keep a raw pointer. Destroyed assets are freed here, on
// the next adoption, or in Reset, so their memory can outlive their destruction for a while.
void AdoptAsset(std::unique_ptr<Object> asset) {
  if (!asset) return;
  AssetState& s = State();
  Sweep(s);
  s.owned.push_back(std::move(asset));
}

// ---- AssetReferences ----

void AssetReferences::SetPathLoader(Loader loader) { State().path_loader = std::move(loader); }
void AssetReferences::SetGuidLoader(Loader loader) { State().guid_loader = std::move(loader); }

Ref<Object> AssetReferences::Load(const std::string& path, const TypeInfo* wanted) {
  if (path.empty()) return nullptr;
  AssetState& s = State();
  Ref<Object> r = s.path_loader ? s.path_loader(path, wanted) : LoadFromResources(path, wanted);
  // A loader may have named the asset already; an existing path or GUID is kept rather than
  // replaced by this key.
  if (r && !Describe(r.Get())) Remember(r.Get(), path);
  return r;
}

Ref<Object> AssetReferences::LoadByGuid(const std::string& guid, const TypeInfo* wanted) {
  AssetState& s = State();
  if (guid.empty() || !s.guid_loader) return nullptr;
  Ref<Object> r = s.guid_loader(guid, wanted);
  // Checks just the GUID names, so an asset already known by path gains a GUID as well, and
  // Describe then prefers the GUID.
  if (r && !Named(s.guids, r.Get())) RememberGuid(r.Get(), guid);
  return r;
}

Ref<Object> AssetReferences::LoadFromResources(const std::string& path, const TypeInfo* wanted) {
  AssetState& s = State();
  const TypeInfo& text_type = TextAsset::StaticType();
  // A request for exactly TextAsset wants the raw file, so it bypasses the cache, where the same
  // path may hold the data asset or template made from it.
  if (wanted == &text_type) return Ref<Object>(Resources::Load<TextAsset>(path).Get());
  // A cached asset that was destroyed reads as null here and is loaded again. A live one of the
  // wrong type gives null instead of a second load.
  if (auto it = s.by_path.find(path); it != s.by_path.end() && it->second) {
    return IsObjectOfType(it->second.Get(), wanted) ? it->second : Ref<Object>();
  }
  Ref<TextAsset> file = Resources::Load<TextAsset>(path);
  if (!file) return nullptr;
  Json data = serial::ParseJson(file->Text());
  Object* made = nullptr;
  if (data.is_object() && data.contains("$type")) {
    ReadContext ctx;
    ctx.where = "Loading the data asset '" + path + "'";
    const TypeInfo* type = DataAssetTypeOf(data, ctx);
    DataAsset* asset = type ? DataAsset::CreateQuiet(*type) : nullptr;
    if (asset) {
      // Known under its path before its fields are read, so that assets
      // referring to each other (or to themselves) resolve instead of recursing.
      asset->SetName(Stem(path));
      s.by_path[path] = Ref<Object>(asset);
      Remember(asset, path);
      // While assets refer to each other in a cycle, the inner one can receive this asset with its
      // fields only partly read, and its own OnEnable runs before this one's.
      ReadObjectFields(*asset, data, ctx);
      asset->NotifyEnabled();
      // The type is checked last, so an asset that does not fit the request is still created,
      // enabled and cached for later calls.
      return IsObjectOfType(asset, wanted) ? Ref<Object>(asset) : Ref<Object>();
    }
  } else if (data.is_object() && (data.contains("components") || data.contains("children") || data.contains("name"))) {
    // The file name wins over a "name" in the tree, which Create consults only when the name
    // passed in is empty.
    made = ObjectTemplate::Create(std::move(data), Stem(path));
  }
  // Reached for other content and also when a data asset could not be made: the text file itself
  // is the result if it fits the wanted type. It is not put into the cache.
  if (!made) return IsObjectOfType(file.Get(), wanted) ? Ref<Object>(file.Get()) : Ref<Object>();
  s.by_path[path] = Ref<Object>(made);
  Remember(made, path);
  return IsObjectOfType(made, wanted) ? Ref<Object>(made) : Ref<Object>();
}

void AssetReferences::Remember(const Object* asset, std::string path) {
  if (!asset) return;
  // Naming an asset again replaces its earlier path, and also any stale entry left at the same
  // address.
  State().paths[asset] = NamedAsset{Ref<Object>(const_cast<Object*>(asset)), std::move(path)};
}

void AssetReferences::RememberGuid(const Object* asset, std::string guid) {
  if (!asset) return;
  State().guids[asset] = NamedAsset{Ref<Object>(const_cast<Object*>(asset)), std::move(guid)};
}

std::optional<Json> AssetReferences::Describe(const Object* asset) {
  AssetState& s = State();
  // A null asset finds no entry in either map, as null is never stored as a key, and so ends in
  // nullopt.
  if (const NamedAsset* g = Named(s.guids, asset)) return Json{{"$guid", g->key}};
  if (const NamedAsset* p = Named(s.paths, asset)) return Json{{"$asset", p->key}};
  return std::nullopt;
}

void AssetReferences::Reset() {
  AssetState& s = State();
  s.path_loader = nullptr;
  s.guid_loader = nullptr;
  s.by_path.clear();
  s.paths.clear();
  s.guids.clear();
  // The assets are moved to a local list before they die, so a destructor that reaches the store
  // finds valid, empty state instead of a vector in the middle of being cleared.
  auto owned = std::move(s.owned);
  s.owned.clear();
  owned.clear();  // their destructors mark them dead
}

// ---- DataAsset ----

DataAsset::~DataAsset() = default;

const TypeInfo& DataAsset::StaticType() { return *TypeRegistry::Of<DataAsset>(); }

DataAsset* DataAsset::Create(const TypeInfo& type) {
  DataAsset* asset = CreateQuiet(type);
  // OnEnable runs here with the fields as the factory left them; loading code uses CreateQuiet to
  // fill them in first.
  if (asset) asset->NotifyEnabled();
  return asset;
}

void DataAsset::NotifyEnabled() {
  // An exception from OnEnable is logged and goes no further, so the asset stays usable by its
  // caller and a load in progress continues.
  try {
    OnEnable();
  } catch (...) {
    if (Engine* e = Engine::Current()) {
      e->LogCaught(std::current_exception());
    } else {
      Debug::LogException(std::current_exception());
    }
  }
}

// Creates and adopts the asset without calling OnEnable; the caller must call NotifyEnabled once
// the fields are set.
DataAsset* DataAsset::CreateQuiet(const TypeInfo& type) {
  const TypeMembers& m = type.Members();
  if (!type.IsSubclassOf(&StaticType()) || !m.new_object) {
    Debug::LogWarning("The type " + type.FullName() + " is not a data asset type that can be created.");
    return nullptr;
  }
  std::unique_ptr<Object> made = m.new_object();
  auto* asset = dynamic_cast<DataAsset*>(made.get());
  // When the factory's object is not a DataAsset, `made` still owns it and frees it on return.
  if (!asset) return nullptr;
  // Moving the unique_ptr leaves the object where it is, so `asset` stays valid after the store
  // takes over.
  AdoptAsset(std::move(made));
  return asset;
}

DataAsset* DataAsset::FromJson(const Json& data, ReadContext& ctx) {
  serial::CheckDepth(data);
  const TypeInfo* type = DataAssetTypeOf(data, ctx);
  if (!type) return nullptr;
  DataAsset* asset = CreateQuiet(*type);
  if (!asset) return nullptr;
  // Unlike a load by path, nothing is cached or named here, so references to this asset have no
  // path or GUID to be written under until Remember or RememberGuid is called.
  ReadObjectFields(*asset, data, ctx);
  asset->NotifyEnabled();
  return asset;
}

DataAsset* DataAsset::FromJson(const Json& data) {
  ReadContext ctx;
  return FromJson(data, ctx);
}

Json DataAsset::ToJson(WriteContext& ctx) const {
  Json out = Json::object();
  // DataAssetTypeOf looks up this same script name when the data is read back, which is how the
  // concrete type survives a round trip.
  out["$type"] = RuntimeTypeOf(*this)->ScriptName();
  Json fields = WriteObjectFields(*this, ctx);
  for (auto& [k, v] : fields.items()) out[k] = v;
  return out;
}

Json DataAsset::ToJson() const {
  WriteContext ctx;
  return ToJson(ctx);
}

Ref<DataAsset> DataAsset::Load(const std::string& path) {
  return RefCast<DataAsset>(AssetReferences::Load(path, &StaticType()));
}

// ---- ObjectTemplate ----

ObjectTemplate::ObjectTemplate(Json tree, std::string name) : Object(std::move(name)), tree_(std::move(tree)) {}
ObjectTemplate::~ObjectTemplate() = default;

const TypeInfo& ObjectTemplate::StaticType() { return *TypeRegistry::Of<ObjectTemplate>(); }

ObjectTemplate* ObjectTemplate::Create(Json tree, std::string name) {
  if (name.empty() && tree.is_object()) {
    // The name has to be read before the tree is moved into the template below.
    if (auto n = tree.find("name"); n != tree.end() && n->is_string()) name = n->get<std::string>();
  }
  auto t = std::make_unique<ObjectTemplate>(std::move(tree), std::move(name));
  ObjectTemplate* raw = t.get();
  AdoptAsset(std::move(t));
  return raw;
}

ObjectTemplate* ObjectTemplate::FromLive(const SceneObject& root) {
  WriteContext ctx;
  ctx.where = "Saving '" + root.Name() + "' as a template";
  // The template holds a JSON snapshot of the tree taken now, not a link to the live object.
  return Create(SceneData::Write(root, ctx), root.Name());
}

Ref<ObjectTemplate> ObjectTemplate::Load(const std::string& path) {
  return RefCast<ObjectTemplate>(AssetReferences::Load(path, &StaticType()));
}

}  // namespace engine
