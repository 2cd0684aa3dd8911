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

// The check behind the client's bind-list test: here only the script types
// are registered, so the UI-scene entries are unexplained gaps; an excluded
// entry whose type registers is reported too.
TEST_F(ScriptBridgeTest, UnexplainedGapsNameEntriesNeitherRegisteredNorExcluded) {
  const auto faults = Corvid::FindUnexplainedBindListGaps();
  auto has = [&faults](const std::string& line) {
    return std::find(faults.begin(), faults.end(), line) != faults.end();
  };
  EXPECT_TRUE(has("BindCustom: UIPageManager is neither registered nor excluded"));
  EXPECT_FALSE(has("BindCustom: Tarn.Task.Promise is neither registered nor excluded"));
  EXPECT_FALSE(has("BindCustom: TweenPlayer is neither registered nor excluded"));  // excluded
  for (const auto& f : faults) EXPECT_EQ(f.find("exclusions: "), std::string::npos) << f;

  struct Palette {};
  engine::TypeBuilder<Palette>("Palette").Done();
  EXPECT_TRUE(
      [&] {
        for (const auto& f : Corvid::FindUnexplainedBindListGaps())
          if (f == "BindCustom: Palette is registered but still excluded") return true;
        return false;
      }());
}

enum class PerformanceLevel { Low = 1, Middle = 2, High = 3 };

TEST_F(ScriptBridgeTest, EntryBindsOnceItsTypeRegisters) {
  Run("assert(FPSCounter == nil or FPSCounter.PerformanceLevel == nil)");
  engine::TypeBuilder<PerformanceLevel>("FPSCounter.PerformanceLevel")
      .Enum("Low", PerformanceLevel::Low)
      .Enum("Middle", PerformanceLevel::Middle)
      .Enum("High", PerformanceLevel::High)
      .Done();
  luabind::LuaVm fresh;
  Corvid::RegisterBindLists(fresh);
  std::string error;
  EXPECT_TRUE(fresh.DoString("assert(FPSCounter.PerformanceLevel.High == 3)", &error)) << error;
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

// The same host calls from the main thread and from inside a coroutine.
TEST_F(ScriptBridgeTest, HostCallsInsideCoroutineMatchTheMainThread) {
  SetGlobal("arrayPromise", Promise::Resolve(engine::Value(std::make_shared<Tarn::Task::ValueArray>(
                                std::vector<engine::Value>{engine::Value(1), engine::Value("b")}))));
  Run(R"(
    results = {}
    function probe(tag)
      local P = Tarn.Task.Promise
      local r = {}
      local p = P.Resolve("x")
      r[#r + 1] = type(p) .. ":" .. tostring(p.state) .. ":" .. tostring(p.result)
      local w = TarnEngine.WaitForSeconds.New(1.5)
      r[#r + 1] = type(w) .. ":" .. tostring(w.seconds)
      r[#r + 1] = tostring(TarnEngine.Vector3.New(1, 2, 3).y)
      TarnEngine.Debug.Log("log " .. tag)
      TarnEngine.Debug.Log({})
      p:Then(function(v) results[#results + 1] = tag .. " then " .. tostring(v) end)
      arrayPromise:Then(function(v) results[#results + 1] = tag .. " array " .. type(v) .. #v .. tostring(v[2]) end)
      local l = ListInt.New()
      l:Add(4)
      r[#r + 1] = tostring(l.Count) .. tostring(l:getItem(0))
      return table.concat(r, "|")
    end
    mainText = probe("main")
    local co = coroutine.create(probe)
    local ok, t = coroutine.resume(co, "co")
    assert(ok, t)
    coText = t
  )");
  Tick(3);
  Run(R"(
    assert(mainText == coText, mainText .. " ~= " .. coText)
    assert(mainText == "userdata:1:x|userdata:1.5|2|14", mainText)
    table.sort(results)
    local s = table.concat(results, ",")
    assert(s == "co array table2b,co then x,main array table2b,main then x", s)
  )");
  EXPECT_EQ(CountLogs(engine::LogType::Log, "log main"), 1);
  EXPECT_EQ(CountLogs(engine::LogType::Log, "log co"), 1);
  EXPECT_EQ(CountLogs(engine::LogType::Log, "LuaValue"), 2);  // the tables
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

TEST_F(ScriptBridgeTest, TasksManagerAndDependencyFromScript) {
  Run(R"(
    local S = VK.Taskit.TaskStatus
    local m = VK.Taskit.TaskManager.New("quests")
    local t = m:EnsureTask(3)
    assert(rawequal(m:EnsureTask(3), t) and t.taskId == 3)
    local gate = VK.Taskit.DefaultDependency.New("gate")
    t:AddDependency(gate)
    assert(t:ContainsDependencyWithName("gate"))
    actives = {}
    local function onActive(task) actives[#actives + 1] = task.taskId end
    t:On(S.Active, onActive)
    completed = nil
    m:On(S.Completed, function(id) completed = id end)
    assert(t:Start() and t.status == S.Pending)
    gate:SetActive(true)
    assert(t.status == S.Active and #actives == 1 and actives[1] == 3)
    t:Off(S.Active, onActive)
    t.status = S.Pending
    t:Active()
    assert(#actives == 1)
    assert(t:Complete() and completed == 3 and m:GetTaskStatus(3) == S.Completed)
  )");
}

TEST_F(ScriptBridgeTest, ConditionalLoggerShowsOnlyItsAlwaysOnMembers) {
  Run(R"(
    local C = VK.Log4Tarn.ConditionalLogger
    assert(type(C.isDebugDefined) == "boolean" and type(C.isInfoDefined) == "boolean")
    assert(type(C.isWarnDefined) == "boolean")
    local c = VK.Log4Tarn.LogFactory.GetConditionalLogger("script")
    assert(c.Debug == nil and c.Info == nil and c.Warn == nil and c.EditorError == nil)
    c:Error("from script")
    c:Fatal("fatal from script")
    assert(c.innerLogger ~= nil and rawequal(c.innerLogger, VK.Log4Tarn.LogFactory.GetLogger("script")))
  )");
}

TEST_F(ScriptBridgeTest, BaseLibraryValues) {
  Run(R"(
    assert(type(System.String) == "table")
    local d = System.DateTime.New(2024, 2, 28, 23, 0, 0)
    local e = d:AddSeconds(7200)
    assert(e.Month == 2 and e.Day == 29 and e.Hour == 1)
    local span = System.DateTime.op_Subtraction(e, d)
    assert(span.TotalSeconds == 7200 and span.Hours == 2)
    assert(System.DateTime.op_LessThan(d, e) and not System.DateTime.op_Equality(d, e))
    assert(System.TimeSpan.FromMilliseconds(1500).TotalSeconds == 1.5)
    assert(System.TimeSpan.New(1, 2, 3).TotalSeconds == 3723)
    assert(e:Format("yyyy-MM-dd HH:mm") == "2024-02-29 01:00")
    local di = DictIntStr.New()
    di:Add(2, "two") di:setItem(5, "five")
    local ok, v = di:TryGetValue(5)
    assert(ok and v == "five" and di.Count == 2 and di:getItem(2) == "two")
    local missing, none = di:TryGetValue(9)
    assert(not missing and none == "")
    assert(not pcall(function() return di:getItem(9) end))
    local ds = DictStr.New() ds:Add("k", "v")
    assert(ds:ContainsKey("k") and ds:Remove("k") and ds.Count == 0)
    local dv = DictStrObj.New() dv:Add("n", 3) dv:Add("t", {1})
    assert(dv:getItem("n") == 3 and dv:getItem("t")[1] == 1)
    local tasks = ListPromiseTask.New()
    tasks:Add(function() return Tarn.Task.Promise.Resolve(1) end)
    assert(tasks.Count == 1 and type(tasks:getItem(0)) == "function")
  )");
}

TEST_F(ScriptBridgeTest, AsyncOperationIsAScriptMadeWaitObject) {
  Run(R"(
    local A = TarnEngine.AsyncOperation
    manual = A.New()
    manual:SetProgress(0.5)
    finished = 0
    manual:add_completed(function(op) finished = finished + 1 end)
    assert(not manual.isDone and manual.progress == 0.5)
    manual:Finish()
    assert(manual.isDone and finished == 1)
    run = A.New()
    A.Run(run)
    assert(not run.isDone)
    assert(TarnEngine.Resources.LoadText("no/such/file") == nil)
  )");
  Tick(1);
  Run("assert(run.isDone and run.progress == 1)");
}

TEST_F(ScriptBridgeTest, BundleFrameworkEntriesFromScript) {
  vm->BindType(*engine::TypeRegistry::FindByScriptName("Tarn.XAssets.ComponentAssetsPool"));
  Run(R"(
    assert(Tarn.XAssets.ReloadOptions.DirtyOrUncached == 3)
    assert(Tarn.XAssets.XAssets.Load("no/such/asset") == nil)
    assert(Tarn.XAssets.XAssets.Load("no/such/asset", TarnEngine.TextAsset) == nil)
    assert(Tarn.XAssets.AssetBundleManager.ContainsLoader("nothing") == false)
    assert(#Tarn.XAssets.AssetBundleUtil.SortAssetBundles(ListString.New()) == 0)
    local sorted = Tarn.XAssets.AssetBundleUtil.SortAssetBundles({})
    assert(type(sorted) == "table" and #sorted == 0)
    assert(Tarn.XAssets.ComponentAssetsPool.New("no/such/prefab", TarnEngine.Transform).Count == 0)
  )");
  EXPECT_NE(Fail("Tarn.XAssets.AssetBundleManager.ReloadAsync(1, 2, 3)")
                .find("No matched override function ReloadAsync to call"),
            std::string::npos);
  Run(R"(
    local pool = Tarn.XAssets.ComponentAssetsPool.New("no/such/prefab", TarnEngine.Transform)
    assert(pool:Request(nil) == nil)
  )");
  ExpectLog(engine::LogType::Error, "Can not load prefab at:no/such/prefab");
}

TEST_F(ScriptBridgeTest, GapReportHasNoEntryForWhatExistsNow) {
  const auto gaps = Corvid::FindBindListGaps();
  std::vector<std::string> missing;
  for (const auto& g : gaps) missing.insert(missing.end(), g.missing.begin(), g.missing.end());
  for (const char* name :
       {"VK.Taskit.TaskManager", "VK.Taskit.Task", "VK.Taskit.DefaultDependency", "VK.Log4Tarn.ConditionalLogger",
        "VK.Log4Tarn.LogFactory", "System.String", "System.DateTime", "System.TimeSpan", "DictIntStr", "DictStr",
        "DictStrObj", "ListPromiseTask", "TarnEngine.Resources", "TarnEngine.AsyncOperation",
        "Tarn.XAssets.AssetBundleManager", "Tarn.XAssets.AssetBundleUtil", "Tarn.XAssets.XAssets"}) {
    EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  }
}

// Scene objects made, fitted and destroyed by a script, on the main thread
// and inside a coroutine.
TEST_F(ScriptBridgeTest, ScriptMakesObjectsAndComponents) {
  Run(R"(
    function make(tag)
      local go = TarnEngine.SceneObject("made-" .. tag)
      local comp = go:AddComponent(LuaCompBehaviour)
      assert(comp ~= nil and go:GetComponent(LuaCompBehaviour) == comp)
      assert(go:GetComponent("LuaCompBehaviour") == comp)
      assert(comp:GetComponent(LuaCompBehaviour) == comp)
      assert(go:GetComponent(LuaCoroutine) == nil)
      assert(not pcall(go.AddComponent, go, Tarn.Task.Promise))
      assert(not pcall(go.AddComponent, go, TarnEngine.Transform))
      assert(LuaCompBehaviour.New == nil)
      local t = {}
      t.Awake = function(self) t.awake = true end
      t.OnDestroy = function(self) t.destroyed = true end
      comp:_AddLuaTable(t)
      TarnEngine.Object.Destroy(go)
      assert(TarnEngine.SceneObject.Find("made-" .. tag) == go)
      return t
    end
    main = make("main")
    local co = coroutine.create(function() inside = make("co") end)
    local ok, err = coroutine.resume(co)
    assert(ok, err)
  )");
  Tick(1);
  Run(R"(
    assert(main.awake and main.destroyed)
    assert(inside.awake and inside.destroyed)
    assert(TarnEngine.SceneObject.Find("made-co") == nil)
    assert(TarnEngine.SceneObject.Find("made-main") == nil)
    assert(not pcall(TarnEngine.Object.Destroy, nil))
  )");
}

TEST_F(ScriptBridgeTest, PromiseCombinatorsTakeListsOfTasks) {
  Run(R"(
    local P = Tarn.Task.Promise
    local tasks = ListPromiseTask.New()
    race = P.Race({function() return P.Resolve("first") end, function() return P.Resolve("second") end})
    seq = P.Sequence({function() return P.Resolve(1) end, function() return P.Resolve(2) end}, nil)
    all = P.All(tasks)
    made = P(function(r) r:Resolve("ctor") end)
    bad = pcall(P.All, {1, 2})
  )");
  Tick(3);
  Run(R"(
    assert(race.result == "first")
    assert(seq.result == 2)
    assert(all.state == 1)
    assert(made.result == "ctor")
    assert(bad == false)
  )");
}

TEST_F(ScriptBridgeTest, EventObjectsAreMadeByScripts) {
  Run(R"(
    local ev = UDesign.PropertyInt.ValueChangedEvent.New()
    local seen = {}
    local f = function(v) seen[#seen + 1] = v end
    ev:AddListener(f)
    ev:Invoke(2)
    ev:RemoveListener(f)
    ev:Invoke(3)
    assert(#seen == 1 and seen[1] == 2 and ev.listenerCount == 0)
    assert(ev:GetPersistentEventCount() == 0)
    local e = LuaTarnEvent_float()
    local got
    e:AddListener(function(x) got = x end)
    e:Invoke(1.5)
    assert(got == 1.5)
  )");
}

}  // namespace
