#pragma once
// UIVertex and VertexHelper: how a graphic builds its mesh.
//
// A VertexHelper holds vertex channels and a triangle index list. Graphics
// fill it in OnPopulateMesh, mesh modifiers rewrite it in ModifyMesh, and
// the canvas renderer receives its triangle stream. The stream form
// (GetUIVertexStream) lists three vertices per triangle, in index order.

#include <cstdint>
#include <vector>

#include "platform/engine/math/color32.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector4.h"

namespace engine {

class Mesh;
class TypeInfo;

struct UIVertex {
  Vector3 position;
  Vector3 normal{0.0f, 0.0f, -1.0f};
  Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0, uv1, uv2, uv3;

  static UIVertex Simple(Vector3 position, Color32 color, Vector4 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    return v;
  }
  static const TypeInfo& RegisterType();
};

class VertexHelper {
 public:
  VertexHelper() = default;
  explicit VertexHelper(const Mesh& mesh);

  int currentVertCount() const { return static_cast<int>(positions_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  // Keeps the capacity.
  void Clear();
  void AddVert(const UIVertex& v);
  void AddVert(Vector3 position, Color32 color, Vector4 uv0);
  void AddTriangle(int a, int b, int c);
  // Four vertices (in the order given) and the triangles 0-1-2, 2-3-0 over them.
  void AddUIVertexQuad(const UIVertex quad[4]);
  // Appends vertices and their indices (relative to the first appended vertex).
  void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
  // Replaces the contents with a triangle stream: three vertices per triangle.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts);
  // The triangle stream (three vertices per triangle), replacing `out`.
  void GetUIVertexStream(std::vector<UIVertex>& out) const;
  // Out-of-range indices leave `v` unchanged / change nothing.
  void PopulateUIVertex(UIVertex& v, int i) const;
  void SetUIVertex(const UIVertex& v, int i);
  // Writes every channel and the triangles into `mesh` (cleared first).
  void FillMesh(Mesh& mesh) const;

  const std::vector<int>& indices() const { return indices_; }

 private:
  std::vector<Vector3> positions_;
  std::vector<Color32> colors_;
  std::vector<Vector4> uv0_, uv1_, uv2_, uv3_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<int> indices_;
};

}  // namespace engine
