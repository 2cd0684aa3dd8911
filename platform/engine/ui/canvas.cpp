/*
 * Keeps the lists of enabled canvases and raycasters and runs the UI pass from a hook in the
 * engine's canvas phase: root canvases are fitted to the screen, then callbacks, layouts, clipping
 * and graphics follow in that order. Enabling a canvas lists it and installs the hook; disabling
 * takes it off the list. An enabled CanvasScaler supplies the factor for the fit. Canvas groups
 * have no list: their combined effect is worked out on demand by climbing the transform parents,
 * as the nearest canvas is. The RegisterType functions describe these types to the reflection
 * registry.
 */
#include "platform/engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/app/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layers.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/mask.h"

namespace engine {

namespace {

// State shared by all canvases and raycasters. The lists hold Refs that can go null, so readers
// check each entry before using it.
struct CanvasState {
  std::vector<Ref<Canvas>> canvases;
  std::vector<Ref<BaseRaycaster>> raycasters;
  CallbackList<> will_render;
  const Engine* hooked = nullptr;  // the engine whose canvas phase runs the pass
};

CanvasState& State() {
  static CanvasState s;
  // The static makes the registration happen once, on first use. A reset also forgets the hooked
  // engine, so a later engine gets its hook even if it sits at the same address.
  static const int reset = RegisterReset([] { s = CanvasState(); });
  (void)reset;
  return s;
}

// Hooks the pass into the current engine's canvas phase, once per engine.
void EnsurePass() {
  CanvasState& s = State();
  Engine* e = Engine::Current();
  // Without an engine nothing is recorded, so the next canvas to be enabled tries again.
  if (!e || s.hooked == e) return;
  s.hooked = e;
  e->AddPhaseHook(FramePhase::Canvas, [] { Canvas::ForceUpdateCanvases(); });
}

template <class T>
void AddEnabled(std::vector<Ref<T>>& list, T* item) {
  // Removing the item before appending it keeps it from being listed twice and moves it to the end
  // when it is enabled again. Null entries are swept out on the way.
  std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
  list.emplace_back(item);
}

template <class T>
void RemoveEnabled(std::vector<Ref<T>>& list, T* item) {
  std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}

template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& list) {
  // The result is a separate list of pointers, so a caller can enable or disable items while
  // looping over it.
  std::vector<T*> out;
  out.reserve(list.size());
  for (auto& r : list)
    if (T* x = r.Get()) out.push_back(x);
  return out;
}

Canvas* EnabledCanvasOn(const SceneObject* o) {
  Canvas* found = nullptr;
  ui_detail::ForEachOwn<Canvas>(o, [&](Canvas* c) {
    // The callback returns true to end the walk, so the first enabled canvas on the object wins.
    if (c->Enabled()) found = c;
    return found != nullptr;
  });
  return found;
}

// Fits a root canvas to the screen: the rect is sized in canvas units and scaled back up to
// pixels. On a 1920 x 1080 screen with factor 2 it becomes 960 x 540 units at scale 2, centred at
// (960, 540).
void SizeRootCanvas(Canvas& canvas) {
  RectTransform* rect = canvas.GetSceneObject()->GetRectTransform();
  if (!rect) return;
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  float factor = canvas.scaleFactor();
  CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
  // An enabled scaler overrides the canvas's own factor. The result is written back so that
  // scaleFactor reports the value in use.
  if (scaler && scaler->Enabled()) {
    factor = scaler->ScaleFactorFor(w, h);
    canvas.set_scaleFactor(factor);
    canvas.set_referencePixelsPerUnit(scaler->referencePixelsPerUnit());
  }
  // With both anchors on the same point, the size delta is the full size of the rect and does not
  // depend on a parent's size.
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({0.0f, 0.0f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta({w / factor, h / factor});
  rect->SetAnchoredPosition({w * 0.5f, h * 0.5f});
  rect->SetLocalScale({factor, factor, factor});
  rect->SetLocalRotation(Quaternion::Identity());
}

}  // namespace

// ---- Canvas ----

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(sorting_layer_id_); }

// Only the ID is stored; the getter looks the name up from it again.
void Canvas::set_sortingLayerName(const std::string& name) { sorting_layer_id_ = SortingLayer::NameToID(name); }

void Canvas::set_scaleFactor(float v) {
  // Zero, negative, NaN and infinite values are dropped silently and the old factor stays, because
  // SizeRootCanvas divides by it.
  if (v > 0.0f && std::isfinite(v)) scale_factor_ = v;
}

// The search starts on the object of `t` itself and skips disabled canvases; a null `t` gives
// null.
Canvas* Canvas::FindNearest(const Transform* t) {
  for (; t; t = t->Parent())
    if (Canvas* c = EnabledCanvasOn(t->GetSceneObject())) return c;
  return nullptr;
}

Canvas* Canvas::parentCanvas() const {
  const Transform* t = GetTransform();
  // Starts from the parent transform, so neither this canvas nor another one on the same object
  // counts as its parent.
  return t ? FindNearest(t->Parent()) : nullptr;
}

bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const {
  const Canvas* top = this;
  // Climbs one enclosing canvas at a time; the last one found is the root, or this canvas when it
  // has no enabled parent.
  for (Canvas* p = parentCanvas(); p; p = p->parentCanvas()) top = p;
  return const_cast<Canvas*>(top);
}

void Canvas::ForceUpdateCanvases() {
  // By index: sizing a canvas may enable or disable others.
  for (size_t i = 0; i < State().canvases.size(); ++i) {
    // The state is read again on each turn because the list may have grown and moved, and the
    // canvas behind an entry may have been destroyed.
    Canvas* c = State().canvases[i].Get();
    // A world-space canvas keeps the rect it was given instead of following the screen.
    if (!c || !c->IsAlive() || !c->IsActiveAndEnabled() || c->renderMode() == RenderMode::WorldSpace) continue;
    // Nested canvases are left alone too, since only the outermost one stands for the whole
    // screen.
    if (!c->isRootCanvas()) continue;
    SizeRootCanvas(*c);
  }
  // Callbacks come after sizing, so they see the new root rects, and before the rebuilds, so
  // layout or graphic changes they make can be handled in this same pass.
  willRenderCanvases().Invoke();
  // Layouts come before clipping and graphics because both work from rects that a layout may still
  // move or resize.
  ui_detail::RebuildLayouts();
  ui_detail::PerformClipping();
  ui_detail::RebuildDirtyGraphics();
}

// The list belongs to the shared state, so a reset drops its subscribers as well.
CallbackList<>& Canvas::willRenderCanvases() { return State().will_render; }

std::vector<Canvas*> Canvas::AllEnabled() { return Live(State().canvases); }

void Canvas::OnEnable() {
  AddEnabled(State().canvases, this);
  EnsurePass();
  // Enabling or disabling a canvas can change which canvas is nearest for everything below it, so
  // both tell the subtree.
  ui_detail::NotifySubtree(GetSceneObject(), &Behaviour::OnCanvasHierarchyChanged);
}

void Canvas::OnDisable() {
  RemoveEnabled(State().canvases, this);
  ui_detail::NotifySubtree(GetSceneObject(), &Behaviour::OnCanvasHierarchyChanged);
}

// ---- CanvasScaler ----

float CanvasScaler::ScaleFactorFor(float sw, float sh) const {
  // The fallback, kept when the inputs chosen by a mode are unusable.
  float f = 1.0f;
  switch (mode_) {
    case ScaleMode::ConstantPixelSize:
      f = scale_factor_;
      break;
    case ScaleMode::ScaleWithScreenSize: {
      // Both ratios must be positive, as the logarithms below need; otherwise the factor stays 1.
      if (!(reference_.x > 0.0f) || !(reference_.y > 0.0f) || !(sw > 0.0f) || !(sh > 0.0f)) break;
      const float rw = sw / reference_.x;
      const float rh = sh / reference_.y;
      switch (match_mode_) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // 0 follows the width and 1 the height. A NaN or infinite setting counts as 0, since
          // clamp alone would let NaN through.
          const float m = std::clamp(std::isfinite(match_) ? match_ : 0.0f, 0.0f, 1.0f);
          const float lw = std::log2(rw);
          const float lh = std::log2(rh);
          // Blending the logarithms makes doubling and halving cancel out. With rw = 2, rh = 0.5
          // and m = 0.5 the logs 1 and -1 meet at 0, so the factor is 1, where a plain average
          // would give 1.25.
          f = std::exp2(lw + (lh - lw) * m);
          break;
        }
        case ScreenMatchMode::Expand:
          // The smaller ratio keeps the canvas at least as large as the reference. For 800 x 600
          // on a 1600 x 900 screen the ratios are 2 and 1.5, so the factor is 1.5 and the canvas
          // about 1067 x 600 units.
          f = std::min(rw, rh);
          break;
        case ScreenMatchMode::Shrink:
          // The larger ratio keeps the canvas no larger than the reference: the same 1600 x 900
          // screen gives factor 2 and 800 x 450 units.
          f = std::max(rw, rh);
          break;
      }
      break;
    }
    case ScaleMode::ConstantPhysicalSize: {
      // A screen that reports no usable DPI gets the fallback. At 192 DPI with a sprite DPI of 96
      // the factor is 2.
      const float dpi = Screen::dpi() > 0.0f ? Screen::dpi() : fallback_dpi_;
      if (sprite_dpi_ > 0.0f) f = dpi / sprite_dpi_;
      break;
    }
  }
  // The last guard for all modes: the caller divides by this factor, so a zero, negative or
  // non-finite result becomes 1.
  return (f > 0.0f && std::isfinite(f)) ? f : 1.0f;
}

// ---- CanvasGroup ----

void CanvasGroup::Changed() {
  // An inactive group has no effect on its subtree, so there is nothing to announce; OnEnable will
  // do so with whatever values are set by then.
  if (IsActiveAndEnabled()) ui_detail::NotifySubtree(GetSceneObject(), &Behaviour::OnCanvasGroupChanged);
}

void CanvasGroup::set_alpha(float v) {
  // Setting the same value again returns early, which spares the subtree a needless notification.
  if (v == alpha_) return;
  alpha_ = v;
  Changed();
}

void CanvasGroup::set_interactable(bool v) {
  if (v == interactable_) return;
  interactable_ = v;
  Changed();
}

void CanvasGroup::set_blocksRaycasts(bool v) {
  if (v == blocks_raycasts_) return;
  blocks_raycasts_ = v;
  Changed();
}

void CanvasGroup::set_ignoreParentGroups(bool v) {
  if (v == ignore_parent_) return;
  ignore_parent_ = v;
  Changed();
}

// The group walk skips inactive groups, so switching one on or off changes the result below it
// just as a new value does.
void CanvasGroup::OnEnable() { ui_detail::NotifySubtree(GetSceneObject(), &Behaviour::OnCanvasGroupChanged); }

void CanvasGroup::OnDisable() { ui_detail::NotifySubtree(GetSceneObject(), &Behaviour::OnCanvasGroupChanged); }

namespace {
// Visits the enabled groups at and above `t`, nearest first, up to and
// including the first that ignores its parents; `f` returns false to stop.
template <class F>
void ForGroups(const Transform* t, F&& f) {
  for (; t; t = t->Parent()) {
    bool stop = false, halted = false;
    ui_detail::ForEachOwn<CanvasGroup>(t->GetSceneObject(), [&](CanvasGroup* g) {
      // Returning false moves on to the next group on the same object, so a disabled group neither
      // counts nor blocks its parents.
      if (!g->IsActiveAndEnabled()) return false;
      if (!f(*g)) return halted = true;
      // The flag is only noted here and acted on after the whole object is done, so other groups
      // on the same object still count.
      stop |= g->ignoreParentGroups();
      return false;
    });
    if (stop || halted) return;
  }
}
}  // namespace

// Multiplies the alphas met on the way up: two nested groups at 0.5 give 0.25. If the inner one
// ignores its parents, the result is 0.5. With no group it is 1.
float CanvasGroup::EffectiveAlpha(const Transform* t) {
  float a = 1.0f;
  ForGroups(t, [&](const CanvasGroup& g) {
    a *= g.alpha();
    return true;
  });
  return a;
}

// One group that is not interactable decides the answer and ends the walk. A nearer group that
// ignores its parents ends it earlier, so it can stay interactable under a blocked parent. With no
// group the answer is true.
bool CanvasGroup::AllowsInteraction(const Transform* t) {
  bool ok = true;
  ForGroups(t, [&](const CanvasGroup& g) {
    ok = g.interactable();
    return ok;
  });
  return ok;
}

// Works like AllowsInteraction, but on blocksRaycasts.
bool CanvasGroup::AllowsRaycasts(const Transform* t) {
  bool ok = true;
  ForGroups(t, [&](const CanvasGroup& g) {
    ok = g.blocksRaycasts();
    return ok;
  });
  return ok;
}

// ---- raycasters ----

int BaseRaycaster::sortOrderPriority() const { return std::numeric_limits<int>::min(); }
// Like the sort order above, this is the smallest int, so no other priority compares lower.
int BaseRaycaster::renderOrderPriority() const { return std::numeric_limits<int>::min(); }

std::vector<BaseRaycaster*> BaseRaycaster::AllEnabled() { return Live(State().raycasters); }

// Unlike a canvas, a raycaster only joins its list: it installs no hook and notifies no subtree.
void BaseRaycaster::OnEnable() { AddEnabled(State().raycasters, this); }
void BaseRaycaster::OnDisable() { RemoveEnabled(State().raycasters, this); }

// Looked up on each call, so it follows reparenting and canvases being switched on or off. A
// canvas on the raycaster's own object comes first.
Canvas* GraphicRaycaster::canvas() const { return Canvas::FindNearest(GetTransform()); }

// Null without an enabled canvas and for an overlay canvas, even if that has a camera assigned.
// The other modes give the canvas's worldCamera, which may be null as well.
Camera* GraphicRaycaster::eventCamera() const {
  Canvas* c = canvas();
  if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (c->renderMode() == RenderMode::ScreenSpaceCamera && !c->worldCamera()) return nullptr;
  return c->worldCamera();
}

// ---- registration ----

const TypeInfo& Canvas::RegisterType() {
  detail::EnsureEngineTypes();
  // The lambda runs once, on the first call; later calls return the same TypeInfo. The other
  // RegisterType functions use the same pattern.
  static const TypeInfo& t = []() -> const TypeInfo& {
    // Camera and the enums are registered ahead of the canvas because its properties use those
    // types.
    Camera::RegisterType();
    TypeBuilder<RenderMode>("TarnEngine.RenderMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Enum("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Enum("WorldSpace", RenderMode::WorldSpace)
        .Done();
    TypeBuilder<AdditionalCanvasShaderChannels>("TarnEngine.AdditionalCanvasShaderChannels")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("None", AdditionalCanvasShaderChannels::None)
        .Enum("TexCoord1", AdditionalCanvasShaderChannels::TexCoord1)
        .Enum("TexCoord2", AdditionalCanvasShaderChannels::TexCoord2)
        .Enum("TexCoord3", AdditionalCanvasShaderChannels::TexCoord3)
        .Enum("Normal", AdditionalCanvasShaderChannels::Normal)
        .Enum("Tangent", AdditionalCanvasShaderChannels::Tangent)
        .Done();
    // Property entries go through the accessors, while Serialized entries name the fields
    // directly. scaleFactor has no Serialized entry, and of the sorting layer only the ID is
    // serialized, as the name is derived from it.
    return TypeBuilder<Canvas>("TarnEngine.Canvas")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Behaviour>()
        .Property("renderMode", &Canvas::renderMode, &Canvas::set_renderMode)
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::set_worldCamera)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::set_overrideSorting)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::set_sortingOrder)
        .Property("sortingLayerID", &Canvas::sortingLayerID, &Canvas::set_sortingLayerID)
        .Property("sortingLayerName", &Canvas::sortingLayerName, &Canvas::set_sortingLayerName)
        .Property("additionalShaderChannels", &Canvas::additionalShaderChannels, &Canvas::set_additionalShaderChannels)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::set_planeDistance)
        .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::set_referencePixelsPerUnit)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::set_scaleFactor)
        .ReadOnly("isRootCanvas", &Canvas::isRootCanvas)
        .ReadOnly("rootCanvas", &Canvas::rootCanvas)
        .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases)
        .Serialized("renderMode", &Canvas::render_mode_)
        .Serialized("worldCamera", &Canvas::world_camera_)
        .Serialized("overrideSorting", &Canvas::override_sorting_)
        .Serialized("sortingOrder", &Canvas::sorting_order_)
        .Serialized("sortingLayerID", &Canvas::sorting_layer_id_)
        .Serialized("additionalShaderChannels", &Canvas::shader_channels_)
        .Serialized("planeDistance", &Canvas::plane_distance_)
        .Serialized("referencePixelsPerUnit", &Canvas::reference_ppu_)
        .Done();
  }();
  return t;
}

const TypeInfo& CanvasScaler::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The base type is registered before the class that names it in Base.
    UIBehaviour::RegisterType();
    // The plus sign marks a nested type, as in .NET reflection names; the script name uses a dot
    // instead.
    TypeBuilder<ScaleMode>("TarnEngine.UI.CanvasScaler+ScaleMode")
        .ScriptName("TarnEngine.UI.CanvasScaler.ScaleMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("ConstantPixelSize", ScaleMode::ConstantPixelSize)
        .Enum("ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize)
        .Enum("ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize)
        .Done();
    TypeBuilder<ScreenMatchMode>("TarnEngine.UI.CanvasScaler+ScreenMatchMode")
        .ScriptName("TarnEngine.UI.CanvasScaler.ScreenMatchMode")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight)
        .Enum("Expand", ScreenMatchMode::Expand)
        .Enum("Shrink", ScreenMatchMode::Shrink)
        .Done();
    // The Serialized entries point at the raw fields, past the setters, so ScaleFactorFor checks
    // its inputs itself.
    return TypeBuilder<CanvasScaler>("TarnEngine.UI.CanvasScaler")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::set_uiScaleMode)
        .Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::set_scaleFactor)
        .Property("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::set_referenceResolution)
        .Property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::set_screenMatchMode)
        .Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::set_matchWidthOrHeight)
        .Property("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit,
                  &CanvasScaler::set_referencePixelsPerUnit)
        .Property("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI, &CanvasScaler::set_fallbackScreenDPI)
        .Property("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI, &CanvasScaler::set_defaultSpriteDPI)
        .Serialized("uiScaleMode", &CanvasScaler::mode_)
        .Serialized("scaleFactor", &CanvasScaler::scale_factor_)
        .Serialized("referenceResolution", &CanvasScaler::reference_)
        .Serialized("screenMatchMode", &CanvasScaler::match_mode_)
        .Serialized("matchWidthOrHeight", &CanvasScaler::match_)
        .Serialized("referencePixelsPerUnit", &CanvasScaler::reference_ppu_)
        .Serialized("fallbackScreenDPI", &CanvasScaler::fallback_dpi_)
        .Serialized("defaultSpriteDPI", &CanvasScaler::sprite_dpi_)
        .Done();
  }();
  return t;
}

const TypeInfo& CanvasGroup::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // A value written through a Serialized entry lands in the field without the setter's Changed
    // call; one written through a Property entry does notify the subtree.
    return TypeBuilder<CanvasGroup>("TarnEngine.CanvasGroup")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Behaviour>()
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha)
        .Property("interactable", &CanvasGroup::interactable, &CanvasGroup::set_interactable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::set_blocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::set_ignoreParentGroups)
        .Serialized("alpha", &CanvasGroup::alpha_)
        .Serialized("interactable", &CanvasGroup::interactable_)
        .Serialized("blocksRaycasts", &CanvasGroup::blocks_raycasts_)
        .Serialized("ignoreParentGroups", &CanvasGroup::ignore_parent_)
        .Done();
  }();
  return t;
}

const TypeInfo& BaseRaycaster::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    // These values are computed on request, so they are read-only and nothing is serialized.
    return TypeBuilder<BaseRaycaster>("TarnEngine.EventSystems.BaseRaycaster")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .ReadOnly("eventCamera", &BaseRaycaster::eventCamera)
        .ReadOnly("sortOrderPriority", &BaseRaycaster::sortOrderPriority)
        .ReadOnly("renderOrderPriority", &BaseRaycaster::renderOrderPriority)
        .Done();
  }();
  return t;
}

const TypeInfo& GraphicRaycaster::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // This call registers UIBehaviour in turn, so the whole base chain exists before the derived
    // type is built.
    BaseRaycaster::RegisterType();
    TypeBuilder<BlockingObjects>("TarnEngine.UI.GraphicRaycaster+BlockingObjects")
        .ScriptName("TarnEngine.UI.GraphicRaycaster.BlockingObjects")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("None", BlockingObjects::None)
        .Enum("TwoD", BlockingObjects::TwoD)
        .Enum("ThreeD", BlockingObjects::ThreeD)
        .Enum("All", BlockingObjects::All)
        .Done();
    // The camera and the priorities are not listed again, as the base type already describes them.
    return TypeBuilder<GraphicRaycaster>("TarnEngine.UI.GraphicRaycaster")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<BaseRaycaster>()
        .Property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
                  &GraphicRaycaster::set_ignoreReversedGraphics)
        .Property("blockingObjects", &GraphicRaycaster::blockingObjects, &GraphicRaycaster::set_blockingObjects)
        .Property("blockingMask", &GraphicRaycaster::blockingMask, &GraphicRaycaster::set_blockingMask)
        .Serialized("ignoreReversedGraphics", &GraphicRaycaster::ignore_reversed_)
        .Serialized("blockingObjects", &GraphicRaycaster::blocking_)
        .Serialized("blockingMask", &GraphicRaycaster::blocking_mask_)
        .Done();
  }();
  return t;
}

}  // namespace engine
