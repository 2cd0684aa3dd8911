#pragma once
// The built-in ease curves shared by both tween engines: the 13 curves of the
// object tweens (EaseFunc; the handle tweens' EaseFuncs wrap the same
// functions) and the 34 of EaseType. Each maps a normalised time t to the
// eased value in single precision; none clamps its input unless it says so.
// Powers, sines and cosines are computed in double and rounded to float.
//
// FindEaseFunction resolves a saved ease name (class full name and function
// name) to one of these functions, for ease selectors in data.

#include <span>
#include <string_view>

namespace UAnimation {

// A stateless ease: normalised time in, eased value out.
using EaseFunctionPtr = float (*)(float);

// The object tweens' 13 curves, in their order.
struct EaseFunc {
  static float EaseLinear(float t);
  static float EaseInOutLinear(float t);
  static float EaseInQuad(float t);
  static float EaseInBack(float t);
  static float EaseOutBack(float t);
  static float EaseOutQuad(float t);
  static float EaseInOutQuad(float t);
  static float EaseInCubic(float t);
  static float EaseOutCubic(float t);
  // The fourth power on both halves.
  static float EaseInOutCubic(float t);
  // t itself at exactly 0 and 1.
  static float EaseInElastic(float t);
  static float EaseOutElastic(float t);
  static float EaseShake(float t);
};

// The 34 curves of EaseType, in their order. The ones named like an EaseFunc
// curve are the same function, except EaseInOutCubic (third power here).
struct EaseType {
  static float EaseLinear(float t);
  static float EaseInOutLinear(float t);
  static float EaseSpring(float t);
  static float EaseInQuad(float t);
  static float EaseOutQuad(float t);
  static float EaseInOutQuad(float t);
  static float EaseInCubic(float t);
  static float EaseOutCubic(float t);
  static float EaseInOutCubic(float t);
  static float EaseInQuart(float t);
  static float EaseOutQuart(float t);
  static float EaseInOutQuart(float t);
  static float EaseInQuint(float t);
  static float EaseOutQuint(float t);
  static float EaseInOutQuint(float t);
  static float EaseInSine(float t);
  static float EaseOutSine(float t);
  static float EaseInOutSine(float t);
  static float EaseInExpo(float t);
  static float EaseOutExpo(float t);
  static float EaseInOutExpo(float t);
  static float EaseInCirc(float t);
  static float EaseOutCirc(float t);
  static float EaseInOutCirc(float t);
  static float EaseInBounce(float t);
  static float EaseOutBounce(float t);
  static float EaseInOutBounce(float t);
  static float EaseInBack(float t);
  static float EaseOutBack(float t);
  static float EaseInOutBack(float t);
  static float EasePunch(float t);
  static float EaseInElastic(float t);
  static float EaseOutElastic(float t);
  static float EaseShake(float t);
};

// One named ease of the table.
struct NamedEase {
  std::string_view className;     // full name: "UAnimation.Tween+EaseFunc" or "UAnimation.EaseType"
  std::string_view functionName;  // "EaseInQuad"
  EaseFunctionPtr function;
};

inline constexpr std::string_view kEaseFuncClassName = "UAnimation.Tween+EaseFunc";
inline constexpr std::string_view kEaseTypeClassName = "UAnimation.EaseType";

// All 47 named eases: EaseFunc's 13 in order, then EaseType's 34 in order.
std::span<const NamedEase> EaseTable();
// The ease of that class and function name, or null when none matches.
EaseFunctionPtr FindEaseFunction(std::string_view className, std::string_view functionName);

}  // namespace UAnimation
