/*
 * Binds UI canvases to a camera made on demand: UICanvasConfig::Awake keeps the camera a canvas
 * already has or falls back to defaultCamera, and switches the render mode last.
 */
#include "ui/scenes/ui_camera.h"

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"

namespace {

engine::Ref<engine::Camera>& Shared() {
  static auto* cam = [] {
    auto* c = new engine::Ref<engine::Camera>();
    // An engine reset empties the reference, so the next defaultCamera call makes a new camera.
    engine::RegisterReset([c] { c->Reset(); });
    return c;
  }();
  return *cam;
}

}  // namespace

engine::Camera* UICameraManager::defaultCamera() {
  auto& shared = Shared();
  if (engine::Camera* c = shared.Get()) return c;
  auto* obj = engine::SceneObject::Create(kCameraName);
  auto* cam = obj->AddComponent<engine::Camera>();
  cam->SetCullingMask(0);
  engine::DontDestroyOnLoad(obj);
  shared = cam;
  return cam;
}

engine::Canvas* UICanvasConfig::canvas() {
  if (!_canvas) _canvas = GetComponent<engine::Canvas>();
  return _canvas.Get();
}

void UICanvasConfig::Awake() {
  engine::Canvas* c = canvas();
  if (!c) {
    engine::Debug::LogWarning(Name() + ": UICanvasConfig needs a canvas on its object");
    return;
  }
  engine::Camera* cam = c->worldCamera();
  if (!cam) {
    cam = UICameraManager::defaultCamera();
    c->set_worldCamera(cam);
    cam->SetClearFlags(engine::CameraClearFlags::Depth);
    cam->SetOrthographic(true);
    // The layer number taken modulo 32, as a shift count is.
    cam->SetCullingMask(static_cast<int32_t>(static_cast<uint32_t>(cam->CullingMask()) | (1u << (_layerOfUI & 31))));
    cam->SetFarClipPlane(kFarClipPlane);
  }
  // Applies to a canvas with its own camera too. A reference height of 1080 gives 540; on the
  // shared camera the latest canvas with a scaler sets the size.
  if (auto* scaler = GetComponent<engine::CanvasScaler>()) cam->SetOrthographicSize(scaler->referenceResolution().y / 2.0f);
  c->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
}
