#pragma once
// The handle tweens' ease type and their table of 13 ready-made curves, the
// very functions of the object tweens' EaseFunc.

#include "platform/engine/base/errors.h"
#include "tween/eases/ease_functions.h"

namespace VK::TweenAsync {

// An ease of the handle tweens: normalised time in, eased value out. A small
// value (a function pointer); the empty ease raises a null-reference error when called.
class EaseFunction {
 public:
  using Fn = float (*)(float);
  constexpr EaseFunction() = default;
  constexpr EaseFunction(Fn fn) : _fn(fn) {}  // NOLINT: implicit like a delegate

  float operator()(float t) const {
    if (!_fn) throw engine::NullReferenceError();
    return _fn(t);
  }
  constexpr explicit operator bool() const { return _fn != nullptr; }
  constexpr Fn Function() const { return _fn; }
  constexpr bool operator==(const EaseFunction&) const = default;

 private:
  Fn _fn = nullptr;
};

// The shared ease curves, never replaced.
struct EaseFuncs {
  static constexpr EaseFunction Linear{&UAnimation::EaseFunc::EaseLinear};
  static constexpr EaseFunction InOutLinear{&UAnimation::EaseFunc::EaseInOutLinear};
  static constexpr EaseFunction InQuad{&UAnimation::EaseFunc::EaseInQuad};
  static constexpr EaseFunction InBack{&UAnimation::EaseFunc::EaseInBack};
  static constexpr EaseFunction OutBack{&UAnimation::EaseFunc::EaseOutBack};
  static constexpr EaseFunction OutQuad{&UAnimation::EaseFunc::EaseOutQuad};
  static constexpr EaseFunction InOutQuad{&UAnimation::EaseFunc::EaseInOutQuad};
  static constexpr EaseFunction InCubic{&UAnimation::EaseFunc::EaseInCubic};
  static constexpr EaseFunction OutCubic{&UAnimation::EaseFunc::EaseOutCubic};
  static constexpr EaseFunction InOutCubic{&UAnimation::EaseFunc::EaseInOutCubic};
  static constexpr EaseFunction InElastic{&UAnimation::EaseFunc::EaseInElastic};
  static constexpr EaseFunction OutElastic{&UAnimation::EaseFunc::EaseOutElastic};
  static constexpr EaseFunction Shake{&UAnimation::EaseFunc::EaseShake};
};

}  // namespace VK::TweenAsync
