// The eases as the object tweens use them, and their bit-equality with the
// handle tweens' table.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "object_tween_support.h"
#include "tween/async/ease_funcs.h"
#include "tween/eases/ease_functions.h"

namespace {

using namespace object_tween_test;
using VK::TweenAsync::EaseFuncs;

// The same bits (any NaN equals any NaN).
bool SameBits(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// A sweep of inputs: a fine grid over [-0.5, 1.5], the ends and their float
// neighbours, values far outside, and the special values.
std::vector<float> Sweep() {
  std::vector<float> ts;
  for (int i = -50000; i <= 150000; ++i) ts.push_back(static_cast<float>(i) / 100000.0f);
  for (float edge : {0.0f, 0.5f, 1.0f}) {
    float lo = edge, hi = edge;
    for (int i = 0; i < 64; ++i) {
      lo = std::nextafter(lo, -1.0f);
      hi = std::nextafter(hi, 2.0f);
      ts.push_back(lo);
      ts.push_back(hi);
    }
  }
  for (float v : {-0.0f, 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min(), 7.0f, -7.0f, 1e6f, -1e6f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()})
    ts.push_back(v);
  return ts;
}

const VK::TweenAsync::EaseFunction kHandleEases[] = {
    EaseFuncs::Linear,    EaseFuncs::InOutLinear, EaseFuncs::InQuad,   EaseFuncs::InBack,     EaseFuncs::OutBack,
    EaseFuncs::OutQuad,   EaseFuncs::InOutQuad,   EaseFuncs::InCubic,  EaseFuncs::OutCubic,   EaseFuncs::InOutCubic,
    EaseFuncs::InElastic, EaseFuncs::OutElastic,  EaseFuncs::Shake,
};
const UAnimation::EaseFunctionPtr kObjectEases[] = {
    &Tween::EaseFunc::EaseLinear,     &Tween::EaseFunc::EaseInOutLinear, &Tween::EaseFunc::EaseInQuad,
    &Tween::EaseFunc::EaseInBack,     &Tween::EaseFunc::EaseOutBack,     &Tween::EaseFunc::EaseOutQuad,
    &Tween::EaseFunc::EaseInOutQuad,  &Tween::EaseFunc::EaseInCubic,     &Tween::EaseFunc::EaseOutCubic,
    &Tween::EaseFunc::EaseInOutCubic, &Tween::EaseFunc::EaseInElastic,   &Tween::EaseFunc::EaseOutElastic,
    &Tween::EaseFunc::EaseShake,
};

TEST(ObjectEases, HandleTweenTableIsBitEqualOverASweep) {
  const std::vector<float> ts = Sweep();
  for (size_t i = 0; i < 13; ++i) {
    const Tween::EaseFunction objectEase = kObjectEases[i];  // as a tween holds it
    int mismatches = 0;
    for (float t : ts) mismatches += !SameBits(kHandleEases[i](t), objectEase(t));
    EXPECT_EQ(mismatches, 0) << UAnimation::EaseTable()[i].functionName;
  }
}

TEST(ObjectEases, EaseTypeCurvesOfTheSameNameAreBitEqual) {
  const std::vector<float> ts = Sweep();
  int compared = 0;
  for (const auto& func : UAnimation::EaseTable()) {
    if (func.className != UAnimation::kEaseFuncClassName || func.functionName == "EaseInOutCubic") continue;
    auto other = UAnimation::FindEaseFunction(UAnimation::kEaseTypeClassName, func.functionName);
    ASSERT_NE(other, nullptr) << func.functionName;
    int mismatches = 0;
    for (float t : ts) mismatches += !SameBits(func.function(t), other(t));
    EXPECT_EQ(mismatches, 0) << func.functionName;
    ++compared;
  }
  EXPECT_EQ(compared, 12);
}

using ObjectEaseTweenTest = ObjectTweenFixture;

// A tween hands its actions exactly the ease's value of the mapped time.
TEST_F(ObjectEaseTweenTest, TweensApplyTheEaseAfterTheMode) {
  for (size_t i = 0; i < 13; ++i) {
    auto tween = Recording(1.0f);
    tween->Ease(kObjectEases[i]).Mode(TweenMode::Clamp);
    for (int k = -4; k <= 24; ++k) {
      const float t = static_cast<float>(k) / 20.0f;
      tween->SetNormalizedTime(t);
      const float mapped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
      // ValueTo's 0 + (1 - 0) x v turns -0 into +0; every other bit is the ease's.
      EXPECT_TRUE(SameBits(Last(), 0.0f + kHandleEases[i](mapped))) << UAnimation::EaseTable()[i].functionName << " at " << t;
    }
  }
  auto identity = Recording(1.0f);
  identity->Ease(nullptr).SetNormalizedTime(0.3f);
  EXPECT_EQ(Last(), 0.3f);
}

}  // namespace
