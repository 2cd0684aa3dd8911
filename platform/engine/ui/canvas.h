#pragma once
// Canvases and what hangs on them, as state records.
//
// Canvas: how its UI is drawn (screen overlay, screen space through a camera,
// world space), its sorting and its scale factor. A canvas is a root canvas
// when no enabled canvas lies above it. Enabling, disabling or destroying a
// canvas sends OnCanvasHierarchyChanged to the behaviours of its object and
// everything below.
//
// The canvas pass runs in the frame's canvas phase (and on
// ForceUpdateCanvases): it sizes the rect of every root screen-space canvas
// from the screen and its scale factor (from the CanvasScaler on the same
// object, when enabled), then runs willRenderCanvases, then rebuilds the
// layouts marked dirty, then the graphics marked dirty.
//
// CanvasGroup: alpha, interactable, blocks-raycasts and ignore-parent-groups
// for everything below; a change sends OnCanvasGroupChanged down its subtree.
// GraphicRaycaster: lets its canvas receive pointer input; enabled
// raycasters are listed for the event system.

#include <cstdint>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/ui_behaviour.h"

namespace engine {

class PointerEventData;
struct RaycastResult;

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Vertex channels a canvas passes to its shaders beyond the usual ones (flags).
enum class AdditionalCanvasShaderChannels : int32_t {
  None = 0,
  TexCoord1 = 1,
  TexCoord2 = 2,
  TexCoord3 = 4,
  Normal = 8,
  Tangent = 16,
};

class Canvas : public Behaviour {
 public:
  RenderMode renderMode() const { return render_mode_; }
  void set_renderMode(RenderMode m) { render_mode_ = m; }
  Camera* worldCamera() const { return world_camera_.Get(); }
  void set_worldCamera(Camera* c) { world_camera_ = Ref<Camera>(c); }
  bool overrideSorting() const { return override_sorting_; }
  void set_overrideSorting(bool v) { override_sorting_ = v; }
  int sortingOrder() const { return sorting_order_; }
  void set_sortingOrder(int v) { sorting_order_ = v; }
  int sortingLayerID() const { return sorting_layer_id_; }
  void set_sortingLayerID(int v) { sorting_layer_id_ = v; }
  std::string sortingLayerName() const;
  void set_sortingLayerName(const std::string& name);
  int32_t additionalShaderChannels() const { return shader_channels_; }
  void set_additionalShaderChannels(int32_t flags) { shader_channels_ = flags; }
  float planeDistance() const { return plane_distance_; }
  void set_planeDistance(float v) { plane_distance_ = v; }
  float referencePixelsPerUnit() const { return reference_ppu_; }
  void set_referencePixelsPerUnit(float v) { reference_ppu_ = v; }
  // Set by the canvas scaler on root canvases; values at or below 0 are refused.
  float scaleFactor() const { return scale_factor_; }
  void set_scaleFactor(float v);

  // No enabled canvas above this one.
  bool isRootCanvas() const;
  // The topmost enabled canvas at or above this one (this one when root).
  Canvas* rootCanvas() const;
  // The nearest enabled canvas on `t` or above it; null when none.
  static Canvas* FindNearest(const Transform* t);
  // The nearest enabled canvas strictly above this canvas's object.
  Canvas* parentCanvas() const;

  // Runs the canvas pass now.
  static void ForceUpdateCanvases();
  // Run by the canvas pass after sizing root canvases and before rebuilding
  // graphics (layout systems add themselves here).
  static CallbackList<>& willRenderCanvases();
  // Enabled canvases, in the order they were enabled.
  static std::vector<Canvas*> AllEnabled();

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> world_camera_;
  bool override_sorting_ = false;
  int sorting_order_ = 0;
  int sorting_layer_id_ = 0;
  int32_t shader_channels_ = 0;
  float plane_distance_ = 100.0f;
  float reference_ppu_ = 100.0f;
  float scale_factor_ = 1.0f;
};

class CanvasScaler : public UIBehaviour {
 public:
  enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode() const { return mode_; }
  void set_uiScaleMode(ScaleMode m) { mode_ = m; }
  // ConstantPixelSize: the factor itself.
  float scaleFactor() const { return scale_factor_; }
  void set_scaleFactor(float v) { scale_factor_ = v; }
  Vector2 referenceResolution() const { return reference_; }
  void set_referenceResolution(Vector2 v) { reference_ = v; }
  ScreenMatchMode screenMatchMode() const { return match_mode_; }
  void set_screenMatchMode(ScreenMatchMode m) { match_mode_ = m; }
  // 0 matches the width, 1 the height (clamped to 0..1 in use).
  float matchWidthOrHeight() const { return match_; }
  void set_matchWidthOrHeight(float v) { match_ = v; }
  float referencePixelsPerUnit() const { return reference_ppu_; }
  void set_referencePixelsPerUnit(float v) { reference_ppu_ = v; }
  // ConstantPhysicalSize: the screen's dots per inch (this when the screen reports none) and the sprites'.
  float fallbackScreenDPI() const { return fallback_dpi_; }
  void set_fallbackScreenDPI(float v) { fallback_dpi_ = v; }
  float defaultSpriteDPI() const { return sprite_dpi_; }
  void set_defaultSpriteDPI(float v) { sprite_dpi_ = v; }

  // The factor for a screen of that size (always above 0).
  float ScaleFactorFor(float screen_width, float screen_height) const;

  static const TypeInfo& RegisterType();

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scale_factor_ = 1.0f;
  Vector2 reference_{800.0f, 600.0f};
  ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.0f;
  float reference_ppu_ = 100.0f;
  float fallback_dpi_ = 96.0f;
  float sprite_dpi_ = 96.0f;
};

class CanvasGroup : public Behaviour {
 public:
  float alpha() const { return alpha_; }
  void set_alpha(float v);
  bool interactable() const { return interactable_; }
  void set_interactable(bool v);
  bool blocksRaycasts() const { return blocks_raycasts_; }
  void set_blocksRaycasts(bool v);
  bool ignoreParentGroups() const { return ignore_parent_; }
  void set_ignoreParentGroups(bool v);

  // The alpha a graphic on `t` is drawn with from the enabled groups at and
  // above it (multiplied up to the first that ignores its parents).
  static float EffectiveAlpha(const Transform* t);
  // Whether those groups let the object be interacted with / hit by raycasts.
  static bool AllowsInteraction(const Transform* t);
  static bool AllowsRaycasts(const Transform* t);

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  void Changed();

  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_ = false;
};

class BaseRaycaster : public UIBehaviour {
 public:
  // The camera its canvas draws through (null for overlay canvases).
  virtual Camera* eventCamera() const { return nullptr; }
  virtual int sortOrderPriority() const;
  virtual int renderOrderPriority() const;
  // Appends the hits under the pointer's position, front first.
  virtual void Raycast(PointerEventData& data, std::vector<RaycastResult>& results);
  // Enabled raycasters on active objects, in the order they were enabled.
  static std::vector<BaseRaycaster*> AllEnabled();

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 protected:
  BaseRaycaster() = default;
};

class GraphicRaycaster : public BaseRaycaster {
 public:
  enum class BlockingObjects : int32_t { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

  bool ignoreReversedGraphics() const { return ignore_reversed_; }
  void set_ignoreReversedGraphics(bool v) { ignore_reversed_ = v; }
  BlockingObjects blockingObjects() const { return blocking_; }
  void set_blockingObjects(BlockingObjects v) { blocking_ = v; }
  int32_t blockingMask() const { return blocking_mask_; }
  void set_blockingMask(int32_t v) { blocking_mask_ = v; }

  // The canvas on this object (or the nearest above).
  Canvas* canvas() const;
  Camera* eventCamera() const override;
  // Overlay canvases: the canvas's sorting order (they sort before camera canvases).
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  // The active, raycast-target, unculled graphics of its canvas whose rect
  // (less its raycast padding) holds the point, inside every enabled rect mask
  // above and passing the raycast filters up to a canvas group that ignores
  // its parents (a group with blocksRaycasts off refuses), front first.
  void Raycast(PointerEventData& data, std::vector<RaycastResult>& results) override;

  static const TypeInfo& RegisterType();

 private:
  bool ignore_reversed_ = true;
  BlockingObjects blocking_ = BlockingObjects::None;
  int32_t blocking_mask_ = -1;
};

}  // namespace engine
