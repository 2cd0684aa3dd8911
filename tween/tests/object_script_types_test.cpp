// The object tweens as scripts and saved tween data reach them through the type registry.
#include <gtest/gtest.h>

#include <vector>

#include "object_tween_support.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/reflection/type_members.h"
#include "tween/tween_startup.h"

namespace {

using namespace object_tween_test;
using engine::TypeRegistry;
using engine::Value;

class ObjectScriptTypesTest : public ObjectTweenFixture {
 protected:
  // The base set-up comes first, then the tween types are registered before each test, because the
  // lookups below depend on them.
  void SetUp() override {
    ObjectTweenFixture::SetUp();
    VK::TweenAsync::RegisterTweenTypes();
  }
};

TEST_F(ObjectScriptTypesTest, TypesAreFoundByTheirScriptNames) {
  for (const char* name : {"UAnimation.Tween", "UAnimation.Tween.EaseFunc", "UAnimation.TweenMode", "UAnimation.PathTo",
                           "UAnimation.EaseType", "UAnimation.WayPoints", "UAnimation.TweenRunner", "UAnimation.MoveTo",
                           "UAnimation.RectTransformSize.Restriction", "UAnimation.BezierList", "UAnimation.EaseCurve",
                           "UAnimation.CustomEase", "UAnimation.EaseFuncSelector", "UAnimation.Fade",
                           "UAnimation.GraphicColorTo", "UAnimation.GroupFadeTo", "UAnimation.ImageFill",
                           "UAnimation.RawImageUVOffset"}) {
    EXPECT_NE(TypeRegistry::FindByScriptName(name), nullptr) << name;
  }
  const auto* mode = TypeRegistry::Find("UAnimation.TweenMode");
  // The size is asserted, not just expected, because the next line indexes the entries. It also
  // pins the order: PingPong must be the third entry.
  ASSERT_EQ(mode->EnumEntries().size(), 4u);
  EXPECT_EQ(mode->EnumEntries()[2].name, "PingPong");
}

TEST_F(ObjectScriptTypesTest, ShortcutsAreInstanceMethodsOfTheTween) {
  const auto* tweenType = TypeRegistry::Find("UAnimation.Tween");
  const auto* vec3 = TypeRegistry::Find("TarnEngine.Vector3");
  auto* o = SceneObject::Create("Scripted");
  std::vector<Value> makeArgs{Value(engine::Ref<engine::Object>(o))};
  // Make is static, so it is invoked with an empty instance. The overload is chosen by the
  // SceneObject parameter type, although the argument is held as a reference to the base Object.
  Value tween = tweenType->FindMethod("Make", {TypeRegistry::Of<engine::SceneObject>()})->Invoke({}, makeArgs);
  auto self = engine::Instance::FromValue(tween);

  // In C++ MoveTo is a free TweenExt function taking the tween first. Through the registry the
  // tween is the instance, so the signature lists just the two end points.
  const engine::MethodInfo* moveTo = tweenType->FindMethod("MoveTo", {vec3, vec3});
  ASSERT_NE(moveTo, nullptr);
  std::vector<Value> ends{Value::Box(Vector3(0, 0, 0)), Value::Box(Vector3(10, 0, 0))};
  Value chained = moveTo->Invoke(self, ends);
  EXPECT_EQ(chained.AsHost<Tween>(), tween.AsHost<Tween>()) << "returns the same tween";
  std::vector<Value> seconds{Value(2.0f)};
  tweenType->FindMethod("Duration", {&TypeRegistry::Single()})->Invoke(self, seconds);
  // The typed empty list asks for the overload of Go that takes no parameters.
  tweenType->FindMethod("Go", std::initializer_list<const engine::TypeInfo*>{})->Invoke(self, {});
  // One second of a two-second tween is half time, so x is halfway from 0 to 10.
  Step(1.0f);
  EXPECT_EQ(o->GetTransform()->LocalPosition(), Vector3(5, 0, 0));
  for (const char* name : {"ScaleTo", "RotateTo", "ValueTo", "Move", "PathTo", "Circle", "RectSize", "AnchorTo", "WayMove",
                           "GraphicColorTo", "GroupFadeTo", "GroupAlphaTo", "AlphaTo", "ImageFill", "RawImageUVOffset"})
    EXPECT_FALSE(tweenType->FindMethods(name).empty()) << name;
}

TEST_F(ObjectScriptTypesTest, SavedSetterCallsFindTheirExactSignatures) {
  const auto* size = TypeRegistry::Find("UAnimation.RectTransformSize");
  const auto* restriction = TypeRegistry::Find("UAnimation.RectTransformSize.Restriction");
  // The lookup needs this exact spelling and the enum itself as parameter type. Renaming the
  // method or changing its parameter would break saved calls.
  const engine::MethodInfo* set = size->FindMethod("SetResctriction", {restriction});
  ASSERT_NE(set, nullptr);
  auto* o = SceneObject::CreateUI("Sized");
  auto tween = Tween::Make(o);
  // The action is requested by its runtime type here and by template argument below. Both must
  // return the same object, or the restriction set through Invoke would not show up in the field.
  auto action = tween->GetAction(*size);
  std::vector<Value> args{Value::Box(RectTransformSize::Restriction::Width)};
  set->Invoke(engine::Instance::FromValue(Value(action)), args);
  EXPECT_EQ(tween->GetAction<RectTransformSize>()._restriction, RectTransformSize::Restriction::Width);

  const auto* circle = TypeRegistry::Find("UAnimation.Circle");
  EXPECT_NE(circle->FindMethod("SetRadius", {&TypeRegistry::Single()}), nullptr);
  EXPECT_NE(TypeRegistry::Find("UAnimation.MoveTo")->FindMethod("ToObject", {TypeRegistry::Of<engine::Transform>()}),
            nullptr);
}

TEST_F(ObjectScriptTypesTest, EaseClassesCarryTheirStaticFunctions) {
  const auto* func = TypeRegistry::Find("UAnimation.Tween.EaseFunc");
  const auto* type = TypeRegistry::Find("UAnimation.EaseType");
  const engine::MethodInfo* inOutCubic = func->FindMethod("EaseInOutCubic", {&TypeRegistry::Single()});
  ASSERT_NE(inOutCubic, nullptr);
  EXPECT_TRUE(inOutCubic->IsStatic());
  std::vector<Value> quarter{Value(0.25f)};
  // The two classes differ under the same function name. At 0.25 the cube is 0.015625: this class
  // returns twice that, 0.03125, while EaseType returns four times, 0.0625. Merging them would
  // change the curve of any tween that names one of them.
  EXPECT_EQ(inOutCubic->Invoke({}, quarter).As<float>(), 0.03125f);
  EXPECT_EQ(type->FindMethod("EaseInOutCubic", {&TypeRegistry::Single()})->Invoke({}, quarter).As<float>(), 0.0625f);
  // EaseSpring exists in EaseType alone, so a lookup has to respect the class name and not fall
  // back to the other class.
  EXPECT_EQ(func->FindMethods("EaseSpring").size(), 0u);
  EXPECT_NE(type->FindMethod("EaseSpring", {&TypeRegistry::Single()}), nullptr);
}

}  // namespace
