#pragma once
// Masks. RectMask2D clips the maskable graphics below it to its rect (less
// its padding): in each canvas pass, before graphics rebuild, every such
// graphic's canvas renderer gets the clip rect (in its root canvas's space,
// cut by the rect masks above) and is culled when its rect lies wholly
// outside. A graphic takes the nearest enabled rect mask at or above it; a
// graphic that leaves every mask loses its clipping. Raycasts under a rect
// mask hit only inside it.
// Mask is the stencil mask record: MaskUtilities counts them for the stencil
// depth.

#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/ui/raycast.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace engine {

class Canvas;
class MaskableGraphic;

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  // Left, bottom, right, top insets of the clip rect.
  Vector4 padding() const { return padding_; }
  void set_padding(Vector4 v) { padding_ = v; }
  // The clip rect in the root canvas's space (after the last pass).
  Rect canvasRect() const;
  bool IsRaycastLocationValid(Vector2 screen_point, Camera* event_camera) override;
  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  Vector4 padding_;
};

class Mask : public UIBehaviour {
 public:
  bool showMaskGraphic() const { return show_; }
  void set_showMaskGraphic(bool v) { show_ = v; }
  static const TypeInfo& RegisterType();

 private:
  bool show_ = true;
};

class MaskUtilities {
 public:
  // The nearest enabled rect mask at or above the graphic; null when none.
  static RectMask2D* GetRectMaskForClippable(const MaskableGraphic* clippable);
  // The nearest canvas above `t` that overrides sorting, else the root canvas.
  static Canvas* FindRootSortOverrideCanvas(const Transform* t);
  // Enabled masks from `t` up to and including `stop_after` (or the root).
  static int GetStencilDepth(const Transform* t, const Transform* stop_after);
  static void RegisterType();
};

namespace ui_detail {
// The clipping step of the canvas pass.
void PerformClipping();
}  // namespace ui_detail

}  // namespace engine
