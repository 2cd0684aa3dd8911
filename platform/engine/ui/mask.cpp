/*
 * Clips maskable graphics to the rect masks over them and answers queries about masks and canvases
 * up the transform chain. Rect masks count themselves in and out of a shared state as they are
 * enabled and disabled, and the clipping pass reads that count to skip idle frames. For each
 * active maskable graphic the pass finds the nearest active mask, cuts its rect by the masks
 * further up, and hands the result to the graphic's canvas renderer. Clip rects are computed from
 * the current transforms on demand and not stored here.
 */
#include "platform/engine/ui/mask.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

namespace {

// Both fields must be at rest before the pass may be skipped: the flag buys one more pass after
// the last mask goes, to undo its clipping.
struct MaskState {
  int enabled_masks = 0;   // rect masks enabled now
  bool clipped = false;    // the last pass clipped something
};

MaskState& State() {
  static MaskState s;
  // A static initializer runs once, so the reset callback is registered on the first call only.
  static const int reset = RegisterReset([] { s = MaskState(); });
  (void)reset;
  return s;
}

RectMask2D* NearestRectMask(const Transform* t) {
  for (; t; t = t->Parent()) {
    RectMask2D* found = nullptr;
    ui_detail::ForEachOwn<RectMask2D>(t->GetSceneObject(), [&](RectMask2D* m) {
      if (m->IsActive()) found = m;
      return found != nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

// The rect of `rt` less `pad`, in `space`'s local coordinates.
Rect RectIn(const RectTransform* rt, const Transform* space, Vector4 pad) {
  Vector3 c[4];
  rt->GetWorldCorners(c);
  // Bounds start inverted so the first corner replaces them. A rotated rect yields its
  // axis-aligned bounding box, which is larger than the rect itself.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& w : c) {
    const Vector3 p = space ? space->InverseTransformPoint(w) : w;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Corners spanning 0 to 100 in x with left 10 and right 20 give x 10, width 70. Insets wider
  // than the rect give width 0, not a negative one.
  return {x0 + pad.x, y0 + pad.y, std::max(0.0f, (x1 - pad.z) - (x0 + pad.x)),
          std::max(0.0f, (y1 - pad.w) - (y0 + pad.y))};
}

// Disjoint rects give zero size: spans 0 to 50 and 80 to 100 yield x 80, width 0. Further cuts
// keep it empty.
Rect Intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The clip rect of a mask in its root canvas's space, cut by the masks above.
Rect ClipRect(const RectMask2D* m) {
  Canvas* c = Canvas::FindNearest(m->GetTransform());
  const Transform* space = c ? c->rootCanvas()->GetTransform() : nullptr;
  Rect r = RectIn(m->rectTransform(), space, m->padding());
  // Starting from the parent each time steps past the mask just used; otherwise the loop would
  // find it again forever.
  for (RectMask2D* up = NearestRectMask(m->GetTransform()->Parent()); up;
       up = NearestRectMask(up->GetTransform()->Parent()))
    r = Intersect(r, RectIn(up->rectTransform(), space, up->padding()));
  return r;
}

}  // namespace

void RectMask2D::OnEnable() { ++State().enabled_masks; }
void RectMask2D::OnDisable() { --State().enabled_masks; }

Rect RectMask2D::canvasRect() const { return rectTransform() ? ClipRect(this) : Rect{}; }

// An inactive mask lets every point through. Only this mask's own rect is tested; PassesFilters
// asks the masks above in turn.
bool RectMask2D::IsRaycastLocationValid(Vector2 sp, Camera* cam) {
  if (!IsActive()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam, padding_);
}

RectMask2D* MaskUtilities::GetRectMaskForClippable(const MaskableGraphic* g) {
  return g ? NearestRectMask(g->GetTransform()) : nullptr;
}

// The search begins on the object of `t` itself. Without an overriding canvas, the topmost enabled
// one is returned, or null if there is none.
Canvas* MaskUtilities::FindRootSortOverrideCanvas(const Transform* t) {
  Canvas* last = nullptr;
  for (; t; t = t->Parent()) {
    Canvas* c = nullptr;
    ui_detail::ForEachOwn<Canvas>(t->GetSceneObject(), [&](Canvas* x) {
      if (x->IsActiveAndEnabled()) c = x;
      return c != nullptr;
    });
    if (!c) continue;
    last = c;
    if (c->overrideSorting()) return c;
  }
  return last;
}

int MaskUtilities::GetStencilDepth(const Transform* t, const Transform* stop_after) {
  int depth = 0;
  for (; t; t = t->Parent()) {
    ui_detail::ForEachOwn<Mask>(t->GetSceneObject(), [&](Mask* m) {
      if (m->IsActive()) ++depth;
      return false;
    });
    // Tested after counting, so masks on `stop_after` are included. A null or unrelated
    // `stop_after` lets the walk reach the root.
    if (t == stop_after) break;
  }
  return depth;
}

namespace ui_detail {
void PerformClipping() {
  MaskState& s = State();
  if (s.enabled_masks == 0 && !s.clipped) return;
  s.clipped = false;
  const auto& graphics = EnabledGraphics();
  for (size_t i = 0; i < graphics.size(); ++i) {
    auto* g = dynamic_cast<MaskableGraphic*>(graphics[i].Get());
    if (!g || !g->IsActive()) continue;
    RectMask2D* m = g->maskable() ? MaskUtilities::GetRectMaskForClippable(g) : nullptr;
    CanvasRenderer* r = g->GetComponent<CanvasRenderer>();
    if (!m) {
      // Culling is cleared along with the clip, since raycasts skip graphics whose renderer is
      // culled.
      if (r && (r->hasRectClipping() || r->cull())) {
        r->DisableRectClipping();
        r->set_cull(false);
      }
      continue;
    }
    if (!r) r = g->canvasRenderer();
    const Rect clip = ClipRect(m);
    Canvas* c = g->canvas();
    // Measured in the root canvas's space like the clip rect, so the two can be intersected.
    const Rect own = RectIn(g->rectTransform(), c ? c->rootCanvas()->GetTransform() : nullptr, {});
    const Rect overlap = Intersect(own, clip);
    r->EnableRectClipping(clip);
    // A graphic that merely touches the clip edge has zero overlap and is culled too.
    r->set_cull(overlap.width <= 0.0f || overlap.height <= 0.0f);
    s.clipped = true;
  }
}
}  // namespace ui_detail

const TypeInfo& RectMask2D::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    return TypeBuilder<RectMask2D>("TarnEngine.UI.RectMask2D")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("padding", &RectMask2D::padding, &RectMask2D::set_padding)
        .ReadOnly("canvasRect", &RectMask2D::canvasRect)
        .Serialized("padding", &RectMask2D::padding_)
        .Done();
  }();
  return t;
}

const TypeInfo& Mask::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    return TypeBuilder<Mask>("TarnEngine.UI.Mask")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::set_showMaskGraphic)
        .Serialized("showMaskGraphic", &Mask::show_)
        .Done();
  }();
  return t;
}

void MaskUtilities::RegisterType() {
  TypeBuilder<MaskUtilities>("TarnEngine.UI.MaskUtilities")
      .Assembly(TypeRegistry::kEngineAssembly)
      .StaticMethod("GetRectMaskForClippable", &MaskUtilities::GetRectMaskForClippable)
      .StaticMethod("FindRootSortOverrideCanvas", &MaskUtilities::FindRootSortOverrideCanvas)
      .StaticMethod("GetStencilDepth", &MaskUtilities::GetStencilDepth)
      .Done();
}

}  // namespace engine
