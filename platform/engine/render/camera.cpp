/*
 * Keeps the list of enabled cameras and answers the static lookups from it. OnEnable and OnDisable
 * edit one shared list of Refs, while main, allCameras and allCamerasCount read it and skip
 * entries whose camera is gone. The list is cleared through RegisterReset, so cameras do not carry
 * over a reset.
 */
#include "platform/engine/render/camera.h"

#include <algorithm>

#include "platform/engine/app/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

std::vector<Ref<Camera>>& EnabledCameras() {
  static std::vector<Ref<Camera>> list;
  // A static initializer runs once, so the reset is registered on the first call only.
  static const int reset = RegisterReset([] { list.clear(); });
  (void)reset;
  return list;
}

}  // namespace

float Camera::Aspect() const {
  if (aspect_ > 0.0f) return aspect_;
  // Casting before the division keeps the fraction: 1920 by 1080 gives about 1.78, not 1.
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// Compares names on every call, so renaming a camera takes effect without enabling it again.
Camera* Camera::main() {
  for (auto& c : EnabledCameras())
    if (Camera* cam = c.Get(); cam && cam->Name() == kMainCameraName) return cam;
  return nullptr;
}

// Returns a separate vector, so callers may enable or disable cameras while walking it.
std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (auto& c : EnabledCameras())
    if (Camera* cam = c.Get()) out.push_back(cam);
  return out;
}

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

// Removing this camera first keeps it listed once and moves it to the end: with A and B listed,
// enabling A again gives B, A. Entries whose camera is gone are dropped in the same pass.
void Camera::OnEnable() {
  auto& list = EnabledCameras();
  std::erase_if(list, [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
  list.emplace_back(this);
}

void Camera::OnDisable() {
  std::erase_if(EnabledCameras(), [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
}

const TypeInfo& Camera::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    TypeBuilder<CameraClearFlags>("TarnEngine.CameraClearFlags")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Skybox", CameraClearFlags::Skybox)
        .Enum("SolidColor", CameraClearFlags::SolidColor)
        .Enum("Depth", CameraClearFlags::Depth)
        .Enum("Nothing", CameraClearFlags::Nothing)
        .Done();
    // aspect has a property but no Serialized entry, so an override is not stored with the other
    // settings.
    return TypeBuilder<Camera>("TarnEngine.Camera")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Behaviour>()
        .Property("depth", &Camera::Depth, &Camera::SetDepth)
        .Property("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask)
        .Property("clearFlags", &Camera::ClearFlags, &Camera::SetClearFlags)
        .Property("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor)
        .Property("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
        .Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane)
        .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
        .Property("aspect", &Camera::Aspect, &Camera::SetAspect)
        .Method("ResetAspect", &Camera::ResetAspect)
        .StaticProperty("main", &Camera::main, nullptr)
        .StaticProperty("allCamerasCount", &Camera::allCamerasCount, nullptr)
        .Serialized("depth", &Camera::depth_)
        .Serialized("cullingMask", &Camera::culling_mask_)
        .Serialized("clearFlags", &Camera::clear_flags_)
        .Serialized("backgroundColor", &Camera::background_)
        .Serialized("orthographic", &Camera::orthographic_)
        .Serialized("orthographicSize", &Camera::orthographic_size_)
        .Serialized("nearClipPlane", &Camera::near_)
        .Serialized("farClipPlane", &Camera::far_)
        .Serialized("fieldOfView", &Camera::fov_)
        .Done();
  }();
  return t;
}

}  // namespace engine
