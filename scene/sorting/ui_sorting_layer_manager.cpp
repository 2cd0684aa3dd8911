/*
 * Keeps an ordered list of listeners for each canvas in one registry and walks that list when the
 * canvas's sorting changes. Engine objects among the listeners are watched through a life token,
 * so a destroyed one is passed over and later erased. Entries of dead canvases go when a canvas
 * without an entry is registered.
 */
#include "scene/sorting/ui_sorting_layer_manager.h"

#include <algorithm>
#include <memory>

#include "platform/engine/engine.h"

namespace {

// A listener that is also an engine object (a component) is skipped once it is destroyed.
struct Listener {
  ICanvasSortingCallback* callback = nullptr;
  // Null for a listener that is no engine object; such a one counts as alive until it is
  // unregistered.
  std::shared_ptr<engine::detail::LifeToken> life;
  bool alive() const { return !life || life->alive; }
};

struct Entry {
  const engine::Object* key = nullptr;  // the canvas's identity
  engine::Ref<engine::Canvas> canvas;
  std::vector<Listener> listeners;

  auto Find(const ICanvasSortingCallback* cb) {
    return std::find_if(listeners.begin(), listeners.end(), [cb](const Listener& l) { return l.callback == cb; });
  }
};

struct Registry {
  std::vector<Entry> entries;

  Entry* Find(const engine::Canvas* canvas) {
    // The address alone is not enough, since a new canvas may reuse a dead one's; the reference
    // must still lead to this canvas.
    for (auto& e : entries)
      if (e.key == canvas && e.canvas.Get() == canvas) return &e;
    return nullptr;
  }
  // Drops the entries of canvases that died.
  void Prune() {
    std::erase_if(entries, [](const Entry& e) { return e.canvas.IsNull(); });
  }
};

Registry& R() {
  static Registry* r = [] {
    auto* reg = new Registry();
    engine::RegisterReset([reg] { reg->entries.clear(); });
    return reg;
  }();
  return *r;
}

}  // namespace

void UISortingLayerManager::SetCanvasSortingDirty(engine::Canvas* canvas) {
  if (!canvas) return;
  Entry* e = R().Find(canvas);
  if (!e || e->listeners.empty()) return;
  std::erase_if(e->listeners, [](const Listener& l) { return !l.alive(); });
  // A callback may register or unregister, which can move the entries, so e isn't used after this
  // line. The alive check in the loop also skips a component destroyed by an earlier listener.
  const std::vector<Listener> snapshot = e->listeners;
  for (const Listener& l : snapshot)
    if (l.alive()) l.callback->OnParentCanvasSortingChanged();
}

void UISortingLayerManager::RegisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback) {
  if (!canvas || !callback) return;
  Registry& r = R();
  Entry* e = r.Find(canvas);
  if (!e) {
    // Pruned before the new entry is added, because erasing moves entries and would leave e
    // pointing at the wrong one.
    r.Prune();
    e = &r.entries.emplace_back(Entry{canvas, engine::Ref<engine::Canvas>(canvas), {}});
  }
  if (e->Find(callback) != e->listeners.end()) return;
  // A cross-cast to see whether the listener is also an engine object; null means it is stored
  // without a token.
  auto* object = dynamic_cast<engine::Object*>(callback);
  e->listeners.push_back(Listener{callback, object ? object->LifeHandle() : nullptr});
}

bool UISortingLayerManager::UnregisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback) {
  Entry* e = canvas ? R().Find(canvas) : nullptr;
  if (!e) return false;
  auto it = e->Find(callback);
  if (it == e->listeners.end()) return false;
  e->listeners.erase(it);
  return true;
}

std::vector<ICanvasSortingCallback*> UISortingLayerManager::GetCanvasSortingCallbacks(engine::Canvas* canvas) {
  Entry* e = canvas ? R().Find(canvas) : nullptr;
  std::vector<ICanvasSortingCallback*> out;
  if (e)
    for (const Listener& l : e->listeners)
      if (l.alive()) out.push_back(l.callback);
  return out;
}
