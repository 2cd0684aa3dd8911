#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core/promise/promise.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"
#include "script/lua_tarn_event.h"
#include "script/script_types.h"

namespace {

using Tarn::Task::Promise;

class ScriptBridgeTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    vm = std::make_unique<luabind::LuaVm>();
    Corvid::RegisterBindLists(*vm);
  }
  void TearDown() override {
    vm.reset();
    EngineFixture::TearDown();
  }
  void Run(const std::string& code) { ASSERT_TRUE(luabind::testing::RunsOk(*vm, code)); }
  std::string Fail(const std::string& code) { return luabind::testing::ErrorOf(*vm, code); }
  template <class T>
  void SetGlobal(const char* name, std::shared_ptr<T> host) {
    vm->PushHost(std::move(host));
    lua_setglobal(vm->State(), name);
  }
  template <class E>
  void SetEvent(E* ev) {
    vm->PushInstance(ev, engine::TypeRegistry::Of<E>());
    lua_setglobal(vm->State(), "ev");
  }
  std::unique_ptr<luabind::LuaVm> vm;
};

TEST_F(ScriptBridgeTest, ListsRunInBinderOrderAndNameTheirTypes) {
  EXPECT_LT(Corvid::BindTarn::kBinderOrder, Corvid::BindTarnUI::kBinderOrder);
  EXPECT_LT(Corvid::BindTarnUI::kBinderOrder, Corvid::BindCustom::kBinderOrder);
  auto custom = Corvid::BindCustom::GetBindList();
  auto pos = [&](const std::string& n) {
    return std::find_if(custom.begin(), custom.end(), [&](const auto& r) { return r.scriptName == n; }) - custom.begin();
  };
  EXPECT_LT(pos("MaxBoundsScaler"), pos("Tarn.XAssets.XAssets"));
  EXPECT_LT(pos("Tarn.Task.Promise"), pos("VK.Log4Tarn.LogFactory"));
  EXPECT_EQ(pos("MaxBoundsScaler"), 0);
  Run(R"(
    assert(type(Tarn.Task.Promise.Resolve) == "function")
    assert(type(Tarn.Task.Promise.PromiseResolver.Resolve) == "function")
    assert(VK.Taskit.TaskStatus.Completed == 3)
    assert(ContinuousBuilder.Standard.RuntimePlayerBuildConfigs.DEFAULT_BUILTIN_PATH == "BuildConfig")
    assert(TarnEngine.Time.frameCount >= 0)
    assert(type(TarnEngine.Application.platform) == "string")
    assert(TarnEngine.Transform.New == nil)
    local w = TarnEngine.WaitForSeconds.New(1.5)
    assert(w.seconds == 1.5)
    assert(TarnEngine.Vector3.New(1, 2, 3).y == 2)
    local l = ListInt.New()
    l:Add(4) l:Add(5) l:setItem(0, 7)
    assert(l.Count == 2 and l:getItem(0) == 7 and l:Contains(5))
    assert(not pcall(function() return l:getItem(9) end))
  )");
}

TEST_F(ScriptBridgeTest, GapsListEntriesWithoutRegisteredType) {
  const auto gaps = Corvid::FindBindListGaps();
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_EQ(gaps[2].list, "BindCustom");
  auto& missing = gaps[2].missing;
  EXPECT_NE(std::find(missing.begin(), missing.end(), "UIPageManager"), missing.end());
  EXPECT_EQ(std::find(missing.begin(), missing.end(), "Tarn.Task.Promise"), missing.end());
  const std::string text = Corvid::FormatBindListGaps(gaps);
  EXPECT_NE(text.find("BindCustom: "), std::string::npos);
  EXPECT_NE(text.find("  UIPageManager\n"), std::string::npos);
}

enum class ReloadOptions { DirtyOnly = 1, UncachedOnly = 2, DirtyOrUncached = 3 };

TEST_F(ScriptBridgeTest, EntryBindsOnceItsTypeRegisters) {
  Run("assert(Tarn.XAssets == nil or Tarn.XAssets.ReloadOptions == nil)");
  engine::TypeBuilder<ReloadOptions>("Tarn.XAssets.ReloadOptions")
      .Enum("DirtyOnly", ReloadOptions::DirtyOnly)
      .Enum("UncachedOnly", ReloadOptions::UncachedOnly)
      .Enum("DirtyOrUncached", ReloadOptions::DirtyOrUncached)
      .Done();
  luabind::LuaVm fresh;
  Corvid::RegisterBindLists(fresh);
  std::string error;
  EXPECT_TRUE(fresh.DoString("assert(Tarn.XAssets.ReloadOptions.DirtyOrUncached == 3)", &error)) << error;
}

TEST_F(ScriptBridgeTest, ScriptPromiseHandlers) {
  Run(R"(
    local P = Tarn.Task.Promise
    valued = P.Resolve(2):Then(function(v) return v * 10 end)
    empty = P.Resolve(2):Then(function(v) end)
    failed = P.Resolve(2):Then(function(v) error("handler broke") end)
    caught = nil
    failed:Catch(function(e) caught = e end)
    made = P.Create(function(r) r:Resolve("done") end)
  )");
  Tick(3);
  Run(R"(
    assert(valued.state == 1 and valued.result == 20, tostring(valued.result))
    assert(empty.state == 1 and empty.result == nil)
    assert(failed.state == 2)
    assert(made.state == 1 and made.result == "done")
  )");
  Run(R"(assert(string.find(tostring(caught), "handler broke", 1, true), tostring(caught)))");
}

TEST_F(ScriptBridgeTest, EventListenersAddRemoveAndSurviveScriptErrors) {
  auto ev = std::make_unique<engine::UIEvent<int32_t>>();
  SetEvent(ev.get());
  Run(R"(
    got = {}
    function a(v) got[#got + 1] = "a" .. v end
    function bad(v) error("listener broke") end
    function b(v) got[#got + 1] = "b" .. v end
    ev:AddListener(a)
    ev:AddListener(bad)
    ev:AddListener(b)
    ev:Invoke(1)
    assert(table.concat(got, ",") == "a1,b1", table.concat(got, ","))
    ev:RemoveListener(a)
    ev:RemoveListener(bad)
    assert(ev.listenerCount == 1)
    ev:Invoke(2)
    assert(table.concat(got, ",") == "a1,b1,b2")
  )");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "listener broke"), 1);
  EXPECT_EQ(ev->ListenerCount(), 1);
  Run("assert(not pcall(function() ev:AddListener(5) end))");
}

TEST_F(ScriptBridgeTest, EventInvokedOffTheMainThreadIsRefused) {
  auto ev = std::make_unique<engine::UIEvent<>>();
  SetEvent(ev.get());
  Run("calls = 0 ev:AddListener(function() calls = calls + 1 end)");
  std::thread([&] { ev->Invoke(); }).join();
  Run("assert(calls == 0) ev:Invoke() assert(calls == 1)");
  EXPECT_EQ(CountLogs(engine::LogType::Error, "Can't call lua function in bg thread"), 1);
}

}  // namespace
