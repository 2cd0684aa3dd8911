/*
 * Loads text files below one folder and caches them as TextAsset objects by normalised path. A
 * request goes through NormalisePath, then the cache, then ResolvePath to the disk; Resources
 * forwards to the store set as current. The store owns its assets and hands out Refs, so unloading
 * ends an asset even if Refs to it remain. mutex_ guards the cache and is not held during file
 * reads or Unload.
 */
#include "platform/engine/app/resources.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
// Not owned; the store's destructor clears it if it still points there.
std::atomic<ResourceStore*> g_current{nullptr};

// "a\\b/./c" → "a/b/c"; "" when the path is empty, absolute or climbs out.
std::string NormalisePath(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || p.front() == '/') return "";
  std::string out;
  size_t i = 0;
  // The bound is inclusive so that the part after a trailing slash is handled too. "a//b/" splits
  // into "a", "", "b" and "", and the empty parts are skipped, giving "a/b".
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string_view part(p.data() + i, j - i);
    // Refused wherever it stands, so "a/../b" is rejected as well and no result can leave the
    // folder.
    if (part == "..") return "";
    if (!part.empty() && part != ".") {
      if (!out.empty()) out.push_back('/');
      out.append(part);
    }
    i = j + 1;
  }
  return out;
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
}  // namespace

TextAsset::TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

// Drops a leading UTF-8 byte order mark from the returned copy; bytes_ keeps it.
std::string TextAsset::Text() const {
  if (bytes_.size() >= 3 && static_cast<unsigned char>(bytes_[0]) == 0xEF &&
      static_cast<unsigned char>(bytes_[1]) == 0xBB && static_cast<unsigned char>(bytes_[2]) == 0xBF)
    return bytes_.substr(3);
  return bytes_;
}

const TypeInfo& TextAsset::StaticType() {
  // The static initialiser runs once, so the type is registered on first use and only then.
  static const TypeInfo& t = [] () -> const TypeInfo& {
    TypeDesc d;
    d.full_name = "TarnEngine.TextAsset";
    d.assembly = TypeRegistry::kEngineAssembly;
    d.base = &TypeRegistry::EngineObject();
    return TypeRegistry::Register<TextAsset>(std::move(d));
  }();
  return t;
}

const TypeInfo* TextAsset::GetTypeInfo() const { return &StaticType(); }

const std::vector<std::string>& ResourceStore::Extensions() {
  // The order is the search priority in ResolvePath: with both x.txt and x.json present, "x" finds
  // x.txt.
  static const std::vector<std::string> ext = {".txt", ".json", ".yaml", ".yml", ".bytes", ".csv", ".xml",
                                               ".lua", ".html", ".htm", ".md"};
  return ext;
}

ResourceStore::ResourceStore(std::string folder) : folder_(std::move(folder)) {}

ResourceStore::~ResourceStore() {
  ResourceStore* self = this;
  // Clears the current pointer only if it is this store, so destroying an old store leaves its
  // replacement in place. `self` is a separate variable because a failed exchange overwrites it.
  g_current.compare_exchange_strong(self, nullptr);
  UnloadAll();
}

std::string ResourceStore::ResolvePath(std::string_view path) const {
  if (folder_.empty()) return "";
  const std::string rel = NormalisePath(path);
  if (rel.empty()) return "";
  const fs::path base = fs::path(folder_) / rel;
  for (const auto& ext : Extensions()) {
    fs::path candidate = base;
    // Appends and does not replace, so "menu.json" is first tried as "menu.json.txt" and matches
    // as itself only after the loop.
    candidate += ext;
    if (IsRegularFile(candidate)) return candidate.string();
  }
  // A path given with its extension, or a file that has none.
  if (IsRegularFile(base)) return base.string();
  return "";
}

Ref<TextAsset> ResourceStore::LoadTextAsset(std::string_view path) {
  const std::string key = NormalisePath(path);
  if (key.empty()) return nullptr;
  {
    std::lock_guard lock(mutex_);
    // A destroyed asset is loaded afresh; its old Refs keep reading null.
    if (auto it = cache_.find(key); it != cache_.end() && it->second->IsAlive()) return Ref<TextAsset>(it->second.get());
  }
  const std::string file = ResolvePath(key);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string name = fs::path(key).stem().string();
  std::lock_guard lock(mutex_);
  auto& slot = cache_[key];
  // The lock was free during the read, so another thread may have filled the slot. A live asset
  // there wins and the bytes just read are dropped, which keeps one asset per key.
  if (!slot || !slot->IsAlive()) slot = std::make_unique<TextAsset>(std::move(name), ss.str());
  return Ref<TextAsset>(slot.get());
}

// An empty file gives an empty string, while nullopt means that it could not be loaded. The asset
// stays cached afterwards.
std::optional<std::string> ResourceStore::LoadText(std::string_view path) {
  Ref<TextAsset> a = LoadTextAsset(path);
  if (!a) return std::nullopt;
  return a->Text();
}

void ResourceStore::UnloadAll() {
  std::unordered_map<std::string, std::unique_ptr<TextAsset>> old;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the cache in one step, and Unload then runs with the mutex free. The assets
    // themselves are freed when `old` goes out of scope.
    old.swap(cache_);
  }
  for (auto& [key, asset] : old) asset->Unload();
}

void ResourceStore::UnloadUnused() {
  std::vector<std::unique_ptr<TextAsset>> unused;
  {
    std::lock_guard lock(mutex_);
    for (auto it = cache_.begin(); it != cache_.end();) {
      // The asset's own share of its life token is the only one when nothing refers to it.
      if (!it->second->IsAlive() || it->second->LifeHandle().use_count() == 1) {
        unused.push_back(std::move(it->second));
        // erase returns the next entry, so the iterator stays valid; the moved-out asset is kept
        // in `unused` until after the unlock.
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& asset : unused) asset->Unload();
}

ResourceStore* ResourceStore::Current() { return g_current.load(); }
void ResourceStore::SetCurrent(ResourceStore* store) { g_current.store(store); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
  ResourceStore* s = ResourceStore::Current();
  // Having no current store looks the same to the caller as a missing file.
  return s ? s->LoadText(path) : std::nullopt;
}

void Resources::UnloadUnusedAssets() {
  if (auto* s = ResourceStore::Current()) s->UnloadUnused();
}

}  // namespace engine
