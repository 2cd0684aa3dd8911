/*
 * Drives the Lua-facing behaviour and coroutine components through a real VM and simulated engine
 * frames. Scripts attach tables or queue waits, and C++ then changes component state, fires engine
 * events or ticks frames. The callbacks append to the script's `log` table, and the tests compare
 * its joined contents, so both the calls and their order matter. The coroutine fixture builds on
 * the component one, so it inherits the VM setup and the `T` helper.
 */
#include <functional>

#include "platform/engine/objects/behaviour_events.h"
#include "platform/engine/time/time.h"
#include "script/lua_comp_behaviour.h"
#include "script/lua_coroutine.h"
#include "script/tests/lua_host_fixture.h"

namespace lua_host_test {
namespace {

using engine::LogType;

class LuaComponentsTest : public LuaHostTest {
 protected:
  // The plugin environment supplies `log` and `note`, so it has to be loaded before any callback
  // made by `T` runs. `T("a")` returns a table whose five lifecycle functions note entries such as
  // "a.Awake".
  void SetUp() override {
    LuaHostTest::SetUp();
    SetupVm();
    LuaManager::LoadPluginEnv();
    Run(R"(
      function T(name)
        local t = { __name = name }
        for _, cb in ipairs({ "Awake", "OnEnable", "Start", "OnDisable", "OnDestroy" }) do
          t[cb] = function(self) note(self.__name .. "." .. cb) end
        end
        return t
      end)");
  }
  template <class C>
  void SetGlobal(const char* name, C* object) {
    // The push is balanced by lua_setglobal, which pops the value, so the main stack keeps its
    // height.
    LuaManager::Instance()->svr()->Vm().PushObject(object);
    lua_setglobal(LuaManager::L(), name);
  }
  LuaCompBehaviour* MakeComp(bool active = true) {
    auto* o = engine::SceneObject::Create("Holder");
    // Deactivating before AddComponent means the component never sees an active object first.
    if (!active) o->SetActive(false);
    auto* c = o->AddComponent<LuaCompBehaviour>();
    // Each call points the script global `comp` at the newest component, so script text in a test
    // acts on that one.
    SetGlobal("comp", c);
    return c;
  }
};

TEST_F(LuaComponentsTest, AttachEnableDisableDetachTable) {
  struct Case {
    const char* name;
    // What this step notes is discarded. In the "detach" case the Awake, OnEnable and Start
    // entries from attaching vanish, which leaves "a.OnDisable|a.OnDestroy" to compare.
    std::function<void(LuaComponentsTest&, LuaCompBehaviour*)> before;  // then log = {}
    std::function<void(LuaComponentsTest&, LuaCompBehaviour*)> act;
    const char* notes;
    bool inactive = false;
  } cases[] = {
      {"attach to an active component", nullptr, [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); },
       "a.Awake|a.OnEnable|a.Start"},
      {"attach to an inactive one calls nothing", nullptr,
       [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); }, "", true},
      {"the inactive one becomes active", [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); },
       [](auto& t, auto* c) {
         c->GetSceneObject()->SetActive(true);
         t.Tick();
       },
       "a.Awake|a.OnEnable|a.Start", true},
      {"disable and enable again", [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); },
       [](auto& t, auto* c) {
         t.Tick();
         // Start has already run for this table, so the expected notes hold one OnDisable and one
         // OnEnable but no second Start.
         c->SetEnabled(false);
         c->SetEnabled(true);
         t.Tick();
       },
       "a.OnDisable|a.OnEnable"},
      {"detach", [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); },
       [](auto& t, auto*) { t.Run("comp:__RemoveLuaTable(a)"); }, "a.OnDisable|a.OnDestroy"},
      {"detach a table never enabled or awake", [](auto& t, auto* c) {
         c->SetEnabled(false);
         t.Run("a = T('a') comp:_AddLuaTable(a)");
       },
       [](auto& t, auto*) { t.Run("comp:__RemoveLuaTable(a)"); }, ""},
      {"detach an awake table never enabled", [](auto& t, auto* c) {
         t.Run("a = T('a') comp:_AddLuaTable(a)");
         c->SetEnabled(false);
         t.Run("a = T('b') comp:_AddLuaTable(a)");  // attached while disabled
         // The global `a` now refers to table b, so b is removed and the first table stays
         // attached. The component is still disabled when the act step attaches and detaches c,
         // and neither step may note anything.
         t.Run("comp:__RemoveLuaTable(a)");
       },
       [](auto& t, auto*) { t.Run("a = T('c') comp:_AddLuaTable(a) comp:__RemoveLuaTable(a)"); }, ""},
      {"destroying the object", [](auto& t, auto*) { t.Run("a = T('a') comp:_AddLuaTable(a)"); },
       [](auto& t, auto* c) {
         engine::Destroy(c->GetSceneObject());
         t.Tick();
       },
       "a.OnDisable|a.OnDestroy"},
  };
  for (const Case& c : cases) {
    LuaCompBehaviour* comp = MakeComp(!c.inactive);
    // An empty std::function throws when called, so cases without preparation have to be skipped
    // here.
    if (c.before) c.before(*this, comp);
    Run("log = {}");
    c.act(*this, comp);
    EXPECT_EQ(Notes(), c.notes) << c.name;
  }
}

TEST_F(LuaComponentsTest, MissingFieldsAreRememberedAndNamesJoin) {
  LuaCompBehaviour* comp = MakeComp();
  EXPECT_EQ(comp->tableName(), "");
  // `counted` has no OnBecameVisible, so each lookup of it reaches __index and is counted.
  // Counting starts before the table is attached, and two events are fired below; a total of 1
  // shows that the miss is remembered. Each name in tableName is followed by a colon, giving
  // "a:b:" for two tables.
  Run(R"(
    lookups = 0
    counted = setmetatable({ __name = "a" }, { __index = function(t, k)
      if k == "OnBecameVisible" then lookups = lookups + 1 end
    end })
    b = T("b")
    b.OnBecameVisible = function(self) note("b visible") end
    comp:_AddLuaTable(counted)
    comp:_AddLuaTable(b)
    assert(comp.tableName == "a:b:", comp.tableName)
    local objects = comp.luaObjects
    assert(#objects == 2 and objects[1] == counted and objects[2] == b)
    log = {}
  )");
  engine::behaviour_events::BecameVisible(*comp->GetSceneObject());
  engine::behaviour_events::BecameVisible(*comp->GetSceneObject());
  EXPECT_EQ(Notes(), "b visible|b visible");
  Run("assert(lookups == 1, lookups) comp:__RemoveLuaTable(counted) assert(comp.tableName == 'b:')");
  EXPECT_EQ(CountLogs(LogType::Error, ""), 0);

  EXPECT_NE(Fail("comp:_AddLuaTable(nil)").find("LuaObject is null"), std::string::npos);
  EXPECT_NE(Fail("comp:__RemoveLuaTable(nil)").find("LuaObject is null"), std::string::npos);
  // Removing a table that was never attached logs a warning and lets the script go on, whereas nil
  // raises a script error.
  Run("comp:__RemoveLuaTable({})");
  ExpectLog(LogType::Warning, "Remove luatable failed!!!:");
}

TEST_F(LuaComponentsTest, CallbacksWithAnArgumentAndScriptErrors) {
  LuaCompBehaviour* comp = MakeComp();
  auto* other = engine::SceneObject::Create("Other")->AddComponent<engine::Collider>();
  // `t` is attached before `u` and its OnTriggerEnter raises an error. "u entered" must still
  // appear, so one table's failure may not stop delivery to the next.
  Run(R"(
    t = T("t")
    t.OnCollisionEnter = function(self, c) note("hit " .. tostring(self == t) .. " " .. type(c)) end
    t.OnTriggerExit2D = function(self, c) note("left " .. type(c)) end
    t.OnApplicationPause = function(self, p) note("pause " .. tostring(p)) end
    t.OnTriggerEnter = function(self, c) error("trigger broke") end
    u = T("u")
    u.OnTriggerEnter = function(self, c) note("u entered") end
    comp:_AddLuaTable(t)
    comp:_AddLuaTable(u)
    log = {}
  )");
  auto* go = comp->GetSceneObject();
  using engine::behaviour_events::Phase;
  engine::behaviour_events::CollisionEvent(*go, Phase::Enter, std::make_shared<engine::Collision>());
  // Neither table handles the Stay phase, so this event must add no note.
  engine::behaviour_events::CollisionEvent(*go, Phase::Stay, std::make_shared<engine::Collision>());
  // The null collider must arrive in the script as nil, hence "left nil".
  engine::behaviour_events::TriggerEvent2D(*go, Phase::Exit, nullptr);
  engine::behaviour_events::TriggerEvent(*go, Phase::Enter, other);
  engine().Pause(true);
  engine().Pause(false);
  EXPECT_EQ(Notes(), "hit true userdata|left nil|u entered|pause true|pause false");
  EXPECT_TRUE(HookHas(luabind::kLogError, "trigger broke"));
}

class LuaCoroutineTest : public LuaComponentsTest {
 protected:
  void SetUp() override {
    LuaComponentsTest::SetUp();
    co = engine::SceneObject::Create("Co")->AddComponent<LuaCoroutine>();
    SetGlobal("coro", co);
    // While again[id] is above zero, the resume handler queues another late-update wait from
    // inside the resume itself. This exercises requests made while the pass is running.
    Run(R"(
      again = {}
      owner = {
        __luaResume = function(self, id)
          note("resume " .. id)
          if again[id] and again[id] > 0 then
            again[id] = again[id] - 1
            coro:ExecuteWhen(WaitForLateUpdate.New(), id)
          end
        end,
        GetTaskCount = function(self) return 3.7 end,
      }
      coro:__BindLuaObject(owner)
      log = {}
    )");
  }
  LuaCoroutine* co = nullptr;
};

TEST_F(LuaCoroutineTest, NullInstructionsResumeNextFrameInOrder) {
  Run("coro:ExecuteWhen(nil, 1) coro:ExecuteWhen(nil, 2)");
  EXPECT_EQ(co->PendingLateCalls(), 2u);
  Tick();
  EXPECT_EQ(Notes(), "resume 1|resume 2");
  EXPECT_EQ(co->PendingLateCalls(), 0u);
  // A further frame shows that each request is used up by its first resume.
  Tick();
  EXPECT_EQ(Notes(), "resume 1|resume 2");
  // The script returns 3.7, and the host side yields the integer 3.
  EXPECT_EQ(co->GetTaskCount(), 3);
}

TEST_F(LuaCoroutineTest, LateUpdateRequestsDuringThePassWaitForTheNextFrame) {
  // With again[7] = 2 there are three resumes: the first leaves 1, the second leaves 0 and the
  // third queues nothing. One resume per frame is expected, and the last Tick(2) also covers a
  // frame with none.
  Run("again[7] = 2 coro:ExecuteWhen(WaitForLateUpdate.New(), 7)");
  Tick();
  EXPECT_EQ(Notes(), "resume 7");
  Tick();
  EXPECT_EQ(Notes(), "resume 7|resume 7");
  Tick(2);
  EXPECT_EQ(Notes(), "resume 7|resume 7|resume 7");
}

TEST_F(LuaCoroutineTest, WaitObjectsAndTimeScaleZero) {
  engine::Time::SetTimeScale(0.0f);
  Run("coro:ExecuteWhen(TarnEngine.WaitForSeconds.New(0.1), 3)");
  // At time scale zero the 0.1 second wait must not advance, however many frames pass.
  Tick(60);
  EXPECT_EQ(Notes(), "");
  engine::Time::SetTimeScale(1.0f);
  Tick(10);
  EXPECT_EQ(Notes(), "resume 3");

  Run(R"(
    log = {}
    op = AsyncOp.New()
    op.onCompleted = function() note("completed") end
    coro:ExecuteWhen(op, 4)
  )");
  Tick(3);
  EXPECT_EQ(Notes(), "");
  // onCompleted runs during the first assignment, before any tick, and the repeated assignment
  // must not call it again. The waiting id is resumed on the next frame.
  Run("op.value = 'v' op.completed = true op.completed = true assert(op.completed and op.value == 'v')");
  EXPECT_EQ(Notes(), "completed");
  Tick();
  EXPECT_EQ(Notes(), "completed|resume 4");
}

TEST_F(LuaCoroutineTest, DisablingDropsScheduledResumes) {
  Run("coro:ExecuteWhen(nil, 1) coro:ExecuteWhen(WaitForLateUpdate.New(), 2)");
  // The pool count is static and may carry over from earlier use, so it is compared as a
  // difference, taken after both requests are queued.
  const size_t pooled = LuaCoroutine::PooledTaskCount();
  co->SetEnabled(false);
  EXPECT_EQ(LuaCoroutine::PooledTaskCount(), pooled + 1);
  EXPECT_EQ(co->PendingLateUpdateIds(), 1u);  // the late-update ids stay
  co->SetEnabled(true);
  Tick(2);
  EXPECT_EQ(Notes(), "resume 2");
}

// Lua coroutines resumed by LuaCoroutine across frames, each step making host
// calls from inside the coroutine (values, constructors, callbacks, waits).
TEST_F(LuaCoroutineTest, CoroutinesDriveHostCallsAcrossFrames) {
  // `start` runs a body at once up to its first wait. `wait` queues the id before yielding, and
  // the replaced __luaResume uses that id to find the thread in `threads`. Errors inside a
  // coroutine come back from coroutine.resume as values, so they are noted and checked for below.
  Run(R"(
    local threads = {}
    owner.__luaResume = function(self, id)
      local ok, err = coroutine.resume(threads[id])
      if not ok then note("error " .. tostring(err)) end
    end
    local function start(id, f)
      threads[id] = coroutine.create(f)
      owner.__luaResume(owner, id)
    end
    local function wait(id, instruction) coro:ExecuteWhen(instruction, id) coroutine.yield() end
    start(1, function()
      for step = 1, 3 do
        local p = Tarn.Task.Promise.Resolve("x" .. step)
        local seen
        p:Then(function(v) seen = v end)
        wait(1, nil)
        note("a" .. step .. " " .. tostring(p.result) .. " " .. tostring(seen) .. " "
             .. TarnEngine.Vector3.New(step, 0, 0).x .. " " .. TarnEngine.Time.frameCount)
      end
    end)
    start(2, function()
      wait(2, TarnEngine.WaitForSeconds.New(0.05))
      local sum = 0
      for i = 1, 10000 do sum = sum + TarnEngine.Vector3.New(i, 0, 0).x end
      TarnEngine.Debug.Log("b done " .. sum)
      note("b done")
    end)
  )");
  // No frame has passed since the bodies started, so step n of the first coroutine is expected on
  // frame start + n. With start = 10, step 2 would note "a2 x2 x2 2 12".
  const int start = engine::Time::frameCount();
  // The two coroutines finish on different frames, so the condition needs both final notes.
  TickUntil([&] { return Notes().find("a3") != std::string::npos && Notes().find("b done") != std::string::npos; }, 30);
  const std::string notes = Notes();
  for (int step = 1; step <= 3; ++step) {
    const std::string s = std::to_string(step);
    EXPECT_NE(notes.find("a" + s + " x" + s + " x" + s + " " + s + " " + std::to_string(start + step)), std::string::npos)
        << notes;
  }
  EXPECT_EQ(notes.find("error"), std::string::npos) << notes;
  // The sum of 1 to 10000 is 10000 * 10001 / 2 = 50005000. Each term is exact even in a
  // single-precision float, so the text can be matched exactly.
  EXPECT_EQ(CountLogs(engine::LogType::Log, "b done 50005000"), 1);
  // Host calls made inside coroutines must leave nothing behind on the main stack.
  EXPECT_EQ(lua_gettop(LuaManager::L()), 0);
}

}  // namespace
}  // namespace lua_host_test
