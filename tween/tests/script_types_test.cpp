// The handle as scripts reach it through the type registry.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_members.h"
#include "tween/async/tween_behaviour_binding.h"
#include "tween/tween_startup.h"
#include "tween_test_support.h"

namespace {

using namespace tween_test;
using engine::TypeRegistry;
using engine::Value;

class ScriptTypesTest : public TweenFixture {
 protected:
  void SetUp() override {
    TweenFixture::SetUp();
    // Registration has to come before the lookup. If the type is not found, the fatal assertion in
    // SetUp keeps the test body from running, so the tests can use the pointer unchecked.
    RegisterTweenTypes();
    type = TypeRegistry::Find("VK.TweenAsync.TweenOperation");
    ASSERT_NE(type, nullptr);
  }

 public:
  const engine::TypeInfo* type = nullptr;
};

TEST_F(ScriptTypesTest, HandlesCrossAsValueRecords) {
  EXPECT_TRUE(type->IsValueType());
  // Overloads are told apart by their parameter types, so the list must match the method exactly.
  const engine::MethodInfo* delay = type->FindMethod("Delay", {&TypeRegistry::Single()});
  ASSERT_NE(delay, nullptr);
  std::vector<Value> args{Value(1.0f)};
  // Delay is static, hence the empty instance. The handle comes back boxed in a Value and is
  // unpacked by As.
  Value handle = delay->Invoke(engine::Instance(), args);
  const TweenOperation op = handle.As<TweenOperation>();
  EXPECT_FALSE(op.isCompleted());
  EXPECT_EQ(type->FindProperty("duration")->GetValue(engine::Instance::FromValue(handle)).As<float>(), 1.0f);

  // Bind and Repeat are instance methods.
  const engine::MethodInfo* repeat = type->FindMethod("Repeat", {&TypeRegistry::Int32()});
  ASSERT_NE(repeat, nullptr);
  // The integer is given as int32_t so that the boxed argument has the type the method was looked
  // up with.
  std::vector<Value> count{Value(int32_t{2})};
  Value repeated = repeat->Invoke(engine::Instance::FromValue(handle), count);
  // Repeat returns a handle of its own, whose length covers both runs: 2 * 1.0 = 2.0. The steps
  // below go on with that handle.
  EXPECT_EQ(repeated.As<TweenOperation>().duration(), 2.0f);
  auto* object = engine::SceneObject::Create("Bound");
  const engine::MethodInfo* bind = type->FindMethod("Bind", {TypeRegistry::Of<engine::SceneObject>()});
  ASSERT_NE(bind, nullptr);
  // The argument is boxed as a reference to the base class Object although the parameter is a
  // SceneObject.
  std::vector<Value> target{Value(engine::Ref<engine::Object>(object))};
  bind->Invoke(engine::Instance::FromValue(repeated), target);
  EXPECT_NE(object->GetComponent<TweenBehaviourBinding>(), nullptr);
  // Bind has tied the operation to the object through a component. Cancelling by object ends the
  // operation, and a cancelled one also reports itself as completed.
  TweenOperation::CancelAllBindings(object);
  EXPECT_TRUE(repeated.As<TweenOperation>().isCompleted());
}

}  // namespace
