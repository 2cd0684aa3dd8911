// Raycasts across canvases, pointer dispatch through the input module, and
// the UI test driver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/ui_driver.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/mask.h"

namespace {

using engine::Canvas;
using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::UIDriver;

// Set only between the fixture's SetUp and TearDown, and the handlers below dereference it without
// a null check. Events may therefore be dispatched only while a test body or the set-up after that
// assignment is running.
std::vector<std::string>* g_log = nullptr;

// Records every pointer event it gets as "<object>.<event>".
class Recorder : public engine::UIBehaviour,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IInitializePotentialDragHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler,
                 public engine::IDropHandler,
                 public engine::IScrollHandler {
 public:
  // Replaces the object name as the log prefix when it is not empty; the flow tests leave it
  // empty, so object A logs as "A.down".
  std::string tag;
  // Gets one entry per drag event, in the same order as the "drag" lines in the log.
  std::vector<Vector2> deltas;
  void Log(const char* what) { g_log->push_back((tag.empty() ? GetSceneObject()->Name() : tag) + "." + what); }
  void OnPointerEnter(PointerEventData&) override { Log("enter"); }
  void OnPointerExit(PointerEventData&) override { Log("exit"); }
  void OnPointerDown(PointerEventData&) override { Log("down"); }
  void OnPointerUp(PointerEventData&) override { Log("up"); }
  void OnPointerClick(PointerEventData&) override { Log("click"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Log("potential"); }
  void OnBeginDrag(PointerEventData&) override { Log("begin"); }
  void OnDrag(PointerEventData& d) override {
    Log("drag");
    deltas.push_back(d.delta);
  }
  void OnEndDrag(PointerEventData&) override { Log("end"); }
  void OnDrop(PointerEventData&) override { Log("drop"); }
  // Only the sign of the vertical scroll is kept, so a zero or purely horizontal scroll is logged
  // as "scroll-".
  void OnScroll(PointerEventData& d) override { Log(d.scrollDelta.y > 0 ? "scroll+" : "scroll-"); }
};

// Clicks only.
class ClickOnly : public engine::UIBehaviour, public engine::IPointerClickHandler {
 public:
  // Has no fallback to the object name: several of these can sit on one object, and the tag is
  // what tells them apart in the log.
  std::string tag;
  void OnPointerClick(PointerEventData&) override { g_log->push_back(tag + ".click"); }
};

class UIDispatchTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    g_log = &log;
  }
  // The pointer is cleared before the base teardown, so nothing may deliver an event to a recorder
  // from there on.
  void TearDown() override {
    g_log = nullptr;
    EngineFixture::TearDown();
  }
  // Builds a canvas that can be hit: the raycaster is added to the same object, and images become
  // its children. The camera stays null for overlay canvases.
  SceneObject* MakeCanvas(const char* name, engine::RenderMode mode = engine::RenderMode::ScreenSpaceOverlay,
                          int order = 0, engine::Camera* cam = nullptr) {
    SceneObject* o = SceneObject::CreateUI(name);
    auto* c = o->AddComponent<Canvas>();
    c->set_renderMode(mode);
    c->set_sortingOrder(order);
    c->set_worldCamera(cam);
    o->AddComponent<engine::GraphicRaycaster>();
    return o;
  }
  // With the default position, images under one parent overlap completely, which the ordering
  // tests rely on. The parent may itself be an image, which gives nested graphics.
  SceneObject* MakeImage(SceneObject* parent, const char* name, Vector2 pos = {}, Vector2 size = {100, 100}) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    o->GetRectTransform()->SetSizeDelta(size);
    o->GetRectTransform()->SetAnchoredPosition(pos);
    o->AddComponent<engine::Image>();
    return o;
  }
  // Asks the event system directly, without the input module, and returns the names in the order
  // RaycastAll gives them, front first. It ticks before the raycast, so a test can change the
  // scene and call this straight away.
  std::vector<std::string> HitsAt(Vector2 p) {
    UIDriver::EnsureEventSystem();
    Tick();  // canvases sized
    PointerEventData data(engine::EventSystem::current());
    data.position = p;
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::current()->RaycastAll(data, results);
    std::vector<std::string> names;
    for (auto& r : results) names.push_back(r.gameObject->Name());
    return names;
  }
  engine::Camera* MakeCamera(const char* name, float depth) {
    auto* cam = SceneObject::Create(name)->AddComponent<engine::Camera>();
    cam->SetDepth(depth);
    return cam;
  }
  // GoogleTest builds a new fixture object for each test, so entries never carry over from one
  // test to the next.
  std::vector<std::string> log;
};

TEST_F(UIDispatchTest, RaycastOrderAcrossCanvases) {
  // Each image bears the name of its canvas, so a name in the hit list tells which canvas was hit.
  MakeImage(MakeCanvas("A"), "A");
  MakeImage(MakeCanvas("B", engine::RenderMode::ScreenSpaceOverlay, 5), "B");
  MakeImage(MakeCanvas("C", engine::RenderMode::ScreenSpaceCamera, 0, MakeCamera("CamC", 0)), "C");
  MakeImage(MakeCanvas("D", engine::RenderMode::ScreenSpaceCamera, 0, MakeCamera("CamD", 1)), "D");
  SceneObject* a = SceneObject::Find("A");
  Tick();  // canvases sized to the screen
  const Vector2 centre = UIDriver::CenterOf(a);
  // Overlay canvases come before camera canvases. Among overlays, sorting order 5 beats 0, so B
  // precedes A; C and D share sorting order 0, so camera depth 1 puts D ahead of C.
  EXPECT_EQ(HitsAt(centre), (std::vector<std::string>{"B", "A", "D", "C"}));
  // Off every image: nothing.
  EXPECT_TRUE(HitsAt(centre + Vector2{200, 0}).empty());
}

TEST_F(UIDispatchTest, RaycastFrontFirstWithGroupsAndMasks) {
  SceneObject* canvas = MakeCanvas("Canvas");
  SceneObject* x = MakeImage(canvas, "X");
  MakeImage(x, "Z");
  SceneObject* y = MakeImage(canvas, "Y");
  MakeImage(canvas, "NoTarget")->GetComponent<engine::Image>()->set_raycastTarget(false);
  Tick();
  const Vector2 c = UIDriver::CenterOf(x);
  // The later sibling Y is in front of X and its subtree, and the child Z is in front of its
  // parent X. NoTarget was created last but is missing because it is not a raycast target.
  EXPECT_EQ(HitsAt(c), (std::vector<std::string>{"Y", "Z", "X"}));

  // A group that does not block raycasts refuses its subtree; a group below
  // that ignores its parents lets its own subtree be hit again.
  auto* group = x->AddComponent<engine::CanvasGroup>();
  group->set_blocksRaycasts(false);
  // Y lies outside the group and would still be hit, so it is switched off to leave only X and Z
  // under test.
  y->SetActive(false);
  EXPECT_TRUE(HitsAt(c).empty());
  auto* inner = SceneObject::Find("Z")->AddComponent<engine::CanvasGroup>();
  inner->set_ignoreParentGroups(true);
  EXPECT_EQ(HitsAt(c), (std::vector<std::string>{"Z"}));
  // Lets X be hit again; otherwise the mask checks below would see only Z.
  group->set_blocksRaycasts(true);

  // A rect mask of 50 x 50 around the centre cuts hits outside it.
  x->AddComponent<engine::RectMask2D>()->rectTransform()->SetSizeDelta({50, 50});
  // The mask shares X's rect, so X itself shrinks to 50 while Z stays 100 wide. At an offset of 40
  // the point is inside Z (half width 50) but outside the mask (half width 25), so only the mask
  // can remove that hit.
  SceneObject::Find("Z")->GetRectTransform()->SetSizeDelta({100, 100});
  EXPECT_EQ(HitsAt(c), (std::vector<std::string>{"Z", "X"}));
  EXPECT_TRUE(HitsAt(c + Vector2{40, 0}).empty());
}

// Places two 100-wide images at -100 and 100, leaving a gap of 100 between them, each with a
// recorder. The log is cleared last, so a test sees only the events it causes itself.
class UIDispatchFlow : public UIDispatchTest {
 protected:
  void SetUp() override {
    UIDispatchTest::SetUp();
    SceneObject* canvas = MakeCanvas("Canvas");
    a = MakeImage(canvas, "A", {-100, 0});
    b = MakeImage(canvas, "B", {100, 0});
    ra = a->AddComponent<Recorder>();
    rb = b->AddComponent<Recorder>();
    UIDriver::EnsureEventSystem();
    Tick();
    log.clear();
  }
  SceneObject *a = nullptr, *b = nullptr;
  Recorder *ra = nullptr, *rb = nullptr;
  // Hands the driver the fixture's Tick, so that it can run frames while it plays out a gesture.
  UIDriver ui{[this] { Tick(); }};
};

TEST_F(UIDispatchFlow, ClickOnAnObject) {
  ui.Click(UIDriver::CenterOf(a));
  // The potential drag is announced on the press, even though no drag follows. There is no exit,
  // since the mouse still hovers over A afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.down", "A.potential", "A.up", "A.click"}));
}

TEST_F(UIDispatchFlow, PressOnOneReleaseOnAnotherGivesNoClick) {
  ui.Press(UIDriver::CenterOf(a));
  ui.MoveTo(UIDriver::CenterOf(b));
  ui.Release();
  // The move of 200 passes the drag threshold. Hover changes to B before the drag begins, yet
  // begin, drag, up and end all go to A, where the press landed. B gets only the enter and the
  // drop, and the drop comes before A's end.
  const std::vector<std::string> want = {"A.enter", "A.down", "A.potential", "A.exit",  "B.enter",
                                         "A.begin", "A.drag", "A.up",        "B.drop", "A.end"};
  EXPECT_EQ(log, want);
}

TEST_F(UIDispatchFlow, DragPastTheThresholdWithDeltas) {
  const Vector2 from = UIDriver::CenterOf(a);
  // Steps of 6: the threshold of 10 is passed at 12. The object handles both
  // the press and the drag, so the release over it still clicks.
  ui.Drag(from, from + Vector2{0, 24}, 4);
  std::vector<std::string> drags;
  for (auto& e : log)
    if (e == "A.begin" || e == "A.drag" || e == "A.end" || e == "A.click") drags.push_back(e);
  // After the first step the total is 6, so nothing is sent. The second reaches 12 and sends both
  // begin and drag; the steps to 18 and 24 send one drag each, which makes three. The click comes
  // before the end.
  EXPECT_EQ(drags, (std::vector<std::string>{"A.begin", "A.drag", "A.drag", "A.drag", "A.click", "A.end"}));
  ASSERT_EQ(ra->deltas.size(), 3u);
  // A delta covers one step and not the distance since the press, so even the first drag reports 6
  // rather than 12.
  for (Vector2 d : ra->deltas) EXPECT_EQ(d, (Vector2{0, 6}));
}

TEST_F(UIDispatchFlow, TwoHandlersOnOneObjectBothCalledInOrder) {
  auto* first = a->AddComponent<ClickOnly>();
  first->tag = "first";
  auto* second = a->AddComponent<ClickOnly>();
  second->tag = "second";
  auto* off = a->AddComponent<ClickOnly>();
  off->tag = "disabled";
  off->SetEnabled(false);
  ui.Click(UIDriver::CenterOf(a));
  std::vector<std::string> clicks;
  for (auto& e : log)
    if (e.find("click") != std::string::npos) clicks.push_back(e);
  // The recorder comes first because SetUp added it before the others; the disabled component is
  // skipped without stopping the rest.
  EXPECT_EQ(clicks, (std::vector<std::string>{"A.click", "first.click", "second.click"}));
}

TEST_F(UIDispatchFlow, ScrollReachesTheHandlerAbove) {
  // The child covers the centre of A but has no scroll handler, so the event has to climb to the
  // recorder on its parent.
  SceneObject* child = MakeImage(a, "Child", {}, {20, 20});
  (void)child;
  ui.Scroll(UIDriver::CenterOf(a), {0, 1});
  EXPECT_NE(std::find(log.begin(), log.end(), "A.scroll+"), log.end());
}

TEST_F(UIDispatchFlow, TouchesEnterOnPressAndLeaveOnRelease) {
  ui.set_touch(true);
  ui.Click(UIDriver::CenterOf(b));
  std::vector<std::string> touch;
  for (auto& e : log)
    if (e.rfind("B.", 0) == 0) touch.push_back(e);
  // Unlike the mouse click on A, a touch ends with an exit, because no pointer is left hovering
  // once it is released.
  EXPECT_EQ(touch, (std::vector<std::string>{"B.enter", "B.down", "B.potential", "B.up", "B.click", "B.exit"}));
}

TEST_F(UIDispatchFlow, NothingWhileTheEventSystemIsDisabled) {
  // Disabled only after SetUp has created it and ticked. The log must then stay empty, without
  // even an enter.
  engine::EventSystem::current()->SetEnabled(false);
  ui.Click(UIDriver::CenterOf(a));
  EXPECT_TRUE(log.empty());
}

}  // namespace

#include "platform/engine/ui/event_trigger.h"

namespace {

// Two entries of the same type both run, in the order they were added. The down entry was added
// between them but runs first, because the press is dispatched before the click.
TEST_F(UIDispatchFlow, EventTriggerRunsItsEntriesByType) {
  auto* trigger = a->AddComponent<engine::EventTrigger>();
  std::vector<std::string> seen;
  auto& click = trigger->Add(engine::EventTriggerType::PointerClick);
  using Listener = engine::CallbackList<engine::BaseEventData&>::DelegateType;
  // Only the addresses are used, to give each listener a key of its own; the values are never read
  // here.
  int keys[3];
  click.callback.Add(Listener::Keyed(&keys[0], [&](engine::BaseEventData&) { seen.push_back("click1"); }));
  auto& down = trigger->Add(engine::EventTriggerType::PointerDown);
  down.callback.Add(Listener::Keyed(&keys[1], [&](engine::BaseEventData& d) {
    // The callback receives the base event type, so the cast checks that a pointer event is really
    // passed through; "?" would make the comparison fail.
    seen.push_back(dynamic_cast<PointerEventData*>(&d) ? "down" : "?");
  }));
  trigger->Add(engine::EventTriggerType::PointerClick)
      .callback.Add(Listener::Keyed(&keys[2], [&](engine::BaseEventData&) { seen.push_back("click2"); }));
  ui.Click(UIDriver::CenterOf(a));
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "click1", "click2"}));
}

}  // namespace
