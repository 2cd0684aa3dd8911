// The localisation service as scripts see it: out parameters as extra
// results, arrays as plain tables, on the main thread and inside a coroutine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "l10n/l10n_types.h"
#include "l10n/localize.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"

namespace ULocalization {
namespace {

// Gives each test its own Lua VM with the localisation types bound and three small CSV resources.
// The key only_fr exists only in the French ui table and buy only in shop, so finding them proves
// the fallback and the search across modules.
class LocalizeScriptTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Must come before the loop below, which dereferences what TypeRegistry::Find returns for each
    // name.
    RegisterLocalizationTypes();
    vm = std::make_unique<luabind::LuaVm>();
    for (const char* n : {"ULocalization.Localize", "ULocalization.ScriptValues", "ULocalization.LocalizeModule"})
      vm->BindType(*engine::TypeRegistry::Find(n));
    WriteFile(ResourcePath("en/ui.csv"), "language,en\nhello,Hello\n");
    WriteFile(ResourcePath("fr/ui.csv"), "language,fr\nhello,Bonjour\nonly_fr,Seulement\n");
    WriteFile(ResourcePath("en/shop.csv"), "language,en\nbuy,Buy\n");
  }
  void TearDown() override {
    // The VM goes first, so that whatever its scripts still hold is released while the engine is
    // up.
    vm.reset();
    EngineFixture::TearDown();
  }
  // A failed ASSERT leaves only this helper; the test body carries on after the call.
  void Run(const std::string& code) { ASSERT_TRUE(luabind::testing::RunsOk(*vm, code)); }
  std::unique_ptr<luabind::LuaVm> vm;
};

// The same check function runs on the main thread and then in a coroutine. Counting results with
// select shows that a miss still returns three values, the last of them nil, and that GetValue
// with a module name returns just one.
TEST_F(LocalizeScriptTest, OutParametersAndArraysFromScript) {
  Run(R"(
    local L = ULocalization.Localize
    L.Load("ui", "csv", "en", {"fr"}, nil)
    L.Load("shop", "csv", "en", {}, nil)
    local function check()
      local found, value, module = L.TryGetValue("only_fr")
      assert(found == true and value == "Seulement" and module == "ui", tostring(value))
      found, value, module = L.TryGetValue("buy")
      assert(found == true and value == "Buy" and module == "shop")
      local n = select("#", L.TryGetValue("zzz"))
      found, value, module = L.TryGetValue("zzz")
      assert(n == 3 and found == false and value == "" and module == nil)
      assert(L.GetValue("hello") == "Hello")
      local v, m = L.GetValue("buy")
      assert(v == "Buy" and m == "shop", tostring(m))
      v, m = L.GetValue("nothing")
      assert(v == "" and m == nil)
      assert(L.GetValue("ui", "only_fr") == "Seulement")
      assert(select("#", L.GetValue("ui", "only_fr")) == 1)
      local names = L.GetModuleNames()
      assert(type(names) == "table" and #names == 2 and names[1] == "ui" and names[2] == "shop")
      local formats = L.supportFormats
      assert(type(formats) == "table" and formats[1] == "json" and formats[2] == "csv")
      return "ok"
    end
    assert(check() == "ok")
    local co = coroutine.create(check)
    local ok, r = coroutine.resume(co)
    assert(ok and r == "ok", r)
  )");
  // The check looks up "nothing" once and runs twice, hence two warnings. The "zzz" misses go
  // through TryGetValue, which logs nothing.
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "[Localization] Can't find key :nothing"), 2);
}

// The second Load replaces module ui, so the lookup after it can find only_fr only through the
// ScriptValues list. A table holding a number matches no overload, and pcall catches the resulting
// error so that its text can be checked.
TEST_F(LocalizeScriptTest, FallbackLanguagesTakeATableOrTheOldList) {
  Run(R"(
    local L = ULocalization.Localize
    local m = L.Load("ui", "csv", "en", {"fr"}, nil)
    assert(L.GetValue("only_fr") == "Seulement")
    local list = ULocalization.ScriptValues.New()
    list:Add("fr")
    L.Load("ui", "csv", "en", list, nil)
    assert(L.GetValue("ui", "only_fr") == "Seulement")
    local ok, err = pcall(L.Load, "ui", "csv", "en", {1}, nil)
    assert(not ok and string.find(err, "No matched override function Load to call", 1, true), err)
  )");
}

}  // namespace
}  // namespace ULocalization
