/*
 * Keeps one group per manifest name and uses its manifest to answer which bundles exist, what they
 * hash to and what they depend on. Loading a manifest through a group also fills a process-wide
 * table from bundle name to manifest name, and lookups that start from a bundle name go through
 * that table to find the group. A manifest must therefore be loaded before hashes, dependencies or
 * bundle lists can be asked for; until then those calls throw. The bundle operations build on
 * this: they choose variants, put dependencies first and then drive the loaders one by one.
 * Groups, owners and the shipped-group list are function-local statics, which ResetXAssetsState
 * empties together.
 */
#include "boot/xassets/bundle_group.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/app/resources.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/reflection/asset_references.h"

namespace Tarn::XAssets {

using engine::Debug;
using engine::Value;

namespace {

// An empty slot means "not read yet": Instance() fills it, and Reset() empties it so that the next
// Instance() reads the resource again.
std::unique_ptr<InternalAssetBundleInfos>& InfosSlot() {
  static std::unique_ptr<InternalAssetBundleInfos> s;
  return s;
}
// Bundle name to manifest name, shared by all groups. RebuildBundleList keeps it so that a bundle
// has one owner at a time.
std::unordered_map<std::string, std::string>& Owners() {
  static std::unordered_map<std::string, std::string> m;
  return m;
}
// Groups are held by pointer, so a reference from Ensure() or Get() survives later insertions and
// ends only when Reset() clears the map.
std::map<std::string, std::unique_ptr<AssetBundleGroup>>& Groups() {
  static std::map<std::string, std::unique_ptr<AssetBundleGroup>> g;
  return g;
}

// The result is a bare pointer and may be null. Callers put it in a Ref to keep it.
engine::AssetBundleManifest* TakeManifest(AssetBundleRuntimeLoader& loader) {
  return loader.LoadAsset<engine::AssetBundleManifest>("assetbundlemanifest");
}

// The variant key of a bundle name: its last path component without extension.
std::string VariantKey(const std::string& name) {
  // Both slash kinds count as separators, and only the last dot is cut: "ui/hero.hd" gives "hero",
  // "hero.v1.hd" gives "hero.v1", and a name without a dot is returned whole.
  size_t slash = name.find_last_of("/\\");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

// ---- InternalAssetBundleInfos ----

InternalAssetBundleInfos& InternalAssetBundleInfos::Instance() {
  auto& slot = InfosSlot();
  if (!slot) {
    // The slot is filled before the text is read, so a missing or malformed resource leaves an
    // empty list in place and warns once, not on every call.
    slot = std::make_unique<InternalAssetBundleInfos>();
    auto text = engine::Resources::LoadText("_InternalAssetBundleInfos");
    if (!text) {
      Debug::LogWarning("Missing _InternalAssetBundleInfos in Project, create default instead!");
    } else {
      nlohmann::json j;
      try {
        j = engine::serial::ParseJson(*text);
      } catch (const std::exception&) {
        j = nlohmann::json(nullptr);  // nested too deep: malformed
      }
      // Every entry is checked to be a string before any is copied. One wrong entry rejects the
      // whole list, so a half-read list never results, and get<std::string>() below cannot meet
      // another type.
      const bool wellFormed = j.is_object() && j.contains("_assetGroupNamesList") &&
                              j["_assetGroupNamesList"].is_array() &&
                              std::all_of(j["_assetGroupNamesList"].begin(), j["_assetGroupNamesList"].end(),
                                          [](const nlohmann::json& n) { return n.is_string(); });
      if (!wellFormed) {
        // Read like a missing one: no group counts as shipped.
        Debug::LogWarning("Malformed _InternalAssetBundleInfos in Project, create default instead!");
      } else {
        for (const auto& n : j["_assetGroupNamesList"]) slot->_assetGroupNamesList.push_back(n.get<std::string>());
      }
      // Contains() looks only at the set, so the list just read has to be copied into it.
      slot->_assetsGroupNames.insert(slot->_assetGroupNamesList.begin(), slot->_assetGroupNamesList.end());
    }
  }
  return *slot;
}

// The set is the source here: the list is overwritten from it, so names come out sorted and
// unique, and a name added to the list alone is dropped. A set holding "b" and "a" is written as
// ["a","b"].
std::string InternalAssetBundleInfos::ToJson() {
  _assetGroupNamesList.assign(_assetsGroupNames.begin(), _assetsGroupNames.end());
  return nlohmann::json{{"_assetGroupNamesList", _assetGroupNamesList}}.dump();
}

void InternalAssetBundleInfos::Reset() { InfosSlot().reset(); }

// ---- AssetBundleGroup ----

AssetBundleGroup::AssetBundleGroup(std::string manifestName) : _manifestName(std::move(manifestName)) {}

// Made on first use, which is why the member is mutable: even const queries such as
// isManifestInternal() and isDirty() may create it. It starts with version -1 and no URLs until
// ConfigManifestLocation supplies them.
const std::shared_ptr<AssetBundleRuntimeLoader>& AssetBundleGroup::Loader() const {
  if (!_mainManifestLoader) {
    _mainManifestLoader = std::make_shared<AssetBundleRuntimeLoader>(
        AssetBundleNameInfo::CreateFromFullAssetBundleName(_manifestName), -1, std::vector<std::string>{});
  }
  return _mainManifestLoader;
}

void AssetBundleGroup::ConfigManifestLocation(std::vector<std::string> urls, int32_t version) {
  Loader()->ConfigUrl(std::move(urls));
  Loader()->ConfigVersion(version);
}
void AssetBundleGroup::ConfigManifestVersion(int32_t version) { Loader()->ConfigVersion(version); }

// The manifest loses both URLs and version, while the listed bundles lose only their URLs. With no
// manifest loaded the list is empty and only the manifest is touched.
void AssetBundleGroup::ClearLocationConfigs() {
  ConfigManifestLocation({}, -1);
  for (const auto& name : _usingAssetBundleNamesWithVariants) AssetBundleManager::GetLoader(name)->ConfigUrl({});
}

// Reads the shipped copy of the manifest, kept apart from _mainManifest so that shipped hashes can
// be compared with current ones. A group that is not in the shipped list returns without being
// marked as checked, so it is looked up again on the next call.
void AssetBundleGroup::LoadInternalManifestIfNeeded() {
  if (_internalManifest || _internalManifestChecked) return;
  if (!InternalAssetBundleInfos::Instance().Contains(_manifestName)) return;
  // A separate loader is used so that the state of the group's own loader, such as its running
  // version, is not changed by this read.
  auto temp = std::make_shared<AssetBundleRuntimeLoader>(
      AssetBundleNameInfo::CreateFromFullAssetBundleName(_manifestName), -1, std::vector<std::string>{});
  bool ok = temp->LoadFromInternalSync();
  // Set before the result is tested, so a failed load throws once. Later calls return early with
  // _internalManifest still empty, and GetInternalAssetBundleHash then gives nullopt.
  _internalManifestChecked = true;
  if (!ok) throw std::runtime_error("load manifest assetbundle failed:" + _manifestName);
  auto* m = TakeManifest(*temp);
  // The manifest taken above is used after this call, so the unload has to be the kind that leaves
  // loaded assets alive, hence false.
  temp->Unload(false);
  if (!m) throw std::runtime_error("Load Internal manifest failed! : " + _manifestName);
  _internalManifest = engine::Ref<engine::AssetBundleManifest>(m);
}

// Returns false only when the manifest is not internal; a load that fails throws instead. A
// manifest already loaded is kept as it is, even if its version is dirty.
bool AssetBundleGroup::LoadSyncFromInternal() {
  if (!isManifestInternal()) {
    Debug::LogError("not configured as internal :" + _manifestName);
    return false;
  }
  if (_mainManifest) return true;
  LoadInternalManifestIfNeeded();
  Loader()->LoadFromInternalSync();
  if (!Loader()->isLoaded()) throw std::runtime_error("AssetBundle has not been loaded : " + _manifestName);
  _mainManifest = engine::Ref<engine::AssetBundleManifest>(TakeManifest(*Loader()));
  RebuildBundleList();
  return true;
}

// Makes the owner table and the bundle list match _mainManifest. Without a manifest the new list
// is empty, so the group gives up every name it owned.
void AssetBundleGroup::RebuildBundleList() {
  std::vector<std::string> next;
  if (auto* m = _mainManifest.Get()) next = m->GetAllAssetBundles();
  auto& owners = Owners();
  // Every name is checked before anything changes: a conflict leaves the old list whole.
  for (const auto& n : next) {
    auto it = owners.find(n);
    // A name this group already owns is no conflict, since a reloaded manifest normally repeats
    // most of its names.
    if (it != owners.end() && it->second != _manifestName) {
      throw std::runtime_error("assetbundle " + n + " is listed by both " + it->second + " and " + _manifestName);
    }
  }
  // The old names are released first so that dropped ones do not keep an owner. Going from [a, b]
  // to [b, c] frees a, then claims b and c.
  for (const auto& n : _usingAssetBundleNamesWithVariants) owners.erase(n);
  _usingAssetBundleNamesWithVariants.clear();
  std::unordered_set<std::string> seen;
  for (auto& n : next) {
    // A name the manifest repeats is kept at its first position only.
    if (!seen.insert(n).second) continue;
    owners[n] = _manifestName;
    // The move comes last because it empties n, which the owner entry above still needs.
    _usingAssetBundleNamesWithVariants.push_back(std::move(n));
  }
}

// Resolves to false when nothing was dirty and to true after a new manifest is in place. The try
// block turns errors thrown before the load starts into a rejection, so callers handle failure in
// one place.
Promise::Ptr AssetBundleGroup::ReloadIfDirty() {
  try {
    LoadInternalManifestIfNeeded();
    if (!isDirty()) return Promise::Resolve(Value(false));
    // The same loader is loaded again, so its current bundle is let go first. _mainManifest is not
    // cleared here; it is replaced only in the callback.
    Loader()->Unload(false);
    auto loader = Loader();
    std::string name = _manifestName;
    // The shared loader is captured to stay alive during the load, but the group is captured as a
    // plain pointer, so it must still exist when the load settles.
    return loader->LoadAsync()->Then([this, loader, name](Value) -> Value {
      auto* m = TakeManifest(*loader);
      // The failure is returned as a rejected promise inside a Value, relying on Then to adopt it
      // as the outcome.
      if (!m) return Value(Promise::Reject(Value("Load Main Manifest failed! : " + name)));
      _mainManifest = engine::Ref<engine::AssetBundleManifest>(m);
      RebuildBundleList();
      return Value(true);
    });
  } catch (...) {
    return Promise::Reject(Value::FromError(std::current_exception()));
  }
}

// Gives nullopt when the group has no shipped manifest. The first call may load that manifest
// synchronously and can throw if the load fails.
std::optional<Hash128> AssetBundleGroup::GetInternalAssetBundleHash(const std::string& bundleName) {
  LoadInternalManifestIfNeeded();
  if (!_internalManifest) return std::nullopt;
  return _internalManifest->GetAssetBundleHash(bundleName);
}

Hash128 AssetBundleGroup::GetAssetBundleHash(const std::string& bundleName) const {
  if (!_mainManifest) throw std::runtime_error("Manifest does not load:" + _manifestName);
  return _mainManifest->GetAssetBundleHash(bundleName);
}

std::optional<std::string> AssetBundleGroup::OwnerOf(const std::string& bundleName) {
  auto it = Owners().find(bundleName);
  return it == Owners().end() ? std::nullopt : std::optional<std::string>(it->second);
}
void AssetBundleGroup::ResetOwners() { Owners().clear(); }

// ---- AssetBundleManifestManager ----

AssetBundleGroup& AssetBundleManifestManager::Ensure(const std::string& manifestName) {
  auto& g = Groups()[manifestName];
  if (!g) g = std::make_unique<AssetBundleGroup>(manifestName);
  return *g;
}

AssetBundleGroup& AssetBundleManifestManager::Get(const std::string& manifestName) {
  auto it = Groups().find(manifestName);
  if (it == Groups().end()) throw std::runtime_error("Manifest " + manifestName + " have not been loaded!");
  return *it->second;
}

void AssetBundleManifestManager::ConfigLocation(const std::string& manifestName, std::vector<std::string> urls,
                                                int32_t version) {
  Ensure(manifestName).ConfigManifestLocation(std::move(urls), version);
}
bool AssetBundleManifestManager::Exists(const std::string& manifestName) { return Groups().count(manifestName) != 0; }
bool AssetBundleManifestManager::IsLoaded(const std::string& manifestName) {
  return Exists(manifestName) && Get(manifestName).isManifestLoaded();
}
bool AssetBundleManifestManager::IsCached(const std::string& manifestName) {
  return Exists(manifestName) && Get(manifestName).isManifestVersionCached();
}
// An unknown group counts as dirty, in line with a known group whose manifest has not been loaded.
bool AssetBundleManifestManager::IsDirty(const std::string& manifestName) {
  return !Exists(manifestName) || Get(manifestName).isDirty();
}

// Owners are recorded when a manifest is loaded, so a bundle is found only after the manifest that
// lists it has been.
std::string AssetBundleManifestManager::FindManifestName(const std::string& assetbundleName) {
  auto owner = AssetBundleGroup::OwnerOf(assetbundleName);
  if (!owner) throw std::runtime_error("can not find manifest name by :" + assetbundleName);
  return *owner;
}

Hash128 AssetBundleManifestManager::GetHash(const std::string& assetbundleName) {
  return Get(FindManifestName(assetbundleName)).GetAssetBundleHash(assetbundleName);
}
std::optional<Hash128> AssetBundleManifestManager::GetInternalHash(const std::string& assetbundleName) {
  return Get(FindManifestName(assetbundleName)).GetInternalAssetBundleHash(assetbundleName);
}

std::vector<std::string> AssetBundleManifestManager::GetDependencies(const std::string& assetbundleName) {
  auto& g = Get(FindManifestName(assetbundleName));
  if (!g.mainManifest()) throw std::runtime_error("Manifest does not load:" + g.manifestName());
  return g.mainManifest()->GetAllDependencies(assetbundleName);
}

std::vector<std::string> AssetBundleManifestManager::GetAllAssetBundleNames(const std::string& manifestName) {
  auto& g = Get(manifestName);
  if (!g.isManifestLoaded()) throw std::runtime_error("Manifest does not load:" + manifestName);
  return g.allAssetbundleNames();
}

// Reduces the variants of each bundle to one. With hero.hd, hero.sd and map listed and the
// fallback {sd, hd}, the result is hero.sd and map.
std::vector<AssetBundleNameInfo> AssetBundleManifestManager::GetAllAssetBundleNameInfos(
    const std::string& manifestName, const std::vector<std::string>& variantsFallback) {
  std::vector<std::string> keys;
  std::map<std::string, std::vector<std::string>> grouped;
  for (const auto& n : GetAllAssetBundleNames(manifestName)) {
    std::string key = VariantKey(n);
    auto& list = grouped[key];
    // An empty list marks the first sight of a key. The keys vector keeps manifest order, which
    // the sorted map would lose.
    if (list.empty()) keys.push_back(key);
    list.push_back(n);
  }
  std::vector<AssetBundleNameInfo> out;
  for (const auto& key : keys) {
    const auto& names = grouped[key];
    std::optional<AssetBundleNameInfo> chosen;
    // Fallback order is preference order, so the search stops at the first variant that is listed.
    for (const auto& v : variantsFallback) {
      if (std::find(names.begin(), names.end(), key + "." + v) != names.end()) {
        chosen = AssetBundleNameInfo(key, v);
        break;
      }
    }
    // When no preferred variant exists, or the fallback is empty, the name listed first in the
    // manifest stands for the key.
    out.push_back(chosen ? *chosen : AssetBundleNameInfo(names.front()));
  }
  return out;
}

std::vector<std::string> AssetBundleManifestManager::GetAllAssetBundleNames(
    const std::string& manifestName, const std::vector<std::string>& variantsFallback) {
  std::vector<std::string> out;
  for (const auto& i : GetAllAssetBundleNameInfos(manifestName, variantsFallback)) out.push_back(i.fullName());
  return out;
}

Promise::Ptr AssetBundleManifestManager::ReloadIfDirty(const std::string& manifestName) {
  return Ensure(manifestName).ReloadIfDirty();
}
bool AssetBundleManifestManager::LoadSyncFromInternal(const std::string& manifestName) {
  return Ensure(manifestName).LoadSyncFromInternal();
}
// Both tables go together: an owner left behind would name a group that Get() no longer finds.
void AssetBundleManifestManager::Reset() {
  Groups().clear();
  AssetBundleGroup::ResetOwners();
}

// ---- AssetBundleUtil ----

namespace {
// Depth-first walk that adds a bundle after its own dependencies. If A needs B and C, and B needs
// C, the output is C, B. Marking the name before descending ends cycles, and a dependency that no
// loaded manifest lists makes the walk throw.
void DependWalk(const std::string& name, std::unordered_set<std::string>& visited, std::vector<std::string>& out) {
  visited.insert(name);
  for (const auto& d : AssetBundleManifestManager::GetDependencies(name)) {
    if (visited.count(d)) continue;
    DependWalk(d, visited, out);
    out.push_back(d);
  }
}
std::vector<std::string> Dedupe(const std::vector<std::string>& in) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& n : in) {
    if (seen.insert(n).second) out.push_back(n);
  }
  return out;
}
}  // namespace

std::vector<std::string> AssetBundleUtil::GetDependBundles(const std::string& assetbundleName) {
  std::unordered_set<std::string> visited;
  std::vector<std::string> out;
  DependWalk(assetbundleName, visited, out);
  out = Dedupe(out);
  std::erase(out, assetbundleName);
  return out;
}

// Puts dependencies before the bundles that need them and returns only names that were given. With
// A needing B and C, and B needing C, the input [A, C, B] becomes [C, B, A].
std::vector<std::string> AssetBundleUtil::SortAssetBundles(const std::vector<std::string>& names) {
  std::unordered_set<std::string> given(names.begin(), names.end()), placed;
  std::vector<std::string> out;
  for (const auto& n : names) {
    if (placed.count(n)) continue;
    for (const auto& d : GetDependBundles(n)) {
      placed.insert(d);
      // A dependency the caller did not ask for affects no output; it is only marked as placed.
      if (given.count(d)) out.push_back(d);
    }
    out.push_back(n);
  }
  // A name can be added on its own and again as a later bundle's dependency: if D needs A, [A, D]
  // first gives [A, A, D], and the first A is kept.
  return Dedupe(out);
}

void AssetBundleUtil::SortAssetBundles(std::vector<std::shared_ptr<IAssetBundleLoader>>& loaders) {
  std::vector<std::string> names;
  std::map<std::string, std::shared_ptr<IAssetBundleLoader>> by_name;
  for (const auto& l : loaders) {
    names.push_back(l->name());
    // When two loaders share a name, the later one is kept and the result holds it once.
    by_name[l->name()] = l;
  }
  loaders.clear();
  for (const auto& n : SortAssetBundles(names)) loaders.push_back(by_name[n]);
}

std::vector<AssetBundleNameInfo> AssetBundleUtil::GetAssetBundleNameInfos(const std::string& manifestName,
                                                                          ReloadOptions options,
                                                                          const std::vector<std::string>& fallback) {
  // Called for its error alone: an unknown manifest name throws here.
  AssetBundleManifestManager::Get(manifestName);
  std::vector<AssetBundleNameInfo> out;
  for (auto& info : AssetBundleManifestManager::GetAllAssetBundleNameInfos(manifestName, fallback)) {
    if (AssetBundleManager::IsMatchReloadOptions(info, options)) out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> AssetBundleUtil::GetAssetBundleNames(const std::string& manifestName, ReloadOptions options,
                                                              const std::vector<std::string>& fallback) {
  std::vector<std::string> out;
  for (const auto& i : GetAssetBundleNameInfos(manifestName, options, fallback)) out.push_back(i.fullName());
  return out;
}

std::vector<std::string> AssetBundleUtil::GetAssetBundleNamesUncached(const std::string& manifestName) {
  return GetAssetBundleNames(manifestName, ReloadOptions::UncachedOnly);
}

// Works out names and order at once, then reloads through promises. An unknown or unloaded
// manifest throws directly from this call, while a failed bundle reload ends up in the report.
Promise::Ptr AssetBundleUtil::ReloadAssetBundles(const std::string& manifestName, ReloadOptions options,
                                                 const std::vector<std::string>& fallback, bool unloadAll) {
  auto infos = GetAssetBundleNameInfos(manifestName, options, fallback);
  std::map<std::string, AssetBundleNameInfo> records;
  std::vector<std::string> names;
  for (const auto& i : infos) {
    records[i.fullName()] = i;
    names.push_back(i.fullName());
  }
  auto report = std::make_shared<ReloadReport>();
  report->manifestName = manifestName;
  std::vector<Promise::PromiseTask> tasks;
  // Dependency order matters because the tasks run in sequence, so a bundle's dependencies are
  // reloaded before it.
  for (const auto& n : SortAssetBundles(names)) {
    AssetBundleNameInfo rec = records.count(n) ? records[n] : AssetBundleNameInfo::CreateFromFullAssetBundleName(n);
    // Each task is a function, so its reload starts only when the sequence reaches it. An item
    // enters the report after its reload has succeeded.
    tasks.push_back([rec, options, unloadAll, report] {
      return AssetBundleManager::ReloadAsync(rec, options, unloadAll)->Then([report, rec](Value) {
        report->items.push_back({rec.fullName()});
        return Value();
      });
    });
  }
  if (tasks.empty()) return Promise::Resolve(Value(report));
  return Promise::Sequence(tasks)->Then([report](Value) { return Value(report); },
                                        [report](Value reason) {
                                          // The rejection becomes a normal result: callers must
                                          // look at error to notice it, and items then shows which
                                          // bundles had finished. A null reason is recorded as
                                          // "failed" so that the error is not blank.
                                          report->error = reason.IsNull() ? "failed" : reason.ToString();
                                          return Value(report);
                                        });
}

Promise::Ptr AssetBundleUtil::ReloadManifestAndAssetBundles(const std::string& manifestName, ReloadOptions options,
                                                            const std::vector<std::string>& fallback) {
  // Whether the manifest changed is ignored, because bundles may need a reload even under an
  // unchanged manifest. If the manifest itself fails, the promise rejects and there is no report.
  return AssetBundleManifestManager::ReloadIfDirty(manifestName)->Then([manifestName, options, fallback](Value) {
    return Value(ReloadAssetBundles(manifestName, options, fallback, false));
  });
}

// Looks at every listed name, variants included, not only those a fallback would choose, and stops
// at the first one not cached.
bool AssetBundleUtil::HasAssetBundlesToDownload(const std::string& manifestName) {
  for (const auto& n : AssetBundleManifestManager::GetAllAssetBundleNames(manifestName)) {
    if (!AssetBundleManager::IsCached(n)) return true;
  }
  return false;
}

// Needs a loaded manifest. The internal hash is nullopt for a group without a shipped manifest,
// and that is passed on as it is.
void AssetBundleUtil::RefreshAssetBundlesHashUnderManifest(const std::string& manifestName) {
  for (const auto& n : AssetBundleManifestManager::GetAllAssetBundleNames(manifestName)) {
    AssetBundleManager::ConfigHash(n, AssetBundleManifestManager::GetHash(n));
    AssetBundleManager::ConfigInternalHash(n, AssetBundleManifestManager::GetInternalHash(n));
  }
}

Promise::Ptr AssetBundleUtil::CheckIfRemoteUpgradeRequired(const std::string& manifestName) {
  // Without a cached manifest the answer is true at once, with nothing loaded. This also covers a
  // group that does not exist yet.
  if (!AssetBundleManifestManager::IsCached(manifestName)) return Promise::Resolve(Value(true));
  return AssetBundleManifestManager::ReloadIfDirty(manifestName)->Then([manifestName](Value) {
    // The hashes are handed over before the cache check, so that the loaders are asked about the
    // bundles of the manifest now in place. It runs even when the manifest was not dirty.
    RefreshAssetBundlesHashUnderManifest(manifestName);
    return Value(HasAssetBundlesToDownload(manifestName));
  });
}

void AssetBundleUtil::ClearManifestAndAssetBundlesLocation(const std::string& manifestName) {
  // Bundle names come from the manifest, and asking for them before it is loaded would throw, so
  // in that case only the manifest's own location is cleared.
  if (AssetBundleManifestManager::IsLoaded(manifestName)) {
    for (const auto& n : AssetBundleManifestManager::GetAllAssetBundleNames(manifestName)) {
      if (!AssetBundleManager::ContainsLoader(n)) continue;
      auto l = AssetBundleManager::GetLoader(n);
      l->ConfigUrl({});
      l->ConfigVersion(-1);
    }
  }
  // Goes through Ensure(), so an unknown manifest name gains an empty group here.
  AssetBundleManifestManager::ConfigLocation(manifestName, {}, -1);
}

// ---- XAssets ----

engine::Ref<engine::Object> XAssets::Load(const std::string& fullPath, const engine::TypeInfo* type) {
  return AssetBundleRuntimeLoader::LoadAsset_S(fullPath, type);
}
Promise::Ptr XAssets::LoadAsync(const std::string& fullPath, const engine::TypeInfo* type) {
  return AssetBundleRuntimeLoader::LoadAssetPromise_S(fullPath, type);
}
bool XAssets::Contains(const std::string& fullPath) { return AssetBundleRuntimeLoader::ContainsAsset_S(fullPath); }

// Script types are registered at once, while the reference loaders wait until the first scene has
// loaded. The flag is not cleared by ResetXAssetsState, so the hook is added once per process.
void XAssets::RegisterStartup() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterXAssetsTypes();
  engine::RegisterStartupHook(engine::StartupPhase::AfterSceneLoad, [] {
    InstallAssetReferenceLoaders();
    Launch();
  });
}

void XAssets::InstallAssetReferenceLoaders() {
  engine::AssetReferences::SetPathLoader([](const std::string& path, const engine::TypeInfo* wanted) {
    // Loaded bundles win over the resources folder when both hold the same path.
    if (AssetBundleRuntimeLoader::ContainsAsset_S(path)) return AssetBundleRuntimeLoader::LoadAsset_S(path, wanted);
    return engine::AssetReferences::LoadFromResources(path, wanted);
  });
  engine::AssetReferences::SetGuidLoader([](const std::string& guid, const engine::TypeInfo* wanted) {
    auto path = AssetPaths::GUIDToPath(guid);
    // A GUID has no resources fallback: if it is not in the table, or no loaded bundle contains
    // its path, the reference resolves to null.
    if (!path || !AssetBundleRuntimeLoader::ContainsAsset_S(*path)) return engine::Ref<engine::Object>();
    return AssetBundleRuntimeLoader::LoadAsset_S(*path, wanted);
  });
}

void ResetLoaderState();
// Empties the state of loaders, groups, owners, shipped names and GUID paths together, so none
// keeps entries about another's lost data. The installed reference loaders stay in place and
// simply find nothing until bundles are loaded again.
void ResetXAssetsState() {
  ResetLoaderState();
  AssetBundleManifestManager::Reset();
  InternalAssetBundleInfos::Reset();
  AssetPaths::Clear();
}

}  // namespace Tarn::XAssets
