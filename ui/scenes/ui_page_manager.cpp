/*
 * Loads pages by name, keeps one live page per name and reports each cached page once it has run
 * Awake. Load and LoadAsync look in the cache first, then ask the registered loader, name the new
 * object after the request and pass it to AddToCache, which leads to the onPagePrepared hook.
 * Loader, cache, running loads, configurations and hook sit in one shared state that an engine
 * reset empties. A loader must be registered before either load call, or they throw.
 */
#include "ui/scenes/ui_page_manager.h"

#include "logging/ulog/ulog_system.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"
#include "ui/scenes/script_hook.h"
#include "ui/scenes/ui_page.h"

using Tarn::Task::Promise;
using engine::Value;

namespace {

// cachedPages is an ordered map, which gives pages() its order by name. pageLoadingActions lets
// requests for a page that is still loading share one promise.
struct ManagerState {
  std::shared_ptr<UIPageManager::PageAssetLoader> loader;
  std::map<std::string, engine::Ref<UIPage>> cachedPages;
  std::unordered_map<std::string, Promise::Ptr> pageLoadingActions;
  std::unordered_map<std::string, UIPageConfigList::UIPageConfig> pageConfigMap;
  UIPageManager::PagePrepared onPagePrepared;
};

ManagerState& State() {
  static auto* s = [] {
    auto* m = new ManagerState();
    // Assigning a fresh state keeps the object's address, so a reference obtained from State()
    // stays valid across a reset although its contents are gone.
    engine::RegisterReset([m] { *m = ManagerState(); });
    return m;
  }();
  return *s;
}

ULogSystem::Logger& Logger() {
  static ULogSystem::Logger* logger = &ULogSystem::GetLogger("UIPageManager");
  return *logger;
}

// A page waiting for the end of the frame after Destroy() still exists but does not count as live,
// so its name can already be given to a new page.
bool Live(const UIPage* p) { return p && p->IsAlive() && !p->aboutToDestroy(); }

Value Error(const std::string& text) { return Value::FromError(std::make_exception_ptr(engine::Exception(text))); }

}  // namespace

void UIPageManager::RegisterLoader(std::shared_ptr<PageAssetLoader> loader) { State().loader = std::move(loader); }

void UIPageManager::RegisterPageConfigs(const UIPageConfigList& configs) {
  auto& map = State().pageConfigMap;
  // A later list wins for a page name already present. The map keeps copies, so it does not depend
  // on the asset staying loaded.
  for (const auto& c : configs.pages()) map.insert_or_assign(c.pageName, c);
}

// The pointer leads into the shared map: registering the same name again changes what it shows,
// and an engine reset ends its validity.
const UIPageConfigList::UIPageConfig* UIPageManager::GetPageConfig(const std::string& pageName) {
  auto& map = State().pageConfigMap;
  auto it = map.find(pageName);
  return it == map.end() ? nullptr : &it->second;
}

// A page without a configuration counts as pushable.
bool UIPageManager::IsPushable(const std::string& pageName) {
  const auto* c = GetPageConfig(pageName);
  return !c || c->pushable;
}

UIPage* UIPageManager::Get(const std::string& pageName) {
  auto& cache = State().cachedPages;
  auto it = cache.find(pageName);
  if (it == cache.end()) return nullptr;
  UIPage* p = it->second.Get();
  if (Live(p)) return p;
  // A dead entry is removed when it is met, so a plain lookup can change the cache.
  cache.erase(it);
  return nullptr;
}

void UIPageManager::Prepared(UIPage* page) {
  if (Logger().IsLogEnable()) Logger().LogFormat("Page Prepated: {0}", page->Name());
  ui_scenes_detail::CallHook(State().onPagePrepared, page);
}

// The key is the object's name at this moment; a later rename does not move the entry. A null page
// throws, and so does a name held by a live page, even this same one, while a dead entry gives
// way.
void UIPageManager::AddToCache(UIPage* page) {
  if (!page) throw engine::ArgumentNullError("page");
  auto& cache = State().cachedPages;
  const std::string name = page->Name();
  auto it = cache.find(name);
  if (it != cache.end()) {
    if (Live(it->second.Get()))
      throw engine::ArgumentError("An item with the same key has already been added. Key: " + name);
    cache.erase(it);
  }
  cache.emplace(name, engine::Ref<UIPage>(page));
  // The page is already in the cache here, so the hook can find it through Get. For a page that is
  // awake the hook runs before AddToCache returns.
  if (page->hasAwake()) {
    Prepared(page);
    return;
  }
  // The listener looks the page up again through this reference when Awake fires, so a destroyed
  // page is not handed to the hook.
  engine::Ref<UIPage> ref(page);
  page->Once(UIAssembly::UIEventType::Awake, UIAssembly::Listener::Owned(page, 0, [ref](const UIAssembly::Options&) {
               if (UIPage* p = ref.Get()) Prepared(p);
             }));
}

// The loader is checked before the cache, so without one this throws even for a cached page. Null
// means that the loader gave no live page.
UIPage* UIPageManager::Load(const std::string& pageName) {
  auto& s = State();
  if (!s.loader) throw engine::InvalidOperationError(NoLoaderMessage);
  if (UIPage* cached = Get(pageName)) return cached;
  UIPage* page = s.loader->Load(pageName);
  if (!page || !page->IsAlive()) return nullptr;
  // Has to come before AddToCache, which takes its key from the object's name; otherwise
  // Get(pageName) would miss the page.
  page->GetSceneObject()->SetName(pageName);
  AddToCache(page);
  return page;
}

Promise::Ptr UIPageManager::LoadAsync(const std::string& pageName) {
  auto& s = State();
  if (!s.loader) throw engine::InvalidOperationError(NoLoaderMessage);
  if (UIPage* cached = Get(pageName)) return Promise::Resolve(Value(engine::Ref<engine::Object>(cached)));
  // A second request for a page still loading gets the first one's promise and does not start
  // another load.
  auto inflight = s.pageLoadingActions.find(pageName);
  if (inflight != s.pageLoadingActions.end()) return inflight->second;
  Promise::Ptr chained = s.loader->LoadAsync(pageName)->Then(
      [pageName](Value v) -> Value {
        // Removed before the result is judged, so that after a failure below the next request
        // starts a new load.
        State().pageLoadingActions.erase(pageName);
        const auto* ref = v.TryGet<engine::Ref<engine::Object>>();
        // A value that is no object reference, an object that is no UIPage and a dead page all end
        // in the same rejection.
        auto* page = ref ? dynamic_cast<UIPage*>(ref->Get()) : nullptr;
        if (!page || !page->IsAlive()) return Value(Promise::Reject(Error("page loaded is null")));
        // A Load of the same name may have filled the cache while this load was running. The
        // cached page wins, the late one is destroyed, and the caller receives the cached one.
        if (UIPage* cached = Get(pageName); cached && cached != page) {
          engine::Debug::LogWarning("Page already exists in cache. destroy duplicate loaded page :" + pageName);
          engine::Destroy(page->GetSceneObject());
          return Value(engine::Ref<engine::Object>(cached));
        }
        page->GetSceneObject()->SetName(pageName);
        // Skipped when the loader returned the very page that is cached, since AddToCache would
        // throw on its name.
        if (!Get(pageName)) AddToCache(page);
        return Value(engine::Ref<engine::Object>(page));
      },
      [pageName](Value e) -> Value {
        State().pageLoadingActions.erase(pageName);
        return Value(Promise::Reject(e));
      });
  s.pageLoadingActions[pageName] = chained;
  return chained;
}

// Passes over dead entries but leaves them in the map, unlike Get.
std::vector<UIPage*> UIPageManager::pages() {
  std::vector<UIPage*> out;
  for (auto& [name, ref] : State().cachedPages)
    if (UIPage* p = ref.Get(); Live(p)) out.push_back(p);
  return out;
}

int UIPageManager::inFlightCount() { return static_cast<int>(State().pageLoadingActions.size()); }

const UIPageManager::PagePrepared& UIPageManager::onPagePrepared() { return State().onPagePrepared; }
void UIPageManager::set_onPagePrepared(PagePrepared hook) { State().onPagePrepared = std::move(hook); }

// Gives scripts the static calls by name. A null configuration list is ignored, and a page without
// a configuration yields an empty value.
const engine::TypeInfo& UIPageManager::RegisterType() {
  UIPageConfigList::RegisterType();
  static const engine::TypeInfo& t =
      engine::TypeBuilder<UIPageManager>("UIPageManager")
          .StaticMethod("RegisterPageConfigs", [](UIPageConfigList* l) { if (l) RegisterPageConfigs(*l); },
                        {"configs"})
          .StaticMethod("GetPageConfig",
                        [](std::string name) -> Value {
                          const auto* c = GetPageConfig(name);
                          return c ? Value::Box(*c) : Value();
                        },
                        {"pageName"})
          .StaticMethod("Get", [](std::string name) { return Get(name); }, {"pageName"})
          .StaticMethod("AddToCache", [](UIPage* page) { AddToCache(page); }, {"page"})
          .StaticMethod("Load", [](std::string name) { return Load(name); }, {"pageName"})
          .StaticMethod("LoadAsync", [](std::string name) { return LoadAsync(name); }, {"pageName"})
          // Scripts assign a function (nil clears) and read back the one they set.
          .StaticProperty("onPagePrepared",
                          [] { return ui_scenes_detail::HookValue<ui_scenes_detail::ScriptHook<UIPage*>>(onPagePrepared()); },
                          [](ui_scenes_detail::ScriptFn f) { set_onPagePrepared(ui_scenes_detail::HookOf<UIPage*>(std::move(f))); })
          .Done();
  return t;
}
