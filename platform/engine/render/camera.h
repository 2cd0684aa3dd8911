#pragma once
// Camera: a state record of what a camera would draw (nothing is drawn).
// Enabled cameras on active objects are listed in the order they were
// enabled; `main` is the first of them whose object is named "Main Camera".

#include <cstdint>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/objects/component.h"

namespace engine {

class TypeInfo;

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  static constexpr const char* kMainCameraName = "Main Camera";

  float Depth() const { return depth_; }
  void SetDepth(float v) { depth_ = v; }
  // Bit n draws layer n; -1 draws everything.
  int32_t CullingMask() const { return culling_mask_; }
  void SetCullingMask(int32_t v) { culling_mask_ = v; }
  CameraClearFlags ClearFlags() const { return clear_flags_; }
  void SetClearFlags(CameraClearFlags v) { clear_flags_ = v; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool v) { orthographic_ = v; }
  float OrthographicSize() const { return orthographic_size_; }
  void SetOrthographicSize(float v) { orthographic_size_ = v; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float v) { near_ = v; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float v) { far_ = v; }
  float FieldOfView() const { return fov_; }
  void SetFieldOfView(float v) { fov_ = v; }
  // Width over height: the screen's unless set; ResetAspect returns to the screen's.
  float Aspect() const;
  void SetAspect(float v) { aspect_ = v; }
  void ResetAspect() { aspect_ = 0.0f; }

  // The first enabled camera named "Main Camera"; null when none.
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  float depth_ = 0.0f;
  int32_t culling_mask_ = -1;
  CameraClearFlags clear_flags_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.30f, 0.47f, 0.0f};
  bool orthographic_ = false;
  float orthographic_size_ = 5.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  float fov_ = 60.0f;
  float aspect_ = 0.0f;  // 0: the screen's
};

}  // namespace engine
