/*
 * Keeps pieces findable by name while the least recently set Auto pages can be destroyed. Set
 * files a piece in the name map and an Auto page in the LRU list as well, whose removal notice
 * returns to OnElementRemove. A page destroyed on eviction keeps its map entry until ContainsKey,
 * which Get also uses, finds it dead.
 */
#include "ui/scenes/ui_cache.h"

#include <algorithm>

#include "platform/engine/objects/scene_object.h"

UICache::UICache(int capacity) : _lruCache(std::max(capacity, 1)), _capacity(std::max(capacity, 1)) {
  _lruCache.SubscribeElementRemove(engine::Delegate<void(engine::Ref<UIPage>)>::Keyed(
      this, [this](engine::Ref<UIPage> page) { OnElementRemove(std::move(page)); }));
}

void UICache::set_capacity(int value) {
  _capacity = std::max(value, 1);
  _lruCache.set_capacity(_capacity);
}

bool UICache::ContainsKey(const std::string& key) {
  auto it = _normalCache.find(key);
  if (it == _normalCache.end()) return false;
  if (it->second) return true;
  _normalCache.erase(it);
  _lruCache.Remove(key);
  return false;
}

std::unordered_set<std::string> UICache::KeySet() const {
  std::unordered_set<std::string> keys;
  for (const auto& [k, v] : _normalCache) keys.insert(k);
  return keys;
}

void UICache::Set(const std::string& key, UIAssembly* piece) {
  _normalCache.insert_or_assign(key, engine::Ref<UIAssembly>(piece));
  auto* page = dynamic_cast<UIPage*>(piece);
  if (page && page->unloadStrategy() == UIPage::UnloadStrategy::Auto) {
    // Must precede the insertion below, which can evict and so run OnElementRemove before it
    // returns.
    _reinserts = 0;
    _lruCache.Set(key, engine::Ref<UIPage>(page));
  }
}

UIAssembly* UICache::Get(const std::string& key) { return ContainsKey(key) ? _normalCache[key].Get() : nullptr; }

void UICache::MoveToAnotherCache(const std::string& key, UICache& other) {
  UIAssembly* piece = Get(key);
  _normalCache.erase(key);
  // Without notice, because OnElementRemove would destroy an inactive page that is only changing
  // caches.
  _lruCache.RemoveWithoutNotify(key);
  other.Set(key, piece);
}

void UICache::OnElementRemove(engine::Ref<UIPage> ref) {
  UIPage* page = ref.Get();
  if (!page || page->unloadStrategy() != UIPage::UnloadStrategy::Auto) return;
  if (!page->GetSceneObject()->ActiveInHierarchy()) {
    engine::Destroy(page->GetSceneObject());
    return;
  }
  // Still active: back in as the most recent entry. Once every entry has been tried in this
  // pass, it goes back in over the capacity and the cycle ends.
  if (++_reinserts > _lruCache.capacity()) {
    // With capacity 2 and A, B, C all active, setting C evicts A, its return evicts B, and that
    // return evicts C. The third count exceeds 2, so C goes back as a third entry under a briefly
    // raised capacity.
    int cap = _lruCache.capacity();
    _lruCache.set_capacity(_lruCache.size() + 1);
    _lruCache.Set(page->Name(), ref);
    _lruCache.set_capacity(cap);
    return;
  }
  _lruCache.Set(page->Name(), ref);
}
