#pragma once
// What a graphic hands to the canvas: the CanvasRenderer record (the last
// vertex stream and indices it received, its materials and texture, colour,
// cull flag and clip rect), and the two modifier kinds a graphic passes its
// output through, in component order:
//   IMeshModifier / BaseMeshEffect  ModifyMesh(VertexHelper&) after OnPopulateMesh
//   IMaterialModifier               GetModifiedMaterial(base) on the way to rendering

#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/ui/ui_behaviour.h"
#include "platform/engine/ui/vertex_helper.h"

namespace engine {

class Graphic;

class CanvasRenderer : public Component {
 public:
  // Takes the helper's vertices (one UIVertex per vertex) and its triangle indices.
  void SetVertices(const VertexHelper& vh);
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  // The triangle stream (three vertices per triangle) of the last mesh.
  void GetUIVertexStream(std::vector<UIVertex>& out) const;
  // Drops the mesh (vertices and indices).
  void Clear();

  int materialCount() const { return static_cast<int>(materials_.size()); }
  void set_materialCount(int n);
  void SetMaterial(Material* m, int index);
  // Material 0 and the texture in one call.
  void SetMaterial(Material* m, Texture2D* texture);
  Material* GetMaterial(int index = 0) const;
  void SetTexture(Texture2D* t) { texture_ = Ref<Texture2D>(t); }
  Texture2D* texture() const { return texture_.Get(); }

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }

  bool cull() const { return cull_; }
  void set_cull(bool v) { cull_ = v; }
  bool hasRectClipping() const { return clipping_; }
  Rect clipRect() const { return clip_rect_; }
  void EnableRectClipping(Rect r) {
    clipping_ = true;
    clip_rect_ = r;
  }
  void DisableRectClipping() {
    clipping_ = false;
    clip_rect_ = {};
  }
  // Bumped each time it receives a mesh.
  int meshVersion() const { return mesh_version_; }

  static const TypeInfo& RegisterType();

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
  std::vector<Ref<Material>> materials_;
  Ref<Texture2D> texture_;
  Color color_ = Color::White();
  bool cull_ = false;
  bool clipping_ = false;
  Rect clip_rect_;
  int mesh_version_ = 0;
};

class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class IMaterialModifier {
 public:
  virtual ~IMaterialModifier() = default;
  // The material to draw with instead of `base` (return `base` to keep it).
  virtual Material* GetModifiedMaterial(Material* base) = 0;
};

// A mesh modifier component: enabling, disabling or destroying it marks the
// graphic on its object dirty.
class BaseMeshEffect : public UIBehaviour, public IMeshModifier {
 public:
  Graphic* graphic() const;
  void OnEnable() override;
  void OnDisable() override;
  static const TypeInfo& RegisterType();

 protected:
  BaseMeshEffect() = default;
};

}  // namespace engine
