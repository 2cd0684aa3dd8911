#pragma once
// Graphics: what would be drawn (colour, material, sprite or texture, fill)
// and dirty flags for the canvas pass. A graphic that turns dirty queues
// itself once; the pass rebuilds only the queued ones: with dirty vertices
// it fills a VertexHelper in OnPopulateMesh, passes it through the enabled
// mesh modifiers on its object in component order and hands the result to
// its CanvasRenderer (added when missing); with a dirty material it sends
// materialForRendering (the material through the enabled material modifiers
// in component order) and mainTexture to the renderer.
//
// Meshes: a plain graphic and a simple image emit one quad over their rect,
// vertices bottom-left, top-left, top-right, bottom-right, triangles 0-1-2
// and 2-3-0; a sliced image nine such quads (the centre left out without
// fillCenter); a filled image with a horizontal or vertical method one quad
// cut at fillAmount from its origin (radial methods are drawn unfilled, as
// simple); a raw image one quad with its uv rect.
//
// Graphic: colour (alpha is its fourth channel), raycast target, the nearest
// canvas (refreshed on canvas hierarchy changes), a material reference that
// falls back to the shared default material on "UI/Default". Setters mark the
// graphic dirty (vertices, material, layout) only when a value changes.
// MaskableGraphic adds the maskable switch; Image, RawImage and the text
// components derive from it.

#include <cstdint>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/vertex_helper.h"

namespace engine {

class Canvas;
class CanvasRenderer;
namespace ui_detail {
void RebuildDirtyGraphics();
}

class Graphic : public UIBehaviour {
 public:
  using RequiredComponents = Requires<RectTransform, CanvasRenderer>;

  Color color() const { return color_; }
  void set_color(Color c);
  // The colour's alpha, alone.
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a);
  bool raycastTarget() const { return raycast_target_; }
  void set_raycastTarget(bool v) { raycast_target_ = v; }
  // Left, bottom, right, top padding of the raycast area.
  Vector4 raycastPadding() const { return raycast_padding_; }
  void set_raycastPadding(Vector4 v) { raycast_padding_ = v; }

  // The material set on the graphic, or the default one.
  Material* material() const;
  void set_material(Material* m);
  // What it is drawn with: the material through the enabled material
  // modifiers on its object, in component order.
  Material* materialForRendering() const;
  // The shared default material on "UI/Default".
  static Material* defaultGraphicMaterial();
  // The texture it would draw (none for a plain graphic).
  virtual Texture2D* mainTexture() const { return nullptr; }

  // The nearest enabled canvas on this object or above.
  Canvas* canvas() const;

  // Dirty flags, cleared by the canvas pass (Rebuild).
  void SetVerticesDirty();
  void SetMaterialDirty();
  void SetLayoutDirty();
  void SetAllDirty();
  bool verticesDirty() const { return vertices_dirty_; }
  bool materialDirty() const { return material_dirty_; }
  bool layoutDirty() const { return layout_dirty_; }
  virtual void Rebuild();
  // How often the canvas pass rebuilt it.
  int rebuildCount() const { return rebuild_count_; }
  // The renderer on its object (added when missing).
  CanvasRenderer* canvasRenderer() const;
  // Builds the mesh now (OnPopulateMesh, the mesh modifiers, the renderer).
  void UpdateGeometry();
  void UpdateMaterial();
  // The rect the mesh covers, in local space (the rect transform's rect; empty without one).
  Rect GetPixelAdjustedRect() const;
  // The colour vertices carry.
  Color32 vertexColor() const { return color_; }
  // Tints the canvas renderer (not `color`) towards `target`: its RGB
  // and, with `use_alpha`, its alpha. There are no fades: the tint applies
  // at once whatever the duration.
  void CrossFadeColor(Color target, float duration, bool ignore_time_scale, bool use_alpha);

  // The preferred size from its content (sprite, texture); nothing for a plain graphic.
  virtual void SetNativeSize() {}

  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasHierarchyChanged() override;
  void OnRectTransformDimensionsChange() override;

  static const TypeInfo& RegisterType();

 protected:
  Graphic() = default;
  // Fills `vh` (cleared before the call) with this graphic's mesh.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  friend void ui_detail::RebuildDirtyGraphics();
  void Queue();

  Color color_ = Color::White();
  bool raycast_target_ = true;
  Vector4 raycast_padding_;
  Ref<Material> material_;
  mutable Ref<Canvas> canvas_;
  mutable bool canvas_known_ = false;
  bool vertices_dirty_ = true;
  bool material_dirty_ = true;
  bool layout_dirty_ = true;
  bool queued_ = false;
  int rebuild_count_ = 0;
  mutable Ref<CanvasRenderer> renderer_;
};

class MaskableGraphic : public Graphic {
 public:
  bool maskable() const { return maskable_; }
  void set_maskable(bool v);
  bool isMaskingGraphic() const { return masking_; }
  void set_isMaskingGraphic(bool v) { masking_ = v; }

  static const TypeInfo& RegisterType();

 protected:
  MaskableGraphic() = default;

 private:
  bool maskable_ = true;
  bool masking_ = false;
};

class Image : public MaskableGraphic {
 public:
  enum class Type : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Sprite* sprite() const { return sprite_.Get(); }
  void set_sprite(Sprite* s);
  // Drawn instead of `sprite` while set.
  Sprite* overrideSprite() const { return override_sprite_ ? override_sprite_.Get() : sprite_.Get(); }
  void set_overrideSprite(Sprite* s);
  Type type() const { return type_; }
  void set_type(Type t);
  // 0..1 (clamped).
  float fillAmount() const { return fill_amount_; }
  void set_fillAmount(float v);
  FillMethod fillMethod() const { return fill_method_; }
  void set_fillMethod(FillMethod m);
  int fillOrigin() const { return fill_origin_; }
  void set_fillOrigin(int v);
  bool fillClockwise() const { return fill_clockwise_; }
  void set_fillClockwise(bool v);
  bool fillCenter() const { return fill_center_; }
  void set_fillCenter(bool v);
  bool preserveAspect() const { return preserve_aspect_; }
  void set_preserveAspect(bool v);
  float pixelsPerUnitMultiplier() const { return ppu_multiplier_; }
  void set_pixelsPerUnitMultiplier(float v);
  bool hasBorder() const { return overrideSprite() && overrideSprite()->HasBorder(); }
  // The sprite's pixels per unit over the canvas's reference pixels per unit.
  float pixelsPerUnit() const;

  Texture2D* mainTexture() const override;
  // Sizes the rect to the sprite's rectangle over pixelsPerUnit (anchors joined).
  void SetNativeSize() override;

  static const TypeInfo& RegisterType();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Sprite> sprite_;
  Ref<Sprite> override_sprite_;
  Type type_ = Type::Simple;
  float fill_amount_ = 1.0f;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;
  bool fill_clockwise_ = true;
  bool fill_center_ = true;
  bool preserve_aspect_ = false;
  float ppu_multiplier_ = 1.0f;
};

class RawImage : public MaskableGraphic {
 public:
  Texture2D* texture() const { return texture_.Get(); }
  void set_texture(Texture2D* t);
  Rect uvRect() const { return uv_rect_; }
  void set_uvRect(Rect r);

  Texture2D* mainTexture() const override { return texture(); }
  // Sizes the rect to the texture's size times the uv rectangle's size.
  void SetNativeSize() override;

  static const TypeInfo& RegisterType();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture2D> texture_;
  Rect uv_rect_{0.0f, 0.0f, 1.0f, 1.0f};
};

namespace ui_detail {
// The graphics pass of the canvas pass: rebuilds enabled dirty graphics under an enabled canvas.
void RebuildDirtyGraphics();
// Enabled graphics, in the order they were enabled (entries may read null).
const std::vector<Ref<Graphic>>& EnabledGraphics();
}  // namespace ui_detail

}  // namespace engine
