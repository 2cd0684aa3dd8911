#pragma once
// Screen points and rects, raycast filters and rect masks' hit test.
//
// The stand-in has no projection: screen-space canvases (overlay and camera)
// are laid out in screen pixels, so a screen point is the world point
// (x, y, 0) for them and for world-space canvases alike; the camera only
// orders raycasters (by depth).

#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/render/camera.h"

namespace engine {

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screen_point, Camera* event_camera) = 0;
};

class RectTransformUtility {
 public:
  // The point in the rect's local space; false without a rect.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen_point, Camera* cam,
                                                 Vector2& local_point);
  // Whether the rect, less `padding` (left, bottom, right, top), holds the point.
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen_point, Camera* cam = nullptr,
                                           Vector4 padding = {});
  static Vector2 WorldToScreenPoint(Camera* cam, Vector3 world);
  static void RegisterType();
};

}  // namespace engine
