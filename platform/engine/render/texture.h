#pragma once
// Texture2D and Sprite as records: a texture is a name and a size in pixels; a
// sprite is a rectangle of a texture with a border (left, bottom, right, top)
// for sliced drawing and its pixels per unit. Both are data assets, so scene
// data refers to them by asset path and resource files can hold them.

#include <string>

#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/reflection/data_asset.h"

namespace engine {

class Texture2D : public DataAsset {
 public:
  Texture2D() = default;
  explicit Texture2D(std::string name, int width = 1, int height = 1);

  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below 1 become 1.
  void Resize(int width, int height);

  // A new texture owned by the asset store.
  static Texture2D* Create(std::string name, int width, int height);

  static const TypeInfo& RegisterType();

 private:
  int width_ = 1;
  int height_ = 1;
};

class Sprite : public DataAsset {
 public:
  const Ref<Texture2D>& texture() const { return texture_; }
  // Where the sprite lies on its texture, in pixels.
  Rect rect() const { return rect_; }
  // Left, bottom, right, top, in pixels.
  Vector4 border() const { return border_; }
  float pixelsPerUnit() const { return pixels_per_unit_; }
  Vector2 pivot() const { return pivot_; }
  bool HasBorder() const { return border_.x != 0 || border_.y != 0 || border_.z != 0 || border_.w != 0; }

  // A sprite over `rect` of `texture` (the whole texture when rect is empty).
  static Sprite* Create(Texture2D* texture, Rect rect = {}, Vector2 pivot = {0.5f, 0.5f}, float pixels_per_unit = 100.0f,
                        Vector4 border = {});

  static const TypeInfo& RegisterType();

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector4 border_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixels_per_unit_ = 100.0f;
};

}  // namespace engine
