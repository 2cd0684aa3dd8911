/*
 * Checks the easing curves by value, then the two ways of reaching them. One loop walks the whole
 * ease table and compares both ends of each row, while the tests after it pin single values, sign
 * changes and input past the range. Lookup by class and function name must give back the very same
 * function pointers, and the fields used by the handle tweens must agree with the leading rows of
 * the table. Options without a curve must fall back to the linear one.
 */
#include "tween/eases/ease_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tween/async/ease_funcs.h"
#include "tween/async/tween_action_driver.h"

namespace {

using UAnimation::EaseFunc;
using UAnimation::EaseType;

// Ends of every curve: 0 at t = 0 and 1 at t = 1, except the listed ones.
TEST(EaseFunctions, EveryCurveHasItsEndValues) {
  struct End {
    const char* name;
    float at0;
    float at1;
  };
  const End exceptions[] = {
      {"EaseInOutLinear", 0.0f, 0.0f}, {"EaseShake", 0.0f, 0.0f},   {"EasePunch", 0.0f, 0.0f},
      {"EaseInExpo", std::pow(2.0f, -10.0f), 1.0f},                  {"EaseOutExpo", 0.0f, 1.0f - std::pow(2.0f, -10.0f)},
      {"EaseInOutExpo", std::pow(2.0f, -11.0f), 1.0f - std::pow(2.0f, -11.0f)},
  };
  int checked = 0;
  for (const auto& e : UAnimation::EaseTable()) {
    float at0 = 0.0f, at1 = 1.0f;
    for (const auto& x : exceptions) {
      // Matches on the function name alone, so one entry serves a row of that name in either
      // class.
      if (e.functionName == x.name) {
        at0 = x.at0;
        at1 = x.at1;
      }
    }
    const std::string name = std::string(e.className) + "." + std::string(e.functionName);
    EXPECT_NEAR(e.function(0.0f), at0, 1e-6f) << name;
    EXPECT_NEAR(e.function(1.0f), at1, 1e-6f) << name;
    ++checked;
  }
  // Fails when a row is added or dropped, and keeps an empty table from passing unchecked.
  EXPECT_EQ(checked, 47);
}

TEST(EaseFunctions, ListedValues) {
  EXPECT_NEAR(EaseFunc::EaseOutBack(0.5f), 1.0877f, 1e-4f);
  EXPECT_NEAR(EaseFunc::EaseInBack(0.5f), -0.0877f, 1e-4f);
  EXPECT_EQ(EaseFunc::EaseInOutCubic(0.25f), 0.03125f);
  // The same name gives another curve in the other class: 0.25 cubed is 0.015625, and the results
  // are twice and four times that. Both are exact in binary, so no tolerance is needed.
  EXPECT_EQ(EaseType::EaseInOutCubic(0.25f), 0.0625f);
  // The curve jumps at its end, from about 0.02 just before t = 1 to exactly 1.
  EXPECT_NEAR(EaseFunc::EaseInElastic(0.999f), 0.0208f, 1e-4f);
  EXPECT_EQ(EaseFunc::EaseInElastic(1.0f), 1.0f);
  EXPECT_EQ(EaseFunc::EaseInElastic(0.0f), 0.0f);
  EXPECT_EQ(EaseFunc::EaseInOutLinear(0.5f), 1.0f);
  EXPECT_EQ(EaseType::EaseInExpo(0.0f), std::pow(2.0f, -10.0f));
  // Continuous at the first bounce break.
  const float b = 0.36363637f;
  EXPECT_NEAR(EaseType::EaseOutBounce(std::nextafter(b, 0.0f)), 1.0f, 1e-5f);
  EXPECT_NEAR(EaseType::EaseOutBounce(b), 1.0f, 1e-5f);
}

TEST(EaseFunctions, ShakeAndPunchOscillateAroundZero) {
  bool above = false, below = false;
  for (int i = 1; i < 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    for (float v : {EaseFunc::EaseShake(t), EaseType::EasePunch(t)}) {
      above |= v > 0.0f;
      below |= v < 0.0f;
    }
  }
  EXPECT_TRUE(above && below);
}

// The input is not clamped to 1, or this would return the end value instead of NaN.
TEST(EaseFunctions, CircOutsideTheRangeIsNaN) { EXPECT_TRUE(std::isnan(EaseType::EaseInCirc(2.0f))); }

TEST(EaseFunctions, NamesResolveToTheFunctions) {
  EXPECT_EQ(UAnimation::FindEaseFunction("UAnimation.Tween+EaseFunc", "EaseInOutCubic"), &EaseFunc::EaseInOutCubic);
  EXPECT_EQ(UAnimation::FindEaseFunction("UAnimation.EaseType", "EaseInOutCubic"), &EaseType::EaseInOutCubic);
  EXPECT_EQ(UAnimation::FindEaseFunction("UAnimation.EaseType", "EaseSpring"), &EaseType::EaseSpring);
  // EaseSpring is found under EaseType only; the lookup does not fall back to the other class.
  EXPECT_EQ(UAnimation::FindEaseFunction("UAnimation.Tween+EaseFunc", "EaseSpring"), nullptr);
  EXPECT_EQ(UAnimation::FindEaseFunction("Nope", "EaseLinear"), nullptr);
}

// The handle tweens' table is the object tweens' functions, field by field.
TEST(EaseFuncs, SameCurvesAsTheObjectTweens) {
  using VK::TweenAsync::EaseFuncs;
  // The order must follow the first 13 table rows, because the loop pairs them by index.
  const VK::TweenAsync::EaseFunction fields[] = {
      EaseFuncs::Linear,   EaseFuncs::InOutLinear, EaseFuncs::InQuad,     EaseFuncs::InBack,   EaseFuncs::OutBack,
      EaseFuncs::OutQuad,  EaseFuncs::InOutQuad,   EaseFuncs::InCubic,    EaseFuncs::OutCubic, EaseFuncs::InOutCubic,
      EaseFuncs::InElastic, EaseFuncs::OutElastic, EaseFuncs::Shake,
  };
  auto table = UAnimation::EaseTable();
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(table[i].className, UAnimation::kEaseFuncClassName);
    for (int k = 0; k <= 20; ++k) {
      const float t = static_cast<float>(k) / 20.0f;
      const float a = fields[i](t), b = table[i].function(t);
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << table[i].functionName << " at " << t;
    }
  }
}

TEST(EaseFuncs, OptionsDefaultToLinear) {
  VK::TweenAsync::TweenOptions options(2.0f);
  EXPECT_EQ(options._ease, VK::TweenAsync::EaseFuncs::Linear);
  VK::TweenAsync::TweenOptions unset;
  // Has to be checked before ease() is called, since that call fills the empty field with Linear.
  EXPECT_FALSE(unset._ease);
  EXPECT_EQ(unset.ease(), VK::TweenAsync::EaseFuncs::Linear);
  EXPECT_EQ(unset._ease, VK::TweenAsync::EaseFuncs::Linear);
  EXPECT_FALSE(options.ignoreTimeScale);
}

}  // namespace
