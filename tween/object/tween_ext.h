#pragma once
// Shortcuts on a Tween: each fetches (or creates) the tween's action of one
// kind, sets its parameters and returns the same tween, so chains go on.
// Calling one twice reconfigures the same action; shortcuts that share a kind
// (ValueTo and GroupAlphaTo) overwrite each other. Scripts reach them as
// methods of UAnimation.Tween.

#include <functional>

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector3.h"
#include "tween/object/tween.h"
#include "tween/object/tween_actions.h"

namespace UAnimation {

struct TweenExt {
  static Tween& MoveTo(Tween& tween, engine::Vector3 pos);
  static Tween& MoveTo(Tween& tween, engine::Vector3 from, engine::Vector3 to);
  static Tween& ScaleTo(Tween& tween, engine::Vector3 scale);
  static Tween& ScaleTo(Tween& tween, engine::Vector3 from, engine::Vector3 to);
  static Tween& RotateTo(Tween& tween, engine::Vector3 rotation);
  static Tween& RotateTo(Tween& tween, engine::Vector3 from, engine::Vector3 to);
  static Tween& ValueTo(Tween& tween, float from, float to, std::function<void(float)> onValueUpdate);
  static Tween& ValueTo(Tween& tween, float from, float to);
  static Tween& Move(Tween& tween, engine::Vector3 delta);
  static Tween& PathTo(Tween& tween, PathTo::PathFunc pathFunc);
  static Tween& Circle(Tween& tween, engine::Vector2 center, float radius, float fromDegree, float toDegree);
  static Tween& RectSize(Tween& tween, engine::Vector2 toSize);
  static Tween& AnchorTo(Tween& tween, engine::Vector2 to);
  static Tween& WayMove(Tween& tween, WayPoints* way);
  // The engine UI's graphics, images and canvas groups.
  static Tween& GraphicColorTo(Tween& tween, engine::Color color);
  static Tween& GroupFadeTo(Tween& tween, float from, float to);
  static Tween& GroupAlphaTo(Tween& tween, float from, float to);
  static Tween& AlphaTo(Tween& tween, float from, float to);
  static Tween& ImageFill(Tween& tween, float from, float to);
  static Tween& RawImageUVOffset(Tween& tween, engine::Rect from, engine::Rect to);
};

}  // namespace UAnimation
