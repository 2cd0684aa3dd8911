/*
 * Maps asset GUIDs to paths, turns such tables into bytes and back, and settles which build
 * settings a bundle uses. A serialised table is one length byte, the serialiser's name and then
 * its JSON payload. AssetPaths::AddCache copies a table's entries into one process-wide map, and
 * ObjectLightRef looks its path up there on every call.
 */
#include "boot/xassets/asset_paths.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/serialization.h"

namespace Tarn::XAssets {

namespace {
// Built on first use, so it is ready even for code that runs during static initialisation. No lock
// guards it, so a call that changes it must not overlap with any other use.
std::unordered_map<std::string, std::string>& Table() {
  static std::unordered_map<std::string, std::string> t;
  return t;
}
// Every GUID is checked (against the table and the incoming list itself) before any is added.
template <class Each>
void AddAll(Each each) {
  auto& t = Table();
  std::unordered_set<std::string> incoming;
  // The first pass only checks and the second adds, so each must visit the same pairs both times.
  // With incoming a, b, b this throws at the second b and the shared table stays as it was.
  each([&](const std::string& g, const std::string&) {
    if (t.count(g) || !incoming.insert(g).second) {
      throw std::invalid_argument("An item with the same key has already been added. Key: " + g);
    }
  });
  each([&](const std::string& g, const std::string& p) { t.emplace(g, p); });
}
}  // namespace

void AssetGUIDCacheObject::Clear() {
  _guids.clear();
  _paths.clear();
}
// Duplicates are not checked here; they come to light when the object is passed to
// AssetPaths::AddCache.
void AssetGUIDCacheObject::Add(const std::string& guid, const std::string& address) {
  _guids.push_back(guid);
  _paths.push_back(address);
}
void AssetGUIDCacheObject::Each(const std::function<void(const std::string&, const std::string&)>& visit) const {
  size_t n = static_cast<size_t>(Count());
  // Entries are paired by index, so the two lists must stay in step.
  for (size_t i = 0; i < n; ++i) visit(_guids[i], _paths[i]);
}

void AssetGUIDCache::Add(const std::string& guid, const std::string& path) {
  // The throw comes before _order is touched, so the map and the order list keep the same GUIDs.
  if (!_guidToPath.emplace(guid, path).second) {
    throw std::invalid_argument("An item with the same key has already been added. Key: " + guid);
  }
  _order.push_back(guid);
}
std::optional<std::string> AssetGUIDCache::GUIDToPath(const std::string& guid) const {
  auto it = _guidToPath.find(guid);
  return it == _guidToPath.end() ? std::nullopt : std::optional<std::string>(it->second);
}
// Visits in the order of adding, not in hash order, which keeps the serialised text stable. at
// cannot miss, because Add puts each GUID into both containers.
void AssetGUIDCache::Each(const std::function<void(const std::string&, const std::string&)>& visit) const {
  for (const auto& g : _order) visit(g, _guidToPath.at(g));
}

std::vector<uint8_t> AssetGUIDSerializerJSON::Serialize(const AssetGUIDCache& cache) const {
  // Starting from an explicit object makes an empty cache come out as {}; a plain json value would
  // be null, which Deserialize refuses.
  nlohmann::ordered_json guids = nlohmann::ordered_json::object();
  cache.Each([&](const std::string& g, const std::string& p) { guids[g] = p; });
  nlohmann::ordered_json j;
  j["assetbundleName"] = cache.assetbundleName();
  j["guids"] = guids;
  std::string text = j.dump();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The result is dropped. The call is there to throw if the bytes just made cannot be read again.
  AssetGUIDDeserializerJSON().Deserialize(bytes);  // read-back check
  return bytes;
}

AssetGUIDCache AssetGUIDDeserializerJSON::Deserialize(std::span<const uint8_t> bytes) const {
  nlohmann::ordered_json j;
  try {
    j = engine::serial::ParseOrderedJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const engine::FormatError&) {
    throw std::invalid_argument("malformed GUID table: nested too deep");
  }
  // The order matters: each contains comes before the matching [] because [] on a non-const object
  // would add the missing key.
  if (!j.is_object() || !j.contains("assetbundleName") || !j["assetbundleName"].is_string() || !j.contains("guids") ||
      !j["guids"].is_object()) {
    throw std::invalid_argument("malformed GUID table");
  }
  AssetGUIDCache cache(j["assetbundleName"].get<std::string>());
  for (const auto& [g, p] : j["guids"].items()) {
    if (!p.is_string()) throw std::invalid_argument("GUID table path is not a string: " + g);
    cache.Add(g, p.get<std::string>());
  }
  return cache;
}

AssetGUIDCache AssetGUIDCacheDeserializer::Deserialize(std::span<const uint8_t> bytes) {
  if (bytes.empty()) throw std::invalid_argument("GUID table is empty");
  size_t n = bytes[0];
  // Must come before the name is read. With a four-letter name, byte 0 is 4, at least five bytes
  // are needed, and the payload starts at index 5.
  if (bytes.size() < 1 + n) throw std::invalid_argument("GUID table is shorter than its serialiser name");
  std::string name(reinterpret_cast<const char*>(bytes.data() + 1), n);
  static const AssetGUIDDeserializerJSON json;
  if (name != json.Name()) throw std::out_of_range("The given key '" + name + "' was not present in the dictionary.");
  return json.Deserialize(bytes.subspan(1 + n));
}

std::vector<uint8_t> AssetGUIDCacheDeserializer::Serialize(const AssetGUIDCache& cache,
                                                           const IAssetGUIDCacheSerializer& serializer) {
  std::string name = serializer.Name();
  // The length has to fit into one byte: 256 would be stored as 0 and the table could not be read
  // back.
  if (name.size() > 255) throw std::invalid_argument("serialiser name longer than 255 bytes");
  const std::vector<uint8_t> payload = serializer.Serialize(cache);
  // Sized up front and filled in place: growing the vector insert by insert gives
  // GCC 12 false -Warray-bounds alarms.
  std::vector<uint8_t> out(1 + name.size() + payload.size());
  out[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), out.begin() + 1);
  std::copy(payload.begin(), payload.end(), out.begin() + 1 + static_cast<std::ptrdiff_t>(name.size()));
  return out;
}

void AssetPaths::AddCache(const AssetGUIDCacheObject& cache) {
  AddAll([&](const auto& f) { cache.Each(f); });
}
void AssetPaths::AddCache(const AssetGUIDCache& cache) {
  AddAll([&](const auto& f) { cache.Each(f); });
}
// An unknown GUID is a normal result here, nullopt, and does not throw.
std::optional<std::string> AssetPaths::GUIDToPath(const std::string& guid) {
  auto it = Table().find(guid);
  return it == Table().end() ? std::nullopt : std::optional<std::string>(it->second);
}
void AssetPaths::Remove(const std::string& guid) { Table().erase(guid); }
size_t AssetPaths::Count() { return Table().size(); }
void AssetPaths::Clear() { Table().clear(); }

std::optional<std::string> ObjectLightRef::assetPath() const { return AssetPaths::GUIDToPath(_guid); }

// The folder is cut off before the dot is searched, so "v1.2/hero" gives "hero". Only the last
// extension goes: "hero.prefab.bak" gives "hero.prefab". A GUID without a path gives nullopt.
std::optional<std::string> ObjectLightRef::fileNameWithoutExtension() const {
  auto p = assetPath();
  if (!p) return std::nullopt;
  size_t slash = p->find_last_of("/\\");
  std::string file = slash == std::string::npos ? *p : p->substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

namespace Build {

// Without a main build the object is its own root.
const AssetBundleBuildMeta& AssetBundleBuildMeta::Root() const {
  const AssetBundleBuildMeta* m = this;
  // Bounded walk: a chain longer than this is a loop that Validate would have cut.
  for (int i = 0; i < 64 && m->_mainBuildReference; ++i) m = m->_mainBuildReference.Get();
  return *m;
}

// While a main build is set, its list replaces this object's own list, which is ignored but not
// cleared.
std::vector<std::string> AssetBundleBuildMeta::guidCacheTypes() const {
  return _mainBuildReference ? _mainBuildReference->guidCacheTypes() : _guidCacheTypes;
}

// Variants "hd" and "cn" give "hd.cn"; no variants give an empty name.
std::string AssetBundleBuildMeta::variantName() const {
  std::string out;
  for (size_t i = 0; i < _variants.size(); ++i) out += (i ? "." : "") + _variants[i];
  return out;
}

// Keeps two rules: a build is not its own main build, and a main build is not itself a variant. A
// reference that breaks either is dropped with a warning, after which the object uses its own
// settings.
void AssetBundleBuildMeta::Validate() {
  if (_mainBuildReference.Get() == this) {
    engine::Debug::LogWarning("不能将自己设置为主Build");
    _mainBuildReference = {};
  } else if (_mainBuildReference && _mainBuildReference->isVariantBuild()) {
    _mainBuildReference = {};
    engine::Debug::LogWarning("不能将一个变种设置为主Build");
  }
}

}  // namespace Build

}  // namespace Tarn::XAssets
