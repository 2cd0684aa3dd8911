// The actions on the engine UI, their shortcuts and the curve eases.
#include <gtest/gtest.h>

#include <vector>

#include "object_tween_support.h"
#include "platform/engine/render/animation_curve.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "tween/object/eases.h"
#include "tween/object/ui_actions.h"
#include "tween/tween_startup.h"

namespace {

using namespace object_tween_test;
using engine::CanvasGroup;
using engine::Color;
using engine::Image;
using engine::Rect;

using UIActionsTest = ObjectTweenFixture;

// Clamp keeps a time of 1 on the end value, where Loop would wrap round to the start and Once
// could complete the tween.
void At(Tween& tween, float t) { tween.Mode(TweenMode::Clamp).SetNormalizedTime(t); }
// The result is 1.5 whatever the time, which shows whether an action runs past its target or stops
// there.
float Overshoot(float) { return 1.5f; }

TEST_F(UIActionsTest, AlphaToKeepsTheColourAndLogsWithoutAGraphic) {
  auto* o = SceneObject::CreateUI("Faded");
  auto* image = o->AddComponent<Image>();
  image->set_color({0.2f, 0.4f, 0.6f, 1.0f});
  auto tween = Tween::Make(o);
  // Only the alpha is written: 0 + (1 - 0) * 1.5 = 1.5, with red, green and blue as the image had
  // them.
  TweenExt::AlphaTo(*tween, 0.0f, 1.0f).Ease(Overshoot).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(image->color(), Color(0.2f, 0.4f, 0.6f, 1.5f)) << "follows the overshoot";

  auto* bare = SceneObject::CreateUI("Bare");
  auto missing = Tween::Make(bare);
  // Without a graphic this action logs an error and Prepare returns normally, unlike
  // GraphicColorTo, which throws.
  TweenExt::AlphaTo(*missing, 0.0f, 1.0f).Prepare();
  ExpectLog(engine::LogType::Error, "graphic is null:Bare");
}

TEST_F(UIActionsTest, GraphicColorToStartsFromTheCurrentColour) {
  auto* o = SceneObject::CreateUI("Coloured");
  auto* image = o->AddComponent<Image>();
  image->set_color(Color::Black());
  auto tween = Tween::Make(o);
  // Only the target is given; the start is the image's own black with alpha 1. Halfway, red has
  // risen to 0.5 and alpha has fallen from 1 to 0.5.
  TweenExt::GraphicColorTo(*tween, Color(1, 0, 0, 0)).Prepare();
  At(*tween, 0.5f);
  EXPECT_EQ(image->color(), Color(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(tween->GetAction<GraphicColorTo>().graphic(), image);

  auto none = Tween::Make(SceneObject::CreateUI("None"));
  TweenExt::GraphicColorTo(*none, Color::Red());
  // The shortcut itself accepts an object without a graphic. The missing component is noticed in
  // Prepare, when the action looks for it.
  EXPECT_THROW(none->Prepare(), TweenActionError);
}

TEST_F(UIActionsTest, GroupShortcutsAddTheCanvasGroupAndApplyAtOnce) {
  auto* o = SceneObject::CreateUI("Group");
  auto tween = Tween::Make(o);
  // The shortcut adds the CanvasGroup if there is none and writes the start value to it at once,
  // so the object does not show at full alpha until the tween begins.
  TweenExt::GroupAlphaTo(*tween, 0.0f, 1.0f);
  auto* group = o->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha(), 0.0f);
  tween->Go();
  Step(0.5f);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-6f);
  std::vector<float> got;
  // A tween holds one action of each kind, and the group fade runs on the ValueTo action, so this
  // call takes the fade's place while the tween keeps running. The time goes on from 0.5 to 0.75,
  // which gives 5 + 0.75 = 5.75, and the group stays where it was.
  TweenExt::ValueTo(*tween, 5.0f, 6.0f, [&](float v) { got.push_back(v); });
  Step(0.25f);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-6f) << "the fade was replaced";
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0], 5.75f, 1e-5f);

  auto* other = SceneObject::CreateUI("Group2");
  auto fade = Tween::Make(other);
  TweenExt::GroupFadeTo(*fade, 0.2f, 0.8f);
  // The start value is in place before Prepare. Halfway between 0.2 and 0.8 is 0.5.
  EXPECT_EQ(other->GetComponent<CanvasGroup>()->alpha(), 0.2f);
  fade->Prepare();
  At(*fade, 0.5f);
  EXPECT_NEAR(other->GetComponent<CanvasGroup>()->alpha(), 0.5f, 1e-6f);
}

TEST_F(UIActionsTest, ImageFillShowsItsStartAtOnceAndStopsAtItsTarget) {
  auto* o = SceneObject::CreateUI("Filled");
  auto* image = o->AddComponent<Image>();
  auto tween = Tween::Make(o);
  TweenExt::ImageFill(*tween, 0.2f, 1.0f);
  EXPECT_EQ(image->fillAmount(), 0.2f) << "before the tween is started";
  // Unclamped, the overshoot would give 0.2 + 0.8 * 1.5 = 1.4; the fill has to stop at 1.
  tween->Ease(Overshoot).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(image->fillAmount(), 1.0f);

  auto none = Tween::Make(SceneObject::CreateUI("NoImage"));
  // The shortcut writes to the image right away, so a missing one is reported here and not in
  // Prepare. The exception is caught by hand because its fields are checked, and ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    TweenExt::ImageFill(*none, 0.0f, 1.0f);
    ADD_FAILURE();
  } catch (const TweenActionError& e) {
    EXPECT_EQ(e.Action(), "ImageFill");
    EXPECT_EQ(e.Missing(), "Image");
  }
}

TEST_F(UIActionsTest, RawImageUVOffsetIsClampedAndNeedsARawImage) {
  auto* o = SceneObject::CreateUI("Raw");
  auto* raw = o->AddComponent<engine::RawImage>();
  auto tween = Tween::Make(o);
  // An ease of 1.5 would carry the offset on to 1.5 and the size to 2.5, but the rectangle stops
  // at its target.
  TweenExt::RawImageUVOffset(*tween, Rect(0, 0, 1, 1), Rect(1, 1, 2, 2)).Ease(Overshoot).Prepare();
  At(*tween, 1.0f);
  EXPECT_EQ(raw->uvRect(), Rect(1, 1, 2, 2));
  // A null ease means linear, so half the time gives half the way between the two rectangles.
  tween->Ease(nullptr);
  At(*tween, 0.5f);
  EXPECT_EQ(raw->uvRect(), Rect(0.5f, 0.5f, 1.5f, 1.5f));

  auto* plain = SceneObject::CreateUI("Plain");
  auto quiet = Tween::Make(plain);
  TweenExt::RawImageUVOffset(*quiet, Rect(0, 0, 1, 1), Rect(1, 1, 2, 2)).Prepare();
  At(*quiet, 0.5f);  // nothing to do
}

TEST_F(UIActionsTest, RunnersAreNeverSaved) {
  auto* o = SceneObject::Create("Saved");
  // Go puts the runner on the object, and the runner keeps the tween alive after this temporary
  // handle is gone.
  Tween::Make(o)->Go();
  EXPECT_TRUE(o->GetComponent<TweenRunner>()->DontSave());
}

class CurveEaseTest : public ObjectTweenFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, then the types are registered: the selector finds its ease
    // functions by type name, and the curve file names its type as well.
    ObjectTweenFixture::SetUp();
    VK::TweenAsync::RegisterTweenTypes();
  }
};

TEST_F(CurveEaseTest, CustomEaseLoadsOnceAndFallsBackToLinear) {
  int loads = 0;
  auto* curve = engine::DataAsset::Create<EaseCurve>();
  // The curve rises to 2, so an ease of 1.0 at 0.5 can only come from the curve and not from the
  // linear fallback.
  curve->curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
  // The loader is a replaceable function, and a null result means that there is no such curve. The
  // second request for "double" is answered without it, while both requests for "nope" reach it,
  // which makes 3 loads.
  CustomEase::loader() = [&](const std::string& name) -> EaseCurve* {
    ++loads;
    return name == "double" ? curve : nullptr;
  };
  auto ease = CustomEase::GetEaseFunc("double");
  EXPECT_NEAR(ease(0.5f), 1.0f, 1e-5f);
  CustomEase::GetEaseFunc("double");
  EXPECT_EQ(loads, 1);
  auto missing = CustomEase::GetEaseFunc("nope");
  ExpectLog(engine::LogType::Error, "Can not find a curve named: nope at path:nope ");
  EXPECT_EQ(missing(0.3f), 0.3f);
  CustomEase::GetEaseFunc("nope");
  EXPECT_EQ(loads, 3) << "a miss is not cached";
}

TEST_F(CurveEaseTest, DefaultLoaderReadsTheCurveAsset) {
  // The name passed to GetEaseFunc is the path under the resources without its extension.
  WriteFile(ResourcePath("curves/bump.json"),
            R"({"$type": "UAnimation.EaseCurve", "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 4}]}})");
  auto ease = CustomEase::GetEaseFunc("curves/bump");
  // The check is made on a key, where the value does not depend on how the curve is shaped between
  // keys.
  EXPECT_NEAR(ease(1.0f), 4.0f, 1e-4f);
}

TEST_F(CurveEaseTest, SelectorsResolveNamesAndCurves) {
  EaseFuncSelector empty;
  EXPECT_FALSE(empty.hasFunc());
  // Even without a function the selector returns a callable, the linear one, so callers need not
  // test hasFunc first.
  EXPECT_EQ(empty.func()(0.3f), 0.3f);

  auto* curve = engine::DataAsset::Create<EaseCurve>();
  curve->curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 3.0f);
  EaseFuncSelector nameless;
  // With codeImplements set, the name decides and an assigned curve is ignored. The name is
  // missing here, so the result is linear even though hasFunc is true. Once the flag is cleared
  // the curve counts: 3 * 0.5 = 1.5.
  nameless.codeImplements = true;
  nameless.curve = curve;
  EXPECT_TRUE(nameless.hasFunc());
  EXPECT_EQ(nameless.func()(0.5f), 0.5f) << "the curve is not consulted";
  nameless.codeImplements = false;
  EXPECT_NEAR(nameless.func()(0.5f), 1.5f, 1e-5f);

  struct Case {
    const char* name;
    float at;
    float expected;
  };
  // A name has three parts: assembly, type and method. Both "+" and "." may separate a nested
  // type. The two types each have their own EaseInOutCubic, with 2t³ and 4t³ at 0.25, so the type
  // must be matched and not just the method. The remaining names each break one part, or name a
  // method that is no ease function, and fall back to linear; at 0.5 that is 0.5, where EaseInQuad
  // would give 0.25.
  const Case cases[] = {
      {"Client/UAnimation.Tween+EaseFunc/EaseInOutCubic", 0.25f, 0.03125f},
      {"Client/UAnimation.Tween.EaseFunc/EaseInQuad", 0.5f, 0.25f},
      {"Client/UAnimation.EaseType/EaseInOutCubic", 0.25f, 0.0625f},
      {"Missing/UAnimation.EaseType/EaseInQuad", 0.5f, 0.5f},
      {"TarnEngine/UAnimation.EaseType/EaseInQuad", 0.5f, 0.5f},
      {"Client/UAnimation.Nothing/EaseInQuad", 0.5f, 0.5f},
      {"Client/UAnimation.EaseType/EaseNothing", 0.5f, 0.5f},
      {"Client/UAnimation.EaseType", 0.5f, 0.5f},
      {"Client/UAnimation.Tween/Destroy", 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    EaseFuncSelector s;
    s.codeImplements = true;
    s.funcLongName = c.name;
    EXPECT_EQ(s.func()(c.at), c.expected) << c.name;
  }
  EXPECT_FALSE(EaseFuncSelector::assemblys().empty());
}

}  // namespace
