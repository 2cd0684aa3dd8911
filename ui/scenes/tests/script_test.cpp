// The UI scene types as scripts see them through the bind lists, each chunk
// run on the main state and inside coroutines.

#include <memory>
#include <string>

#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/tests/script_threads.h"
#include "ui/scenes/tests/ui_scenes_fixture.h"

namespace {

using namespace uitest;

class ScriptTest : public UIScenesTest, public ::testing::WithParamInterface<LuaThread> {
 protected:
  void SetUp() override {
    UIScenesTest::SetUp();
    vm = std::make_unique<luabind::LuaVm>();
    Corvid::RegisterBindLists(*vm);
  }
  void TearDown() override {
    vm.reset();
    UIScenesTest::TearDown();
  }

 public:
  void Run(const std::string& code) { ASSERT_TRUE(RunsOn(*vm, GetParam(), code)); }
  void SetObject(const char* name, engine::Object* o) {
    vm->PushObject(o);
    lua_setglobal(vm->State(), name);
  }
  std::unique_ptr<luabind::LuaVm> vm;
};

// The chunks of these tests run where their parameter says.
TEST_P(ScriptTest, ChunksRunOnTheirThread) {
  Run(GetParam() == LuaThread::Main ? "assert(coroutine.running() == nil)" : "assert(coroutine.running() ~= nil)");
}

TEST_P(ScriptTest, ListenersShowHideAndOptionsFromScripts) {
  auto* page = MakeNode<Assembly>("page", nullptr, Mode::GameObjectActive, false);
  SetObject("page", page);
  Run(R"(
    log = {}
    local T = UIAssembly.UIEventType
    local function onShow(o) log[#log + 1] = "show:" .. tostring(o and o.userData) end
    local function off() log[#log + 1] = "off" end
    page:On(T.OnShow, onShow)
    page:On(T.OnShow, off)
    page:Off(T.OnShow, off)
    page:Once(T.OnFocused, function() log[#log + 1] = "focus" end)
    page.onHide:AddListener(function() log[#log + 1] = "hide" end)
    local o = UIDisplayOptions.New()
    assert(o.moveToTop == true and o.siblingIndex == -1 and o.withoutFocus == false)
    o.userData = "x"
    page:Show(o)
    page:Hide()
    page:Show()
    assert(table.concat(log, ",") == "show:x,focus,hide,show:nil", table.concat(log, ","))
    assert(page.isVisible and page.isFocused and page.hasAwake)
    assert(page.visibleControlMode == 0)
  )");
  // The script destroys the page it drove: destruction hides it once more.
  engine::Ref<UIAssembly> ref(page);
  Run(R"(
    page:Destroy()
    assert(page.aboutToDestroy)
  )");
  Tick();
  EXPECT_TRUE(ref.IsNull());
  Run(R"(assert(table.concat(log, ",") == "show:x,focus,hide,show:nil,hide", table.concat(log, ",")))");
}

// The assembly's script-set callbacks: a warm task that returns the script's
// own promise, resolved by a later chunk; the visibility callback; and the
// class-wide event hook, removed with nil.
TEST_P(ScriptTest, WarmTasksAndVisibilityCallbacksFromScripts) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  SetObject("a", a);
  Run(R"(
    log = {}
    a:AddWarmTask(function()
      log[#log + 1] = "warm"
      return Tarn.Task.Promise.Create(function(r) resolver = r end)
    end)
    a.onVisibleChangeInHierarchy = function(v) log[#log + 1] = "visible:" .. tostring(v) end
    UIAssembly.onAssemblyEvent = function(x, t) if x == a then log[#log + 1] = "event:" .. t end end
    warmed = a:WarmAsync()
    assert(warmed.state == 0 and not a.isWarmed)
    a:Show()
  )");
  Tick();
  Run(R"(
    resolver:Resolve(nil)
    resolver = nil
  )");
  Tick();
  Run(R"(
    assert(warmed.state == 1 and a.isWarmed)
    UIAssembly.onAssemblyEvent = nil
    a:Hide()
    warmed = nil
    collectgarbage()
    -- events by number: OnVisible, OnEnable, OnShow, OnFocused
    local want = "warm,visible:true,event:9,event:5,event:1,event:3,visible:false"
    assert(table.concat(log, ",") == want, table.concat(log, ","))
  )");
}

// A script listener that removes the next listener and destroys the assembly
// it hears while the show walks them: the walk ends over the listeners as
// they stood when it began, and destruction hides the assembly once more.
TEST_P(ScriptTest, AListenerThatDestroysItsAssemblyWhileShowing) {
  auto* a = MakeNode<Assembly>("a", nullptr, Mode::GameObjectActive, false);
  SetObject("a", a);
  engine::Ref<UIAssembly> ref(a);
  Run(R"(
    log = {}
    local T = UIAssembly.UIEventType
    local function second() log[#log + 1] = "second" end
    a:On(T.OnShow, function()
      log[#log + 1] = "first"
      a:Off(T.OnShow, second)
      a:Destroy()
      collectgarbage()
    end)
    a:On(T.OnShow, second)
    a.onHide:AddListener(function() log[#log + 1] = "hide" end)
    a:Show()
    assert(a.aboutToDestroy)
  )");
  Tick();
  EXPECT_TRUE(ref.IsNull());
  Run(R"(assert(table.concat(log, ",") == "first,second,hide", table.concat(log, ",")))");
}

TEST_P(ScriptTest, MaskAndRegistryFromScripts) {
  Run(R"(
    EventSystemManager.PushMask()
    assert(EventSystemManager.Ensure().enabled == false)
    EventSystemManager.PopMask()
    assert(EventSystemManager.Ensure().enabled == true)
    assert(UISceneManager.top == nil and UISceneManager.activeSceneCount == 0)
  )");
  EXPECT_EQ(EventSystemManager::maskCount(), 0);
}

// A node moved out from under every node keeps its old link; moving that old
// parent below it afterwards drops the stale link instead of closing a loop,
// so hiding either one still ends.
TEST_P(ScriptTest, ReparentingFromAScriptNeverClosesAVisibilityLoop) {
  auto* p = MakeNode("p", nullptr, Mode::TransformScale, true);
  auto* n = MakeNode("n", p->GetSceneObject(), Mode::TransformScale, true);
  ASSERT_EQ(n->parentUI(), p);
  SetObject("p", p);
  SetObject("n", n);
  Run(R"(
    n.transform:SetParent(nil)
    p.transform:SetParent(n.transform)
    n.visible = false
    assert(p.visibleInHierarchy == false and n.visibleInHierarchy == false)
    n.visible = true
    p.visible = false
    assert(n.visibleInHierarchy == true and p.visibleInHierarchy == false)
  )");
  EXPECT_EQ(p->parentUI(), n);
  EXPECT_EQ(n->parentUI(), nullptr);
  EXPECT_EQ(n->childUIs(), std::vector<UDesign::UIVisiblity*>{p});
  EXPECT_TRUE(p->childUIs().empty());
  engine::Destroy(p->GetSceneObject());
  engine::Destroy(n->GetSceneObject());
  Tick();
}

INSTANTIATE_TEST_SUITE_P(Threads, ScriptTest, UI_SCRIPT_THREADS, ThreadName);

}  // namespace
