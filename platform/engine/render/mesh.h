#pragma once
// Mesh: a record of vertex channels (positions, normals, tangents, 8-bit
// colours, four texture coordinate sets) and one triangle index list. The UI
// fills meshes from a VertexHelper; nothing is drawn.

#include <cstdint>
#include <vector>

#include "platform/engine/math/color32.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/reflection/data_asset.h"

namespace engine {

class Mesh : public DataAsset {
 public:
  static Mesh* Create(std::string name = {});

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color32> colors32;
  std::vector<Vector4> uv0, uv1, uv2, uv3;
  std::vector<int> triangles;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  void Clear();

  static const TypeInfo& RegisterType();
};

}  // namespace engine
