#include "platform/engine/ui/raycast.h"

#include <algorithm>
#include <climits>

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

// The filters from the graphic up: canvas groups (to one that ignores its
// parents, or a canvas that overrides sorting) and ICanvasRaycastFilters;
// every enabled rect mask above holds the point.
bool PassesFilters(Graphic* g, Vector2 sp, Camera* cam) {
  bool filtering = true;
  for (Transform* t = g->GetTransform(); t; t = t->Parent()) {
    SceneObject* o = t->GetSceneObject();
    bool ok = true, stop = false;
    ui_detail::ForEachOwn<Component>(o, [&](Component* c) {
      auto* b = dynamic_cast<Behaviour*>(c);
      if (b && !b->IsActiveAndEnabled()) return false;
      if (auto* mask = dynamic_cast<RectMask2D*>(c)) {
        if (!mask->IsRaycastLocationValid(sp, cam)) ok = false;
        return !ok;
      }
      if (!filtering) return false;
      if (auto* canvas = dynamic_cast<Canvas*>(c)) {
        if (canvas->overrideSorting()) stop = true;
      } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
        if (group->ignoreParentGroups()) stop = true;
        if (!group->blocksRaycasts()) ok = false;
      } else if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c)) {
        if (!filter->IsRaycastLocationValid(sp, cam)) ok = false;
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

struct Hit {
  Graphic* graphic;
  std::vector<int> path;
};

}  // namespace

void GraphicRaycaster::Raycast(PointerEventData& data, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->IsActiveAndEnabled()) return;
  Camera* cam = eventCamera();
  const Vector2 sp = data.position;
  static thread_local std::vector<Hit> hits;
  size_t n = 0;
  const auto& graphics = ui_detail::EnabledGraphics();
  for (size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i].Get();
    if (!g || !g->raycastTarget() || !g->IsActive() || g->canvas() != c) continue;
    if (auto* r = g->GetComponent<CanvasRenderer>(); r && r->cull()) continue;
    if (!RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), sp, cam, g->raycastPadding()))
      continue;
    if (!PassesFilters(g, sp, cam)) continue;
    if (hits.size() <= n) hits.emplace_back();
    hits[n].graphic = g;
    PathOf(g->GetTransform(), hits[n].path);
    ++n;
  }
  std::sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(n),
            [](const Hit& a, const Hit& b) { return a.path > b.path; });  // front first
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
