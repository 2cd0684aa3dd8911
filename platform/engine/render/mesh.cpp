/*
 * Creates meshes, empties them and registers the type for reflection. Clear drops the elements of
 * the vertex channels and the index list together, so no channel is left describing vertices that
 * are gone. Only positions and triangles are registered as serialized; the other channels are
 * absent from that stored form.
 */
#include "platform/engine/render/mesh.h"

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

Mesh* Mesh::Create(std::string name) {
  auto* m = DataAsset::Create<Mesh>();
  m->SetName(std::move(name));
  return m;
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors32.clear();
  uv0.clear();
  uv1.clear();
  uv2.clear();
  uv3.clear();
  triangles.clear();
}

const TypeInfo& Mesh::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Mesh>("TarnEngine.Mesh")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .ReadOnly("vertexCount", &Mesh::vertexCount)
        .Method("Clear", &Mesh::Clear)
        .Serialized("vertices", &Mesh::vertices)
        .Serialized("triangles", &Mesh::triangles)
        .Done();
  }();
  return t;
}

}  // namespace engine
