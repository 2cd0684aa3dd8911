#pragma once
// The shared camera that draws UI canvases, and the canvas configuration that
// binds a canvas to it.
//
// UICameraManager::defaultCamera: an object "UICamera" with a camera that
// draws nothing (culling mask 0) until canvas configurations add their
// layers; made on first use, kept across scene loads, made again when destroyed.
//
// UICanvasConfig (on a canvas object), when created: a canvas without a
// camera gets the shared camera, which then clears depth only, is
// orthographic, draws the layer _layerOfUI besides its others and clips at
// 2000; with a canvas scaler the camera's orthographic size is half the
// reference height; the canvas then draws in screen space through the camera.

#include <cstdint>

#include "platform/engine/objects/component.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/canvas.h"

class UICameraManager {
 public:
  static constexpr const char* kCameraName = "UICamera";
  static engine::Camera* defaultCamera();
};

class UICanvasConfig : public engine::Behaviour {
 public:
  static constexpr float kFarClipPlane = 2000.0f;

  // The object's canvas, looked up on first use.
  engine::Canvas* canvas();
  int layerOfUI() const { return _layerOfUI; }
  int layerOfInvisbleUI() const { return _layerOfInvisibleUI; }

  void Awake() override;

  static const engine::TypeInfo& RegisterType();

 protected:
  // Stored fields.
  int _layerOfUI = 5;
  int _layerOfInvisibleUI = 0;
  engine::Ref<engine::Canvas> _canvas;
};
