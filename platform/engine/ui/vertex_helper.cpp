/*
 * Builds and converts UI geometry held as parallel vertex arrays plus one list of triangle
 * indices. Vertices enter one at a time through AddVert, which grows the channels together; entry
 * i of each channel therefore belongs to vertex i, and the length of the positions stands for the
 * length of them all. Contents can come from a mesh, quads or streams, and leave as a mesh or as a
 * flat triangle stream.
 */
#include "platform/engine/ui/vertex_helper.h"

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/render/mesh.h"

namespace engine {

VertexHelper::VertexHelper(const Mesh& mesh) {
  const size_t n = mesh.vertices.size();
  for (size_t i = 0; i < n; ++i) {
    UIVertex v;
    v.position = mesh.vertices[i];
    // Each optional channel has its own length check; a vertex beyond the end of a channel keeps
    // the UIVertex default, such as white for the colour.
    if (i < mesh.normals.size()) v.normal = mesh.normals[i];
    if (i < mesh.tangents.size()) v.tangent = mesh.tangents[i];
    if (i < mesh.colors32.size()) v.color = mesh.colors32[i];
    if (i < mesh.uv0.size()) v.uv0 = mesh.uv0[i];
    if (i < mesh.uv1.size()) v.uv1 = mesh.uv1[i];
    if (i < mesh.uv2.size()) v.uv2 = mesh.uv2[i];
    if (i < mesh.uv3.size()) v.uv3 = mesh.uv3[i];
    AddVert(v);
  }
  for (int idx : mesh.triangles)
    if (idx >= 0 && static_cast<size_t>(idx) < n) indices_.push_back(idx);
  // Trims to whole triangles: 8 indices become 8 - 2 = 6.
  indices_.resize(indices_.size() - indices_.size() % 3);
}

void VertexHelper::Clear() {
  positions_.clear();
  colors_.clear();
  uv0_.clear();
  uv1_.clear();
  uv2_.clear();
  uv3_.clear();
  normals_.clear();
  tangents_.clear();
  indices_.clear();
}

void VertexHelper::AddVert(const UIVertex& v) {
  positions_.push_back(v.position);
  colors_.push_back(v.color);
  uv0_.push_back(v.uv0);
  uv1_.push_back(v.uv1);
  uv2_.push_back(v.uv2);
  uv3_.push_back(v.uv3);
  normals_.push_back(v.normal);
  tangents_.push_back(v.tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0) {
  AddVert(UIVertex::Simple(position, color, uv0));
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  // Stored without a range check, so a triangle may be added before its vertices.
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
  // Taken before the vertices are added: with 10 present, the quad's triangles are 10-11-12 and
  // 12-13-10.
  const int start = currentVertCount();
  for (int i = 0; i < 4; ++i) AddVert(quad[i]);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
  const int start = currentVertCount();
  for (const UIVertex& v : verts) AddVert(v);
  const int n = static_cast<int>(verts.size());
  // An incomplete last triple is ignored: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // Checked against the appended block before the offset is added. A bad triangle is dropped
    // whole, while the appended vertices stay.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    AddTriangle(start + a, start + b, start + c);
  }
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& verts) {
  Clear();
  // Leftover vertices are dropped: 8 become 6, indexed 0 to 5 with no sharing.
  const int n = static_cast<int>(verts.size() - verts.size() % 3);
  for (int i = 0; i < n; ++i) {
    AddVert(verts[i]);
    indices_.push_back(i);
  }
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
  if (i < 0 || i >= currentVertCount()) return;
  v.position = positions_[i];
  v.color = colors_[i];
  v.uv0 = uv0_[i];
  v.uv1 = uv1_[i];
  v.uv2 = uv2_[i];
  v.uv3 = uv3_[i];
  v.normal = normals_[i];
  v.tangent = tangents_[i];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i < 0 || i >= currentVertCount()) return;
  positions_[i] = v.position;
  colors_[i] = v.color;
  uv0_[i] = v.uv0;
  uv1_[i] = v.uv1;
  uv2_[i] = v.uv2;
  uv3_[i] = v.uv3;
  normals_[i] = v.normal;
  tangents_[i] = v.tangent;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& out) const {
  // One entry per index, so shared vertices are repeated: a quad of 4 vertices and 6 indices
  // yields 6 entries.
  out.resize(indices_.size());
  for (size_t k = 0; k < indices_.size(); ++k) PopulateUIVertex(out[k], indices_[k]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  mesh.Clear();
  // Assignment from a const method copies, so the helper keeps its contents.
  mesh.vertices = positions_;
  mesh.colors32 = colors_;
  mesh.uv0 = uv0_;
  mesh.uv1 = uv1_;
  mesh.uv2 = uv2_;
  mesh.uv3 = uv3_;
  mesh.normals = normals_;
  mesh.tangents = tangents_;
  mesh.triangles = indices_;
}

const TypeInfo& UIVertex::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<UIVertex>("TarnEngine.UIVertex")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("tangent", &UIVertex::tangent)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3)
        .Done();
  }();
  return t;
}

}  // namespace engine
