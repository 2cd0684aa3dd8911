#pragma once
// The object-tween actions on the engine UI: a maskable graphic's alpha, a
// graphic's colour, a canvas group's alpha, an image's fill amount and a raw
// image's UV rectangle. Components are looked up on first use and cached.

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "tween/object/tween.h"

namespace UAnimation {

// The maskable graphic's alpha (its colour kept); without one an error is
// logged and nothing changes.
class Fade : public IAction {
 public:
  void From(float from) { _from = from; }
  void To(float to) { _to = to; }
  void Go() override;
  void Update(float t) override;

  float _from = 0.0f, _to = 0.0f;

 private:
  void SetAlpha(float alpha);
  engine::Ref<engine::MaskableGraphic> _maskable;
};

class GraphicColorTo : public IAction {
 public:
  void To(engine::Color color) { _toColor = color; }
  // Looked up on first read, cached once found.
  engine::Graphic* graphic();
  void Go() override;
  void Update(float t) override;

  engine::Color _toColor = engine::Color::White();
  engine::Color _fromColor;
  engine::Ref<engine::Graphic> _graphic;
};

class GroupFadeTo : public IAction {
 public:
  // Applies the alpha at once and stores it.
  GroupFadeTo& From(float from);
  GroupFadeTo& To(float to);
  // The object's canvas group, added when missing.
  engine::CanvasGroup* group();
  void Update(float t) override;

  float _to = 0.0f, _from = 1.0f;
  engine::Ref<engine::CanvasGroup> _group;
};

class ImageFill : public IAction {
 public:
  // Stores it and sets the fill amount at once.
  ImageFill& From(float value);
  ImageFill& To(float value);
  void Update(float t) override;

  engine::Ref<engine::Image> _image;
  float _from = 0.0f, _to = 1.0f;

 private:
  engine::Image& image();
};

class RawImageUVOffset : public IAction {
 public:
  void From(engine::Vector2 position, engine::Vector2 size) { _fromUV = engine::Rect(position, size); }
  void To(engine::Vector2 position, engine::Vector2 size) { _toUV = engine::Rect(position, size); }
  void Go() override;
  void Update(float t) override;

  engine::Rect _fromUV, _toUV;
  engine::Ref<engine::RawImage> _image;
};

// Registers the UI action kinds.
void RegisterUIActionTypes();

}  // namespace UAnimation
