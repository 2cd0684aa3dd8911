#include "scene/sorting/ui_sorting_layer_manager.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace {

struct Entry {
  const engine::Object* key = nullptr;  // the canvas's identity
  engine::Ref<engine::Canvas> canvas;
  std::vector<ICanvasSortingCallback*> listeners;
};

struct Registry {
  std::vector<Entry> entries;

  Entry* Find(const engine::Canvas* canvas) {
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
  const std::vector<ICanvasSortingCallback*> snapshot = e->listeners;
  for (ICanvasSortingCallback* cb : snapshot) cb->OnParentCanvasSortingChanged();
}

void UISortingLayerManager::RegisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback) {
  if (!canvas || !callback) return;
  Registry& r = R();
  Entry* e = r.Find(canvas);
  if (!e) {
    r.Prune();
    e = &r.entries.emplace_back(Entry{canvas, engine::Ref<engine::Canvas>(canvas), {}});
  }
  if (std::find(e->listeners.begin(), e->listeners.end(), callback) == e->listeners.end())
    e->listeners.push_back(callback);
}

bool UISortingLayerManager::UnregisterCanvasSortingCallback(engine::Canvas* canvas, ICanvasSortingCallback* callback) {
  Entry* e = canvas ? R().Find(canvas) : nullptr;
  if (!e) return false;
  auto it = std::find(e->listeners.begin(), e->listeners.end(), callback);
  if (it == e->listeners.end()) return false;
  e->listeners.erase(it);
  return true;
}

std::vector<ICanvasSortingCallback*> UISortingLayerManager::GetCanvasSortingCallbacks(engine::Canvas* canvas) {
  Entry* e = canvas ? R().Find(canvas) : nullptr;
  return e ? e->listeners : std::vector<ICanvasSortingCallback*>();
}
