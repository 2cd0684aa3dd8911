// Curves, gradients, the engine's random numbers and data assets' enabled callback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/math/random.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/render/animation_curve.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

class RenderRecordsTest : public engine::testing::EngineFixture {};

TEST_F(RenderRecordsTest, CurvesInterpolateAndWrap) {
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  // Both tangents are flat, so the curve is 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 =
  // 0.15625, below the 0.25 a straight line would give.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // An infinite tangent between two keys means no blending: the value stays 1 up to time 1 and
  // jumps to 5 exactly there.
  AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5, INFINITY, 0)});
  AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
  // The two sides wrap separately, so both modes are set: 1.25 folds to 0.25 and -0.25 folds to
  // 0.75.
  loop.set_preWrapMode(WrapMode::Loop);
  loop.set_postWrapMode(WrapMode::Loop);
  AnimationCurve pingpong = AnimationCurve::Linear(0, 0, 1, 1);
  // Past the end the time runs backwards, so 1.25 reads the curve at 2 - 1.25 = 0.75.
  pingpong.set_postWrapMode(WrapMode::PingPong);
  struct Case {
    const char* name;
    const AnimationCurve& curve;
    float t, value;
  } cases[] = {
      {"linear middle", line, 1.0f, 2.0f},
      {"linear clamped after", line, 5.0f, 4.0f},
      {"linear clamped before", line, -1.0f, 0.0f},
      {"ease middle", ease, 0.5f, 0.5f},
      {"ease quarter is slow", ease, 0.25f, 0.15625f},
      {"step holds", step, 0.9f, 1.0f},
      {"step end", step, 1.0f, 5.0f},
      {"loop after", loop, 1.25f, 0.25f},
      {"loop before", loop, -0.25f, 0.75f},
      {"ping-pong back", pingpong, 1.25f, 0.75f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.value, 1e-5f) << c.name;
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  EXPECT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-3), 7.0f);
  // NaN compares false with everything, so a search for the key pair must still end in an ordinary
  // number.
  EXPECT_FLOAT_EQ(line.Evaluate(NAN), 0.0f);

  AnimationCurve built;
  // The result is the index of the new key. Keys are kept in time order, so the later call for
  // time 0 goes in front and gets index 0 as well.
  EXPECT_EQ(built.AddKey(1, 1), 0);
  EXPECT_EQ(built.AddKey(0, 0), 0);
  EXPECT_EQ(built.AddKey(0, 3), -1);  // a key at that time exists
  EXPECT_EQ(built.length(), 2);

  engine::Json data = engine::ToJson(line);
  AnimationCurve read;
  engine::FromJson(data, read);
  // The tangents have to survive the round trip too: with flat ones this point would read 0.625
  // instead of 1.
  EXPECT_FLOAT_EQ(read.Evaluate(0.5f), 1.0f);
}

TEST_F(RenderRecordsTest, GradientsBlendColourAndAlphaKeys) {
  engine::Gradient g;
  // Colour and alpha have separate key lists. The 1 in each colour key has no effect on the
  // result, as the middle alpha of 0.5 comes from the alpha keys.
  g.SetKeys({{{1, 0, 0, 1}, 0.0f}, {{0, 0, 1, 1}, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  engine::Color mid = g.Evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  EXPECT_FLOAT_EQ(g.Evaluate(2.0f).b, 1.0f);
  // Without blending, a time between two keys takes the colour of the later key, so 0.5 is already
  // fully blue.
  g.set_mode(engine::GradientMode::Fixed);
  EXPECT_FLOAT_EQ(g.Evaluate(0.5f).b, 1.0f);
  EXPECT_FLOAT_EQ(engine::Gradient().Evaluate(0.3f).a, 1.0f);
}

TEST_F(RenderRecordsTest, RandomIsSeededAndRepeats) {
  engine::Random::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 5; ++i) a.push_back(engine::Random::value());
  // The state is taken after five draws, so restoring it must give the sixth draw again, whatever
  // was drawn in between.
  auto saved = engine::Random::state();
  const int next = engine::Random::Range(0, 10);
  engine::Random::InitState(42);
  for (float v : a) EXPECT_EQ(engine::Random::value(), v);
  engine::Random::set_state(saved);
  EXPECT_EQ(engine::Random::Range(0, 10), next);
  // The integer range leaves out its upper bound, while the float range may return it.
  for (int i = 0; i < 200; ++i) {
    int r = engine::Random::Range(3, 6);
    EXPECT_GE(r, 3);
    EXPECT_LT(r, 6);
    float f = engine::Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  // The width of this range is 2^32 - 1, which does not fit in an int, so the draw needs wider or
  // unsigned arithmetic.
  EXPECT_EQ(engine::Random::Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

class Settings : public engine::DataAsset {
 public:
  int level = 0;
  int enabled_calls = 0;
  // Keeps the level seen inside the callback, which shows whether the fields were filled before it
  // ran; -1 means it was never called.
  int level_when_enabled = -1;
  void OnEnable() override {
    ++enabled_calls;
    level_when_enabled = level;
  }
};

TEST_F(RenderRecordsTest, DataAssetsHearEnabledOnceReady) {
  // Registration comes first, because reading from JSON finds the class by the name in "$type".
  engine::TypeBuilder<Settings>("RenderTest.Settings")
      .Base<engine::DataAsset>()
      .Serialized("level", &Settings::level)
      .Done();
  auto* made = engine::DataAsset::Create<Settings>();
  EXPECT_EQ(made->enabled_calls, 1);
  made->level = 3;
  auto* copy = static_cast<Settings*>(engine::Instantiate(*made));
  // Only level is registered as serialized, so the copy counts from its own 0 and ends at 1, not
  // 2.
  EXPECT_EQ(copy->enabled_calls, 1);
  EXPECT_EQ(copy->level_when_enabled, 3);
  auto* read = static_cast<Settings*>(engine::DataAsset::FromJson({{"$type", "RenderTest.Settings"}, {"level", 7}}));
  EXPECT_EQ(read->enabled_calls, 1);
  EXPECT_EQ(read->level_when_enabled, 7);
  WriteFile(ResourcePath("cfg/settings.json"), R"({"$type": "RenderTest.Settings", "level": 9})");
  auto loaded = engine::DataAsset::Load("cfg/settings");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(static_cast<Settings*>(loaded.Get())->level_when_enabled, 9);
  EXPECT_EQ(static_cast<Settings*>(loaded.Get())->enabled_calls, 1);
}

}  // namespace
