#pragma once
// UICache: UI pieces by name, with the pages whose unload strategy is Auto in
// a least-recently-used list. A page evicted from the list is destroyed when
// its object is inactive; an active one goes back in as the most recent entry,
// which evicts the next one instead. When one pass has found every page still
// active, the page goes back in over the capacity and the cycle ends: nothing
// is released until a later Set finds an inactive page.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/objects/object.h"
#include "ui/scenes/lru_cache.h"
#include "ui/scenes/ui_page.h"

class UICache {
 public:
  explicit UICache(int capacity = 10);
  UICache(const UICache&) = delete;
  UICache& operator=(const UICache&) = delete;

  int capacity() const { return _capacity; }
  // Never below 1; passed on to the LRU list (which does not evict on a change).
  void set_capacity(int value);

  // False when absent; a dead piece is dropped (with notification from the LRU list).
  bool ContainsKey(const std::string& key);
  std::unordered_set<std::string> KeySet() const;
  void Set(const std::string& key, UIAssembly* piece);
  // The live piece, or null; does not change the LRU order.
  UIAssembly* Get(const std::string& key);
  void MoveToAnotherCache(const std::string& key, UICache& other);
  int lruCount() const { return _lruCache.size(); }

 private:
  void OnElementRemove(engine::Ref<UIPage> page);

  std::unordered_map<std::string, engine::Ref<UIAssembly>> _normalCache;
  LRUCache<std::string, engine::Ref<UIPage>> _lruCache;
  int _capacity = 10;
  int _reinserts = 0;
};
