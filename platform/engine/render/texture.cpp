/*
 * Builds texture and sprite records and registers both types for reflection. Texture sizes from
 * the constructor, the factory and loaded data all pass through Resize, which keeps both sides at
 * 1 or more. A sprite refers to its texture and takes defaults from it when created: its name, and
 * its rectangle when none is given.
 */
#include "platform/engine/render/texture.h"

#include <algorithm>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height) {
  SetName(std::move(name));
  Resize(width, height);
}

void Texture2D::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

Texture2D* Texture2D::Create(std::string name, int width, int height) {
  auto* t = DataAsset::Create<Texture2D>();
  t->SetName(std::move(name));
  t->Resize(width, height);
  return t;
}

const TypeInfo& Texture2D::RegisterType() {
  detail::EnsureEngineTypes();
  // The initializer runs once, on the first call. Loading fills width_ and height_ directly, so
  // the AfterLoad step sends them through Resize: a stored 0 x 64 becomes 1 x 64.
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<Texture2D>("TarnEngine.Texture2D")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .ReadOnly("width", &Texture2D::width)
        .ReadOnly("height", &Texture2D::height)
        .Method("Resize", &Texture2D::Resize, {"width", "height"})
        .Serialized("width", &Texture2D::width_)
        .Serialized("height", &Texture2D::height_)
        .AfterLoad([](Texture2D& x) { x.Resize(x.width_, x.height_); })
        .Done();
  }();
  return t;
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixels_per_unit, Vector4 border) {
  auto* s = DataAsset::Create<Sprite>();
  s->texture_ = Ref<Texture2D>(texture);
  // One side at or below zero replaces the whole rectangle, offset included: with a 64 x 32
  // texture, (5, 5, 0, 10) becomes (0, 0, 64, 32). Without a texture it is kept as given.
  if ((rect.width <= 0 || rect.height <= 0) && texture)
    rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  s->rect_ = rect;
  s->pivot_ = pivot;
  // Zero, negative and NaN values fail the test and become 100, so the stored scale is positive.
  s->pixels_per_unit_ = pixels_per_unit > 0 ? pixels_per_unit : 100.0f;
  s->border_ = border;
  if (texture) s->SetName(texture->Name());
  return s;
}

const TypeInfo& Sprite::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    // Texture2D is registered first because the sprite's texture members refer to that type.
    Texture2D::RegisterType();
    return TypeBuilder<Sprite>("TarnEngine.Sprite")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<DataAsset>()
        .ReadOnly("texture", [](const Sprite& s) { return s.texture_.Get(); })
        .ReadOnly("rect", &Sprite::rect)
        .ReadOnly("border", &Sprite::border)
        .ReadOnly("pivot", &Sprite::pivot)
        .ReadOnly("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .Serialized("texture", &Sprite::texture_)
        .Serialized("rect", &Sprite::rect_)
        .Serialized("border", &Sprite::border_)
        .Serialized("pivot", &Sprite::pivot_)
        .Serialized("pixelsPerUnit", &Sprite::pixels_per_unit_)
        .Done();
  }();
  return t;
}

}  // namespace engine
