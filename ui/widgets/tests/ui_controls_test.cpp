// UICollections (controls by key, filled from object-tree data) and
// UIDragTouch (drag notifications relayed to settable handlers), from C++ and
// from scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/ui_driver.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text.h"
#include "platform/luabind/lua_vm.h"
#include "platform/luabind/testing/lua_test_util.h"
#include "script/bind_lists.h"
#include "ui/widgets/controls/ui_collections.h"
#include "ui/widgets/controls/ui_drag_touch.h"
#include "ui/widgets/widgets_types.h"

namespace {

using engine::LogType;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::UIDriver;
using LanternbrookUI::UIDragTouch;

class UIControlsTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Needed before any page is read: the data names its components by type, and UICollections is
    // found through this registration.
    LanternbrookUI::RegisterWidgetTypes();
  }
};

// A page template in data: a panel with a text, a bar and a collection naming them.
const char* kPage = R"({
  "name": "boot_loading",
  "components": [
    {"$type": "TarnEngine.RectTransform"},
    {"$type": "UICollections", "_referenceMap": [
      {"key": "text_des", "value": {"$ref": "Des"}},
      {"key": "bar", "value": {"$ref": "Bar"}},
      {"key": "gone", "value": null}
    ]}
  ],
  "children": [
    {"name": "Des", "components": [{"$type": "TarnEngine.RectTransform"}, {"$type": "TarnEngine.UI.Text"}]},
    {"name": "Bar", "components": [{"$type": "TarnEngine.RectTransform"}, {"$type": "TarnEngine.UI.Scrollbar"}]}
  ]
})";

TEST_F(UIControlsTest, CollectionFromDataFindsComponentsByKeyAndType) {
  SceneObject* page = engine::SceneData::Read(engine::Json::parse(kPage));
  ASSERT_NE(page, nullptr);
  auto* c = page->GetComponent<UICollections>();
  ASSERT_NE(c, nullptr);
  // The entry with a null value counts too. The map names the children by "$ref", although they
  // come later in the same data.
  EXPECT_EQ(c->Count(), 3);

  auto* text = c->GetComponent<engine::Text>("text_des");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetSceneObject()->Name(), "Des");
  EXPECT_EQ(c->GetComponent<engine::Scrollbar>("bar"), page->Find("Bar")->GetComponent<engine::Scrollbar>());

  // By registered type, a base type included; another type on the object gives null without a log.
  const engine::TypeInfo* textType = engine::TypeRegistry::Of<engine::Text>();
  const engine::TypeInfo* graphicType = engine::TypeRegistry::Of<engine::Graphic>();
  EXPECT_EQ(c->GetComponent("text_des", textType), text);
  EXPECT_EQ(c->GetComponent("text_des", graphicType), text);
  EXPECT_EQ(c->GetComponent("bar", textType), nullptr);
  EXPECT_EQ(c->GetComponent<engine::Text>("bar"), nullptr);
  EXPECT_EQ(CountLogs(LogType::Error, ""), 0);

  // The data written back is the same map.
  engine::Json back = engine::SceneData::Write(*page);
  // Component 1 is the collection and entry 1 the bar, so the order of the map is kept as well.
  EXPECT_EQ(back["components"][1]["_referenceMap"][1]["key"], "bar");
  EXPECT_EQ(back["components"][1]["_referenceMap"][1]["value"]["$ref"], "Bar");
}

TEST_F(UIControlsTest, MissingKeysAndEmptyReferencesLogTheirErrors) {
  SceneObject* page = engine::SceneData::Read(engine::Json::parse(kPage));
  auto* c = page->GetComponent<UICollections>();
  const engine::TypeInfo* textType = engine::TypeRegistry::Of<engine::Text>();
  struct Case {
    std::string key;
    std::string error;
  };
  // An unknown key and a key with an empty reference give different messages; only the first names
  // the object that holds the collection.
  const std::vector<Case> cases = {
      {"nothing", "boot_loading,UICollections not contains :nothing"},
      {"Text_des", "boot_loading,UICollections not contains :Text_des"},  // keys are case-sensitive
      {"gone", "Missing reference :gone"},
  };
  for (const auto& k : cases) {
    ClearLogs();
    EXPECT_EQ(c->GetComponent(k.key, textType), nullptr) << k.key;
    ASSERT_EQ(CountLogs(LogType::Error, ""), 1) << k.key;
    EXPECT_EQ(Logs().back().text, k.error);
  }
  // A reference to an object destroyed since counts as empty.
  engine::DestroyImmediate(page->Find("Des"));
  ClearLogs();
  EXPECT_EQ(c->GetComponent<engine::Text>("text_des"), nullptr);
  ExpectLog(LogType::Error, "Missing reference :text_des");
}

class UIDragTouchTest : public UIControlsTest {
 protected:
  // Builds what a pointer needs to reach the component: a canvas with a raycaster, a target with
  // an image to hit, and an event system. The target is 200 high, so a drag of 40 from its centre
  // stays inside it. The closing Tick runs one frame before the first input.
  void SetUp() override {
    UIControlsTest::SetUp();
    SceneObject* canvas = SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    target = SceneObject::CreateUI("Target", canvas);
    target->GetRectTransform()->SetSizeDelta({200, 200});
    target->AddComponent<engine::Image>();
    touch = target->AddComponent<UIDragTouch>();
    UIDriver::EnsureEventSystem();
    Tick();
  }
  // Sets all three handlers to write into log, and keeps the delta of each drag. It is separate
  // from SetUp so that a test can first drag with no handlers set.
  void Record() {
    touch->SetBeginDragEvent([this](engine::PointerEventData&) { log.push_back("begin"); });
    touch->SetDragEvent([this](engine::PointerEventData& d) {
      log.push_back("drag");
      deltas.push_back(d.delta);
    });
    touch->SetEndDragEvent([this](engine::PointerEventData&) { log.push_back("end"); });
  }
  // Drags upwards from the centre of the target in equal moves: 40 in 4 steps is 10 a move.
  void DragUp(float by = 40, int steps = 4) {
    const Vector2 from = UIDriver::CenterOf(target);
    ui.Drag(from, from + Vector2{0, by}, steps);
  }

 public:
  // The driver gets the fixture's Tick so that it can run frames itself during a drag.
  UIDriver ui{[this] { Tick(); }};
  SceneObject* target = nullptr;
  UIDragTouch* touch = nullptr;
  std::vector<std::string> log;
  std::vector<Vector2> deltas;
};

TEST_F(UIDragTouchTest, RelaysBeginEachMoveAndEndWithDeltas) {
  EXPECT_TRUE(touch->isTouchAble);
  Record();
  DragUp(40, 4);  // steps of 10: the drag starts at the first move past the threshold
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "begin");
  EXPECT_EQ(log.back(), "end");
  // The number of drags is not fixed here, as the moves before the threshold report none; each
  // reported one must have brought its delta.
  EXPECT_EQ(std::count(log.begin(), log.end(), "drag"), static_cast<long>(deltas.size()));
  ASSERT_FALSE(deltas.empty());
  for (Vector2 d : deltas) EXPECT_EQ(d, (Vector2{0, 10}));
}

TEST_F(UIDragTouchTest, NothingRunsWhileSwitchedOffOrUnset) {
  DragUp();  // no handlers: nothing to run, nothing fails
  Record();
  touch->isTouchAble = false;
  DragUp();
  EXPECT_TRUE(log.empty());
  touch->isTouchAble = true;
  touch->SetDragEvent(nullptr);  // only the drag handler unset
  DragUp();
  // Without a drag handler the begin and end notifications still arrive.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(UIDragTouchTest, SettingReplacesAndDestroyDropsTheHandlers) {
  auto held = std::make_shared<int>(0);
  // Watches the value that the handlers capture: it expires only when the last handler holding a
  // copy is gone.
  std::weak_ptr<int> watch = held;
  touch->SetBeginDragEvent([held](engine::PointerEventData&) { ++*held; });
  touch->SetBeginDragEvent([held, this](engine::PointerEventData&) { log.push_back("second"); });
  touch->SetEndDragEvent([held](engine::PointerEventData&) {});
  held.reset();
  DragUp();
  // The first begin handler was replaced, not added to, so it does not run.
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  // The test gave up its own reference above, so the handlers in the component are what keeps the
  // value alive.
  EXPECT_FALSE(watch.expired());
  engine::Destroy(touch);
  // Destroy takes effect with the frame, not at the call, so the handlers are gone only after
  // this.
  Tick();
  EXPECT_TRUE(watch.expired());
}

TEST_F(UIDragTouchTest, HandlerMayDestroyItsComponent) {
  touch->SetBeginDragEvent([this](engine::PointerEventData&) {
    // Logged before the destroy, so that nothing captured is read once the component holding this
    // handler is gone. The rest of the drag then runs against a target without the component.
    log.push_back("begin");
    engine::DestroyImmediate(touch);
  });
  DragUp();
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
}

TEST_F(UIDragTouchTest, ScriptsSetHandlersAndReadTheCollection) {
  SceneObject* page = engine::SceneData::Read(engine::Json::parse(kPage));
  luabind::LuaVm vm;
  // The types have to be bound before the objects are pushed, or the script could not use their
  // members.
  Corvid::RegisterBindLists(vm);
  vm.PushObject(touch);
  lua_setglobal(vm.State(), "touch");
  vm.PushObject(page->GetComponent<UICollections>());
  lua_setglobal(vm.State(), "collection");
  vm.PushObject(page->Find("Des")->GetComponent<engine::Text>());
  lua_setglobal(vm.State(), "desText");
  // moved and log are globals on purpose: the handlers fill them during the drag and the second
  // script reads them. The comparison with desText checks that the collection hands out the same
  // object that was pushed directly.
  ASSERT_TRUE(luabind::testing::RunsOk(vm, R"(
    moved = 0
    log = {}
    assert(touch.isTouchAble == true)
    touch:SetBeginDragEvent(function(e) log[#log + 1] = "begin" end)
    touch:SetDragEvent(function(e) moved = moved + e.delta.y end)
    touch:SetEndDragEvent(function(e) log[#log + 1] = "end" end)
    local text = collection:GetComponent("text_des", TarnEngine.UI.Text)
    assert(text ~= nil and text == desText)
    assert(collection:GetComponent("bar", TarnEngine.UI.Text) == nil)
  )"));
  DragUp(40, 4);
  ASSERT_TRUE(luabind::testing::RunsOk(vm, R"(
    assert(table.concat(log, ",") == "begin,end", table.concat(log, ","))
    assert(moved > 0, tostring(moved))
    touch.isTouchAble = false
  )"));
  // The script's assignment has to reach the C++ field itself.
  EXPECT_FALSE(touch->isTouchAble);
}

TEST_F(UIControlsTest, BothAreInTheBindLists) {
  // Goes through the names reported as missing from the bind lists; neither of the two may be
  // among them. UICollections has no namespace, so its name stands alone.
  for (const auto& gap : Corvid::FindBindListGaps())
    for (const auto& name : gap.missing) {
      EXPECT_NE(name, "UICollections");
      EXPECT_NE(name, "LanternbrookUI.UIDragTouch");
    }
}

}  // namespace
