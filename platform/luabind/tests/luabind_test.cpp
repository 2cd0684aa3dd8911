#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"

namespace {

enum class Shade { Light = 1, Dark = 3 };

class Gauge : public engine::HostObject {
 public:
  Gauge() = default;
  explicit Gauge(int start) : level(start) {}
  int level = 0;
  std::function<void(int)> onChange;
  engine::Delegate<void(int)> listener;

  int Add(int n) { return Notify(level += n); }
  int Add(int a, int b) { return Notify(level += a + b); }
  std::string Add(std::string s) { return s + "!"; }
  bool Split(std::string text, engine::Out<std::string>& head, engine::Out<int>& rest) {
    head = text.substr(0, 1);
    rest = static_cast<int>(text.size()) - 1;
    return !text.empty();
  }
  void Fail() { throw std::runtime_error("gauge broke"); }
  static int Twice(int x) { return 2 * x; }
  const engine::TypeInfo* GetTypeInfo() const override { return engine::TypeRegistry::Of<Gauge>(); }

 private:
  int Notify(int v) {
    if (onChange) onChange(v);
    return v;
  }
};

class Marker : public engine::Behaviour {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

void RegisterTestTypes() {
  engine::TypeBuilder<Shade>("Test.Shade").Enum("Light", Shade::Light).Enum("Dark", Shade::Dark).Done();
  engine::TypeBuilder<Gauge>("Test.Gauge")
      .Constructor<>()
      .Constructor<int>({"start"})
      .Method<int(int)>("Add", &Gauge::Add)
      .Method<int(int, int)>("Add", &Gauge::Add)
      .Method<std::string(std::string)>("Add", &Gauge::Add)
      .Method("Split", &Gauge::Split)
      .Method("Fail", &Gauge::Fail)
      .Method("Paint", [](Gauge&, Shade s) { return static_cast<int>(s); })
      .StaticMethod("Twice", &Gauge::Twice)
      .StaticMethod("Half", [](double x) { return x / 2; })
      .StaticMethod("Either", [](bool a, bool b) { return a || b; })
      .StaticMethod("Byte", [](uint8_t v) { return static_cast<int>(v); })
      .Method("ShadeOf", [](const Gauge&, int n) { return n > 0 ? Shade::Dark : Shade::Light; })
      .Field("level", &Gauge::level)
      .WriteOnly("onChange", [](Gauge& g, std::function<void(int)> f) { g.onChange = std::move(f); })
      .Constant("NAME", std::string("gauge"))
      .Method("Listen", [](Gauge& g, engine::Delegate<void(int)> d) {
        g.listener = std::move(d);
        g.listener(g.level);
      })
      .Method("IsListener", [](const Gauge& g, engine::Delegate<void(int)> d) { return g.listener == d; })
      .StaticMethod("NameOf", [](const engine::TypeInfo* t) { return t ? t->ScriptName() : std::string("nil"); })
      .StaticMethod("TypeNamed", [](std::string n) { return engine::TypeRegistry::FindByScriptName(n); })
      .Done();
  engine::TypeBuilder<Marker>("Test.Marker").Base<engine::Behaviour>().Method("Hit", &Marker::Hit).Done();
}

class LuaBindTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterTestTypes();
    vm = std::make_unique<luabind::LuaVm>();
    for (const char* n : {"TarnEngine.Object", "TarnEngine.Component", "TarnEngine.Behaviour",
                          "TarnEngine.SceneObject", "TarnEngine.Vector3", "Test.Shade", "Test.Gauge", "Test.Marker"})
      vm->BindType(*engine::TypeRegistry::FindByScriptName(n));
  }
  void TearDown() override {
    vm.reset();
    EngineFixture::TearDown();
  }
  // Runs code that must succeed.
  void Run(const std::string& code) { ASSERT_TRUE(luabind::testing::RunsOk(*vm, code)); }
  std::string Fail(const std::string& code) { return luabind::testing::ErrorOf(*vm, code); }
  std::unique_ptr<luabind::LuaVm> vm;
};

TEST_F(LuaBindTest, OverloadsChosenByCountThenExactTypes) {
  Run(R"(
    local g = Test.Gauge.New(10)
    assert(g:Add(1) == 11)
    assert(g:Add(2, 3) == 16)
    assert(g:Add("x") == "x!")
    assert(g:Add("5") == "5!")  -- a numeric string is a string, never a number
    assert(g.level == 16)
    g.level = 4
    assert(g.level == 4)
    assert(Test.Gauge.Twice(21) == 42)
    assert(Test.Gauge.NAME == "gauge")
    assert(Test.Gauge().level == 0)
  )");
  const struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"Test.Gauge.New(1):Add(true)", "No matched override function Add to call"},
      {"Test.Gauge.New(1):Add(1.5)", "No matched override function Add to call"},
      {"Test.Gauge.New(1):Add(1, 2, 3)", "No matched override function Add to call"},
      {"Test.Gauge.Add(1)", "No matched override function Add to call"},
      {"Test.Gauge.New('a')", "New object failed."},
      {"Test.Gauge.New(1).level = 'a'", "No matched override function set_level to call"},
  };
  for (const auto& c : cases) EXPECT_NE(Fail(c.code).find(c.text), std::string::npos) << c.code;
}

// Numbers, booleans and enumerations only: such a method gets the plain thunk.
static_assert(engine::reflection::kIsPlain<int, int, double, bool, Shade>);
static_assert(engine::reflection::kIsPlain<void>);
static_assert(!engine::reflection::kIsPlain<int, std::string>);
static_assert(!engine::reflection::kIsPlain<std::string, int>);
static_assert(!engine::reflection::kIsPlain<bool, engine::Out<int>&>);

TEST_F(LuaBindTest, MethodWithoutOverloadsTakesNumbersBooleansAndEnumerations) {
  Run(R"(
    local g = Test.Gauge.New()
    assert(Test.Gauge.Twice(21) == 42 and Test.Gauge.Twice(-3) == -6 and Test.Gauge.Twice(0) == 0)
    assert(Test.Gauge.Half(3) == 1.5)
    assert(Test.Gauge.Either(false, true) == true and Test.Gauge.Either(false, false) == false)
    assert(Test.Gauge.Byte(255) == 255 and Test.Gauge.Byte(0) == 0)
    assert(g:ShadeOf(1) == Test.Shade.Dark and g:ShadeOf(0) == Test.Shade.Light)
  )");
  const struct {
    const char* code;
    const char* name;
  } failing[] = {
      {"Test.Gauge.Twice(1.5)", "Twice"},         {"Test.Gauge.Twice('21')", "Twice"},
      {"Test.Gauge.Twice('a')", "Twice"},
      {"Test.Gauge.Twice('')", "Twice"},          {"Test.Gauge.Twice(nil)", "Twice"},
      {"Test.Gauge.Twice(true)", "Twice"},        {"Test.Gauge.Twice({})", "Twice"},
      {"Test.Gauge.Twice()", "Twice"},            {"Test.Gauge.Twice(1, 2)", "Twice"},
      {"Test.Gauge.Twice(1, nil)", "Twice"},      {"Test.Gauge.New():ShadeOf(1, nil)", "ShadeOf"},
      {"Test.Gauge.Twice(2^31)", "Twice"},        {"Test.Gauge.Twice(0/0)", "Twice"},
      {"Test.Gauge.Byte(256)", "Byte"},           {"Test.Gauge.Byte(-1)", "Byte"},
      {"Test.Gauge.Either(1, true)", "Either"},   {"Test.Gauge.Either(nil, true)", "Either"},
      {"Test.Gauge.Either('true', true)", "Either"}, {"Test.Gauge.Either(true)", "Either"},
      {"Test.Gauge.ShadeOf(1)", "ShadeOf"},       {"Test.Gauge.ShadeOf(Test.Gauge, 1)", "ShadeOf"},
      {"Test.Gauge.New():ShadeOf(true)", "ShadeOf"}, {"Test.Gauge.New():ShadeOf()", "ShadeOf"},
  };
  for (const auto& c : failing) {
    std::string text = "No matched override function ";
    text += c.name;
    text += " to call";
    const std::string error = Fail(c.code);
    EXPECT_NE(error.find(text), std::string::npos) << c.code << ": " << error;
  }
  // The VM stays usable, and its checks do not depend on globals a script may replace.
  Run(R"(
    local saved_type, saved_select = type, select
    type, select = nil, nil
    local ok = Test.Gauge.Twice(4) == 8 and Test.Gauge.Either(true, false) and Test.Gauge.New():ShadeOf(2) == 3
    type, select = saved_type, saved_select
    assert(ok)
  )");
}

TEST_F(LuaBindTest, MethodWithoutOverloadsOnObjectOfAnotherClassDoesNotMatch) {
  auto* obj = engine::SceneObject::Create("Holder");
  vm->PushObject(obj->AddComponent<Marker>());
  lua_setglobal(vm->State(), "m");
  EXPECT_NE(Fail("Test.Gauge.New().ShadeOf(m, 1)").find("No matched override function ShadeOf to call"),
            std::string::npos);
  EXPECT_NE(Fail("Test.Marker.Hit(Test.Gauge.New())").find("No matched override function Hit to call"),
            std::string::npos);
}

TEST_F(LuaBindTest, TypesCrossAsClassTablesOrScriptNames) {
  Run(R"(
    assert(Test.Gauge.NameOf(Test.Gauge) == "Test.Gauge")
    assert(Test.Gauge.NameOf("Test.Shade") == "Test.Shade")
    assert(Test.Gauge.NameOf(nil) == "nil")
    assert(Test.Gauge.TypeNamed("Test.Gauge") == Test.Gauge)
    assert(Test.Gauge.TypeNamed("No.Such") == nil)
    assert(not pcall(Test.Gauge.NameOf, {}))
    assert(not pcall(Test.Gauge.NameOf, "No.Such"))
  )");
}

TEST_F(LuaBindTest, ScriptFunctionAsDelegateKeepsItsIdentity) {
  Run(R"(
    local g = Test.Gauge.New(6)
    local seen
    local function f(v) seen = v end
    g:Listen(f)
    assert(seen == 6)
    assert(g:IsListener(f))
    assert(not g:IsListener(function() end))
  )");
}

TEST_F(LuaBindTest, OutParametersComeBackAsExtraResults) {
  Run(R"(
    local ok, head, rest = Test.Gauge.New():Split("abc")
    assert(ok == true and head == "a" and rest == 2)
  )");
}

TEST_F(LuaBindTest, HostExceptionBecomesScriptErrorAndVmStaysUsable) {
  Run(R"(
    local ok, err = pcall(function() Test.Gauge.New():Fail() end)
    assert(not ok and string.find(err, "gauge broke", 1, true))
  )");
  const std::string error = Fail("local g = Test.Gauge.New()\ng:Fail()");
  EXPECT_NE(error.find("gauge broke"), std::string::npos);
  EXPECT_NE(error.find("stack traceback"), std::string::npos);
  Run("assert(Test.Gauge.New(2):Add(2) == 4)");
}

TEST_F(LuaBindTest, EnumerationsAreTablesOfNumbers) {
  Run(R"(
    assert(Test.Shade.Dark == 3 and Test.Shade.Light == 1)
    assert(Test.Gauge.New():Paint(Test.Shade.Dark) == 3)
  )");
}

TEST_F(LuaBindTest, ComponentHasNoConstructorAndBaseMembersComeThroughBase) {
  auto* obj = engine::SceneObject::Create("Holder");
  auto* marker = obj->AddComponent<Marker>();
  vm->PushObject(marker);
  lua_setglobal(vm->State(), "m");
  Run(R"(
    assert(Test.Marker.New == nil)
    assert(not pcall(Test.Marker))
    m:Hit()
    assert(m.enabled == true)
    m.enabled = false
    assert(m.name == "Holder")
  )");
  EXPECT_EQ(marker->hits, 1);
  EXPECT_FALSE(marker->Enabled());
}

TEST_F(LuaBindTest, HostObjectHasOneIdentityAndDeadObjectRaises) {
  auto* obj = engine::SceneObject::Create("Box");
  lua_State* L = vm->State();
  vm->PushObject(obj);
  vm->PushObject(obj);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 1);
  lua_setglobal(L, "box");
  auto g = std::make_shared<Gauge>();
  vm->PushHost(g);
  vm->PushHost(g);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);

  engine::DestroyImmediate(obj);
  const std::string error = Fail("box:SetActive(false)");
  EXPECT_NE(error.find("destroyed"), std::string::npos);
  EXPECT_NE(Fail("return box.name").find("destroyed"), std::string::npos);
  Run("assert(tostring(box) == 'null')");
}

TEST_F(LuaBindTest, CallbackPropertyIsWriteOnly) {
  auto g = std::make_shared<Gauge>();
  vm->PushHost(g);
  lua_setglobal(vm->State(), "g");
  Run(R"(
    seen = nil
    assert(g.onChange == nil)
    g.onChange = function(v) seen = v end
    g:Add(5)
    assert(seen == 5)
  )");
  ASSERT_TRUE(g->onChange);
}

TEST_F(LuaBindTest, ScriptCallbackFailureGivesDefaultAndIsReported) {
  Run("function bad(x) error('boom') end function good(x) return x * 2 end");
  lua_State* L = vm->State();
  lua_getglobal(L, "good");
  auto good = engine::reflection::CallbackShape<std::function<int(int)>>::Make(vm->FunctionAt(-1));
  lua_getglobal(L, "bad");
  auto bad = engine::reflection::CallbackShape<std::function<int(int)>>::Make(vm->FunctionAt(-1));
  lua_pop(L, 2);
  const int top = lua_gettop(L);
  EXPECT_EQ(good(21), 42);
  EXPECT_EQ(bad(1), 0);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(CountLogs(engine::LogType::Error, "boom"), 1);
}

TEST_F(LuaBindTest, SameFunctionSameHandle) {
  Run("function f() end function h() end");
  lua_State* L = vm->State();
  lua_getglobal(L, "f");
  auto a = vm->FunctionAt(-1);
  auto b = vm->FunctionAt(-1);
  lua_getglobal(L, "h");
  auto c = vm->FunctionAt(-1);
  lua_pop(L, 2);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(LuaBindTest, BackgroundThreadCallIsRefused) {
  Run("calls = 0 function f() calls = calls + 1 end");
  lua_getglobal(vm->State(), "f");
  auto f = engine::reflection::CallbackShape<std::function<void()>>::Make(vm->FunctionAt(-1));
  lua_pop(vm->State(), 1);
  std::thread([&] { f(); }).join();
  f();
  Run("assert(calls == 1)");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "Can't call lua function in bg thread"), 1);
}

TEST_F(LuaBindTest, ReferencesAreInertOnceVmCloses) {
  Run("function f() return 1 end t = {}");
  lua_State* L = vm->State();
  lua_getglobal(L, "t");
  luabind::LuaRef table(*vm, -1);
  lua_getglobal(L, "f");
  auto fn = engine::reflection::CallbackShape<std::function<int()>>::Make(vm->FunctionAt(-1));
  lua_pop(L, 2);
  EXPECT_TRUE(table.IsValid());
  EXPECT_EQ(fn(), 1);
  vm.reset();
  EXPECT_FALSE(table.IsValid());
  EXPECT_FALSE(table.Push());
  EXPECT_THROW(
      {
        try {
          fn();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Call invalid function.");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(LuaBindTest, ValuesCrossBothWays) {
  lua_State* L = vm->State();
  vm->PushValue(engine::Value::Bytes({'a', 0, 'b'}));
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  EXPECT_EQ(std::string(s, n), std::string("a\0b", 3));
  lua_pop(L, 1);
  vm->PushValue(engine::Value::Box(Shade::Dark));
  EXPECT_EQ(lua_tonumber(L, -1), 3);
  lua_pop(L, 1);
  Run("v1, v2, v3, v4 = 7, 2.5, 'x', true");
  lua_getglobal(L, "v1");
  lua_getglobal(L, "v2");
  lua_getglobal(L, "v3");
  lua_getglobal(L, "v4");
  EXPECT_EQ(vm->ToValue(-4), engine::Value(7));
  EXPECT_EQ(vm->ToValue(-3), engine::Value(2.5));
  EXPECT_EQ(vm->ToValue(-2), engine::Value("x"));
  EXPECT_EQ(vm->ToValue(-1), engine::Value(true));
  lua_pop(L, 4);
}

}  // namespace
