/*
 * Drives the Lua binding from both sides: small host types are registered with the engine, a new
 * VM binds them for each test, and Lua chunks check what crosses. An assert that fails inside a
 * chunk surfaces as the error text of RunsOk, while chunks that must fail go through ErrorOf and
 * are matched by a part of their message. The order in SetUp matters, because binding looks types
 * up by script name and so needs them registered first. The host state shared between tests is
 * g_vm, which lets a bound function read the main stack, and g_looped, which TearDown has to take
 * apart by hand.
 */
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

// The values skip 2 and do not start at 0, so a test that reads 3 for Dark knows that the
// enumerator's value crossed and not its position.
enum class Shade { Light = 1, Dark = 3 };

class Gauge : public engine::HostObject {
 public:
  Gauge() = default;
  explicit Gauge(int start) : level(start) {}
  int level = 0;
  // Runs synchronously inside the numeric Add overloads, so a script callback set here is entered
  // while the script's own call to Add is still in progress.
  std::function<void(int)> onChange;
  // Kept as a delegate and not as a std::function because IsListener compares it with another
  // delegate, which std::function cannot do.
  engine::Delegate<void(int)> listener;

  // The addition happens while the argument is evaluated, so Notify gets the new total: a gauge at
  // 10 given Add(1) stores 11, reports 11 and returns 11.
  int Add(int n) { return Notify(level += n); }
  int Add(int a, int b) { return Notify(level += a + b); }
  // Touches neither level nor onChange, which is why the overload test still finds level at 16
  // after its two string calls.
  std::string Add(std::string s) { return s + "!"; }
  // Gives three results to script, the bool first and then the two Out values. "abc" yields true,
  // "a" and 2; empty text yields false, "" and -1, since substr(0, 1) is valid on an empty string.
  bool Split(std::string text, engine::Out<std::string>& head, engine::Out<int>& rest) {
    head = text.substr(0, 1);
    rest = static_cast<int>(text.size()) - 1;
    return !text.empty();
  }
  void Fail() { throw std::runtime_error("gauge broke"); }
  static int Twice(int x) { return 2 * x; }
  const engine::TypeInfo* GetTypeInfo() const override { return engine::TypeRegistry::Of<Gauge>(); }

 private:
  // Level is already updated when the callback runs, and the callback has no say in the result: v
  // is returned whatever the script function did with it.
  int Notify(int v) {
    if (onChange) onChange(v);
    return v;
  }
};

// A host list whose script form is an array of its values.
class Bag : public engine::HostObject {
 public:
  // An element may itself be a Bag, so turning a Bag into a script array can recurse; Bagged nests
  // one level and Looped nests without end.
  std::vector<engine::Value> items;
};

// A bag that holds itself (released by the fixture).
std::shared_ptr<Bag> g_looped;

// The VM of the running test, for members that look at its main stack.
luabind::LuaVm* g_vm = nullptr;

// Has no constructor in its registration and is made by AddComponent, so it stands for types that
// script can use but not create.
class Marker : public engine::Behaviour {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

// Runs in each SetUp before the VM exists. Names given several entries (Add, Join) exercise
// overload choice, and names with one entry exercise the direct path with its own argument checks.
void RegisterTestTypes() {
  engine::TypeBuilder<Shade>("Test.Shade").Enum("Light", Shade::Light).Enum("Dark", Shade::Dark).Done();
  // Add carries an explicit signature because &Gauge::Add names three functions, and the compiler
  // needs the type to pick one. Split, Fail and Twice are not overloaded, so their addresses
  // suffice.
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
        // Stored first and then called through the stored copy, so one call to Listen shows both
        // that the delegate was kept and that it can be invoked: Gauge.New(6) reports 6 at once.
        g.listener = std::move(d);
        g.listener(g.level);
      })
      .Method("IsListener", [](const Gauge& g, engine::Delegate<void(int)> d) { return g.listener == d; })
      .StaticMethod("NameOf", [](const engine::TypeInfo* t) { return t ? t->ScriptName() : std::string("nil"); })
      .StaticMethod("TypeNamed", [](std::string n) { return engine::TypeRegistry::FindByScriptName(n); })
      .StaticMethod("Echo", [](engine::Value v) { return v; })
      .StaticMethod("Text", [](engine::Value v) { return v.ToString(); })
      .StaticMethod("MainTop", [] { return g_vm ? lua_gettop(g_vm->State()) : -1; })
      .StaticMethod("Join", [](std::vector<std::string> v) {
        std::string out;
        for (const auto& e : v) out += (out.empty() ? "" : ",") + e;
        return out;
      })
      .StaticMethod("Join", [](std::string sep, const std::vector<int>& v) {
        // Shares its name with the one-argument Join but takes the separator first, so Join("-",
        // {1, 2, 3}) is picked by count and gives "1-2-3".
        std::string out;
        for (int e : v) out += (out.empty() ? "" : sep) + std::to_string(e);
        return out;
      })
      .StaticMethod("Range", [](int n) {
        std::vector<int> v;
        for (int i = 1; i <= n; ++i) v.push_back(i);
        return v;
      })
      .StaticMethod("Corners", [] { return std::array<double, 3>{0.5, 1, 2}; })
      .StaticMethod("Flip", [](std::array<bool, 2> a) { return std::array<bool, 2>{a[1], a[0]}; })
      .StaticMethod("Grid", [](std::vector<std::vector<int>> g) {
        // The size is read before the push, so each row gains its old length: {1} becomes {1, 1},
        // {} becomes {0} and {4, 5} becomes {4, 5, 2}.
        for (auto& row : g) row.push_back(static_cast<int>(row.size()));
        return g;
      })
      .StaticMethod("Gauges", [](int n) {
        std::vector<std::shared_ptr<Gauge>> v;
        // Levels start at 0 while Lua indexes start at 1, so gs[2] in script is the gauge with
        // level 1.
        for (int i = 0; i < n; ++i) v.push_back(std::make_shared<Gauge>(i));
        return v;
      })
      .StaticMethod("Bagged", [] {
        auto b = std::make_shared<Bag>();
        auto inner = std::make_shared<Bag>();
        inner->items = {engine::Value("in")};
        // Mixes a number, a string and a nested bag, so script should see {1, "two", {"in"}}.
        b->items = {engine::Value(1), engine::Value("two"), engine::Value(std::static_pointer_cast<engine::HostObject>(inner))};
        return b;
      })
      .StaticMethod("Looped", [] {
        g_looped = std::make_shared<Bag>();
        // The bag now owns a reference to itself, so dropping g_looped alone would leave it alive.
        // The global exists so that TearDown can still reach the items and clear them.
        g_looped->items = {engine::Value(std::static_pointer_cast<engine::HostObject>(g_looped))};
        return g_looped;
      })
      .StaticMethod("Length", [](std::string_view s) { return static_cast<int>(s.size()); })
      .StaticMethod("Swap", [](std::string_view a, std::string_view b) { return std::string(b) + std::string(a); })
      .Done();
  // The return type is spelled out because a lambda would otherwise deduce a plain vector and copy
  // the items on each call.
  engine::TypeBuilder<Bag>("Test.Bag").ScriptArray([](const Bag& b) -> const std::vector<engine::Value>& {
    return b.items;
  }).Done();
  engine::TypeBuilder<Marker>("Test.Marker").Base<engine::Behaviour>().Method("Hit", &Marker::Hit).Done();
}

class LuaBindTest : public engine::testing::EngineFixture {
 protected:
  // Builds everything anew for each test, so globals set by one chunk do not carry over to the
  // next test.
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterTestTypes();
    vm = std::make_unique<luabind::LuaVm>();
    g_vm = vm.get();
    // Each lookup is dereferenced at once, so a name in this list must already be registered.
    // Test.Bag is left out, and its values still reach script as plain tables.
    for (const char* n : {"TarnEngine.Object", "TarnEngine.Component", "TarnEngine.Behaviour",
                          "TarnEngine.SceneObject", "TarnEngine.Vector3", "Test.Shade", "Test.Gauge", "Test.Marker"})
      vm->BindType(*engine::TypeRegistry::FindByScriptName(n));
  }
  void TearDown() override {
    // Clearing the items breaks the cycle, so that the reset below releases the last reference.
    if (g_looped) g_looped->items.clear();
    g_looped.reset();
    // Cleared before the VM goes, so MainTop would answer -1 and not read the stack of a closed
    // state.
    g_vm = nullptr;
    // The VM is closed while the engine fixture is still up, in the reverse order of SetUp.
    vm.reset();
    EngineFixture::TearDown();
  }
  // Runs code that must succeed.
  void Run(const std::string& code) { ASSERT_TRUE(luabind::testing::RunsOk(*vm, code)); }
  std::string Fail(const std::string& code) { return luabind::testing::ErrorOf(*vm, code); }
  std::unique_ptr<luabind::LuaVm> vm;
};

// The level is traced through the calls: 10, then 11 after Add(1), then 16 after Add(2, 3). The
// string calls must leave it there, which shows that "5" was not taken as a number.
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
  // Different failures have different texts: a constructor says "New object failed.", and a field
  // write names its setter, set_level. Gauge.Add(1), called with a dot, puts the number where the
  // object belongs.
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

// Numbers, booleans, enumerations and text only: such a method gets the plain thunk.
static_assert(engine::reflection::kIsPlain<int, int, double, bool, Shade>);
static_assert(engine::reflection::kIsPlain<void>);
static_assert(engine::reflection::kIsPlain<int, std::string>);
static_assert(engine::reflection::kIsPlain<const std::string&, std::string_view, const std::string&>);
// An Out parameter is enough to rule a method out, even with a plain bool as its result.
static_assert(!engine::reflection::kIsPlain<bool, engine::Out<int>&>);
static_assert(!engine::reflection::kIsPlain<int, engine::Value>);
// Only the vector in the first position differs from a plain signature here, so one array type is
// enough to disqualify it.
static_assert(!engine::reflection::kIsPlain<std::vector<int>, int>);

TEST_F(LuaBindTest, MethodWithoutOverloadsTakesNumbersBooleansAndEnumerations) {
  Run(R"(
    local g = Test.Gauge.New()
    assert(Test.Gauge.Twice(21) == 42 and Test.Gauge.Twice(-3) == -6 and Test.Gauge.Twice(0) == 0)
    assert(Test.Gauge.Half(3) == 1.5)
    assert(Test.Gauge.Either(false, true) == true and Test.Gauge.Either(false, false) == false)
    assert(Test.Gauge.Byte(255) == 255 and Test.Gauge.Byte(0) == 0)
    assert(g:ShadeOf(1) == Test.Shade.Dark and g:ShadeOf(0) == Test.Shade.Light)
  )");
  // Several rows sit just past a limit: 2^31 is one more than the largest 32-bit int, and 256 and
  // -1 lie on either side of uint8_t. Twice(1, nil) fails because a trailing nil still counts as
  // an argument. ShadeOf(Test.Gauge, 1) passes the class table where an instance is needed.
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
    // The trailing words make the match cover the whole method name and not just its beginning.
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

// The dot call lets script pass any value as the object. A live host object of an unrelated class
// must be refused in both directions, since running the method on it would treat its memory as
// another type.
TEST_F(LuaBindTest, MethodWithoutOverloadsOnObjectOfAnotherClassDoesNotMatch) {
  auto* obj = engine::SceneObject::Create("Holder");
  vm->PushObject(obj->AddComponent<Marker>());
  lua_setglobal(vm->State(), "m");
  EXPECT_NE(Fail("Test.Gauge.New().ShadeOf(m, 1)").find("No matched override function ShadeOf to call"),
            std::string::npos);
  EXPECT_NE(Fail("Test.Marker.Hit(Test.Gauge.New())").find("No matched override function Hit to call"),
            std::string::npos);
}

// An unknown name behaves differently by direction: TypeNamed takes an ordinary string and returns
// a null type, which script sees as nil, while NameOf has a type parameter, so "No.Such" is an
// error there. An explicit nil is accepted as a null type.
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

// The function f crosses twice, once for Listen and once for IsListener, and the two delegates
// must compare equal. A different function, even an empty one, must not.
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
  // Here no pcall catches the error, so it reaches DoString, whose text must hold the host's
  // message and a stack traceback as well.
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

// Hit is registered on Marker itself, while enabled and name are reached through the base types.
// The name read from the component is that of the scene object holding it.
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
  // Checked on the host pointer, to show that script worked on this very component and not on a
  // copy.
  EXPECT_EQ(marker->hits, 1);
  EXPECT_FALSE(marker->Enabled());
}

TEST_F(LuaBindTest, HostObjectHasOneIdentityAndDeadObjectRaises) {
  auto* obj = engine::SceneObject::Create("Box");
  lua_State* L = vm->State();
  vm->PushObject(obj);
  vm->PushObject(obj);
  // Two pushes of one object must give the same Lua value, not two wrappers that happen to look
  // alike; rawequal leaves out any __eq metamethod.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  // One of the two pushed values goes here and lua_setglobal takes the other, which leaves the
  // stack as it was.
  lua_pop(L, 1);
  lua_setglobal(L, "box");
  auto g = std::make_shared<Gauge>();
  vm->PushHost(g);
  vm->PushHost(g);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);

  // The global box outlives the object it refers to. Method calls and field reads must then raise
  // an error that says so, while tostring still works and gives 'null'.
  engine::DestroyImmediate(obj);
  const std::string error = Fail("box:SetActive(false)");
  EXPECT_NE(error.find("destroyed"), std::string::npos);
  EXPECT_NE(Fail("return box.name").find("destroyed"), std::string::npos);
  Run("assert(tostring(box) == 'null')");
}

// Reading onChange gives nil even though the field exists, because it was registered with a setter
// only. Whether the write arrived is seen from the call made by Add(5) and from the host field.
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
  // FunctionAt(-1) reads the top of the stack, so each callback is made right after its function
  // is pushed. It stays callable after the pop below.
  auto good = engine::reflection::CallbackShape<std::function<int(int)>>::Make(vm->FunctionAt(-1));
  lua_getglobal(L, "bad");
  auto bad = engine::reflection::CallbackShape<std::function<int(int)>>::Make(vm->FunctionAt(-1));
  lua_pop(L, 2);
  const int top = lua_gettop(L);
  EXPECT_EQ(good(21), 42);
  // A script error does not travel into the host caller: the callback returns the default for int
  // and the message goes to the error log, once.
  EXPECT_EQ(bad(1), 0);
  // Both the good and the failing call must put the stack back as they found it.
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
  // Joined before the next call, so the two calls cannot overlap. This one must be refused with a
  // logged error and leave the counter alone, and the main-thread call after it brings calls to 1.
  std::thread([&] { f(); }).join();
  f();
  Run("assert(calls == 1)");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "Can't call lua function in bg thread"), 1);
}

TEST_F(LuaBindTest, ReferencesAreInertOnceVmCloses) {
  Run("function f() return 1 end t = {}");
  lua_State* L = vm->State();
  lua_getglobal(L, "t");
  // Taken while the table is still on top; once f is pushed, index -1 would mean the function.
  luabind::LuaRef table(*vm, -1);
  lua_getglobal(L, "f");
  auto fn = engine::reflection::CallbackShape<std::function<int()>>::Make(vm->FunctionAt(-1));
  lua_pop(L, 2);
  EXPECT_TRUE(table.IsValid());
  EXPECT_EQ(fn(), 1);
  // Closes the VM while table and fn are still held. TearDown resets the same pointer again, which
  // does nothing on an empty one.
  vm.reset();
  EXPECT_FALSE(table.IsValid());
  EXPECT_FALSE(table.Push());
  EXPECT_THROW(
      {
        try {
          // EXPECT_THROW checks only the type, so the message is compared in the inner catch and
          // the exception is thrown again for the outer check. Unlike a script error, a call into
          // a closed VM does throw.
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
  // The byte in the middle is zero, so both strings are built with an explicit length; without it
  // they would stop after 'a' and the comparison would prove nothing.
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
  // The globals were pushed in order, so v1 lies deepest at -4 and v4 on top at -1. A whole Lua
  // number must compare equal to an int Value.
  EXPECT_EQ(vm->ToValue(-4), engine::Value(7));
  EXPECT_EQ(vm->ToValue(-3), engine::Value(2.5));
  EXPECT_EQ(vm->ToValue(-2), engine::Value("x"));
  EXPECT_EQ(vm->ToValue(-1), engine::Value(true));
  lua_pop(L, 4);
}

// Host calls made inside a coroutine push, read and reference on the
// coroutine's own stack: the same calls give the same results on both.
TEST_F(LuaBindTest, CallsInsideCoroutineMatchTheMainThread) {
  // Each case is turned into text and the results are joined with "|", so a mismatch prints both
  // lists side by side. MainTop is compared too, since a host call that pushed onto the main stack
  // from within the coroutine could give right results and still leave values behind.
  Run(R"(
    local cases = {
      function() return type(Test.Gauge.New(3)) end,
      function() return Test.Gauge.New(3).level end,
      function() return Test.Gauge(4).level end,
      function() return Test.Gauge.New(2):Add(2) end,
      function() return Test.Gauge.New():Add("x") end,
      function() return Test.Gauge.Twice(21) end,
      function() return table.concat({tostring(Test.Gauge.New():Split("abc"))}, ",") end,
      function() return select("#", Test.Gauge.New():Split("abc")) end,
      function() local _, h, r = Test.Gauge.New():Split("abc") return h .. r end,
      function() return Test.Gauge.NameOf(Test.Gauge) end,
      function() return Test.Gauge.TypeNamed("Test.Gauge") == Test.Gauge end,
      function() local t = {} return Test.Gauge.Echo(t) == t end,
      function() local f = function() end return Test.Gauge.Echo(f) == f end,
      function() return Test.Gauge.Echo("s") end,
      function() return Test.Gauge.Text("logged text") end,
      function() local g = Test.Gauge.New(1) return Test.Gauge.Echo(g) == g end,
      function() local seen local g = Test.Gauge.New(6) g:Listen(function(v) seen = v end) return seen end,
      function() local g = Test.Gauge.New(1) local got g.onChange = function(v) got = v end g:Add(4) return got end,
      function() local g = Test.Gauge.New(6) local f = function() end g:Listen(f) return g:IsListener(f) end,
      function() return Test.Shade.Dark end,
      function() return Test.Gauge.New():Paint(Test.Shade.Dark) end,
      function() return (pcall(Test.Gauge.Twice, "x")) end,
      function() return select(2, pcall(Test.Gauge.Add, Test.Gauge.New(), {})) end,
    }
    local function all()
      local out = {}
      for i, f in ipairs(cases) do out[i] = tostring(f()) end
      return table.concat(out, "|")
    end
    local top = Test.Gauge.MainTop()
    local main = all()
    local co = coroutine.create(all)
    local ok, inside = coroutine.resume(co)
    assert(ok, inside)
    assert(main == inside, main .. "\n~=\n" .. inside)
    assert(Test.Gauge.MainTop() == top)
  )");
}

// Each round adds exactly 2: Twice(1) gives 2, and g:Add(1, 0) returns the new level, which
// g.level then cancels. After 100000 rounds that makes 200000. All of it runs in one resume, so
// even one slot left on the main stack per call would show up in grown.
TEST_F(LuaBindTest, LongLoopInOneResumeLeavesTheMainStackBalanced) {
  Run(R"(
    local co = coroutine.create(function()
      local top = Test.Gauge.MainTop()
      local g = Test.Gauge.New(0)
      local sum = 0
      for i = 1, 100000 do
        sum = sum + Test.Gauge.Twice(1) + g:Add(1, 0) - g.level
        if Test.Gauge.Echo(i) ~= i or Test.Gauge.New(i).level ~= i then error("wrong value at " .. i) end
      end
      coroutine.yield(sum, Test.Gauge.MainTop() - top)
      return "done"
    end)
    local ok, sum, grown = coroutine.resume(co)
    assert(ok, sum)
    assert(sum == 200000, sum)
    assert(grown == 0, grown)
    assert(select(2, coroutine.resume(co)) == "done")
  )");
}

// With v = 5 the log fills step by step: New(5):Add(1) gives 6, the yield hands out "paused", the
// second resume passes 5 so Twice gives 10, and the finished coroutine is dead. Yielding is
// allowed here because the coroutine was created and resumed inside the callback itself.
TEST_F(LuaBindTest, CoroutineResumedFromHostCallbackWorks) {
  Run(R"(
    local log = {}
    local g = Test.Gauge.New(5)
    g:Listen(function(v)
      local co = coroutine.create(function(x)
        log[#log + 1] = Test.Gauge.New(x):Add(1)
        local y = coroutine.yield(Test.Gauge.Echo("paused"))
        log[#log + 1] = Test.Gauge.Twice(y)
      end)
      local _, said = coroutine.resume(co, v)
      log[#log + 1] = said
      coroutine.resume(co, v)
      log[#log + 1] = coroutine.status(co)
    end)
    assert(table.concat(log, ",") == "6,paused,10,dead", table.concat(log, ","))
  )");
}

// The yield would have to leave through the host's Add, so it fails inside the callback and is
// logged. Add still returns 1 + 2 = 3, and the coroutine runs to its end in one resume, which is
// why it is dead and not suspended.
TEST_F(LuaBindTest, HostCallbackThatYieldsIsRefused) {
  Run(R"(
    local g = Test.Gauge.New(1)
    g.onChange = function(v) coroutine.yield(v) end
    local co = coroutine.create(function()
      local r = g:Add(2)
      return "after", r
    end)
    local ok, what, r = coroutine.resume(co)
    assert(ok, what)
    assert(what == "after" and r == 3, tostring(what))
    assert(coroutine.status(co) == "dead")
  )");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "A host callback cannot yield"), 1);
  Run("assert(Test.Gauge.New(2):Add(2) == 4)");
}

// The same check runs on the main thread and in a coroutine. A nil argument counts as an empty
// array, keys outside the sequence part are ignored, and an array made by the host can be passed
// straight back as a parameter.
TEST_F(LuaBindTest, ArraysCrossAsPlainTables) {
  Run(R"(
    local function check()
      local r = Test.Gauge.Range(3)
      assert(type(r) == "table" and #r == 3 and r[1] == 1 and r[3] == 3)
      assert(Test.Gauge.Range(3) ~= r)  -- a fresh table for each result
      assert(#Test.Gauge.Range(0) == 0)
      local c = Test.Gauge.Corners()
      assert(#c == 3 and c[1] == 0.5 and c[3] == 2)
      local f = Test.Gauge.Flip({true, false})
      assert(f[1] == false and f[2] == true)
      local g = Test.Gauge.Grid({{1}, {}, {4, 5}})
      assert(#g == 3 and g[1][2] == 1 and g[2][1] == 0 and g[3][3] == 2)
      local gs = Test.Gauge.Gauges(2)
      assert(#gs == 2 and gs[2].level == 1 and gs[2]:Add(1) == 2)
      local b = Test.Gauge.Bagged()
      assert(type(b) == "table" and #b == 3 and b[1] == 1 and b[2] == "two" and b[3][1] == "in")
      assert(Test.Gauge.Echo(Test.Gauge.Bagged())[2] == "two")
      -- parameters: the sequence part, each element converted exactly
      assert(Test.Gauge.Join({"a", "b", "c"}) == "a,b,c")
      assert(Test.Gauge.Join({"a", "b", x = "ignored"}) == "a,b")
      assert(Test.Gauge.Join(nil) == "")
      assert(Test.Gauge.Join("-", {1, 2, 3}) == "1-2-3")
      assert(Test.Gauge.Join("-", Test.Gauge.Range(4)) == "1-2-3-4")
      return "ok"
    end
    assert(check() == "ok")
    local co = coroutine.create(check)
    local ok, r = coroutine.resume(co)
    assert(ok and r == "ok", r)
  )");
  struct Case {
    const char* code;
  };
  // One wrong element rejects the whole call: 2 is no string, 2.5 is no int and 1 is no bool.
  // Flip({true}) fails on length, since a fixed array of two needs both values, and Join('abc')
  // fails because a string is not an array.
  for (const Case& c : {Case{"Test.Gauge.Join({'a', 2})"}, Case{"Test.Gauge.Join('-', {1, 2.5})"},
                        Case{"Test.Gauge.Join('-', {1, 'x'})"}, Case{"Test.Gauge.Join('abc')"},
                        Case{"Test.Gauge.Flip({true})"}, Case{"Test.Gauge.Flip({true, 1})"},
                        Case{"Test.Gauge.Grid({1})"}, Case{"Test.Gauge.Join({{}})"}}) {
    SCOPED_TRACE(c.code);
    const std::string error = Fail(c.code);
    EXPECT_TRUE(error.find("No matched override function Join to call") != std::string::npos ||
                error.find("No matched override function Flip to call") != std::string::npos ||
                error.find("No matched override function Grid to call") != std::string::npos)
        << error;
  }
  // The bag contains itself, so the conversion must stop with an error at some depth and not
  // recurse until the stack runs out.
  EXPECT_NE(Fail("Test.Gauge.Looped()").find("array nested too deep"), std::string::npos);
  Run("assert(Test.Gauge.Join({'still', 'fine'}) == 'still,fine')");
}

// A view carries its length, so "a\0b" counts 3 bytes and nil reads as an empty view. Swap needs
// two views valid at the same time, and the number 5 is refused and not turned into text.
TEST_F(LuaBindTest, StringViewParametersReadTheScriptBytes) {
  Run(R"(
    assert(Test.Gauge.Length("") == 0)
    assert(Test.Gauge.Length(string.rep("x", 40)) == 40)
    assert(Test.Gauge.Length("a\0b") == 3)
    assert(Test.Gauge.Length(nil) == 0)
    assert(Test.Gauge.Swap("ab", "cd") == "cdab")
    assert(not pcall(Test.Gauge.Length, 5))
  )");
}

}  // namespace
