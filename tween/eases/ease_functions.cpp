/*
 * Computes each curve as a stateless formula of t, and finds a curve by its saved class and
 * function name. Two-sided curves such as EaseInOutQuad double t into d, use one formula while d
 * is below 1, then shift d for the other half. EaseType forwards to EaseFunc where the two share a
 * curve, so an edit there changes both. The name table at the end is a compile-time constant, so
 * lookups need no set-up call first.
 */
#include "tween/eases/ease_functions.h"

#include <array>
#include <cmath>

namespace UAnimation {

namespace {

// kBack1 must stay kBack + 1: at t = 1 EaseInBack is kBack1 - kBack, which has to come to 1.
// kInOutBack and kInOutBack1 are tied in the same way.
constexpr float kBack = 1.70158f;
constexpr float kBack1 = 2.70158f;
constexpr float kInOutBack = 2.5949094f;
constexpr float kInOutBack1 = 3.5949094f;
constexpr float kPeriod = 0.3f;
// A quarter of kPeriod, so the two change together. EaseOutElastic shifts its sine by this much:
// the sine then starts at -1 and the curve, with 1 added, at 0.
constexpr float kQuarterPeriod = 0.075f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// The casts pick the double overloads of these helpers; the float ones may round differently and
// move curve values in their last bits.
float Pow2(float x) { return static_cast<float>(std::pow(2.0, static_cast<double>(x))); }
float Pow(float x, float p) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(p))); }
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// 0.5 d^4 below the middle, -0.5 ((d - 2)^4 - 2) above it.
float InOutQuartic(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * d * d * d * d;
  d -= 2.0f;
  // An even power loses the sign of d, so this half is negated: t = 0.75 gives d = -0.5 and -0.5 *
  // (0.0625 - 2) = 0.96875.
  return -0.5f * (d * d * d * d - 2.0f);
}

}  // namespace

// ---- EaseFunc ----

float EaseFunc::EaseLinear(float t) { return t; }

float EaseFunc::EaseInOutLinear(float t) {
  float d = t * 2.0f;
  // A rise and a return: 1 at the middle, 0 again at t = 1, so t = 0.25 and t = 0.75 both give
  // 0.5.
  return d < 1.0f ? d : 2.0f - d;
}

float EaseFunc::EaseInQuad(float t) { return t * t; }

// Dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
float EaseFunc::EaseInBack(float t) { return t * t * (kBack1 * t - kBack); }

float EaseFunc::EaseOutBack(float t) {
  float u = t - 1.0f;
  return u * u * (kBack1 * u + kBack) + 1.0f;
}

float EaseFunc::EaseOutQuad(float t) { return -t * (t - 2.0f); }

float EaseFunc::EaseInOutQuad(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * d * d;
  d -= 1.0f;
  return -0.5f * (d * (d - 2.0f) - 1.0f);
}

float EaseFunc::EaseInCubic(float t) { return t * t * t; }

float EaseFunc::EaseOutCubic(float t) {
  float u = t - 1.0f;
  return u * u * u + 1.0f;
}

// Not interchangeable with EaseType's curve of the same name: t = 0.25 gives 0.03125 here and
// 0.0625 there.
float EaseFunc::EaseInOutCubic(float t) { return InOutQuartic(t); }

float EaseFunc::EaseInElastic(float t) {
  if (t == 0.0f || t == 1.0f) return t;
  float u = t - 1.0f;
  return -(Pow2(10.0f * u) * Sin(kTwoPi * u / kPeriod));
}

float EaseFunc::EaseOutElastic(float t) {
  if (t == 0.0f) return 0.0f;
  // The formula alone would end about 0.0005 above 1, as the swing has not fully died out.
  if (t == 1.0f) return 1.0f;
  return Pow2(-10.0f * t) * Sin((t - kQuarterPeriod) * kTwoPi / kPeriod) + 1.0f;
}

float EaseFunc::EaseShake(float t) {
  if (t == 0.0f) return 0.0f;
  // Five full sine cycles whose height shrinks linearly to 0. The value swings around 0 and ends
  // there, not at 1.
  return (1.0f - t) * Sin(10.0f * kPi * t);
}

// ---- EaseType ----

float EaseType::EaseLinear(float t) { return EaseFunc::EaseLinear(t); }
float EaseType::EaseInOutLinear(float t) { return EaseFunc::EaseInOutLinear(t); }

float EaseType::EaseSpring(float t) {
  // The clamp keeps 1 - c from going negative, where a power of 2.2 would be NaN.
  float c = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return (Sin(c * kPi * (0.2f + 2.5f * c * c * c)) * Pow(1.0f - c, 2.2f) + c) * (1.0f + 1.2f * (1.0f - c));
}

float EaseType::EaseInQuad(float t) { return EaseFunc::EaseInQuad(t); }
float EaseType::EaseOutQuad(float t) { return EaseFunc::EaseOutQuad(t); }
float EaseType::EaseInOutQuad(float t) { return EaseFunc::EaseInOutQuad(t); }
float EaseType::EaseInCubic(float t) { return EaseFunc::EaseInCubic(t); }
float EaseType::EaseOutCubic(float t) { return EaseFunc::EaseOutCubic(t); }

float EaseType::EaseInOutCubic(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * d * d * d;
  d -= 2.0f;
  return 0.5f * (d * d * d + 2.0f);
}

float EaseType::EaseInQuart(float t) { return t * t * t * t; }

float EaseType::EaseOutQuart(float t) {
  float u = t - 1.0f;
  return 1.0f - u * u * u * u;
}

float EaseType::EaseInOutQuart(float t) { return InOutQuartic(t); }

float EaseType::EaseInQuint(float t) { return t * t * t * t * t; }

float EaseType::EaseOutQuint(float t) {
  float u = t - 1.0f;
  return u * u * u * u * u + 1.0f;
}

float EaseType::EaseInOutQuint(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * d * d * d * d * d;
  d -= 2.0f;
  return 0.5f * (d * d * d * d * d + 2.0f);
}

float EaseType::EaseInSine(float t) { return 1.0f - Cos(t * kHalfPi); }
float EaseType::EaseOutSine(float t) { return Sin(t * kHalfPi); }
float EaseType::EaseInOutSine(float t) { return -0.5f * (Cos(kPi * t) - 1.0f); }

// The exponential never reaches 0: this curve starts at 2^-10, about 0.001, and EaseOutExpo ends
// as far below 1.
float EaseType::EaseInExpo(float t) { return Pow2(10.0f * (t - 1.0f)); }
float EaseType::EaseOutExpo(float t) { return 1.0f - Pow2(-10.0f * t); }

float EaseType::EaseInOutExpo(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * Pow2(10.0f * (d - 1.0f));
  d -= 1.0f;
  return 0.5f * (2.0f - Pow2(-10.0f * d));
}

// The root is real only for t in [-1, 1]; an overshooting t gives NaN.
float EaseType::EaseInCirc(float t) { return -(Sqrt(1.0f - t * t) - 1.0f); }

float EaseType::EaseOutCirc(float t) {
  float u = t - 1.0f;
  return Sqrt(1.0f - u * u);
}

float EaseType::EaseInOutCirc(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return -0.5f * (Sqrt(1.0f - d * d) - 1.0f);
  d -= 2.0f;
  return 0.5f * (Sqrt(1.0f - d * d) + 1.0f);
}

float EaseType::EaseInBounce(float t) { return 1.0f - EaseOutBounce(1.0f - t); }

// Four arcs of one parabola, with low points at 0, 0.75, 0.9375 and 0.984375, that meet at height
// 1. Each branch moves t to the centre of its arc: t = 0.5 becomes about -0.04545, which gives
// 0.015625 + 0.75 = 0.765625. A changed limit, centre or offset opens a jump between arcs.
float EaseType::EaseOutBounce(float t) {
  constexpr float k = 7.5625f;
  if (t < 0.36363637f) return k * t * t;
  if (t < 0.72727275f) {
    t -= 0.54545456f;
    return k * t * t + 0.75f;
  }
  if (t < 0.90909094f) {
    t -= 0.8181818f;
    return k * t * t + 0.9375f;
  }
  t -= 0.95454544f;
  return k * t * t + 0.984375f;
}

float EaseType::EaseInOutBounce(float t) {
  // The first half is EaseInBounce at double speed and half height, the second EaseOutBounce
  // likewise, raised by 0.5.
  if (t < 0.5f) return 0.5f * (1.0f - EaseOutBounce(1.0f - t * 2.0f));
  return 0.5f * EaseOutBounce(t * 2.0f - 1.0f) + 0.5f;
}

float EaseType::EaseInBack(float t) { return EaseFunc::EaseInBack(t); }
float EaseType::EaseOutBack(float t) { return EaseFunc::EaseOutBack(t); }

float EaseType::EaseInOutBack(float t) {
  float d = t * 2.0f;
  if (d < 1.0f) return 0.5f * (d * d * (kInOutBack1 * d - kInOutBack));
  d -= 2.0f;
  return 0.5f * (d * d * (kInOutBack1 * d + kInOutBack) + 2.0f);
}

float EaseType::EasePunch(float t) {
  // A punch starts and ends at rest; without the test, t = 1 would leave about 0.0008.
  if (t == 0.0f || t == 1.0f) return 0.0f;
  return Pow2(-10.0f * t) * Sin(kTwoPi * t / kPeriod);
}

float EaseType::EaseInElastic(float t) { return EaseFunc::EaseInElastic(t); }
float EaseType::EaseOutElastic(float t) { return EaseFunc::EaseOutElastic(t); }
float EaseType::EaseShake(float t) { return EaseFunc::EaseShake(t); }

// ---- the name table ----

namespace {
// The saved name is the method's own identifier, so renaming a method also changes the name that
// FindEaseFunction accepts.
#define EASE_FUNC(name) NamedEase{kEaseFuncClassName, #name, &EaseFunc::name}
#define EASE_TYPE(name) NamedEase{kEaseTypeClassName, #name, &EaseType::name}
// Keep the size equal to the number of entries: too many do not compile, but too few leave entries
// with empty names and a null function.
constexpr std::array<NamedEase, 47> kTable = {
    EASE_FUNC(EaseLinear),      EASE_FUNC(EaseInOutLinear), EASE_FUNC(EaseInQuad),     EASE_FUNC(EaseInBack),
    EASE_FUNC(EaseOutBack),     EASE_FUNC(EaseOutQuad),     EASE_FUNC(EaseInOutQuad),  EASE_FUNC(EaseInCubic),
    EASE_FUNC(EaseOutCubic),    EASE_FUNC(EaseInOutCubic),  EASE_FUNC(EaseInElastic),  EASE_FUNC(EaseOutElastic),
    EASE_FUNC(EaseShake),

    EASE_TYPE(EaseLinear),      EASE_TYPE(EaseInOutLinear), EASE_TYPE(EaseSpring),     EASE_TYPE(EaseInQuad),
    EASE_TYPE(EaseOutQuad),     EASE_TYPE(EaseInOutQuad),   EASE_TYPE(EaseInCubic),    EASE_TYPE(EaseOutCubic),
    EASE_TYPE(EaseInOutCubic),  EASE_TYPE(EaseInQuart),     EASE_TYPE(EaseOutQuart),   EASE_TYPE(EaseInOutQuart),
    EASE_TYPE(EaseInQuint),     EASE_TYPE(EaseOutQuint),    EASE_TYPE(EaseInOutQuint), EASE_TYPE(EaseInSine),
    EASE_TYPE(EaseOutSine),     EASE_TYPE(EaseInOutSine),   EASE_TYPE(EaseInExpo),     EASE_TYPE(EaseOutExpo),
    EASE_TYPE(EaseInOutExpo),   EASE_TYPE(EaseInCirc),      EASE_TYPE(EaseOutCirc),    EASE_TYPE(EaseInOutCirc),
    EASE_TYPE(EaseInBounce),    EASE_TYPE(EaseOutBounce),   EASE_TYPE(EaseInOutBounce), EASE_TYPE(EaseInBack),
    EASE_TYPE(EaseOutBack),     EASE_TYPE(EaseInOutBack),   EASE_TYPE(EasePunch),      EASE_TYPE(EaseInElastic),
    EASE_TYPE(EaseOutElastic),  EASE_TYPE(EaseShake),
};
#undef EASE_FUNC
#undef EASE_TYPE
}  // namespace

std::span<const NamedEase> EaseTable() { return kTable; }

// Both names must match exactly, case included, because names such as EaseInOutCubic occur in both
// classes with different curves.
EaseFunctionPtr FindEaseFunction(std::string_view className, std::string_view functionName) {
  for (const NamedEase& e : kTable) {
    if (e.className == className && e.functionName == functionName) return e.function;
  }
  return nullptr;
}

}  // namespace UAnimation
