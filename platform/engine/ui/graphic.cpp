/*
 * Keeps the meshes and materials of UI graphics up to date by deferring the work: setters raise
 * dirty flags and queue the graphic, and RebuildDirtyGraphics later drains the queue. Rebuild then
 * sends geometry and material to the CanvasRenderer separately, according to the flags. The
 * enabled list, the queue, the vertex buffer and the default material live in one static state
 * without a lock, so calls must not overlap across threads. Image and RawImage supply their own
 * mesh step and texture, and the RegisterType functions describe the classes for reflection, base
 * before derived.
 */
#include "platform/engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/layout.h"

namespace engine {

namespace {

struct GraphicState {
  std::vector<Ref<Graphic>> enabled;
  std::vector<Ref<Graphic>> queue;    // graphics that turned dirty since the last pass
  std::vector<Ref<Graphic>> running;  // the queue the pass works through (kept for its capacity)
  VertexHelper helper;                // shared by every rebuild (kept for its capacity)
  Ref<Material> default_material;
};

GraphicState& State() {
  static GraphicState s;
  // Registered once, on first use. The reset drops every held reference, the default material
  // included, so the next defaultGraphicMaterial call creates a new one.
  static const int reset = RegisterReset([] { s = GraphicState(); });
  (void)reset;
  return s;
}

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// One quad from `lo` to `hi`: bottom-left, top-left, top-right, bottom-right; 0-1-2, 2-3-0.
void AddQuad(VertexHelper& vh, Vector2 lo, Vector2 hi, Color32 c, Vector2 uv_lo, Vector2 uv_hi) {
  // Indices count from the vertices already present: with 8 in the helper, the triangles are
  // 8-9-10 and 10-11-8.
  const int start = vh.currentVertCount();
  vh.AddVert({lo.x, lo.y, 0.0f}, c, {uv_lo.x, uv_lo.y});
  vh.AddVert({lo.x, hi.y, 0.0f}, c, {uv_lo.x, uv_hi.y});
  vh.AddVert({hi.x, hi.y, 0.0f}, c, {uv_hi.x, uv_hi.y});
  vh.AddVert({hi.x, lo.y, 0.0f}, c, {uv_hi.x, uv_lo.y});
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}

}  // namespace

// ---- Graphic ----

void Graphic::set_color(Color c) {
  if (SameColor(c, color_)) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::SetAlpha(float a) {
  Color c = color_;
  c.a = a;
  set_color(c);
}

Material* Graphic::defaultGraphicMaterial() {
  GraphicState& s = State();
  if (!s.default_material) {
    Material* m = Material::Create(Shader::kUIDefault);
    m->SetName("Default UI Material");
    s.default_material = Ref<Material>(m);
  }
  return s.default_material.Get();
}

Material* Graphic::material() const {
  Material* m = material_.Get();
  return m ? m : defaultGraphicMaterial();
}

void Graphic::set_material(Material* m) {
  // Compares the stored reference, not material(): passing the default material explicitly still
  // counts as a change while material_ is null.
  if (material_.Get() == m) return;
  material_ = Ref<Material>(m);
  SetMaterialDirty();
}

Canvas* Graphic::canvas() const {
  // Only a found canvas is cached. After a null result, or once the cached reference has gone
  // empty, the next call searches again.
  if (!canvas_known_ || !canvas_) {
    canvas_ = Ref<Canvas>(Canvas::FindNearest(GetTransform()));
    canvas_known_ = true;
  }
  return canvas_.Get();
}

void Graphic::Queue() {
  // Keeps the graphic from entering the queue twice; RebuildDirtyGraphics clears the flag when it
  // reaches the graphic.
  if (queued_) return;
  queued_ = true;
  State().queue.emplace_back(this);
}

void Graphic::SetVerticesDirty() {
  vertices_dirty_ = true;
  Queue();
}
void Graphic::SetMaterialDirty() {
  material_dirty_ = true;
  Queue();
}
void Graphic::SetLayoutDirty() {
  layout_dirty_ = true;
  Queue();
  // The layout system is told at once, not during the pass, and only for an active graphic; an
  // inactive one gets here again through OnEnable.
  if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetMaterialDirty();
  SetLayoutDirty();
}

void Graphic::Rebuild() {
  // The flags are copied and cleared before the updates so that a mark set by a mesh or material
  // modifier survives for the next pass. layout_dirty_ is just cleared, as no layout work happens
  // here.
  const bool vertices = vertices_dirty_;
  const bool material = material_dirty_;
  vertices_dirty_ = false;
  material_dirty_ = false;
  layout_dirty_ = false;
  if (vertices) UpdateGeometry();
  if (material) UpdateMaterial();
  ++rebuild_count_;
}

Material* Graphic::materialForRendering() const {
  Material* m = material();
  ui_detail::ForEachOwn<IMaterialModifier>(GetSceneObject(), [&](IMaterialModifier* mod) {
    auto* b = dynamic_cast<Behaviour*>(mod);
    // A modifier that is not a Behaviour has no enabled state and always applies. Each one
    // receives the material returned by the one before it.
    if (!b || b->IsActiveAndEnabled()) m = mod->GetModifiedMaterial(m);
    return false;
  });
  return m;
}

CanvasRenderer* Graphic::canvasRenderer() const {
  if (CanvasRenderer* r = renderer_.Get()) return r;
  CanvasRenderer* r = GetComponent<CanvasRenderer>();
  if (!r) r = GetSceneObject()->AddComponent<CanvasRenderer>();
  renderer_ = Ref<CanvasRenderer>(r);
  return r;
}

void Graphic::CrossFadeColor(Color target, float, bool, bool use_alpha) {
  CanvasRenderer* r = canvasRenderer();
  // Read before SetColor overwrites it, so without use_alpha the tint keeps its present alpha: at
  // 0.5, a target alpha of 1 still leaves 0.5.
  if (!use_alpha) target.a = r->GetColor().a;
  r->SetColor(target);
}

Rect Graphic::GetPixelAdjustedRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->GetRect() : Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, color_, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void Graphic::UpdateGeometry() {
  VertexHelper& vh = State().helper;
  // The helper is shared and still holds the previous graphic's mesh. For the same reason
  // OnPopulateMesh and the modifiers must not call UpdateGeometry, which would clear the mesh
  // being built.
  vh.Clear();
  OnPopulateMesh(vh);
  ui_detail::ForEachOwn<IMeshModifier>(GetSceneObject(), [&](IMeshModifier* mod) {
    auto* b = dynamic_cast<Behaviour*>(mod);
    if (!b || b->IsActiveAndEnabled()) mod->ModifyMesh(vh);
    return false;
  });
  canvasRenderer()->SetVertices(vh);
}

void Graphic::UpdateMaterial() {
  CanvasRenderer* r = canvasRenderer();
  r->SetMaterial(materialForRendering(), mainTexture());
}

void Graphic::OnEnable() {
  // Removing an old entry first keeps the graphic in the list once and puts it at the end, so the
  // list follows enabling order. Emptied references go in the same sweep.
  std::erase_if(State().enabled, [this](const Ref<Graphic>& g) { return !g || g.Get() == this; });
  State().enabled.emplace_back(this);
  canvas_known_ = false;
  SetAllDirty();
}

void Graphic::OnDisable() {
  // Only the enabled list is touched; a queued graphic stays queued, and the pass skips it while
  // it is inactive.
  std::erase_if(State().enabled, [this](const Ref<Graphic>& g) { return !g || g.Get() == this; });
}

void Graphic::OnCanvasHierarchyChanged() {
  canvas_known_ = false;
  SetAllDirty();
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

namespace ui_detail {
const std::vector<Ref<Graphic>>& EnabledGraphics() { return State().enabled; }

void RebuildDirtyGraphics() {
  // running is empty between passes, so the swap leaves an empty queue to collect new marks.
  GraphicState& s = State();
  // Graphics dirtied during the pass queue for the next one.
  std::swap(s.queue, s.running);
  for (size_t i = 0; i < s.running.size(); ++i) {
    Graphic* g = s.running[i].Get();
    if (!g) continue;
    // Cleared before the rebuild so that a graphic marked dirty while rebuilding can queue again.
    // One still waiting in this list keeps queued_ set, so a mark made on it now is handled in
    // this same pass.
    g->queued_ = false;
    if (!g->IsActive()) continue;  // enabling it again marks it dirty
    if (!g->verticesDirty() && !g->materialDirty() && !g->layoutDirty()) continue;
    if (!g->canvas()) continue;  // a canvas appearing above marks it dirty
    g->Rebuild();
  }
  s.running.clear();
}
}  // namespace ui_detail

// ---- MaskableGraphic ----

void MaskableGraphic::set_maskable(bool v) {
  if (v == maskable_) return;
  maskable_ = v;
  SetMaterialDirty();
}

// ---- Image ----

void Image::set_sprite(Sprite* s) {
  if (sprite_.Get() == s) return;
  sprite_ = Ref<Sprite>(s);
  // The sprite supplies the texture as well as the uvs and borders, so both material and vertices
  // are stale.
  SetAllDirty();
}

void Image::set_overrideSprite(Sprite* s) {
  if (override_sprite_.Get() == s) return;
  override_sprite_ = Ref<Sprite>(s);
  SetAllDirty();
}

void Image::set_type(Type t) {
  if (t == type_) return;
  type_ = t;
  SetVerticesDirty();
}

void Image::set_fillAmount(float v) {
  // NaN and both infinities become 0 before clamp sees them, since NaN would pass through it and
  // then differ from itself in every later comparison. 1.5 becomes 1.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (v == fill_amount_) return;
  fill_amount_ = v;
  SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod m) {
  if (m == fill_method_) return;
  fill_method_ = m;
  // Changing the method discards the origin, so callers set the method first and the origin
  // second.
  fill_origin_ = 0;
  SetVerticesDirty();
}

void Image::set_fillOrigin(int v) {
  if (v == fill_origin_) return;
  fill_origin_ = v;
  SetVerticesDirty();
}

void Image::set_fillClockwise(bool v) {
  if (v == fill_clockwise_) return;
  fill_clockwise_ = v;
  SetVerticesDirty();
}

void Image::set_fillCenter(bool v) {
  if (v == fill_center_) return;
  fill_center_ = v;
  SetVerticesDirty();
}

void Image::set_preserveAspect(bool v) {
  if (v == preserve_aspect_) return;
  preserve_aspect_ = v;
  SetVerticesDirty();
}

void Image::set_pixelsPerUnitMultiplier(float v) {
  // The floor keeps this factor of the sliced mesh's divisor above zero: 0 becomes 0.01, and a
  // non-finite value becomes 1.
  v = std::max(0.01f, std::isfinite(v) ? v : 1.0f);
  if (v == ppu_multiplier_) return;
  ppu_multiplier_ = v;
  SetVerticesDirty();
}

// Without a sprite or a canvas, 100 stands in for its side of the ratio. A sprite at 200 under a
// reference of 100 gives 2, so 64 sprite pixels cover 32 units.
float Image::pixelsPerUnit() const {
  float sprite_ppu = 100.0f;
  if (Sprite* s = overrideSprite()) sprite_ppu = s->pixelsPerUnit();
  float reference = 100.0f;
  if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit();
  return reference > 0.0f ? sprite_ppu / reference : 1.0f;
}

Texture2D* Image::mainTexture() const {
  Sprite* s = overrideSprite();
  return s ? s->texture().Get() : nullptr;
}

void Image::SetNativeSize() {
  Sprite* s = overrideSprite();
  RectTransform* rect = rectTransform();
  if (!s || !rect) return;
  const float ppu = pixelsPerUnit();
  // The negated test refuses NaN as well as zero.
  if (!(ppu > 0.0f)) return;
  // The anchors are joined first so that the size delta alone gives the size. A sprite 128 pixels
  // wide at pixelsPerUnit 2 gets width 64.
  rect->SetAnchorMax(rect->AnchorMin());
  rect->SetSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
  SetAllDirty();
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  Sprite* s = overrideSprite();
  Vector2 uv_lo{0.0f, 0.0f}, uv_hi{1.0f, 1.0f};
  Vector4 border;  // left, bottom, right, top, in pixels of the sprite
  Vector2 inner_lo = uv_lo, inner_hi = uv_hi;
  if (s) {
    const Rect sr = s->rect();
    Texture2D* t = s->texture().Get();
    // Uvs are fractions of the whole texture: a sprite at x 64, 32 wide, in a 256-wide texture
    // spans u 0.25 to 0.375. Without a texture the sprite's own size, or 1, avoids a division by
    // zero.
    const float tw = t ? static_cast<float>(t->width()) : (sr.width > 0 ? sr.width : 1.0f);
    const float th = t ? static_cast<float>(t->height()) : (sr.height > 0 ? sr.height : 1.0f);
    border = s->border();
    uv_lo = {sr.x / tw, sr.y / th};
    uv_hi = {(sr.x + sr.width) / tw, (sr.y + sr.height) / th};
    inner_lo = {(sr.x + border.x) / tw, (sr.y + border.y) / th};
    inner_hi = {(sr.x + sr.width - border.z) / tw, (sr.y + sr.height - border.w) / th};
    if (preserve_aspect_ && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
      const float aspect = sr.width / sr.height;
      const Vector2 pivot = rectTransform() ? rectTransform()->Pivot() : Vector2{0.5f, 0.5f};
      // A rect too wide for the sprite loses width, otherwise height, and the pivot shares out the
      // spare room. For a square sprite in a 200 by 100 rect with pivot 0.5, w is 100 and x moves
      // by 50.
      if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
      } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
      }
    }
  }
  const Color32 c = vertexColor();
  const Vector2 lo{r.x, r.y}, hi{r.x + r.width, r.y + r.height};
  // A sliced image whose sprite has no border skips this branch and ends as the single quad at the
  // bottom.
  if (type_ == Type::Sliced && hasBorder()) {
    const float ppu = pixelsPerUnit() * ppu_multiplier_;
    // Borders turn from sprite pixels into local units while their uvs stay put: 10 pixels at a
    // ppu of 2 cover 5 units.
    float bl = border.x / ppu, bb = border.y / ppu, br = border.z / ppu, bt = border.w / ppu;
    // Borders wider than the rect shrink in proportion.
    if (bl + br > r.width && bl + br > 0) {
      // With borders of 30 and 30 in a width of 40, k is 40/60 and each becomes 20, leaving the
      // middle column no width. Unscaled, the outer columns would overlap.
      const float k = r.width / (bl + br);
      bl *= k;
      br *= k;
    }
    if (bb + bt > r.height && bb + bt > 0) {
      const float k = r.height / (bb + bt);
      bb *= k;
      bt *= k;
    }
    // Four edges per axis bound three columns and three rows. Positions and uvs share an index, so
    // the corners keep their border size and the middle cells stretch over the rest.
    const float xs[4] = {lo.x, lo.x + bl, hi.x - br, hi.x};
    const float ys[4] = {lo.y, lo.y + bb, hi.y - bt, hi.y};
    const float us[4] = {uv_lo.x, inner_lo.x, inner_hi.x, uv_hi.x};
    const float vs[4] = {uv_lo.y, inner_lo.y, inner_hi.y, uv_hi.y};
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) {
        if (x == 1 && y == 1 && !fill_center_) continue;
        AddQuad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, c, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
      }
    return;
  }
  if (type_ == Type::Filled &&
      (fill_method_ == FillMethod::Horizontal || fill_method_ == FillMethod::Vertical)) {
    // At zero the mesh stays empty instead of holding a quad without area.
    if (fill_amount_ <= 0.0f) return;
    Vector2 a = lo, b = hi, ua = uv_lo, ub = uv_hi;
    const float f = fill_amount_;
    if (fill_method_ == FillMethod::Horizontal) {
      if (fill_origin_ == 1) {
        // Position and uv are cut by the same fraction, so the picture is cropped, not squeezed.
        // Over 0 to 100 with f 0.25, origin 1 keeps 75 to 100; other origin values keep 0 to 25.
        a.x = hi.x - (hi.x - lo.x) * f;
        ua.x = uv_hi.x - (uv_hi.x - uv_lo.x) * f;
      } else {
        b.x = lo.x + (hi.x - lo.x) * f;
        ub.x = uv_lo.x + (uv_hi.x - uv_lo.x) * f;
      }
    } else {
      if (fill_origin_ == 1) {
        a.y = hi.y - (hi.y - lo.y) * f;
        ua.y = uv_hi.y - (uv_hi.y - uv_lo.y) * f;
      } else {
        b.y = lo.y + (hi.y - lo.y) * f;
        ub.y = uv_lo.y + (uv_hi.y - uv_lo.y) * f;
      }
    }
    AddQuad(vh, a, b, c, ua, ub);
    return;
  }
  AddQuad(vh, lo, hi, c, uv_lo, uv_hi);
}

// ---- RawImage ----

void RawImage::set_texture(Texture2D* t) {
  if (texture_.Get() == t) return;
  texture_ = Ref<Texture2D>(t);
  // The mesh uses only the rect, the colour and uv_rect_, so a new texture leaves the vertices
  // valid.
  SetMaterialDirty();
}

void RawImage::set_uvRect(Rect r) {
  if (r.x == uv_rect_.x && r.y == uv_rect_.y && r.width == uv_rect_.width && r.height == uv_rect_.height) return;
  uv_rect_ = r;
  SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  const Rect uv = uv_rect_;
  // The uvs are not clamped: a uv rect with x 0.5 and width 1 spans 0.5 to 1.5.
  AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, vertexColor(), {uv.x, uv.y},
          {uv.x + uv.width, uv.y + uv.height});
}

void RawImage::SetNativeSize() {
  Texture2D* t = texture();
  RectTransform* rect = rectTransform();
  if (!t || !rect) return;
  rect->SetAnchorMax(rect->AnchorMin());
  // Pixels per unit play no part here: a 256-wide texture with a uv width of 0.5 gives 128 units,
  // rounded to a whole number.
  rect->SetSizeDelta({std::round(t->width() * uv_rect_.width), std::round(t->height() * uv_rect_.height)});
  SetAllDirty();
}

// ---- registration ----

const TypeInfo& Graphic::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    Material::RegisterType();
    Canvas::RegisterType();
    CanvasRenderer::RegisterType();
    // The material property reads through the fallback to the default material, while the
    // serialized entry binds material_ itself, which stays null when none was set.
    return TypeBuilder<Graphic>("TarnEngine.UI.Graphic")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .Property("color", &Graphic::color, &Graphic::set_color)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::set_raycastTarget)
        .Property("raycastPadding", &Graphic::raycastPadding, &Graphic::set_raycastPadding)
        .Property("material", &Graphic::material, &Graphic::set_material)
        .ReadOnly("materialForRendering", &Graphic::materialForRendering)
        .ReadOnly("mainTexture", &Graphic::mainTexture)
        .ReadOnly("canvas", &Graphic::canvas)
        .ReadOnly("canvasRenderer", &Graphic::canvasRenderer)
        .Method("GetPixelAdjustedRect", &Graphic::GetPixelAdjustedRect)
        .StaticProperty("defaultGraphicMaterial", &Graphic::defaultGraphicMaterial, nullptr)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("CrossFadeColor", &Graphic::CrossFadeColor, {"targetColor", "duration", "ignoreTimeScale", "useAlpha"})
        .Method("SetNativeSize", &Graphic::SetNativeSize)
        .Serialized("color", &Graphic::color_)
        .Serialized("raycastTarget", &Graphic::raycast_target_)
        .Serialized("raycastPadding", &Graphic::raycast_padding_)
        .Serialized("material", &Graphic::material_)
        .Done();
  }();
  return t;
}

const TypeInfo& MaskableGraphic::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Graphic::RegisterType();
    return TypeBuilder<MaskableGraphic>("TarnEngine.UI.MaskableGraphic")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Graphic>()
        .Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::set_maskable)
        .Property("isMaskingGraphic", &MaskableGraphic::isMaskingGraphic, &MaskableGraphic::set_isMaskingGraphic)
        .Serialized("maskable", &MaskableGraphic::maskable_)
        .Done();
  }();
  return t;
}

const TypeInfo& Image::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    MaskableGraphic::RegisterType();
    Sprite::RegisterType();
    TypeBuilder<Type>("TarnEngine.UI.Image+Type")
        .ScriptName("TarnEngine.UI.Image.Type")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Simple", Type::Simple)
        .Enum("Sliced", Type::Sliced)
        .Enum("Tiled", Type::Tiled)
        .Enum("Filled", Type::Filled)
        .Done();
    TypeBuilder<FillMethod>("TarnEngine.UI.Image+FillMethod")
        .ScriptName("TarnEngine.UI.Image.FillMethod")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Horizontal", FillMethod::Horizontal)
        .Enum("Vertical", FillMethod::Vertical)
        .Enum("Radial90", FillMethod::Radial90)
        .Enum("Radial180", FillMethod::Radial180)
        .Enum("Radial360", FillMethod::Radial360)
        .Done();
    // overrideSprite is exposed as a property but has no serialized entry, unlike sprite.
    return TypeBuilder<Image>("TarnEngine.UI.Image")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<MaskableGraphic>()
        .Property("sprite", &Image::sprite, &Image::set_sprite)
        .Property("overrideSprite", &Image::overrideSprite, &Image::set_overrideSprite)
        .Property("type", &Image::type, &Image::set_type)
        .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
        .Property("fillMethod", &Image::fillMethod, &Image::set_fillMethod)
        .Property("fillOrigin", &Image::fillOrigin, &Image::set_fillOrigin)
        .Property("fillClockwise", &Image::fillClockwise, &Image::set_fillClockwise)
        .Property("fillCenter", &Image::fillCenter, &Image::set_fillCenter)
        .Property("preserveAspect", &Image::preserveAspect, &Image::set_preserveAspect)
        .Property("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier, &Image::set_pixelsPerUnitMultiplier)
        .ReadOnly("hasBorder", &Image::hasBorder)
        .ReadOnly("pixelsPerUnit", &Image::pixelsPerUnit)
        .Serialized("sprite", &Image::sprite_)
        .Serialized("type", &Image::type_)
        .Serialized("fillAmount", &Image::fill_amount_)
        .Serialized("fillMethod", &Image::fill_method_)
        .Serialized("fillOrigin", &Image::fill_origin_)
        .Serialized("fillClockwise", &Image::fill_clockwise_)
        .Serialized("fillCenter", &Image::fill_center_)
        .Serialized("preserveAspect", &Image::preserve_aspect_)
        .Serialized("pixelsPerUnitMultiplier", &Image::ppu_multiplier_)
        .Done();
  }();
  return t;
}

const TypeInfo& RawImage::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The base and the texture type are registered before the builder refers to them.
    MaskableGraphic::RegisterType();
    Texture2D::RegisterType();
    return TypeBuilder<RawImage>("TarnEngine.UI.RawImage")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<MaskableGraphic>()
        .Property("texture", &RawImage::texture, &RawImage::set_texture)
        .Property("uvRect", &RawImage::uvRect, &RawImage::set_uvRect)
        .Serialized("texture", &RawImage::texture_)
        .Serialized("uvRect", &RawImage::uv_rect_)
        .Done();
  }();
  return t;
}

}  // namespace engine
