// Cached reflective calls: lookups by exact types, shapes, the arity limit, the type cache.

#include <gtest/gtest.h>

#include "core/events/serializable_callback.h"
#include "core/reflection/cached_call_arguements_type_register.h"
#include "core/reflection/cached_call_factory.h"
#include "core/action/type_internal_util.h"
#include "core/reflection/type_caches.h"
#include "core/tests/callback_target.h"

namespace {

using core_test::Calls;
using core_test::Target;
using engine::TypeRegistry;
using engine::Value;
using VK::Reflection::CachedCall;
using VK::Reflection::CachedCallFactory;
using VK::Reflection::CachedFunc;

class CachedCallTest : public core_test::CallbackFixture {};

TEST_F(CachedCallTest, ShapesFollowTheMethodsSignature) {
  const engine::TypeInfo* v3 = TypeRegistry::Of<engine::Vector3>();
  auto move = CachedCallFactory::Create(target, "Move", {Int(), v3});
  ASSERT_NE(move, nullptr);
  // The cast succeeds for one template instantiation, so it shows which shape the factory chose:
  // the argument types in order, and no return type because Move gives nothing back.
  EXPECT_NE((dynamic_cast<CachedCall<int, engine::Vector3>*>(move.get())), nullptr);
  const Value args[] = {Value(2), Value::Box(engine::Vector3(1, 2, 3))};
  EXPECT_TRUE(move->Invoke(args).IsNull());
  EXPECT_EQ(Calls().back(), "Move 2 (1.00, 2.00, 3.00)");

  auto check = CachedCallFactory::Create(target, "Check", {Text()});
  EXPECT_NE((dynamic_cast<CachedFunc<std::string, bool>*>(check.get())), nullptr);
  const Value yes[] = {Value("yes")};
  EXPECT_EQ(check->Invoke(yes), Value(true));

  // A shape with a result lists its return type last, so four int arguments and an int result make
  // five template arguments. The result 10 is 1 + 2 + 3 + 4.
  auto four = CachedCallFactory::Create(target, "Four", {Int(), Int(), Int(), Int()});
  const Value nums[] = {Value(1), Value(2), Value(3), Value(4)};
  EXPECT_EQ(four->Invoke(nums), Value(10));
  EXPECT_NE((dynamic_cast<CachedFunc<int, int, int, int, int>*>(four.get())), nullptr);

  auto ping = CachedCallFactory::Create(target, "Ping", std::span<const engine::TypeInfo* const>());
  EXPECT_NE(dynamic_cast<CachedCall<>*>(ping.get()), nullptr);
  EXPECT_TRUE(ping->Invoke({}).IsNull());
}

TEST_F(CachedCallTest, LookupFailures) {
  struct Case {
    const char* func;
    std::vector<const engine::TypeInfo*> types;
    bool throws;
    const char* error;  // type name when an error is expected
    const char* text;
  };
  // The first four rows show a failed lookup with and without throws. The last two leave throws
  // false and still expect an error, because five types or a null type are bad arguments, not
  // failed lookups.
  const std::vector<Case> cases = {
      {"SetInt", {Float()}, false, nullptr, nullptr},  // overloads by exact types only: null
      {"Nope", {}, false, nullptr, nullptr},
      {"Nope", {}, true, "System.MissingMethodException", "CoreTest.Target:Nope"},
      {"SetInt", {Float()}, true, "System.MissingMethodException", "CoreTest.Target:SetInt"},
      {"Five", {Int(), Int(), Int(), Int(), Int()}, false, "System.ArgumentOutOfRangeException",
       "max supported arguements lenght is 4"},
      {"SetInt", {nullptr}, false, "System.ArgumentNullException", "types"},
  };
  for (const auto& c : cases) {
    try {
      auto call = CachedCallFactory::Create(target, c.func, c.types, c.throws);
      EXPECT_EQ(call, nullptr) << c.func;
      EXPECT_EQ(c.error, nullptr) << c.func;
    } catch (const engine::Exception& e) {
      // Must stop the test on an unexpected error: c.error and c.text are null in such a row, and
      // find() below can't take a null pointer.
      ASSERT_NE(c.error, nullptr) << c.func << ": " << e.what();
      EXPECT_STREQ(e.TypeName(), c.error);
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(CachedCallFactory::Create(nullptr, "Ping", {}), engine::NullReferenceError);
}

TEST_F(CachedCallTest, ShapeTypesAndTheArityLimit) {
  const engine::TypeInfo* i = Int();
  std::vector<const engine::TypeInfo*> types;
  // types holds n entries at the start of each pass because the push comes last. Passes 0 to 4
  // report n parameters, and pass 5 must throw. The return type isn't counted: at n = 4 the func
  // shape has five template arguments but reports 4.
  for (int n = 0; n <= 5; ++n) {
    if (n <= 4) {
      EXPECT_EQ(CachedCallFactory::MakeCachedCallGenericType(types).ParameterCount(), n);
      EXPECT_EQ(CachedCallFactory::MakeCachedFuncGenericType(types, i).ParameterCount(), n);
    } else {
      EXPECT_THROW(CachedCallFactory::MakeCachedCallGenericType(types), engine::ArgumentOutOfRangeError);
      EXPECT_THROW(CachedCallFactory::MakeCachedFuncGenericType(types, i), engine::ArgumentOutOfRangeError);
    }
    types.push_back(i);
  }
  EXPECT_EQ(CachedCallFactory::MakeCachedCallGenericType(std::vector<const engine::TypeInfo*>{i, Text()}).Name(),
            "VK.Reflection.CachedCall<System.Int32, System.String>");
  EXPECT_TRUE(CachedCallFactory::IsVoidReturnType(nullptr));
  EXPECT_TRUE(CachedCallFactory::IsVoidReturnType(TypeRegistry::Of<void>()));
  EXPECT_FALSE(CachedCallFactory::IsVoidReturnType(i));
}

TEST_F(CachedCallTest, InvokeConvertsByExactTypes) {
  auto setInt = CachedCallFactory::Create(target, "SetInt", {Int()});
  auto setText = CachedCallFactory::Create(target, "SetText", {Text()});
  auto take = CachedCallFactory::Create(target, "TakeTarget", {&Target::RegisterType()});
  // One empty Value tried against three parameter types: an int can't hold null and throws, a
  // string becomes empty, and an object pointer becomes null.
  const Value null[] = {Value()};
  EXPECT_THROW(setInt->Invoke(null), engine::NullReferenceError);
  // Text isn't parsed into a number; a value of another type is a cast error.
  const Value wrong[] = {Value("7")};
  EXPECT_THROW(setInt->Invoke(wrong), engine::InvalidCastError);
  setText->Invoke(null);
  take->Invoke(null);
  const Value self[] = {Value(target)};
  take->Invoke(self);
  // The two failed SetInt calls left no entry, so arguments are converted before the target's
  // method runs.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetText ''", "TakeTarget null", "TakeTarget T"}));
  auto boom = CachedCallFactory::Create(target, "Boom", {});
  EXPECT_THROW(boom->Invoke({}), engine::InvalidOperationError);  // the method's own error, unchanged
}

TEST_F(CachedCallTest, TypeCacheRemembersMisses) {
  // The cache outlives one run of the test, so each run in the same process needs a name not asked
  // for before. A reused name would already be a remembered miss, and the search count wouldn't
  // rise.
  static int run = 0;
  const std::string missing = "CoreTest.Missing" + std::to_string(run++) + ", Client";
  const uint64_t before = VK::Reflection::TypeCaches::SearchCount();
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType(missing), nullptr);
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType(missing), nullptr);
  // Two lookups cost one search: the second is answered from the remembered miss.
  EXPECT_EQ(VK::Reflection::TypeCaches::SearchCount(), before + 1);
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType(""), nullptr);
  EXPECT_EQ(VK::Reflection::TypeCaches::SearchCount(), before + 1);
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType("CoreTest.Target, Client"), &Target::RegisterType());
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType("TarnEngine.Vector3, TarnEngine"), TypeRegistry::Of<engine::Vector3>());
}

// Types register explicitly at start-up: a name asked for before its module
// registered resolves once the type exists.
TEST_F(CachedCallTest, CachedMissesExpireWhenTheRegistryChanges) {
  // The type registered below would still exist if the test were repeated in the same process, so
  // each run takes a new name to keep the first lookups real misses.
  static int run = 0;
  const std::string full = "CoreTest.Late" + std::to_string(run++);
  const std::string name = full + ", Client";
  // All three lookups miss first, so a miss that any of them remembers is in place before the
  // registration and must not survive it.
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType(name), nullptr);
  EXPECT_EQ(UDesign::Action::TypeInternalUtil::GetType(name), nullptr);
  EXPECT_EQ(TypeRegistry::Find(name), nullptr);
  engine::TypeDesc desc;
  desc.full_name = full;
  const engine::TypeInfo& late = TypeRegistry::Register(desc);
  EXPECT_EQ(TypeRegistry::Find(name), &late);
  EXPECT_EQ(VK::Reflection::TypeCaches::GetType(name), &late);
  EXPECT_EQ(UDesign::Action::TypeInternalUtil::GetType(name), &late);
}

TEST_F(CachedCallTest, TheShapeRegisterNamesTheArgumentKinds) {
  using R = VK::Reflection::CachedCallArguementsTypeRegister;
  VK::Events::SerializableCallback touch;  // first use registers the shapes
  EXPECT_FALSE(R::IsFalse());
  EXPECT_TRUE(R::IsRegistered<CachedCall<int>>());
  EXPECT_TRUE(R::IsRegistered<CachedCall<engine::Quaternion>>());
  EXPECT_FALSE(R::IsRegistered<CachedCall<std::string>>());
  const auto shapes = R::SupportedShapes();
  // A lower bound, since shapes can be added later, as EnsureFunc does below. Positions 0 and 11
  // are fixed because the first twelve keep their order.
  ASSERT_GE(shapes.size(), 12u);
  EXPECT_EQ(shapes[0], std::type_index(typeid(CachedCall<int>)));
  EXPECT_EQ(shapes[11], std::type_index(typeid(CachedCall<engine::Quaternion>)));
  R::EnsureFunc<std::string, bool>();
  EXPECT_TRUE((R::IsRegistered<CachedFunc<std::string, bool>>()));
  // Ensure accepts the function without calling it, so the flag must stay false.
  bool ran = false;
  R::Ensure([&] { ran = true; });
  EXPECT_FALSE(ran);
}

}  // namespace
