/*
 * Finds, loads and unloads asset bundles, and maps asset paths and GUIDs to the bundles that hold
 * them. Manager calls turn a name into a registered loader; the loader reads its bundle from the
 * streaming folder or over the web, and OnLoaded then publishes its paths in one shared state
 * object that the path lookups read. Asynchronous loads run as frame routines on a single runner
 * component and settle promises through callback lists. Configuration has to precede a load to
 * affect it, and Unload withdraws the table entries before it lets go of the bundle. The component
 * pool at the end builds instances from templates found through the same path table.
 */
#include "boot/xassets/bundle_loader.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/app/application.h"
#include "platform/engine/bundles/bundle_cache.h"
#include "platform/engine/bundles/bundle_web_request.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/type_members.h"
#include "platform/engine/routines/routine.h"

namespace Tarn::XAssets {

using engine::Debug;
using engine::Value;

namespace {

// The is_transparent tag, together with std::equal_to<>, lets find() take a string_view without
// building a std::string. That works because the standard gives a string and a string_view of the
// same text equal hashes.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct LoaderState {
  // Maps an asset path to the full name of the bundle that claimed it last. FindAssetBundleNameRef
  // hands out pointers into these values.
  std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> assetsNameToBundleName;
  // Loaders that hold a registered bundle, by full name. The shared_ptr keeps such a loader alive
  // even after the manager has dropped it from `loaders`.
  std::unordered_map<std::string, std::shared_ptr<AssetBundleRuntimeLoader>> enabledLoaders;
  // Every loader made by EnsureLoader, loaded or not, under its lower-case full name.
  std::unordered_map<std::string, std::shared_ptr<IAssetBundleLoader>> loaders;
  // The name record each loader was made from, under the same lower-case key as `loaders`. Both
  // entries are added together and erased together.
  std::unordered_map<std::string, AssetBundleNameInfo> nameInfos;
  engine::Ref<CoroutineRunner> runner;
};

// A function-local static is built on first use, so no other static initializer can meet it
// unconstructed.
LoaderState& S() {
  static LoaderState s;
  return s;
}

}  // namespace

std::string ToLower(std::string s) {
  // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Tests for ASCII capitals only, so digits, separators, bytes above 127 and the empty string all
// count as lower case. FindAssetBundleNameRef uses it to avoid a string copy.
bool IsLower(std::string_view s) {
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

// Splits a bundle name into main name and variant at the last dot. With an extension other than
// DEFAULT_EXT, "main.hd" has its dot at 4 and gives "main" and "hd". A name ending in DEFAULT_EXT
// is kept whole, since that ending is no variant.
AssetBundleNameInfo AssetBundleNameInfo::CreateFromFullAssetBundleName(const std::string& fullName) {
  const std::string ext = DEFAULT_EXT;
  if (fullName.size() >= ext.size() && fullName.compare(fullName.size() - ext.size(), ext.size(), ext) == 0) {
    return AssetBundleNameInfo(fullName);
  }
  // The dot is searched for only after the last slash or backslash, so "a.b/main" is not split
  // inside its folder name.
  size_t slash = fullName.find_last_of("/\\");
  std::string file = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  // No dot, or a dot as the last character, leaves no variant: "main." has its dot at 4, and 4 + 1
  // equals its size of 5, so the name stays whole.
  if (dot == std::string::npos || dot + 1 == file.size()) return AssetBundleNameInfo(fullName);
  return AssetBundleNameInfo(file.substr(0, dot), file.substr(dot + 1));
}

// ---- runner ----

CoroutineRunner* CoroutineRunner::Instance() {
  LoaderState& s = S();
  if (!s.runner) {
    auto* o = engine::SceneObject::Create("CoroutineRunner");
    // The routines may span a scene change, so their host object must outlive the scene it was
    // created in.
    engine::DontDestroyOnLoad(o);
    s.runner = engine::Ref<CoroutineRunner>(o->AddComponent<CoroutineRunner>());
  }
  return s.runner.Get();
}

// ---- loader ----

AssetBundleRuntimeLoader::AssetBundleRuntimeLoader(AssetBundleNameInfo info) : _bundleNameInfo(std::move(info)) {
  // No URLs were given, so this selects the copy in the streaming folder.
  FixUrl();
}
AssetBundleRuntimeLoader::AssetBundleRuntimeLoader(AssetBundleNameInfo info, int32_t version, std::vector<std::string> urls)
    : _urls(std::move(urls)), _bundleNameInfo(std::move(info)), _desiredVersion(version) {
  FixUrl();
}
AssetBundleRuntimeLoader::AssetBundleRuntimeLoader(AssetBundleNameInfo info, const Hash128& hash,
                                                   std::vector<std::string> urls, std::optional<Hash128> internalHash)
    : _urls(std::move(urls)), _bundleNameInfo(std::move(info)), _desiredHash(hash), _isHashMode(true),
      _internalHash(internalHash) {
  FixUrl();
}

std::string AssetBundleRuntimeLoader::assetsPathInternal() const {
  return engine::Application::streamingAssetsPath() + "/" + name();
}

bool AssetBundleRuntimeLoader::InternalPathIsSafe() const {
  if (engine::bundle_format::IsSafeRelativePath(name())) return true;
  Debug::LogError("load assetbundle failed: the name leaves the streaming folder: " + name());
  return false;
}

// Keeps _urls non-empty and _isStreamingAssetsURL in step with it: an empty list is replaced by
// the streaming path. Every change of _urls has to be followed by this call, because isInternal()
// relies on the flag and LoadRoutine makes one attempt per entry.
void AssetBundleRuntimeLoader::FixUrl() {
  if (!_urls.empty()) {
    _isStreamingAssetsURL = false;
  } else {
    _urls = {assetsPathInternal()};
    _isStreamingAssetsURL = true;
  }
}

// Passing an empty list switches the loader back to the streaming folder.
void AssetBundleRuntimeLoader::ConfigUrl(std::vector<std::string> urls) {
  _urls = std::move(urls);
  FixUrl();
}
// Hash and version are alternatives, and the last one configured decides which is used as cache
// key. The loaded bundle stays as it is; isLoadedVersionDirty() reports the difference.
void AssetBundleRuntimeLoader::ConfigHash(const Hash128& hash) {
  _desiredHash = hash;
  _isHashMode = true;
}
void AssetBundleRuntimeLoader::ConfigVersion(int32_t version) {
  _desiredVersion = version;
  _isHashMode = false;
}

// The shipped copy is used when no URLs are configured, or when the wanted hash equals the hash of
// the shipped copy, in which case a download would bring nothing new. The second case needs hash
// mode.
bool AssetBundleRuntimeLoader::isInternal() const {
  return _isStreamingAssetsURL || (_isHashMode && _internalHash && *_internalHash == _desiredHash);
}

bool AssetBundleRuntimeLoader::IsVersionCached(const std::string& url) const {
  if (_isHashMode) {
    if (_internalHash && *_internalHash == _desiredHash) return true;
    return engine::BundleCache::IsVersionCached(url, _desiredHash);
  }
  if (_desiredVersion < 0) return false;  // a request without a cache version is never cached
  return engine::BundleCache::IsVersionCached(url, static_cast<uint32_t>(_desiredVersion));
}

// True as soon as one of the URLs has the wanted version in the cache, since the bundle may have
// been fetched from any of them.
bool AssetBundleRuntimeLoader::isVersionCached() const {
  if (isInternal()) return true;
  for (const auto& url : _urls) {
    if (IsVersionCached(url)) return true;
  }
  return false;
}

// Tells whether a reload would change what is held. With version 3 loaded, ConfigVersion(4) makes
// 4 differ from 3 and the result true. Nothing loaded counts as dirty, while a held bundle whose
// source is internal does not. OnLoaded copies both desired values, so a later difference means a
// new configuration.
bool AssetBundleRuntimeLoader::isLoadedVersionDirty() const {
  if (!isLoaded()) return true;
  if (isInternal()) return false;
  if (_desiredVersion != _runningVersion) return true;
  return _desiredHash != _runningHash;
}

std::vector<std::string> AssetBundleRuntimeLoader::GetAllAssetNames() const {
  return _raw ? _raw->GetAllAssetNames() : std::vector<std::string>{};
}

template <class L>
static bool AddWhileLoading(bool loading, std::vector<L>& list, const L& f) {
  // Listeners are taken only during a load, because Complete empties the lists at its end. A false
  // result tells the caller that the listener will not be called.
  if (!loading || !f) return false;
  list.push_back(f);
  return true;
}
template <class L>
static bool RemoveWhileLoading(bool loading, std::vector<L>& list, const L& f) {
  if (!loading) return false;
  // Compares shared_ptr identity and removes every matching entry. The result is true even if none
  // matched: it only says that a load was running.
  std::erase(list, f);
  return true;
}
bool AssetBundleRuntimeLoader::AddProgressListener(const ProgressListener& f) {
  return AddWhileLoading(_isLoading, _progressCallbacks, f);
}
bool AssetBundleRuntimeLoader::RemoveProgressListener(const ProgressListener& f) {
  return RemoveWhileLoading(_isLoading, _progressCallbacks, f);
}
bool AssetBundleRuntimeLoader::AddLoadCompleteListener(const CompleteListener& f) {
  return AddWhileLoading(_isLoading, _onCompleteCallbacks, f);
}
bool AssetBundleRuntimeLoader::RemoveLoadCompleteListener(const CompleteListener& f) {
  return RemoveWhileLoading(_isLoading, _onCompleteCallbacks, f);
}

// Loads the shipped copy within the call. It returns false while an asynchronous load is running,
// so that the same bundle is not opened a second time beside it.
bool AssetBundleRuntimeLoader::LoadFromInternalSync() {
  if (isLoaded()) return true;
  if (_isLoading) return false;
  if (_retired) {
    Debug::LogError("load assetbundle failed: " + name() + " was unloaded");
    return false;
  }
  if (!isInternal()) {
    Debug::LogError("not configrated as internal: " + name());
    return false;
  }
  if (!InternalPathIsSafe()) return false;
  std::string error;
  auto bundle = engine::AssetBundle::TryLoadFromFile(assetsPathInternal(), &error);
  if (!bundle) {
    Debug::LogError("load assetbundle failed: " + assetsPathInternal());
    return false;
  }
  try {
    OnLoaded(bundle);
  } catch (const std::exception& e) {
    // Nothing was registered: the tables of the loaded bundles are as they were.
    Debug::LogException(e);
    bundle->Unload(true);
    return false;
  }
  return true;
}

// Callers that arrive during a load share it: each gets its own promise, but only one LoadRoutine
// runs.
Promise::Ptr AssetBundleRuntimeLoader::LoadAsync() {
  if (isLoaded()) return Promise::Resolve(Value());
  auto self = shared_from_this();
  return Promise::Create([self](Promise::PromiseResolver r) {
    auto progress = std::make_shared<std::function<void(float)>>(
        [r](float p) { r.UpdateProgress(static_cast<int32_t>(std::floor(p * 100.0f))); });
    auto complete = std::make_shared<std::function<void(const std::optional<std::string>&)>>(
        [r](const std::optional<std::string>& err) {
          if (!err || err->empty()) {
            r.Resolve(Value());
          } else if (*err == kLoadCanceled) {
            r.Reject(Value::FromError(std::make_exception_ptr(engine::OperationCanceledError())));
          } else {
            r.Reject(Value(*err));
          }
        });
    // Both callbacks are stored before the checks below, because a running load, or the Complete
    // call for a retired loader, settles this promise through the lists.
    self->_progressCallbacks.push_back(progress);
    self->_onCompleteCallbacks.push_back(complete);
    if (self->_isLoading) return;  // the running load calls both
    if (self->_retired) {
      self->Complete(false, true);
      return;
    }
    self->_progress = 0;
    // Set before the routine starts, so that a routine finishing without a suspension still has
    // its Complete clear the flag last.
    self->_isLoading = true;
    CoroutineRunner::Instance()->StartRoutine(LoadRoutine(self));
  });
}

// Tries the URLs in order until one yields a bundle. `self` is taken by value, so the coroutine
// frame owns a share of the loader and keeps it alive across suspensions.
engine::Routine AssetBundleRuntimeLoader::LoadRoutine(std::shared_ptr<AssetBundleRuntimeLoader> self) {
  bool ok = false;
  bool canceled = false;
  try {
    // A copy, because ConfigUrl may replace _urls while the routine is suspended, which would
    // invalidate the loop's iterators.
    const std::vector<std::string> urls = self->_urls;
    for (const std::string& url : urls) {
      std::shared_ptr<engine::AssetBundle> bundle;
      if (self->isInternal()) {
        if (!self->InternalPathIsSafe()) break;
        bundle = engine::AssetBundle::TryLoadFromFile(self->assetsPathInternal());
        if (!bundle) Debug::LogError("load assetbundle failed, url = " + self->assetsPathInternal());
      } else {
        // Stays empty when no version is configured (-1), and the request then carries no cache
        // key. In hash mode the version is ignored.
        std::optional<engine::BundleCacheKey> key;
        if (self->_isHashMode) {
          key = self->_desiredHash;
        } else if (self->_desiredVersion != -1) {
          key = static_cast<uint32_t>(self->_desiredVersion);
        }
        auto req = engine::BundleWebRequest::GetAssetBundle(url, key, 0, self->name());
        req->SendWebRequest();
        // The retired flag is read again each frame, which is how AssetBundleManager::Unload stops
        // a download already under way.
        while (!req->isDone() && !self->_retired) {
          self->_progress = req->downloadProgress();
          // Iterates over a copy, since a listener may add or remove listeners while it is being
          // called.
          auto listeners = self->_progressCallbacks;
          for (const auto& f : listeners) (*f)(self->_progress);
          co_await engine::NextFrame{};
        }
        // Tested before the result is used, so a request that finished in the same frame as the
        // unload is dropped too.
        if (self->_retired) {
          // Unloaded while the bundle was on its way: nothing is registered.
          req->Abort();
          canceled = true;
          break;
        }
        if (req->isNetworkError() || req->isHttpError()) {
          Debug::LogError("load assetbundle failed, url = " + url + ",err = " + req->error() +
                          ",isNetworkError = " + (req->isNetworkError() ? "True" : "False") +
                          ",isHttpError = " + (req->isHttpError() ? "True" : "False") +
                          ", responseCode = " + std::to_string(req->responseCode()));
          continue;
        }
        // Has its own try block so that a bundle that cannot be read leaves `bundle` null and the
        // loop goes on to the next URL.
        try {
          bundle = req->assetBundle();
        } catch (const std::exception& e) {
          Debug::LogException(e);
        }
      }
      if (bundle) {
        try {
          self->OnLoaded(bundle);
          ok = true;
        } catch (const std::exception& e) {
          // A failed success step (a duplicate GUID) ends the load with an error; nothing
          // was registered, so the tables of the loaded bundles are as they were.
          Debug::LogException(e);
          bundle->Unload(true);
        }
        // The first bundle obtained ends the search, even if registering it failed. Another URL is
        // tried only when no bundle came back.
        break;
      }
    }
  } catch (const std::exception& e) {
    Debug::LogException(e);
    ok = false;
  }
  self->Complete(ok, canceled);
}

// The one place where a load settles. The flag is cleared and the callbacks are moved out before
// any is called, so a callback can start a new load whose own callbacks land in the emptied list
// and are not called by this loop.
void AssetBundleRuntimeLoader::Complete(bool ok, bool canceled) {
  _isLoading = false;
  auto callbacks = std::move(_onCompleteCallbacks);
  _onCompleteCallbacks.clear();
  _progressCallbacks.clear();
  std::optional<std::string> err;
  if (canceled) err = kLoadCanceled;
  else if (!ok) err = "load assetbundle failed";
  for (const auto& f : callbacks) (*f)(err);
}

// Publishes the bundle: GUIDs first, then the loader and its paths, and the loader's own fields
// last. isLoaded() therefore turns true only once the lookups can find the assets.
void AssetBundleRuntimeLoader::OnLoaded(const std::shared_ptr<engine::AssetBundle>& bundle) {
  // Everything that can fail comes first: the GUID table is decoded and added (every
  // GUID checked before any is added) before any path is claimed.
  engine::Ref<AssetGUIDCacheObject> guids;
  if (bundle->Contains("_guidToPaths_")) {
    auto* cache = dynamic_cast<AssetGUIDCacheObject*>(bundle->LoadAsset("_guidToPaths_", nullptr).Get());
    if (cache) {
      AssetPaths::AddCache(*cache);
      guids = engine::Ref<AssetGUIDCacheObject>(cache);
    }
  }
  LoaderState& s = S();
  try {
    const std::string full = name();
    s.enabledLoaders[full] = shared_from_this();
    // If two bundles list the same path, the one loaded later takes it over.
    for (const auto& asset : bundle->GetAllAssetNames()) s.assetsNameToBundleName[asset] = full;
  } catch (...) {
    if (auto* cache = guids.Get()) {
      // The GUIDs were already added above, so a failure while claiming paths has to take them out
      // again before the exception moves on.
      cache->Each([](const std::string& guid, const std::string&) { AssetPaths::Remove(guid); });
    }
    throw;
  }
  _raw = bundle;
  _runningHash = _desiredHash;
  _runningVersion = _desiredVersion;
  _guidCache = guids;
}

// Withdraws what OnLoaded published, then unloads the bundle. Without a held bundle it does
// nothing, so it does not stop a running load; Retire does that.
void AssetBundleRuntimeLoader::Unload(bool unloadAll) {
  if (!_raw) return;
  LoaderState& s = S();
  const std::string full = name();
  for (const auto& asset : _raw->GetAllAssetNames()) {
    auto it = s.assetsNameToBundleName.find(asset);
    // Only entries still naming this bundle are erased. If A and B both list a path and B was
    // loaded later, unloading A leaves B's entry in place.
    if (it != s.assetsNameToBundleName.end() && it->second == full) s.assetsNameToBundleName.erase(it);
  }
  // The GUID table object was loaded from this bundle, so it is walked before the bundle is
  // unloaded below.
  if (auto* cache = _guidCache.Get()) {
    cache->Each([](const std::string& guid, const std::string&) { AssetPaths::Remove(guid); });
  }
  _guidCache = {};
  auto it = s.enabledLoaders.find(full);
  // This may drop one of the last shares of the loader, and the lines below still use its members.
  // Callers therefore hold their own shared_ptr during the call, as AssetBundleManager::Unload
  // does.
  if (it != s.enabledLoaders.end() && it->second.get() == this) s.enabledLoaders.erase(it);
  _raw->Unload(unloadAll);
  _raw.reset();
  _runningHash = Hash128{};
  _runningVersion = -1;
  _progress = 0;
}

void AssetBundleRuntimeLoader::RequireHeld(const char* text) const {
  if (!_raw) throw std::logic_error(text + name());
}

engine::Ref<engine::Object> AssetBundleRuntimeLoader::LoadAsset(const std::string& path, const engine::TypeInfo* type) {
  RequireHeld("AssetBundle has not been loaded : ");
  return _raw->LoadAsset(path, type);
}

bool AssetBundleRuntimeLoader::ContainsAsset(const std::string& path) const {
  RequireHeld("bundle should be loaded first :");
  return _raw->Contains(path);
}

// Looks the path up in lower case: "Assets/UI/A.prefab" is searched for as "assets/ui/a.prefab".
// The pointer refers into the table, so use it at once or copy it: unloading the bundle erases the
// entry.
const std::string* AssetBundleRuntimeLoader::FindAssetBundleNameRef(std::string_view assetPath) {
  auto& table = S().assetsNameToBundleName;
  if (IsLower(assetPath)) {
    auto it = table.find(assetPath);
    return it == table.end() ? nullptr : &it->second;
  }
  auto it = table.find(ToLower(std::string(assetPath)));
  return it == table.end() ? nullptr : &it->second;
}

std::optional<std::string> AssetBundleRuntimeLoader::FindAssetBundleName(std::string_view assetPath) {
  const std::string* n = FindAssetBundleNameRef(assetPath);
  return n ? std::optional<std::string>(*n) : std::nullopt;
}

bool AssetBundleRuntimeLoader::ContainsAsset_S(std::string_view assetPath) {
  return FindAssetBundleNameRef(assetPath) != nullptr;
}

size_t AssetBundleRuntimeLoader::AssetPathCount() { return S().assetsNameToBundleName.size(); }

std::shared_ptr<AssetBundleRuntimeLoader> AssetBundleRuntimeLoader::EnabledLoader(const std::string& fullName) {
  auto it = S().enabledLoaders.find(fullName);
  return it == S().enabledLoaders.end() ? nullptr : it->second;
}

// Loads by path alone, going from path to bundle name to loader. An unknown path logs a warning
// and gives null, whereas a path whose bundle has no enabled loader throws.
engine::Ref<engine::Object> AssetBundleRuntimeLoader::LoadAsset_S(const std::string& assetPath,
                                                                   const engine::TypeInfo* type) {
  const std::string* bundle = FindAssetBundleNameRef(assetPath);
  if (!bundle) {
    Debug::LogWarning("Can not find assetPath in cache:" + assetPath);
    return nullptr;
  }
  auto loader = EnabledLoader(*bundle);
  if (!loader) throw std::logic_error("AssetBundle has not been loaded : " + *bundle);
  if (!loader->raw()) throw std::logic_error("AssetBundle has not been loaded : " + loader->name());
  try {
    return loader->raw()->LoadAsset(assetPath, type);
  } catch (const std::exception& e) {
    // An asset that cannot be decoded loads as null; the reason is logged.
    Debug::LogException(e);
    return nullptr;
  }
}

namespace {
// Loader and path are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension.
engine::Routine AssetRequestRoutine(std::shared_ptr<AssetBundleRuntimeLoader> loader, std::string path,
                                    const engine::TypeInfo* type, Promise::PromiseResolver r) {
  try {
    if (!loader->raw()) throw std::logic_error("AssetBundle has not been loaded : " + loader->name());
    auto req = loader->raw()->LoadAssetAsync(path, type);
    while (!req->IsDone()) {
      r.UpdateProgress(static_cast<int32_t>(std::floor(req->Progress() * 100.0f)));
      co_await engine::NextFrame{};
    }
    // Rethrown so that an error stored in the request reaches the same catch block as a direct one
    // and rejects the promise. LoadAsset_S instead logs such an error and returns null.
    if (req->error()) std::rethrow_exception(req->error());
    r.Resolve(Value(req->asset()));
  } catch (...) {
    r.Reject(Value::FromError(std::current_exception()));
  }
}
}  // namespace

Promise::Ptr AssetBundleRuntimeLoader::LoadAssetPromise_S(const std::string& assetPath, const engine::TypeInfo* type) {
  const std::string* bundle = FindAssetBundleNameRef(assetPath);
  if (!bundle) return Promise::Reject(Value("unknown assetbundle for :" + assetPath));
  auto loader = EnabledLoader(*bundle);
  return Promise::Create([loader, assetPath, type](Promise::PromiseResolver r) {
    if (!loader) throw std::logic_error("AssetBundle has not been loaded");
    CoroutineRunner::Instance()->StartRoutine(AssetRequestRoutine(loader, assetPath, type, r));
  });
}

// ---- manager ----

std::shared_ptr<IAssetBundleLoader> AssetBundleManager::EnsureLoader(const std::string& name) {
  auto& infos = S().nameInfos;
  auto it = infos.find(name);
  return EnsureLoader(it != infos.end() ? it->second : AssetBundleNameInfo::CreateFromFullAssetBundleName(name));
}

// Returns the registered loader unchanged if there is one. A new loader starts without URLs or
// version, so it reads from the streaming folder until it is configured.
std::shared_ptr<IAssetBundleLoader> AssetBundleManager::EnsureLoader(const AssetBundleNameInfo& record) {
  LoaderState& s = S();
  const std::string key = ToLower(record.fullName());
  auto it = s.loaders.find(key);
  if (it != s.loaders.end()) return it->second;
  auto loader = std::make_shared<AssetBundleRuntimeLoader>(record);
  s.loaders.emplace(key, loader);
  s.nameInfos.emplace(key, record);
  return loader;
}

// Unlike EnsureLoader, this creates nothing and searches for the name exactly as given. The keys
// are lower case, so the name must be too.
std::shared_ptr<IAssetBundleLoader> AssetBundleManager::GetLoader(const std::string& name) {
  auto it = S().loaders.find(name);
  if (it == S().loaders.end()) throw std::out_of_range("The given key '" + name + "' was not present in the dictionary.");
  return it->second;
}

bool AssetBundleManager::ContainsLoader(const std::string& name) { return S().loaders.count(name) != 0; }
// The Config calls register a missing loader first, so a bundle can be configured before anything
// has asked for it.
void AssetBundleManager::ConfigUrl(const std::string& name, std::vector<std::string> urls) {
  EnsureLoader(name)->ConfigUrl(std::move(urls));
}
void AssetBundleManager::ConfigHash(const std::string& name, const Hash128& hash) { EnsureLoader(name)->ConfigHash(hash); }
void AssetBundleManager::ConfigInternalHash(const std::string& name, std::optional<Hash128> hash) {
  EnsureLoader(name)->ConfigInternalHash(hash);
}
void AssetBundleManager::ConfigVersion(const std::string& name, int32_t version) {
  EnsureLoader(name)->ConfigVersion(version);
}
// Even a query registers a loader for an unknown name; ContainsLoader is the check that leaves the
// registry as it is.
bool AssetBundleManager::IsCached(const std::string& name) { return EnsureLoader(name)->isVersionCached(); }
bool AssetBundleManager::IsLoaded(const std::string& name) { return EnsureLoader(name)->isLoaded(); }
bool AssetBundleManager::LoadFromInternalSync(const std::string& name) {
  return EnsureLoader(name)->LoadFromInternalSync();
}

// Removes the loader from the registry for good; a later EnsureLoader makes a fresh one without
// the old configuration. An unknown name is ignored.
void AssetBundleManager::Unload(const std::string& name, bool unloadAll) {
  LoaderState& s = S();
  const std::string key = ToLower(name);
  auto it = s.loaders.find(key);
  if (it == s.loaders.end()) return;
  auto loader = it->second;
  s.loaders.erase(it);
  s.nameInfos.erase(key);
  // Retire has to be called as well as Unload, because Unload returns at once when no bundle is
  // held yet, and a download in flight would otherwise still register its bundle.
  loader->Retire();
  loader->Unload(unloadAll);
}

Promise::Ptr AssetBundleManager::ReloadAsync(const std::string& name) {
  return ReloadAsync(name, ReloadOptions::DirtyOrUncached, false);
}

Promise::Ptr AssetBundleManager::ReloadAsync(const std::string& name, ReloadOptions options, bool unloadAll) {
  // The variant is parsed out of the name, so the other loaded variants are found and unloaded.
  return ReloadAsync(AssetBundleNameInfo::CreateFromFullAssetBundleName(name), options, unloadAll);
}

// Either condition is enough. A bundle that is loaded and up to date but absent from the cache
// matches through UncachedOnly alone. Options with neither bit set match nothing.
bool AssetBundleManager::IsMatchReloadOptions(const AssetBundleNameInfo& record, ReloadOptions options) {
  auto l = EnsureLoader(record);
  return (HasOption(options, ReloadOptions::DirtyOnly) && l->isLoadedVersionDirty()) ||
         (HasOption(options, ReloadOptions::UncachedOnly) && !l->isVersionCached());
}

// Resolves to false when the options call for no reload, and to true after a load that succeeded.
Promise::Ptr AssetBundleManager::ReloadAsync(const AssetBundleNameInfo& record, ReloadOptions options, bool unloadAll) {
  if (!IsMatchReloadOptions(record, options)) return Promise::Resolve(Value(false));
  auto loader = EnsureLoader(record.fullName());
  std::vector<std::shared_ptr<IAssetBundleLoader>> same;
  for (const auto& [key, l] : S().loaders) {
    if (l->bundleNameInfo().mainName == record.mainName) same.push_back(l);
  }
  // Unloads every registered variant with the same main name through the loader itself, not the
  // manager, so the loaders keep their configuration and can load again. The target must be
  // unloaded as well: while it holds a bundle, LoadAsync resolves at once without fetching the new
  // version.
  for (const auto& l : same) l->Unload(unloadAll);
  return loader->LoadAsync()->Then([](Value) { return Value(true); });
}

Promise::Ptr AssetBundleManager::ReloadBatchAsync(const std::vector<std::string>& names, ReloadOptions options) {
  // One slot per name, preset to false, so each result keeps the position of its name. If only the
  // second of three names is reloaded, the array reads false, true, false.
  auto results = std::make_shared<std::vector<bool>>(names.size(), false);
  std::vector<Promise::PromiseTask> tasks;
  for (size_t i = 0; i < names.size(); ++i) {
    // Each task is a closure that starts its reload only when called. It copies the name because
    // `names` may be gone by then.
    tasks.push_back([results, i, name = names[i], options] {
      return ReloadAsync(name, options, false)->Then([results, i](Value v) {
        (*results)[i] = v.Is<bool>() && v.As<bool>();
        return Value();
      });
    });
  }
  return Promise::Sequence(tasks)->Then([results](Value) {
    auto arr = std::make_shared<Tarn::Task::ValueArray>();
    for (bool b : *results) arr->values.emplace_back(b);
    return Value(arr);
  });
}

// Empties the tables without calling Unload on any loader; a loader that someone else still owns
// keeps its bundle.
void ResetLoaderState() {
  LoaderState& s = S();
  s.assetsNameToBundleName.clear();
  s.enabledLoaders.clear();
  s.loaders.clear();
  s.nameInfos.clear();
  s.runner = {};
}

// The base class is constructed before the null check in the body, so the pool name has to cope
// with a null type on its own.
ComponentAssetsPoolOfType::ComponentAssetsPoolOfType(std::string assetPath, const engine::TypeInfo* assetType)
    : ComponentAssetsPool<engine::Component>(std::move(assetPath),
                                             "Pool(" + (assetType ? assetType->FullName() : std::string("null")) + ")"),
      _assetType(assetType) {
  if (!assetType) throw engine::ArgumentNullError("assetType");
}

// Reuses a pooled component if there is one; otherwise loads the template by path and instantiates
// it under `parent`.
engine::Component* ComponentAssetsPoolOfType::Request(engine::Transform* parent) {
  if (Count() > 0) return VK::CommonUtils::ComponentPool<engine::Component>::Request(parent);
  auto tmpl = AssetBundleRuntimeLoader::LoadAsset_S(assetPath(), &engine::ObjectTemplate::StaticType());
  auto* t = dynamic_cast<engine::ObjectTemplate*>(tmpl.Get());
  if (!t) {
    Debug::LogError("Can not load prefab at:" + assetPath());
    return nullptr;
  }
  engine::SceneObject* made = engine::Instantiate(*t, parent);
  if (!made) return nullptr;
  for (int i = 0; i < made->ComponentCount(); ++i) {
    engine::Component* c = made->GetComponentAt(i);
    // The type is known only at run time, so the components are checked one by one. The first that
    // is of the type or derived from it is returned.
    if (c && engine::RuntimeTypeOf(*c)->IsAssignableTo(_assetType)) return c;
  }
  return nullptr;
}

}  // namespace Tarn::XAssets
