/*
 * Keeps a registry of shaders by name and implements materials as records of a shader name,
 * keywords and named properties. Shader::Find and Shader::Register share one map and treat an
 * entry whose shader is gone as absent. Material's setters go through Ensure, which finds or adds
 * a property, while its getters use Find and return a default for a missing name.
 */
#include "platform/engine/render/material.h"

#include <algorithm>
#include <map>

#include "platform/engine/engine.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/render/texture.h"

namespace engine {

namespace {

// Registered shaders by name, per engine run.
std::map<std::string, Ref<Shader>, std::less<>>& Shaders() {
  static std::map<std::string, Ref<Shader>, std::less<>> map;
  static const int reset = RegisterReset([] { map.clear(); });
  (void)reset;
  return map;
}

}  // namespace

Shader* Shader::Find(const std::string& name) {
  auto& map = Shaders();
  if (auto it = map.find(name); it != map.end() && it->second) return it->second.Get();
  // This name is registered on first lookup, so finding it does not depend on an earlier Register;
  // other unknown names give null.
  if (name == kUIDefault) return Register(name);  // built in
  return nullptr;
}

// Returns the live shader already under this name, so repeated calls share one object. An entry
// whose shader is gone is overwritten with a new one.
Shader* Shader::Register(const std::string& name) {
  auto& map = Shaders();
  if (auto it = map.find(name); it != map.end() && it->second) return it->second.Get();
  auto* s = DataAsset::Create<Shader>();
  s->SetName(name);
  map[name] = Ref<Shader>(s);
  return s;
}

const TypeInfo& Shader::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Shader>("TarnEngine.Shader")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .StaticMethod("Find", [](std::string name) { return Shader::Find(name); }, {"name"})
        .Done();
  }();
  return t;
}

// Only the shader's name is kept and no lookup happens here, so the shader need not be registered
// yet.
Material* Material::Create(const std::string& shader_name) {
  auto* m = DataAsset::Create<Material>();
  m->_shaderName = shader_name;
  m->SetName(shader_name);
  return m;
}

Material* Material::Copy(const Material& source) { return static_cast<Material*>(Instantiate(source)); }

// Adds a keyword at most once and keeps the order of first enabling, so enabling twice is still
// undone by one DisableKeyword.
void Material::EnableKeyword(const std::string& keyword) {
  if (!IsKeywordEnabled(keyword)) _keywords.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) { std::erase(_keywords, keyword); }

bool Material::IsKeywordEnabled(const std::string& keyword) const {
  return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

// The pointer leads into _properties and must not be kept across a call that adds a property.
Material::Property* Material::Find(const std::string& name) {
  for (auto& p : _properties)
    if (p.name == name) return &p;
  return nullptr;
}

const Material::Property* Material::Find(const std::string& name) const {
  for (auto& p : _properties)
    if (p.name == name) return &p;
  return nullptr;
}

// Reuses the property of this name or appends an empty one, then sets its kind. The caller writes
// just its own field afterwards, so SetTexture on a former float leaves the old number in value.
// Use the reference before the next Ensure, whose push_back may reallocate _properties.
Material::Property& Material::Ensure(const std::string& name, int kind) {
  Property* p = Find(name);
  if (!p) {
    _properties.push_back(Property{name, kind, {}, {}});
    p = &_properties.back();
  }
  p->kind = kind;
  return *p;
}

bool Material::HasProperty(const std::string& name) const { return Find(name) != nullptr; }
void Material::SetFloat(const std::string& name, float v) { Ensure(name, 0).value = {v, 0, 0, 0}; }
// Does not check kind and reads whatever value holds: after SetColor with red 0.5, GetFloat of
// that name returns 0.5.
float Material::GetFloat(const std::string& name) const {
  const Property* p = Find(name);
  return p ? p->value.x : 0.0f;
}
// Shares its kind and its four components with SetVector, so GetVector returns r, g, b and a as x,
// y, z and w.
void Material::SetColor(const std::string& name, Color c) { Ensure(name, 1).value = {c.r, c.g, c.b, c.a}; }
Color Material::GetColor(const std::string& name) const {
  const Property* p = Find(name);
  return p ? Color(p->value.x, p->value.y, p->value.z, p->value.w) : Color(0, 0, 0, 0);
}
void Material::SetVector(const std::string& name, Vector4 v) { Ensure(name, 1).value = v; }
Vector4 Material::GetVector(const std::string& name) const {
  const Property* p = Find(name);
  return p ? p->value : Vector4();
}
void Material::SetTexture(const std::string& name, Texture2D* texture) { Ensure(name, 2).texture = Ref<Texture2D>(texture); }
// Null for a missing name as well as for a property that holds no texture, such as one set by
// SetFloat alone.
Texture2D* Material::GetTexture(const std::string& name) const {
  const Property* p = Find(name);
  return p ? p->texture.Get() : nullptr;
}

const TypeInfo& Material::Property::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // Registered first because the texture member below is stored as a Ref to this type.
    Texture2D::RegisterType();
    return TypeBuilder<Property>("TarnEngine.Material+Property")
        .ScriptName("TarnEngine.Material.Property")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Serialized("name", &Property::name)
        .Serialized("kind", &Property::kind)
        .Serialized("value", &Property::value)
        .Serialized("texture", &Property::texture)
        .Done();
  }();
  return t;
}

const TypeInfo& Material::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // Shader and Property come before Material, whose shader accessor and stored property list use
    // them.
    Shader::RegisterType();
    Property::RegisterType();
    return TypeBuilder<Material>("TarnEngine.Material")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .ReadOnly("shader", &Material::shader)
        .ReadOnly("shaderName", [](const Material& m) { return m.shaderName(); })
        .Property("color", &Material::color, &Material::set_color)
        .Method("EnableKeyword", &Material::EnableKeyword, {"keyword"})
        .Method("DisableKeyword", &Material::DisableKeyword, {"keyword"})
        .Method("IsKeywordEnabled", &Material::IsKeywordEnabled, {"keyword"})
        .Method("HasProperty", &Material::HasProperty, {"name"})
        .Method("SetFloat", &Material::SetFloat, {"name", "value"})
        .Method("GetFloat", &Material::GetFloat, {"name"})
        .Method("SetColor", &Material::SetColor, {"name", "color"})
        .Method("GetColor", &Material::GetColor, {"name"})
        .Method("SetVector", &Material::SetVector, {"name", "vector"})
        .Method("GetVector", &Material::GetVector, {"name"})
        .Serialized("shaderName", &Material::_shaderName)
        .Serialized("shaderKeywords", &Material::_keywords)
        .Serialized("properties", &Material::_properties)
        .Done();
  }();
  return t;
}

}  // namespace engine
