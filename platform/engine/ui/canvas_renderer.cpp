/*
 * Keeps the mesh, materials and texture a graphic has produced, and lets mesh effects ask for that
 * graphic to be rebuilt. SetVertices copies a VertexHelper's output into the renderer's own
 * buffers, and mesh_version_ moves on with each mesh set or dropped, so a reader can tell that its
 * copy is stale. BaseMeshEffect does not touch the renderer here: it marks the graphic on its own
 * object dirty.
 */
#include "platform/engine/ui/canvas_renderer.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

// Replaces the previous mesh completely. Vertices and indices come from the same helper, so the
// indices keep pointing into vertices_.
void CanvasRenderer::SetVertices(const VertexHelper& vh) {
  const int n = vh.currentVertCount();
  vertices_.resize(n);
  for (int i = 0; i < n; ++i) vh.PopulateUIVertex(vertices_[i], i);
  indices_.assign(vh.indices().begin(), vh.indices().end());
  ++mesh_version_;
}

// Expands the indexed mesh: a quad of 4 vertices and 6 indices comes out as 6 vertices, with the
// shared corners repeated. Whatever `out` held is discarded.
void CanvasRenderer::GetUIVertexStream(std::vector<UIVertex>& out) const {
  out.clear();
  for (int i : indices_) out.push_back(vertices_[i]);
}

void CanvasRenderer::Clear() {
  vertices_.clear();
  indices_.clear();
  // Dropping the mesh counts as a change too, even when it was already empty.
  ++mesh_version_;
}

void CanvasRenderer::set_materialCount(int n) { materials_.resize(n > 0 ? n : 0); }

void CanvasRenderer::SetMaterial(Material* m, int index) {
  if (index < 0) return;
  // Grows the list to reach the index and leaves null slots between: index 2 on an empty list
  // makes three entries, the first two null.
  if (index >= materialCount()) materials_.resize(index + 1);
  materials_[index] = Ref<Material>(m);
}

void CanvasRenderer::SetMaterial(Material* m, Texture2D* texture) {
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = Ref<Material>(m);
  texture_ = Ref<Texture2D>(texture);
}

Material* CanvasRenderer::GetMaterial(int index) const {
  return index >= 0 && index < materialCount() ? materials_[index].Get() : nullptr;
}

Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::OnEnable() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

const TypeInfo& CanvasRenderer::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    Material::RegisterType();
    UIVertex::RegisterType();
    return TypeBuilder<CanvasRenderer>("TarnEngine.CanvasRenderer")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Component>()
        .ReadOnly("vertexCount", &CanvasRenderer::vertexCount)
        .Property("materialCount", &CanvasRenderer::materialCount, &CanvasRenderer::set_materialCount)
        .Property("cull", &CanvasRenderer::cull, &CanvasRenderer::set_cull)
        .ReadOnly("hasRectClipping", &CanvasRenderer::hasRectClipping)
        .ReadOnly("clipRect", &CanvasRenderer::clipRect)
        .Method("GetColor", &CanvasRenderer::GetColor)
        .Method("SetColor", &CanvasRenderer::SetColor, {"color"})
        .Method("GetAlpha", &CanvasRenderer::GetAlpha)
        .Method("SetAlpha", &CanvasRenderer::SetAlpha, {"alpha"})
        .Method("GetMaterial", &CanvasRenderer::GetMaterial, {"index"})
        .Method("EnableRectClipping", &CanvasRenderer::EnableRectClipping, {"rect"})
        .Method("DisableRectClipping", &CanvasRenderer::DisableRectClipping)
        .Method("Clear", &CanvasRenderer::Clear)
        .Done();
  }();
  return t;
}

const TypeInfo& BaseMeshEffect::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    UIBehaviour::RegisterType();
    return TypeBuilder<BaseMeshEffect>("TarnEngine.UI.BaseMeshEffect")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<UIBehaviour>()
        .ReadOnly("graphic", &BaseMeshEffect::graphic)
        .Done();
  }();
  return t;
}

}  // namespace engine
