// The scene and page-manager hooks as scripts set, chain and remove them,
// over pages loaded from a real bundle: each chunk runs on the main state and
// inside coroutines, and one coroutine awaits transitions across frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/tests/page_bundle_fixture.h"
#include "ui/scenes/tests/script_threads.h"
#include "ui/scenes/ui_page_manager.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scene_types.h"

namespace ui_scenes_test {
namespace {

using uitest::LuaThread;

class ScriptHooksTest : public PageBundleTest, public ::testing::WithParamInterface<LuaThread> {
 protected:
  void SetUp() override {
    PageBundleTest::SetUp();
    ShipAndRegisterPages();
    canvas_ = engine::SceneObject::CreateUI("Canvas", static_cast<engine::Transform*>(nullptr));
    canvas_->AddComponent<engine::Canvas>();
    vm = std::make_unique<luabind::LuaVm>();
    Corvid::RegisterBindLists(*vm);
  }
  void TearDown() override {
    vm.reset();
    PageBundleTest::TearDown();
  }
  UIScene* MakeScene(const std::string& name, const std::string& defaultPage, bool save = false) {
    auto* o = engine::SceneObject::CreateUI(name, canvas_->GetTransform());
    auto* s = o->AddComponent<UIScene>();
    s->defaultUIPage = defaultPage;
    s->saveStateWhenDestroy = save;
    return s;
  }
  void Run(const std::string& code) { ASSERT_TRUE(uitest::RunsOn(*vm, GetParam(), code)); }
  void SetGlobal(const char* name, engine::Object* o) {
    vm->PushObject(o);
    lua_setglobal(vm->State(), name);
  }
  // The script's log, joined by spaces.
  std::string Log() {
    std::string error;
    EXPECT_TRUE(vm->DoString("last = table.concat(log, ' ')", &error)) << error;
    lua_getglobal(vm->State(), "last");
    std::string text = lua_tostring(vm->State(), -1);
    lua_pop(vm->State(), 1);
    return text;
  }
  // Nested types no bind list names yet: bound here the way the lists bind theirs.
  void BindNestedTypes() {
    for (const char* name : {"UIScene.EventType", "UIScene.SyncExecuteQueue", "UIScene.OrderAllocator"}) {
      const engine::TypeInfo* t = engine::TypeRegistry::FindByScriptName(name);
      ASSERT_NE(t, nullptr) << name;
      vm->BindType(*t);
    }
  }
  static std::shared_ptr<PageTransitiveOptions> To(const std::string& page, PageTransitiveMode mode) {
    auto o = std::make_shared<PageTransitiveOptions>();
    o->toPageID = page;
    o->transitiveMode = mode;
    return o;
  }

  engine::SceneObject* canvas_ = nullptr;
  std::unique_ptr<luabind::LuaVm> vm;
};

// Both transition hooks hear every event with its record; a script chains a
// second listener onto a hook by reading it back, and removes them with nil.
TEST_P(ScriptHooksTest, TransitionHooksFromScripts) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  Run(R"(
    log = {}
    local function record(tag)
      return function(e)
        local o = e.transitiveOptions
        log[#log + 1] = tag .. ":" .. e.sceneName .. ":" .. tostring(e.fromPage) .. ">" .. tostring(e.toPage) ..
            ":" .. e.transactionType .. e.moment .. ":" .. (o and o.toPageID .. "/" .. o.transitiveMode or "-")
      end
    end
    assert(scene.onPageTransition == nil and UIScene.onScenePageTransition == nil)
    scene.onPageTransition = record("scene")
    UIScene.onScenePageTransition = record("all")
    assert(type(scene.onPageTransition) == "function")
  )");
  ASSERT_TRUE(scene->onPageTransition);
  ASSERT_TRUE(UIScene::onScenePageTransition);
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", PageTransitiveMode::Single))));
  EXPECT_EQ(Log(),
            "scene:Main:home>shop:00:shop/0 all:Main:home>shop:00:shop/0 "
            "scene:Main:home>shop:01:shop/0 all:Main:home>shop:01:shop/0");

  // Chained: the earlier function runs first, then the added one.
  Run(R"(
    log = {}
    local before = UIScene.onScenePageTransition
    UIScene.onScenePageTransition = function(e)
      before(e)
      if e.moment == UIScene.PageTransactionMoment.After then log[#log + 1] = "added" end
    end
    scene.onPageTransition = nil
  )");
  EXPECT_FALSE(scene->onPageTransition);
  ASSERT_TRUE(Settle(scene->BackPromise()));
  EXPECT_EQ(Log(), "all:Main:shop>home:10:- all:Main:shop>home:11:- added");

  Run("log = {} UIScene.onScenePageTransition = nil");
  EXPECT_FALSE(UIScene::onScenePageTransition);
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", PageTransitiveMode::Additive))));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// A script listener that raises fails the transition with its text, the
// mask count comes back, and the next transition runs once it is removed.
TEST_P(ScriptHooksTest, AScriptHookThatRaisesFailsTheTransition) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  Run(R"(
    scene.onPageTransition = function(e)
      if e.moment == UIScene.PageTransactionMoment.After then error("hook broke") end
    end
  )");
  auto failed = scene->ToPagePromise(To("shop", PageTransitiveMode::Single));
  failed->Catch([](engine::Value v) { return v; });
  ASSERT_TRUE(Settle(failed));
  ASSERT_EQ(failed->state(), Promise::State::Rejected);
  EXPECT_NE(ErrorText(failed->result()).find("hook broke"), std::string::npos);
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  ExpectLog(engine::LogType::Error, "hook broke");

  Run("scene.onPageTransition = nil");
  auto back = scene->BackPromise();
  ASSERT_TRUE(Settle(back));
  EXPECT_EQ(back->state(), Promise::State::Resolved);
  EXPECT_EQ(scene->currentPageID(), "home");
}

// A hook that raises inside a transition the script starts itself: the
// script's call returns a rejected promise with the hook's text, the mask
// count comes back, and the script's next transition runs without the hook.
TEST_P(ScriptHooksTest, AHookRaisingInsideTheScriptsOwnCall) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  Run(R"(
    log = {}
    scene.onPageTransition = function(e)
      if e.moment == UIScene.PageTransactionMoment.Before then error("before broke") end
    end
    local o = UIScene.PageTransitiveOptions.New()
    o.toPageID = "shop"
    o.transitiveMode = UIScene.PageTransitiveMode.Single
    failed = scene:ToPagePromise(o)
    failed:Catch(function(err) log[#log + 1] = "caught:" .. tostring(tostring(err):find("before broke", 1, true) ~= nil) end)
    scene.onPageTransition = nil
    next = scene:ToPagePromise(o)
    o = nil
    collectgarbage()
  )");
  ASSERT_TRUE(TickUntil([&] { return scene->currentPageID() == "shop" && !scene->inPageTransaction(); }));
  Run(R"(
    assert(failed.state == 2 and next.state == 1, failed.state .. " " .. next.state)
    failed, next = nil, nil
  )");
  EXPECT_EQ(Log(), "caught:true");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  ExpectLog(engine::LogType::Error, "before broke");
  ExpectLog(engine::LogType::Exception, "before broke");
}

// A host callback cannot yield the script that made the host call, on the
// main state or in a coroutine: a queued action that tries is reported and
// the queue goes on; a transition hook that tries fails that transition.
TEST_P(ScriptHooksTest, AScriptCallbackThatYieldsIsRefused) {
  BindNestedTypes();
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  Run(R"(
    log = {}
    local q = UIScene.SyncExecuteQueue.New()
    q:Queue(function() coroutine.yield() log[#log + 1] = "resumed" end)
    q:Queue(function() log[#log + 1] = "next" end)
    log[#log + 1] = "after"
    scene.onPageTransition = function(e) coroutine.yield() end
    local o = UIScene.PageTransitiveOptions.New()
    o.toPageID = "shop"
    failed = scene:ToPagePromise(o)
    failed:Catch(function(err) log[#log + 1] = "caught:" .. tostring(tostring(err):find("A host callback cannot yield", 1, true) ~= nil) end)
    scene.onPageTransition = nil
  )");
  ASSERT_TRUE(TickUntil([&] { return !scene->inPageTransaction(); }));
  EXPECT_EQ(Log(), "next after caught:true");
  EXPECT_EQ(scene->currentPageID(), "home");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  ExpectLog(engine::LogType::Error, "A host callback cannot yield");
  ExpectLog(engine::LogType::Exception, "A host callback cannot yield");
  Run("failed = nil collectgarbage()");
}

// One-shot script hooks that clear themselves while running: the call they
// are in finishes, and the next transition hears nothing.
TEST_P(ScriptHooksTest, AHookThatClearsItselfWhileRunning) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  Run(R"(
    log = {}
    scene.onPageTransition = function(e)
      scene.onPageTransition = nil
      collectgarbage()
      log[#log + 1] = "scene:" .. e.toPage
    end
    UIScene.onScenePageTransition = function(e)
      UIScene.onScenePageTransition = nil
      collectgarbage()
      log[#log + 1] = "all:" .. e.toPage
    end
  )");
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", PageTransitiveMode::Single))));
  EXPECT_EQ(Log(), "scene:shop all:shop");
  EXPECT_FALSE(scene->onPageTransition);
  EXPECT_FALSE(UIScene::onScenePageTransition);
  ASSERT_TRUE(Settle(scene->BackPromise()));
  EXPECT_EQ(Log(), "scene:shop all:shop");
}

// The restore hooks get the saved top page and the new scene; set to nil,
// they stay silent on the next restore.
TEST_P(ScriptHooksTest, RecoverHooksFromScripts) {
  UIScene* scene = MakeScene("Main", "home", true);
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("shop", PageTransitiveMode::Additive))));
  Run(R"(
    log = {}
    UIScene.onBeforeScenePagesRecover = function(id) log[#log + 1] = "before:" .. id end
    UIScene.onScenePagesRecover = function(s) log[#log + 1] = "after:" .. s.name .. ":" .. s.currentPage.name end
    assert(type(UIScene.onBeforeScenePagesRecover) == "function")
  )");
  engine::Destroy(scene->GetSceneObject());
  Tick();
  UIScene* again = MakeScene("Main", "home", true);
  ASSERT_TRUE(Settle(again->WaitInitializeEnd()));
  EXPECT_EQ(Log(), "before:shop after:Main:shop");

  Run("log = {} UIScene.onBeforeScenePagesRecover = nil UIScene.onScenePagesRecover = nil");
  EXPECT_FALSE(UIScene::onBeforeScenePagesRecover);
  EXPECT_FALSE(UIScene::onScenePagesRecover);
  engine::Destroy(again->GetSceneObject());
  Tick();
  UIScene* third = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(third->WaitInitializeEnd()));
  EXPECT_EQ(third->currentPageID(), "shop");  // restored, unheard
  EXPECT_EQ(Log(), "");
}

// A saved chain whose links loop, handed over by a script, is refused when the
// scene restores it: the initialisation fails with a clear error, the stack
// stays empty and the next transition runs. A loop made in the live stack is
// refused by every walk over it.
TEST_P(ScriptHooksTest, ALoopingSavedChainIsRefused) {
  Run(R"(
    a = UIScene.PageNode.New() a.pageID = "home"
    b = UIScene.PageNode.New() b.pageID = "shop"
    a.pre = b b.pre = a
    UIScene.ReplaceStateSave("Main", a)
  )");
  UIScene* scene = MakeScene("Main", "home");
  auto wait = scene->WaitInitializeEnd();
  wait->Catch([](engine::Value v) { return v; });
  ASSERT_TRUE(Settle(wait));
  ASSERT_EQ(wait->state(), Promise::State::Rejected);
  EXPECT_EQ(ErrorText(wait->result()), "Page stack is corrupt: its links loop back to page home");
  EXPECT_EQ(scene->stackNode(), nullptr);
  EXPECT_FALSE(UIScene::HasStateSave("Main"));
  ASSERT_TRUE(Settle(scene->ToPagePromise(To("home", PageTransitiveMode::Single))));
  EXPECT_EQ(scene->currentPageID(), "home");

  SetGlobal("scene", scene);
  UIScene::PageNodePtr top = scene->stackNode();
  top->pre = top;
  Run(R"(
    a.pre = nil
    for _, f in ipairs({function() return scene:StackIndexOfPageID("x") end,
                        function() return scene:FindPageIDByStackIndex(1) end,
                        function() return scene:IsPageInStack("x") end}) do
      local ok, err = pcall(f)
      assert(not ok and tostring(err):find("its links loop back to page home", 1, true), tostring(err))
    end
  )");
  top->pre = nullptr;
  Run(R"(assert(scene:StackIndexOfPageID("home") == -1))");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// The scene's top page ID and pages node, and its small nested types, as
// scripts read and drive them.
TEST_P(ScriptHooksTest, SceneMembersAndNestedTypesFromScripts) {
  BindNestedTypes();
  UIScene* scene = MakeScene("Main", "home");
  SetGlobal("scene", scene);
  Run(R"(
    assert(scene.currentPageID == nil)
    assert(scene.pagesNode.name == "Main", tostring(scene.pagesNode))
    assert(UIScene.EventType.BeginToPageAsync == 0 and UIScene.EventType.EndToPageAsync == 1)
  )");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  Run(R"(
    assert(scene.currentPageID == "home", tostring(scene.currentPageID))
    log = {}
    local q = UIScene.SyncExecuteQueue.New()
    local alloc = UIScene.OrderAllocator.New()
    q:Queue(function()
      log[#log + 1] = "a" .. tostring(q.executing)
      q:Queue(function() log[#log + 1] = "c" .. alloc:Request() end)  -- joins the running loop
      log[#log + 1] = "b" .. alloc:Request()
    end)
    q:Queue(function() error("boom") end)
    q:Queue(function() alloc:Release() log[#log + 1] = "d" .. alloc:Request() end)
    assert(q.executing == false)
  )");
  EXPECT_EQ(Log(), "atrue b1 c2 d2");
  ExpectLog(engine::LogType::Error, "boom");
}

// onPagePrepared hears each page the manager caches; read back it is the
// same function; removed, it hears nothing more.
TEST_P(ScriptHooksTest, PagePreparedFromScripts) {
  Run(R"(
    log = {}
    prepared = function(page) log[#log + 1] = page.name .. ":" .. tostring(page.hasAwake) end
    UIPageManager.onPagePrepared = prepared
    assert(UIPageManager.onPagePrepared == prepared)
  )");
  auto home = UIPageManager::LoadAsync("home");
  ASSERT_TRUE(Settle(home));
  ASSERT_NE(PageOf(home), nullptr);
  EXPECT_EQ(Log(), "home:true");
  Run("log = {} UIPageManager.onPagePrepared = nil");
  EXPECT_FALSE(UIPageManager::onPagePrepared());
  ASSERT_TRUE(Settle(UIPageManager::LoadAsync("shop")));
  EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(Threads, ScriptHooksTest, UI_SCRIPT_THREADS, uitest::ThreadName);

// One script coroutine, resumed once per frame, that awaits the scene's
// initialisation, a transition and a back across ticks with a hook set and a
// promise callback pending while it is suspended.
class ScriptFramesTest : public ScriptHooksTest {};

TEST_F(ScriptFramesTest, ACoroutineAwaitsTransitionsAcrossFrames) {
  UIScene* scene = MakeScene("Main", "home");
  SetGlobal("scene", scene);
  BindNestedTypes();
  uitest::FrameCoroutine co(*vm);
  ASSERT_TRUE(co.Start(R"(
    log = {}
    local function await(p)
      local frames = 0
      while p.state == 0 do frames = frames + 1 coroutine.yield() end
      return frames
    end
    local waited = await(scene:WaitInitializeEnd())
    assert(scene.IsInitlized and scene.currentPageID == "home", tostring(scene.currentPageID))
    scene.onPageTransition = function(e) log[#log + 1] = e.toPage .. ":" .. e.moment end
    local o = UIScene.PageTransitiveOptions.New()
    o.toPageID = "shop"
    o.transitiveMode = UIScene.PageTransitiveMode.Single
    local p = scene:ToPagePromise(o)
    p:Then(function() log[#log + 1] = "then:" .. tostring(scene.currentPageID) end)
    o = nil
    collectgarbage()
    waited = waited + await(p)
    assert(p.state == 1, tostring(p.result))
    log[#log + 1] = "to:" .. scene.currentPageID
    local q = UIScene.SyncExecuteQueue.New()
    q:Queue(function() log[#log + 1] = "queued:" .. tostring(q.executing) end)
    coroutine.yield()
    local back = scene:BackPromise()
    waited = waited + await(back)
    assert(back.state == 1, tostring(back.result))
    log[#log + 1] = "back:" .. scene.currentPageID .. ":" .. tostring(scene:IsPageInStack("shop"))
    scene.onPageTransition = nil
    q = nil
    collectgarbage()
    log[#log + 1] = "waited:" .. tostring(waited > 0)
  )"));
  ASSERT_TRUE(TickUntil([&] { return co.Step(); }));
  EXPECT_EQ(Log(), "shop:0 shop:1 then:shop to:shop queued:true home:0 home:1 back:home:false waited:true");
  EXPECT_FALSE(scene->onPageTransition);
  EXPECT_EQ(scene->currentPageID(), "home");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  EXPECT_EQ(lua_gettop(vm->State()), 0);
}

// The scene is destroyed while a script coroutine awaits its transition:
// the coroutine's promise is rejected, its next resume reads the scene as
// gone, and its hook is never called on the dead scene.
TEST_F(ScriptFramesTest, TheSceneDiesWhileACoroutineAwaitsIt) {
  UIScene* scene = MakeScene("Main", "home");
  ASSERT_TRUE(Settle(scene->WaitInitializeEnd()));
  SetGlobal("scene", scene);
  uitest::FrameCoroutine co(*vm);
  ASSERT_TRUE(co.Start(R"(
    log = {}
    scene.onPageTransition = function(e) log[#log + 1] = e.toPage .. ":" .. e.moment end
    local o = UIScene.PageTransitiveOptions.New()
    o.toPageID = "shop"
    local p = scene:ToPagePromise(o)
    p:Catch(function(err)
      log[#log + 1] = "caught:" .. tostring(tostring(err):find("UIScene destroyed before the transition ended", 1, true) ~= nil)
    end)
    while p.state == 0 do coroutine.yield() end
    log[#log + 1] = "state:" .. p.state
    local ok, err = pcall(function() return scene.currentPageID end)
    log[#log + 1] = "read:" .. tostring(ok)
  )"));
  ASSERT_FALSE(co.Step());
  engine::Destroy(scene->GetSceneObject());
  ASSERT_TRUE(TickUntil([&] { return co.Step(); }));
  EXPECT_EQ(Log(), "shop:0 caught:true state:2 read:false");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
  EXPECT_EQ(lua_gettop(vm->State()), 0);
}

}  // namespace
}  // namespace ui_scenes_test
