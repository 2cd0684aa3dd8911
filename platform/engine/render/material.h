#pragma once
// Shader and Material as records. A shader is a name known to the engine
// (built in: "UI/Default"; others are registered by who needs them): Find
// returns null for an unregistered name. A material is a shader name, a set
// of enabled keywords and a property map (floats, colours and vectors,
// textures), each in the order first set.

#include <string>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/reflection/data_asset.h"

namespace engine {

class Texture2D;

class Shader : public DataAsset {
 public:
  static constexpr const char* kUIDefault = "UI/Default";

  // The registered shader of that name, or null.
  static Shader* Find(const std::string& name);
  // Registers a shader name (again: the same shader).
  static Shader* Register(const std::string& name);

  static const TypeInfo& RegisterType();
};

class Material : public DataAsset {
 public:
  // A material on the shader of that name.
  static Material* Create(const std::string& shader_name);
  // A copy (Instantiate of a material).
  static Material* Copy(const Material& source);

  const std::string& shaderName() const { return _shaderName; }
  // Null when the shader name is not registered.
  Shader* shader() const { return Shader::Find(_shaderName); }
  void SetShader(const Shader* shader) { _shaderName = shader ? shader->Name() : std::string(); }

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return _keywords; }

  bool HasProperty(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;  // 0 when unset
  void SetColor(const std::string& name, Color c);
  Color GetColor(const std::string& name) const;  // clear when unset
  void SetVector(const std::string& name, Vector4 v);
  Vector4 GetVector(const std::string& name) const;
  void SetTexture(const std::string& name, Texture2D* texture);
  Texture2D* GetTexture(const std::string& name) const;

  // "_Color", the main colour.
  Color color() const { return GetColor("_Color"); }
  void set_color(Color c) { SetColor("_Color", c); }

  static const TypeInfo& RegisterType();

  // Stored form of one property.
  struct Property {
    std::string name;
    int kind = 0;  // 0 float, 1 vector (colours too), 2 texture
    Vector4 value;
    Ref<Texture2D> texture;
    static const TypeInfo& RegisterType();
  };

 private:
  Property* Find(const std::string& name);
  const Property* Find(const std::string& name) const;
  Property& Ensure(const std::string& name, int kind);

  std::string _shaderName = Shader::kUIDefault;
  std::vector<std::string> _keywords;
  std::vector<Property> _properties;
};

}  // namespace engine
