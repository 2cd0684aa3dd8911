// The registry's member tables: TypeBuilder, exact lookups, invocation rules, typed invokers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/bound_invoker.h"
#include "platform/engine/reflection/invariant_parse.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::Instance;
using engine::TypeInfo;
using engine::TypeRegistry;
using engine::Value;

// The gap between 0 and 3 shows that enum names are found by value and not by position.
enum class Mood { Calm = 0, Angry = 3 };

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A component whose methods cover the shapes the registry must handle: overloads, const and static
// methods, several parameter kinds, and one that throws. Several write a line into last, so a test
// can tell which method ran and with what arguments.
class Lamp : public engine::Behaviour {
 public:
  void Switch(bool on) { on_ = on; }
  void Set(int v) { last = "int " + std::to_string(v); }
  void Set(float v) { last = "float " + std::to_string(v); }
  int Add(int a, int b) const { return a + b; }
  int Sum4(int a, int b, int c, int d) const { return a + b + c + d; }
  // Keeps a plain pointer without owning the object.
  void Take(engine::SceneObject* o) { taken = o; }
  void Text(const std::string& s) { last = "text '" + s + "'"; }
  void Paint(Mood m, Point p) { last = "mood " + std::to_string(static_cast<int>(m)) + " at " + std::to_string(p.x); }
  // to_string promotes the byte to int, so 255 is printed as a number and not as a character.
  void Small(uint8_t b) { last = "byte " + std::to_string(b); }
  void Fail() { throw engine::InvalidOperationError("lamp broke"); }
  static int Twice(int v) { return 2 * v; }
  bool On() const { return on_; }
  int Brightness() const { return brightness_; }
  void SetBrightness(int b) { brightness_ = b; }
  void SetSecret(std::string s) { secret = std::move(s); }

  std::string last;
  std::string secret;
  std::string label = "lamp";
  engine::SceneObject* taken = nullptr;

 private:
  bool on_ = false;
  int brightness_ = 1;
};

// Registered with Lamp as its base, so the tests can look up Lamp's members through a derived
// type.
class FancyLamp : public Lamp {
 public:
  void Sparkle() { last = "sparkle"; }
};

// A subclass nobody registered: it reads as its nearest registered base.
class PlainLamp : public FancyLamp {};

struct Types {
  const TypeInfo* lamp;
  const TypeInfo* fancy;
  const TypeInfo* mood;
  const TypeInfo* point;
};

// Registers the sample types once per process, on the first call, and hands out the same pointers
// afterwards. The function-local static makes that safe to call from each test's SetUp.
const Types& Register() {
  static const Types t = [] {
    Types x{};
    x.mood = &engine::TypeBuilder<Mood>("RegistryTest.Mood").Enum("Calm", Mood::Calm).Enum("Angry", Mood::Angry).Done();
    // Constructors are kept in the order they are added, which the constructor test relies on:
    // index 0 takes nothing and index 1 takes x and y.
    x.point = &engine::TypeBuilder<Point>("RegistryTest.Point")
                   .ValueType()
                   .Constructor<>()
                   .Constructor<int, int>({"x", "y"})
                   .Field("x", &Point::x)
                   .Field("y", &Point::y)
                   .Serialized("x", &Point::x)
                   .Serialized("y", &Point::y)
                   .Done();
    // The explicit signatures on Set pick one overload each, as &Lamp::Set alone would be
    // ambiguous. Describe is a lambda whose first parameter is the target, so callers see a method
    // with a single int. Properties also produce accessor methods named get_ and set_ plus the
    // property name.
    x.lamp = &engine::TypeBuilder<Lamp>("RegistryTest.Lamp")
                  .ScriptName("RegistryTest.LampScript")
                  .Base<engine::Behaviour>()
                  .Method("Switch", &Lamp::Switch, {"on"})
                  .Method<void(int)>("Set", &Lamp::Set)
                  .Method<void(float)>("Set", &Lamp::Set)
                  .Method("Add", &Lamp::Add)
                  .Method("Sum4", &Lamp::Sum4)
                  .Method("Take", &Lamp::Take)
                  .Method("Text", &Lamp::Text)
                  .Method("Paint", &Lamp::Paint)
                  .Method("Small", &Lamp::Small)
                  .Method("Fail", &Lamp::Fail)
                  .Method("Describe", [](const Lamp& l, int n) { return l.label + "#" + std::to_string(n); })
                  .StaticMethod("Twice", &Lamp::Twice)
                  .ReadOnly("on", &Lamp::On)
                  .Property("brightness", &Lamp::Brightness, &Lamp::SetBrightness)
                  .WriteOnly("secret", &Lamp::SetSecret)
                  .Field("label", &Lamp::label)
                  .Constant("kind", std::string("lamp"))
                  .Done();
    x.fancy = &engine::TypeBuilder<FancyLamp>("RegistryTest.FancyLamp").Base<Lamp>().Method("Sparkle", &FancyLamp::Sparkle).Done();
    return x;
  }();
  return t;
}

// Gives each test a fresh FancyLamp on its own scene object and the shared type table. The lamp
// belongs to that scene object, so the pointer is dead once a test destroys it.
class RegistryTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    // The base SetUp comes first, because creating scene objects needs the engine it prepares.
    EngineFixture::SetUp();
    types = &Register();
    lamp = engine::SceneObject::Create("L")->AddComponent<FancyLamp>();
  }

 public:
  const Types* types = nullptr;
  FancyLamp* lamp = nullptr;
  const TypeInfo* Int() const { return &TypeRegistry::Int32(); }
  const TypeInfo* Float() const { return &TypeRegistry::Single(); }
  // Looks the method up on FancyLamp by exact signature and invokes it on the fixture's lamp. A
  // missing method throws a logic_error naming it, instead of calling through a null pointer.
  Value Call(const char* name, std::initializer_list<const TypeInfo*> sig, std::vector<Value> args) {
    const engine::MethodInfo* m = types->fancy->FindMethod(name, sig);
    if (!m) throw std::logic_error(std::string("no method ") + name);
    return m->Invoke(Instance::OfObject(lamp), args);
  }
};

TEST_F(RegistryTest, TypesCarryTheirNamesKindsAndBases) {
  EXPECT_EQ(types->lamp->FullName(), "RegistryTest.Lamp");
  EXPECT_EQ(types->lamp->ScriptName(), "RegistryTest.LampScript");
  // Types outside the engine's own namespace are reported under "Client"; the engine's types carry
  // "TarnEngine", as a later test checks.
  EXPECT_EQ(types->lamp->AssemblyQualifiedName(), "RegistryTest.Lamp, Client");
  EXPECT_EQ(types->lamp->Kind(), engine::TypeKind::Component);
  EXPECT_EQ(types->lamp->Base(), TypeRegistry::Of<engine::Behaviour>());
  EXPECT_TRUE(types->fancy->IsEngineObjectType());
  EXPECT_EQ(types->mood->Kind(), engine::TypeKind::Enum);
  // Looks up by the numeric value 3, although Angry is the second name added.
  EXPECT_EQ(types->mood->EnumName(3), "Angry");
  EXPECT_EQ(types->point->Kind(), engine::TypeKind::ValueType);
  EXPECT_EQ(TypeRegistry::FindByScriptName("RegistryTest.LampScript"), types->lamp);
  // A second registration changes nothing and returns the same type.
  EXPECT_EQ(&engine::TypeBuilder<Lamp>("RegistryTest.Other").Method("Extra", &Lamp::Fail).Done(), types->lamp);
  // The repeated builder's additions were dropped, so Extra does not exist even though Done
  // returned a type.
  EXPECT_EQ(types->lamp->FindMethod("Extra", {}), nullptr);
}

TEST_F(RegistryTest, RunTimeTypesAreTheNearestRegisteredClass) {
  auto* plain = engine::SceneObject::Create("P")->AddComponent<PlainLamp>();
  EXPECT_EQ(engine::RuntimeTypeOf(*lamp), types->fancy);
  // PlainLamp has no entry of its own, so it is reported as FancyLamp, the closest registered
  // class above it, and not as Lamp or Behaviour.
  EXPECT_EQ(engine::RuntimeTypeOf(*plain), types->fancy);
  EXPECT_EQ(engine::RuntimeTypeOf(*plain->GetSceneObject())->FullName(), "TarnEngine.SceneObject");
  EXPECT_EQ(engine::RuntimeTypeOf(*plain->GetTransform())->FullName(), "TarnEngine.Transform");
  // An object's own GetTypeInfo reports the same registered type, not the base Object type.
  EXPECT_EQ(plain->GetTypeInfo(), types->fancy);
  EXPECT_EQ(plain->GetSceneObject()->GetTypeInfo(), TypeRegistry::Of<engine::SceneObject>());
  // A Value made from a pointer reports the object's registered run-time type, not the static type
  // of the pointer.
  EXPECT_EQ(engine::Value(plain).GetTypeInfo(), types->fancy);

  // A second class under a registered name is a registration error, not a silent mix-up.
  struct Impostor : engine::Behaviour {};
  // Repeating the same class is harmless, but a different class under a taken name would make
  // lookups by name ambiguous, so Done throws.
  EXPECT_THROW(engine::TypeBuilder<Impostor>(types->fancy->FullName()).Base<engine::Behaviour>().Done(),
               std::logic_error);
}

TEST_F(RegistryTest, MethodsAreFoundByExactNameAndParameterTypes) {
  const TypeInfo* so = TypeRegistry::Of<engine::SceneObject>();
  const TypeInfo* comp = TypeRegistry::Of<engine::Component>();
  // Lookups go through FancyLamp, so the entries for Lamp's members also prove that inherited
  // methods are searched. A null parameter type matches nothing instead of acting as a wildcard.
  struct Case {
    const char* name;
    std::vector<const TypeInfo*> params;
    bool found;
  } cases[] = {
      {"Set", {Int()}, true},
      {"Set", {Float()}, true},
      {"Set", {&TypeRegistry::Double()}, false},  // no conversion between overloads
      {"set", {Int()}, false},                    // case-sensitive
      {"Add", {Int(), Int()}, true},
      {"Add", {Int()}, false},
      {"Take", {so}, true},
      {"Take", {comp}, false},                    // exact, not assignable
      {"Switch", {&TypeRegistry::Boolean()}, true},  // inherited from the base type
      {"Sparkle", {}, true},
      {"get_brightness", {}, true},
      {"set_brightness", {Int()}, true},
      {"set_on", {&TypeRegistry::Boolean()}, false},  // read-only: no setter
      {"SetActive", {&TypeRegistry::Boolean()}, false},  // a scene object's, not a component's
      {"Text", {nullptr}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(types->fancy->FindMethod(c.name, c.params) != nullptr, c.found) << c.name;
  }
  // Without a signature both overloads come back, the int and the float one.
  EXPECT_EQ(types->fancy->FindMethods("Set").size(), 2u);
  const engine::MethodInfo* get = types->lamp->FindMethod("get_brightness", {});
  EXPECT_TRUE(get->IsAccessor());
  // Signatures print with the script-side type names, so C++ void and bool appear as System.Void
  // and System.Boolean.
  EXPECT_EQ(types->lamp->FindMethod("Switch", {&TypeRegistry::Boolean()})->ToString(), "System.Void Switch(System.Boolean)");
  // The name comes from the list given to the builder's Method call.
  EXPECT_EQ(types->lamp->FindMethod("Switch", {&TypeRegistry::Boolean()})->Parameters()[0].Name(), "on");
}

TEST_F(RegistryTest, InvokeConvertsArgumentsByExactTypes) {
  auto* other = engine::SceneObject::Create("O");
  // The signature selects the method and the arguments are passed separately, so a row can supply
  // values that do not fit what it selected.
  struct Case {
    const char* name;
    std::vector<const TypeInfo*> sig;
    std::vector<Value> args;
    std::string last;       // expected lamp.last on success
    const char* error;      // expected error type name, or null
  };
  const TypeInfo* so = TypeRegistry::Of<engine::SceneObject>();
  // Conversion looks at the type first: a 64-bit 7 is refused for an int parameter although it
  // would fit. A byte parameter does accept an int, but only within range, so 255 passes and 256
  // fails. An enum parameter refuses a bare int, so Mood must be boxed.
  const std::vector<Case> cases = {
      {"Set", {Int()}, {Value(7)}, "int 7", nullptr},
      {"Set", {Float()}, {Value(0.5f)}, "float 0.500000", nullptr},
      {"Set", {Int()}, {Value(7.0f)}, "", "System.InvalidCastException"},
      {"Set", {Int()}, {Value(int64_t{7})}, "", "System.InvalidCastException"},
      {"Set", {Int()}, {Value()}, "", "System.NullReferenceException"},  // null into a value type
      {"Text", {&TypeRegistry::String()}, {Value()}, "text ''", nullptr},  // null into a reference type
      {"Text", {&TypeRegistry::String()}, {Value(3)}, "", "System.InvalidCastException"},
      {"Take", {so}, {Value(other)}, "", nullptr},
      {"Take", {so}, {Value(static_cast<engine::Object*>(lamp))}, "", "System.InvalidCastException"},
      {"Paint", {types->mood, types->point}, {Value::Box(Mood::Angry), Value::Box(Point{4, 5})}, "mood 3 at 4", nullptr},
      {"Paint", {types->mood, types->point}, {Value(3), Value::Box(Point{})}, "", "System.InvalidCastException"},
      {"Small", {TypeRegistry::Of<uint8_t>()}, {Value(255)}, "byte 255", nullptr},
      {"Small", {TypeRegistry::Of<uint8_t>()}, {Value(256)}, "", "System.InvalidCastException"},
      {"Add", {Int(), Int()}, {Value(1)}, "", "System.ArgumentException"},  // count must match
      {"Fail", {}, {}, "", "System.InvalidOperationException"},             // the method's own error
  };
  for (const auto& c : cases) {
    // Cleared for each row, so text left by an earlier call cannot satisfy this one. Take writes
    // nothing to last, which is why its success row expects an empty string.
    lamp->last.clear();
    const engine::MethodInfo* m = types->fancy->FindMethod(c.name, c.sig);
    ASSERT_NE(m, nullptr) << c.name;
    try {
      m->Invoke(Instance::OfObject(lamp), c.args);
      // Reached only when Invoke returned, so a row that names an error fails here.
      EXPECT_EQ(c.error, nullptr) << c.name << " succeeded";
      EXPECT_EQ(lamp->last, c.last) << c.name;
    } catch (const engine::Exception& e) {
      // Stops before the string comparison when an unexpected error arrives, and prints its
      // message.
      ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
      // Fail's own exception arrives with its own type, not wrapped in a general invocation error.
      EXPECT_STREQ(e.TypeName(), c.error) << c.name << ": " << e.what();
    }
  }
  EXPECT_EQ(Call("Take", {so}, {Value()}), Value());
  // An earlier row left the other scene object in taken, so null here shows that the null argument
  // really reached the method.
  EXPECT_EQ(lamp->taken, nullptr);
}

TEST_F(RegistryTest, ResultsStaticsAndTargets) {
  EXPECT_EQ(Call("Add", {Int(), Int()}, {Value(2), Value(3)}), Value(5));
  EXPECT_EQ(Call("Describe", {Int()}, {Value(9)}), Value("lamp#9"));
  // A void method yields a null Value, so callers need no separate path for it.
  EXPECT_TRUE(Call("Set", {Int()}, {Value(1)}).IsNull());
  const engine::MethodInfo* twice = types->lamp->FindMethod("Twice", {Int()});
  ASSERT_TRUE(twice->IsStatic());
  // A static method ignores the target, so an empty Instance is enough.
  EXPECT_EQ(twice->Invoke(Instance(), std::vector<Value>{Value(21)}), Value(42));

  const engine::MethodInfo* set = types->lamp->FindMethod("Set", {Int()});
  // The target is checked in three ways, each with its own error: no target, a target of an
  // unrelated type, and a target that has been destroyed.
  EXPECT_THROW(set->Invoke(Instance(), std::vector<Value>{Value(1)}), engine::NullReferenceError);
  auto* stranger = engine::SceneObject::Create("S");
  EXPECT_THROW(set->Invoke(Instance::OfObject(stranger), std::vector<Value>{Value(1)}), engine::InvalidCastError);
  // The handle is taken while the lamp is alive; the call after destruction must detect the dead
  // object instead of reaching its memory.
  Instance dead = Instance::OfObject(lamp);
  engine::DestroyImmediate(lamp->GetSceneObject());
  EXPECT_THROW(set->Invoke(dead, std::vector<Value>{Value(1)}), engine::MissingReferenceError);
}

TEST_F(RegistryTest, BoundInvokersHaveTheMethodsExactShape) {
  Instance self = Instance::OfObject(lamp);
  // Bind fixes the target once and returns an invoker that can be called repeatedly with arguments
  // only.
  auto set = types->lamp->FindMethod("Set", {Int()})->Bind(self);
  auto add = types->lamp->FindMethod("Add", {Int(), Int()})->Bind(self);
  auto sum = types->lamp->FindMethod("Sum4", {Int(), Int(), Int(), Int()})->Bind(self);
  auto text = types->lamp->FindMethod("Text", {&TypeRegistry::String()})->Bind(self);
  // The casts prove that the invoker has the concrete typed form, so code that knows the types can
  // use it directly. A const std::string& parameter appears as plain std::string in that form.
  EXPECT_NE(dynamic_cast<engine::BoundAction<int>*>(set.get()), nullptr);
  // The extra parentheses keep the commas in the template arguments from splitting the macro's
  // arguments.
  EXPECT_NE((dynamic_cast<engine::BoundFunc<int, int, int>*>(add.get())), nullptr);
  EXPECT_NE(dynamic_cast<engine::BoundAction<std::string>*>(text.get()), nullptr);
  EXPECT_EQ(sum->ParameterCount(), 4);
  EXPECT_FALSE(sum->ReturnsVoid());

  // One array serves all three invokers: sum takes four values (1 + 2 + 3 + 4 = 10), add two (1 +
  // 2 = 3) and set only the first.
  const Value args[] = {Value(1), Value(2), Value(3), Value(4), Value("ignored")};
  EXPECT_EQ(sum->Invoke(args), Value(10));
  EXPECT_EQ(add->Invoke(args), Value(3));  // elements beyond the parameters are ignored
  EXPECT_TRUE(set->Invoke(args).IsNull());
  EXPECT_EQ(lamp->last, "int 1");
  // Extra values are tolerated but missing ones are not: two values for four parameters throws.
  // MethodInfo::Invoke is stricter and demands an exact count.
  EXPECT_THROW(sum->Invoke(std::span<const Value>(args, 2)), engine::IndexOutOfRangeError);
  const Value wrong[] = {Value(1.5f)};
  EXPECT_THROW(set->Invoke(wrong), engine::InvalidCastError);

  engine::DestroyImmediate(lamp->GetSceneObject());
  // The target's life is checked on each call, so binding earlier does not protect a caller from a
  // later destruction.
  EXPECT_THROW(set->Invoke(args), engine::MissingReferenceError);
  // A default-constructed invoker has neither target nor method and reports that as a null
  // reference.
  EXPECT_THROW(engine::BoundAction<int>().Invoke(args), engine::NullReferenceError);
}

TEST_F(RegistryTest, PropertiesFieldsAndConstants) {
  Instance self = Instance::OfObject(lamp);
  const engine::PropertyInfo* on = types->fancy->FindProperty("on");
  const engine::PropertyInfo* brightness = types->fancy->FindProperty("brightness");
  const engine::PropertyInfo* secret = types->fancy->FindProperty("secret");
  const engine::PropertyInfo* label = types->fancy->FindProperty("label");
  const engine::PropertyInfo* kind = types->fancy->FindProperty("kind");
  // Expected capabilities per member, in the order read, write, field, constant. All five are
  // looked up through FancyLamp although Lamp registers them.
  struct Flags {
    const engine::PropertyInfo* p;
    bool read, write, field, constant;
  } flags[] = {{on, true, false, false, false},
               {brightness, true, true, false, false},
               {secret, false, true, false, false},
               {label, true, true, true, false},
               {kind, true, false, true, true}};  // a constant is a read-only field
  for (const auto& f : flags) {
    ASSERT_NE(f.p, nullptr);
    EXPECT_EQ(f.p->CanRead(), f.read) << f.p->Name();
    EXPECT_EQ(f.p->CanWrite(), f.write) << f.p->Name();
    EXPECT_EQ(f.p->IsField(), f.field) << f.p->Name();
    EXPECT_EQ(f.p->IsConstant(), f.constant) << f.p->Name();
  }
  EXPECT_EQ(brightness->Type(), &TypeRegistry::Int32());
  // Goes through SetBrightness and Brightness on the lamp, while label below is written straight
  // into the field.
  brightness->SetValue(self, Value(8));
  EXPECT_EQ(brightness->GetValue(self), Value(8));
  label->SetValue(self, Value("desk"));
  EXPECT_EQ(lamp->label, "desk");
  secret->SetValue(self, Value("s3"));
  EXPECT_EQ(lamp->secret, "s3");
  // A constant belongs to the type, so it can be read with an empty Instance.
  EXPECT_EQ(kind->GetValue(Instance()), Value("lamp"));
  // The value has the right type, so the refusal comes from the missing setter alone.
  EXPECT_THROW(on->SetValue(self, Value(true)), engine::NotSupportedError);
  EXPECT_THROW(secret->GetValue(self), engine::NotSupportedError);
  // Text is not parsed into a number, even when it spells one.
  EXPECT_THROW(brightness->SetValue(self, Value("8")), engine::InvalidCastError);
}

TEST_F(RegistryTest, ConstructorsMakeBoxedValues) {
  const auto& ctors = types->point->Members().constructors;
  ASSERT_EQ(ctors.size(), 2u);
  const Value args[] = {Value(3), Value(4)};
  // Accepts tests an argument list without constructing anything, which lets a caller choose among
  // constructors.
  EXPECT_TRUE(ctors[1]->Accepts(args));
  EXPECT_EQ(ctors[1]->Invoke(args).As<Point>(), (Point{3, 4}));
  EXPECT_EQ(ctors[0]->Invoke({}).As<Point>(), Point{});
  const TypeInfo* v3 = TypeRegistry::FindByScriptName("TarnEngine.Vector3");
  ASSERT_NE(v3, nullptr);
  const Value xyz[] = {Value(1.0f), Value(2.0f), Value(3.0f)};
  // The position of the three-float constructor is not assumed; each one that accepts the
  // arguments must build the same vector.
  for (const auto& c : v3->Members().constructors) {
    if (c->Accepts(xyz)) {
      EXPECT_EQ(c->Invoke(xyz).As<engine::Vector3>(), engine::Vector3(1, 2, 3));
    }
  }
  // A boxed value is an instance too: its fields are reachable.
  Value p = Value::Box(Point{1, 2});
  // Instance::FromValue uses the boxed Point as the target, and y reads back as 2.
  EXPECT_EQ(types->point->FindProperty("y")->GetValue(Instance::FromValue(p)), Value(2));
}

TEST_F(RegistryTest, EngineTypesReachedByName) {
  auto* obj = engine::SceneObject::Create("Target");
  // Passing obj makes it the parent, so the new object starts out as its child.
  auto* child = engine::SceneObject::Create("Child", obj);
  auto* b = child->AddComponent<Lamp>();
  struct Case {
    const char* type;
    const char* member;
    std::vector<const TypeInfo*> sig;
    Instance self;
    std::vector<Value> args;
  };
  const TypeInfo* boolean = &TypeRegistry::Boolean();
  const TypeInfo* v3 = TypeRegistry::Of<engine::Vector3>();
  // Each row finds a type and a method purely by name and runs it on a live object. The Behaviour
  // row calls a base class setter on a Lamp, so a derived target must be accepted.
  const std::vector<Case> cases = {
      {"TarnEngine.SceneObject", "SetActive", {boolean}, Instance::OfObject(child), {Value(false)}},
      {"TarnEngine.Behaviour", "set_enabled", {boolean}, Instance::OfObject(b), {Value(false)}},
      {"TarnEngine.Transform", "set_localPosition", {v3}, Instance::OfObject(obj->GetTransform()),
       {Value::Box(engine::Vector3(1, 2, 3))}},
  };
  for (const auto& c : cases) {
    const TypeInfo* t = TypeRegistry::Find(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->AssemblyQualifiedName(), std::string(c.type) + ", TarnEngine");
    const engine::MethodInfo* m = t->FindMethod(c.member, c.sig);
    ASSERT_NE(m, nullptr) << c.member;
    // The effects are checked after the loop with ordinary C++ getters, so a call that silently
    // did nothing would be noticed.
    m->Invoke(c.self, c.args);
  }
  EXPECT_FALSE(child->ActiveSelf());
  EXPECT_FALSE(b->Enabled());
  EXPECT_EQ(obj->GetTransform()->LocalPosition(), engine::Vector3(1, 2, 3));
  const TypeInfo* tr = TypeRegistry::Of<engine::Transform>();
  // Reads the position back through the property, the counterpart of the set_localPosition method
  // used in the table.
  EXPECT_EQ(tr->FindProperty("localPosition")->GetValue(Instance::OfObject(obj->GetTransform())).As<engine::Vector3>(),
            engine::Vector3(1, 2, 3));
  EXPECT_EQ(TypeRegistry::Of<engine::SceneObject>()->FindProperty("name")->GetValue(Instance::OfObject(obj)), Value("Target"));
}

TEST(InvariantParseTest, NumbersBoolsAndChars) {
  using namespace engine::reflection;
  // Surrounding spaces and a leading plus are allowed, but group commas and decimal points are
  // not. 9223372036854775808 is one above the 64-bit maximum and gives no value instead of
  // wrapping or stopping at the limit.
  struct IntCase {
    const char* text;
    std::optional<int64_t> want;
  } ints[] = {{"12", 12}, {" -7 ", -7}, {"+3", 3}, {"x", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt},
              {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"1,000", std::nullopt}};
  for (const auto& c : ints) EXPECT_EQ(ParseInt64(c.text), c.want) << c.text;
  // A comma counts as a group separator and is dropped, never read as a decimal point: "0,5"
  // becomes 05, which is 5. Overflow differs from the integer parser, as 1e999 yields infinity and
  // not an empty result.
  struct FloatCase {
    const char* text;
    std::optional<double> want;
  } floats[] = {{"0.5", 0.5}, {"-1e3", -1000.0}, {"1,000.25", 1000.25}, {".5", 0.5}, {"5.", 5.0}, {"0,5", 5.0},
                {"abc", std::nullopt}, {"1e", std::nullopt}, {"Infinity", INFINITY}, {"1e999", INFINITY}};
  for (const auto& c : floats) EXPECT_EQ(ParseDouble(c.text), c.want) << c.text;
  // NaN differs from itself, so it cannot sit in the table, which compares with equality.
  EXPECT_TRUE(std::isnan(*ParseDouble("NaN")));
  EXPECT_EQ(ParseBool(" true "), true);
  EXPECT_EQ(ParseBool("FALSE"), false);
  // Only the words are accepted, in either letter case; 1 does not stand for true.
  EXPECT_EQ(ParseBool("1"), std::nullopt);
  // The two UTF-8 bytes decode to one UTF-16 unit, so length is judged in characters and not in
  // bytes.
  EXPECT_EQ(ParseChar("\xC3\xA9"), u'\u00e9');
  EXPECT_EQ(ParseChar("ab"), std::nullopt);
  // The text is short, not the float's full decimal expansion, which would begin 0.10000000149.
  EXPECT_EQ(FloatText(0.1f), "0.1");
  EXPECT_EQ(BoolText(true), "True");
}

}  // namespace
