#include "platform/engine/ui/raycast.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layers.h"
#include "platform/engine/ui/mask.h"

namespace engine {

// ---- RectTransformUtility ----

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 sp, Camera*,
                                                              Vector2& local) {
  if (!rect) return false;
  const Vector3 p = rect->InverseTransformPoint({sp.x, sp.y, 0.0f});
  local = {p.x, p.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 sp, Camera* cam,
                                                        Vector4 pad) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, sp, cam, local)) return false;
  const Rect r = rect->GetRect();
  return local.x >= r.x + pad.x && local.x <= r.x + r.width - pad.z && local.y >= r.y + pad.y &&
         local.y <= r.y + r.height - pad.w;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera*, Vector3 world) { return {world.x, world.y}; }

void RectTransformUtility::RegisterType() {
  TypeBuilder<RectTransformUtility>("TarnEngine.RectTransformUtility")
      .Assembly(TypeRegistry::kEngineAssembly)
      .StaticMethod("RectangleContainsScreenPoint",
                    [](const RectTransform* r, Vector2 sp, Camera* cam) {
                      return RectTransformUtility::RectangleContainsScreenPoint(r, sp, cam);
                    })
      .StaticMethod("WorldToScreenPoint", &RectTransformUtility::WorldToScreenPoint)
      .Done();
}

// ---- raycasters ----

void BaseRaycaster::Raycast(PointerEventData&, std::vector<RaycastResult>&) {}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->sortingOrder();
  return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->rootCanvas()->sortingOrder();
  return BaseRaycaster::renderOrderPriority();
}

namespace {

// ---- component kinds ----

// What the raycast needs to know of a component's class, found once per
// class with dynamic casts and then looked up by its type_info.
enum Kind : uint8_t {
  kBehaviour = 1,
  kRectMask = 2,
  kCanvas = 4,
  kGroup = 8,
  kFilter = 16,
  kRenderer = 32,
};

class KindTable {
 public:
  uint8_t Of(Component* c) {
    const std::type_info* type = &typeid(*c);
    size_t h = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
    for (size_t probe = 0; probe < kSlots; ++probe, h = (h + 1) & (kSlots - 1)) {
      Slot& slot = slots_[h];
      if (slot.type == type) return slot.kind;
      if (!slot.type) {
        slot.type = type;
        slot.kind = Classify(c);
        return slot.kind;
      }
    }
    return Classify(c);  // a full table: no caching
  }

 private:
  static uint8_t Classify(Component* c) {
    uint8_t k = 0;
    if (dynamic_cast<Behaviour*>(c)) k |= kBehaviour;
    if (dynamic_cast<RectMask2D*>(c)) k |= kRectMask;
    if (dynamic_cast<Canvas*>(c)) k |= kCanvas;
    if (dynamic_cast<CanvasGroup*>(c)) k |= kGroup;
    if (dynamic_cast<ICanvasRaycastFilter*>(c)) k |= kFilter;
    if (dynamic_cast<CanvasRenderer*>(c)) k |= kRenderer;
    return k;
  }
  static constexpr size_t kSlots = 256;
  struct Slot {
    const std::type_info* type = nullptr;
    uint8_t kind = 0;
  };
  Slot slots_[kSlots];
};

KindTable& Kinds() {
  static thread_local KindTable table;
  return table;
}

// The first canvas renderer on the object, as GetComponent finds it.
CanvasRenderer* RendererOf(const SceneObject* o) {
  CanvasRenderer* out = nullptr;
  KindTable& kinds = Kinds();
  ui_detail::ForEachOwn<Component>(o, [&](Component* c) {
    if (!(kinds.Of(c) & kRenderer)) return false;
    out = static_cast<CanvasRenderer*>(c);
    return true;
  });
  return out;
}

// The filters from the graphic up: canvas groups (to one that ignores its
// parents, or a canvas that overrides sorting) and ICanvasRaycastFilters;
// every enabled rect mask above holds the point.
bool PassesFilters(Graphic* g, Vector2 sp, Camera* cam) {
  KindTable& kinds = Kinds();
  bool filtering = true;
  for (Transform* t = g->GetTransform(); t; t = t->Parent()) {
    SceneObject* o = t->GetSceneObject();
    bool ok = true, stop = false;
    ui_detail::ForEachOwn<Component>(o, [&](Component* c) {
      const uint8_t kind = kinds.Of(c);
      if ((kind & kBehaviour) && !static_cast<Behaviour*>(c)->IsActiveAndEnabled()) return false;
      if (kind & kRectMask) {
        if (!static_cast<RectMask2D*>(c)->IsRaycastLocationValid(sp, cam)) ok = false;
        return !ok;
      }
      if (!filtering) return false;
      if (kind & kCanvas) {
        if (static_cast<Canvas*>(c)->overrideSorting()) stop = true;
      } else if (kind & kGroup) {
        auto* group = static_cast<CanvasGroup*>(c);
        if (group->ignoreParentGroups()) stop = true;
        if (!group->blocksRaycasts()) ok = false;
      } else if (kind & kFilter) {
        if (!dynamic_cast<ICanvasRaycastFilter*>(c)->IsRaycastLocationValid(sp, cam)) ok = false;
      }
      return !ok;
    });
    if (!ok) return false;
    if (stop) filtering = false;
  }
  return true;
}

// Sibling indices from the root down: draw order is their lexicographic order.
void PathOf(const Transform* t, std::vector<int>& out) {
  out.clear();
  for (; t; t = t->Parent()) out.push_back(t->GetSiblingIndex());
  std::reverse(out.begin(), out.end());
}

// ---- what raycasts keep of the graphics ----

// One enabled graphic as the raycasts saw it: its world-to-local mapping,
// rect and facing, valid while the largest change stamp along its transform
// chain is `stamp`, and its place in the draw order of the hierarchy under
// `order_root`, valid while the hierarchy count is `order_epoch`.
struct Entry {
  std::shared_ptr<detail::LifeToken> life;  // the graphic's; held, so its address names only that graphic
  const Transform* transform = nullptr;
  const RectTransform* rect = nullptr;  // null: a plain transform, never hit
  uint64_t stamp = 0;
  // An axis-aligned mapping: local = (ax * x + bx, ay * y + by), the same
  // numbers the full matrix gives for a point of the screen plane.
  bool axis_aligned = false;
  float ax = 0.0f, bx = 0.0f, ay = 0.0f, by = 0.0f;
  Rect local_rect;
  Vector3 forward;
  uint64_t order_epoch = 0;
  const Transform* order_root = nullptr;
  uint32_t order = 0;
  Matrix4x4 to_local;
};

// The largest change stamp from a transform up to its root; the parent's
// part is kept for the next sibling of the same parent.
struct ChainMemo {
  const Transform* parent = nullptr;
  uint64_t parent_stamp = 0;
  uint64_t count = 0;  // the change count it was taken at

  uint64_t Of(const Transform* t) {
    const Transform* p = t->Parent();
    if (!p) return t->changeStamp();
    const uint64_t now = Transform::changeCount();
    if (p != parent || count != now) {
      parent = p;
      count = now;
      parent_stamp = 0;
      for (const Transform* a = p; a; a = a->Parent()) parent_stamp = std::max(parent_stamp, a->changeStamp());
    }
    return std::max(t->changeStamp(), parent_stamp);
  }
};

void Compute(Entry& e, uint64_t stamp) {
  e.stamp = stamp;
  if (!e.rect) return;
  e.to_local = e.rect->WorldToLocalMatrix();
  e.local_rect = e.rect->GetRect();
  e.forward = e.rect->Forward();
  const Matrix4x4& m = e.to_local;
  // A point (x, y, 0): the other terms of MultiplyPoint3x4 are exact zeros.
  e.axis_aligned = m(0, 1) == 0.0f && m(1, 0) == 0.0f && std::isfinite(m(0, 2)) && std::isfinite(m(1, 2));
  e.ax = m(0, 0);
  e.bx = m(0, 3);
  e.ay = m(1, 1);
  e.by = m(1, 3);
}

struct Hit {
  Graphic* graphic;
  uint32_t entry;  // index into the entries, and into the enabled list when it was hit
};

// The entries, one per enabled graphic in the enabled list's order, kept in
// step with that list as raycasts walk it; with the scratch of a raycast.
class RaycastCache {
 public:
  std::vector<Entry> entries;
  uint64_t seen_changes = ~uint64_t{0};
  std::vector<Hit> hits;
  ChainMemo memo;

  // The entry for enabled graphic `i`: reused when it is that graphic's,
  // else found a few places on (the graphics between left the list), else new.
  Entry& At(size_t i, const Ref<Graphic>& ref, Graphic* g) {
    const detail::LifeToken* life = ref.Life().get();
    if (i < entries.size() && entries[i].life.get() == life) return entries[i];
    const size_t end = std::min(entries.size(), i + kLookAhead);
    for (size_t j = i + 1; j < end; ++j) {
      if (entries[j].life.get() != life) continue;
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.begin() + static_cast<std::ptrdiff_t>(j));
      index_dirty = true;
      return entries[i];
    }
    Entry e;
    e.life = ref.Life();
    e.transform = g->GetTransform();
    e.rect = g->rectTransform();
    Compute(e, memo.Of(e.transform));
    index_dirty = true;
    if (i < entries.size()) {
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), std::move(e));
    } else {
      entries.resize(i);
      entries.push_back(std::move(e));
    }
    return entries[i];
  }

  // Gives the hits' entries their draw order, from one walk of the canvas's
  // hierarchy. False when a hit lies outside that hierarchy.
  bool Order(const Transform* canvas) {
    const uint64_t epoch = Transform::hierarchyCount();
    const Transform* root = canvas->Root();
    auto ranked = [&](const Hit& h) {
      const Entry& e = entries[h.entry];
      return e.order_epoch == epoch && e.order_root == root;
    };
    if (std::all_of(hits.begin(), hits.end(), ranked)) return true;
    if (index_dirty) {
      index.clear();
      for (uint32_t k = 0; k < entries.size(); ++k)
        if (entries[k].rect) index.emplace_back(entries[k].transform, k);
      std::sort(index.begin(), index.end());
      index_dirty = false;
    }
    // Pre-order over the whole hierarchy of the canvas's root: the order of
    // the sibling-index paths from the root, parents before their children.
    uint32_t next = 0;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
      const Transform* t = stack.back();
      stack.pop_back();
      const uint32_t order = next++;
      auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(t, uint32_t{0}));
      for (; it != index.end() && it->first == t; ++it) {
        entries[it->second].order = order;
        entries[it->second].order_epoch = epoch;
        entries[it->second].order_root = root;
      }
      for (int c = t->ChildCount(); c-- > 0;) stack.push_back(t->GetChild(c));
    }
    return std::all_of(hits.begin(), hits.end(), ranked);
  }

  // Drops the entries past the enabled list's end.
  void Trim(size_t count) {
    if (entries.size() <= count) return;
    entries.resize(count);
    index_dirty = true;
  }

 private:
  static constexpr size_t kLookAhead = 8;
  bool index_dirty = true;
  std::vector<std::pair<const Transform*, uint32_t>> index;
  std::vector<const Transform*> stack;
};

RaycastCache& Cache() {
  static thread_local RaycastCache cache;
  return cache;
}

bool Contains(const Rect& r, Vector2 local, Vector4 pad) {
  return local.x >= r.x + pad.x && local.x <= r.x + r.width - pad.z && local.y >= r.y + pad.y &&
         local.y <= r.y + r.height - pad.w;
}

}  // namespace

void GraphicRaycaster::Raycast(PointerEventData& data, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->IsActiveAndEnabled()) return;
  Camera* cam = eventCamera();
  const Vector2 sp = data.position;
  const bool plane_point = std::isfinite(sp.x) && std::isfinite(sp.y);
  const Vector3 view = cam ? cam->GetTransform()->Forward() : Vector3::Forward();
  RaycastCache& cache = Cache();
  std::vector<Hit>& hits = cache.hits;
  hits.clear();
  const uint64_t seen = cache.seen_changes;
  const uint64_t start = Transform::changeCount();
  const auto& graphics = ui_detail::EnabledGraphics();
  // By index, re-reading the list: a filter may enable or disable graphics.
  for (size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i].Get();
    if (!g) continue;
    Entry& e = cache.At(i, graphics[i], g);
    if (!e.rect) continue;
    if (Transform::changeCount() != seen) {
      const uint64_t stamp = cache.memo.Of(e.transform);
      if (stamp != e.stamp) Compute(e, stamp);
    }
    Vector2 local;
    if (e.axis_aligned && plane_point) {
      local = {e.ax * sp.x + e.bx, e.ay * sp.y + e.by};
    } else {
      const Vector3 p = e.to_local.MultiplyPoint3x4({sp.x, sp.y, 0.0f});
      local = {p.x, p.y};
    }
    if (!Contains(e.local_rect, local, g->raycastPadding())) continue;
    if (!g->raycastTarget() || !g->IsActive() || g->canvas() != c) continue;
    if (CanvasRenderer* r = RendererOf(g->GetSceneObject()); r && r->cull()) continue;
    // Facing away from the camera: seen from behind.
    if (ignore_reversed_ && Vector3::Dot(view, e.forward) <= 0.0f) continue;
    if (!PassesFilters(g, sp, cam)) continue;
    hits.push_back({g, static_cast<uint32_t>(i)});
  }
  cache.seen_changes = start;
  const size_t n = hits.size();
  if (n > 1) {
    if (cache.Order(c->GetTransform())) {
      const std::vector<Entry>& entries = cache.entries;
      std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {  // front first
        const uint32_t oa = entries[a.entry].order, ob = entries[b.entry].order;
        return oa != ob ? oa > ob : a.entry < b.entry;
      });
    } else {
      // A graphic outside its canvas's hierarchy: order by the paths themselves.
      static thread_local std::vector<int> pa, pb;
      std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        PathOf(a.graphic->GetTransform(), pa);
        PathOf(b.graphic->GetTransform(), pb);
        return pa != pb ? pa > pb : a.entry < b.entry;
      });
    }
  }
  cache.Trim(graphics.size());
  for (size_t k = 0; k < n; ++k) {
    RaycastResult r;
    r.gameObject = Ref<SceneObject>(hits[k].graphic->GetSceneObject());
    r.module = Ref<BaseRaycaster>(this);
    r.index = static_cast<int>(results.size());
    r.depth = static_cast<int>(n - 1 - k);
    r.sortingLayer = c->sortingLayerID();
    r.sortingOrder = c->sortingOrder();
    r.screenPosition = sp;
    results.push_back(std::move(r));
  }
}

// ---- EventSystem::RaycastAll ----

void EventSystem::RaycastAll(PointerEventData& data, std::vector<RaycastResult>& results) {
  results.clear();
  for (BaseRaycaster* r : BaseRaycaster::AllEnabled())
    if (r->IsActive()) r->Raycast(data, results);
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
      Camera* ca = ma->eventCamera();
      Camera* cb = mb->eventCamera();
      if (ca && cb && ca->Depth() != cb->Depth()) return ca->Depth() > cb->Depth();
      if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
      if (ma->renderOrderPriority() != mb->renderOrderPriority())
        return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer)
      return SortingLayer::GetLayerValueFromID(a.sortingLayer) > SortingLayer::GetLayerValueFromID(b.sortingLayer);
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (ma == mb && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

const TypeInfo& RaycastResult::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<RaycastResult>("TarnEngine.EventSystems.RaycastResult")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("gameObject", &RaycastResult::gameObject)
        .Field("distance", &RaycastResult::distance)
        .Field("index", &RaycastResult::index)
        .Field("depth", &RaycastResult::depth)
        .Field("sortingLayer", &RaycastResult::sortingLayer)
        .Field("sortingOrder", &RaycastResult::sortingOrder)
        .Field("screenPosition", &RaycastResult::screenPosition)
        .ReadOnly("isValid", &RaycastResult::isValid)
        .Done();
  }();
  return t;
}

}  // namespace engine
