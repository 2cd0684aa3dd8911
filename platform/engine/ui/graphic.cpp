#include "platform/engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"

namespace engine {

namespace {

struct GraphicState {
  std::vector<Ref<Graphic>> enabled;
  Ref<Material> default_material;
};

GraphicState& State() {
  static GraphicState s;
  static const int reset = RegisterReset([] { s = GraphicState(); });
  (void)reset;
  return s;
}

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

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
  if (material_.Get() == m) return;
  material_ = Ref<Material>(m);
  SetMaterialDirty();
}

Canvas* Graphic::canvas() const {
  if (!canvas_known_ || !canvas_) {
    canvas_ = Ref<Canvas>(Canvas::FindNearest(GetTransform()));
    canvas_known_ = true;
  }
  return canvas_.Get();
}

void Graphic::SetVerticesDirty() { vertices_dirty_ = true; }
void Graphic::SetMaterialDirty() { material_dirty_ = true; }
void Graphic::SetLayoutDirty() { layout_dirty_ = true; }
void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetMaterialDirty();
  SetLayoutDirty();
}

void Graphic::Rebuild() {
  vertices_dirty_ = false;
  material_dirty_ = false;
  layout_dirty_ = false;
  ++rebuild_count_;
}

void Graphic::OnEnable() {
  std::erase_if(State().enabled, [this](const Ref<Graphic>& g) { return !g || g.Get() == this; });
  State().enabled.emplace_back(this);
  canvas_known_ = false;
  SetAllDirty();
}

void Graphic::OnDisable() {
  std::erase_if(State().enabled, [this](const Ref<Graphic>& g) { return !g || g.Get() == this; });
}

void Graphic::OnCanvasHierarchyChanged() {
  canvas_known_ = false;
  SetAllDirty();
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

namespace ui_detail {
void RebuildDirtyGraphics() {
  std::vector<Ref<Graphic>> list = State().enabled;  // a rebuild may enable or disable others
  for (auto& r : list) {
    Graphic* g = r.Get();
    if (!g || !g->IsActive()) continue;
    if (!g->verticesDirty() && !g->materialDirty() && !g->layoutDirty()) continue;
    if (!g->canvas()) continue;
    g->Rebuild();
  }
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
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (v == fill_amount_) return;
  fill_amount_ = v;
  SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod m) {
  if (m == fill_method_) return;
  fill_method_ = m;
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
  v = std::max(0.01f, std::isfinite(v) ? v : 1.0f);
  if (v == ppu_multiplier_) return;
  ppu_multiplier_ = v;
  SetVerticesDirty();
}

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
  if (!(ppu > 0.0f)) return;
  rect->SetAnchorMax(rect->AnchorMin());
  rect->SetSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
  SetAllDirty();
}

// ---- RawImage ----

void RawImage::set_texture(Texture2D* t) {
  if (texture_.Get() == t) return;
  texture_ = Ref<Texture2D>(t);
  SetMaterialDirty();
}

void RawImage::set_uvRect(Rect r) {
  if (r.x == uv_rect_.x && r.y == uv_rect_.y && r.width == uv_rect_.width && r.height == uv_rect_.height) return;
  uv_rect_ = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  Texture2D* t = texture();
  RectTransform* rect = rectTransform();
  if (!t || !rect) return;
  rect->SetAnchorMax(rect->AnchorMin());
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
        .StaticProperty("defaultGraphicMaterial", &Graphic::defaultGraphicMaterial, nullptr)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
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
