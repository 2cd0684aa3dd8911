#pragma once
// The page manager (class-wide): the page cache (page name to live page), one
// shared in-flight load per page name, the page configurations read by the
// scenes' stack rules, and the one pluggable page loader. A page's object is
// named after the page name it was loaded for, so page name, object name and
// page ID are one string.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/promise/promise.h"
#include "platform/engine/objects/object.h"
#include "ui/scenes/ui_page_config_list.h"

class UIPage;

class UIPageManager {
 public:
  using Promise = Tarn::Task::Promise;
  class PageAssetLoader {
   public:
    virtual ~PageAssetLoader() = default;
    // A promise of a new page instance.
    virtual Promise::Ptr LoadAsync(const std::string& pageName) = 0;
    // A new page instance, or null.
    virtual UIPage* Load(const std::string& pageName) = 0;
  };
  using PagePrepared = std::function<void(UIPage*)>;
  static constexpr const char* NoLoaderMessage = "PageAssetLoader need to be registered before you call load";

  // The last registration wins.
  static void RegisterLoader(std::shared_ptr<PageAssetLoader> loader);
  // Adds every configuration of the list; a later one of the same page name replaces the earlier.
  static void RegisterPageConfigs(const UIPageConfigList& configs);
  // The configuration, or null.
  static const UIPageConfigList::UIPageConfig* GetPageConfig(const std::string& pageName);
  // The page's pushable flag; true without a configuration.
  static bool IsPushable(const std::string& pageName);

  // The cached live page, or null; a dead or departing entry is dropped.
  static UIPage* Get(const std::string& pageName);
  // Caches the page under its object name; a live page already cached under that name is a
  // duplicate-key error (the cached page stays). onPagePrepared hears the page once it woke.
  static void AddToCache(UIPage* page);
  // The cached page, or a new one through the loader's Load (null when it gives none).
  // Does not look at the in-flight loads.
  static UIPage* Load(const std::string& pageName);
  // A promise of the page: resolved at once from the cache, the in-flight promise of the
  // name, or a new load through the loader.
  static Promise::Ptr LoadAsync(const std::string& pageName);
  // The cached pages (live ones), by name.
  static std::vector<UIPage*> pages();
  static int inFlightCount();

  static const PagePrepared& onPagePrepared();
  static void set_onPagePrepared(PagePrepared hook);

  static const engine::TypeInfo& RegisterType();

 private:
  static void Prepared(UIPage* page);
};
