// Selectables through pointer and keys: visual states, clicks, toggle groups,
// slider and scrollbar drags, input fields, navigation, required components.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/input.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/ui_driver.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/controls.h"
#include "platform/engine/ui/default_controls.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"

namespace {

using engine::Button;
using engine::CanvasGroup;
using engine::EventSystem;
using engine::Image;
using engine::InputField;
using engine::Input;
using engine::KeyCode;
using engine::Navigation;
using engine::SceneObject;
using engine::Scrollbar;
using engine::Selectable;
using engine::Slider;
using engine::Toggle;
using engine::ToggleGroup;
using engine::Vector2;
using engine::testing::UIDriver;
using State = Selectable::SelectionState;

// The switch has no default, so a compiler can warn when an enumerator is left out; the final
// return answers values outside the enumeration.
const char* StateName(State s) {
  switch (s) {
    case State::Normal: return "normal";
    case State::Highlighted: return "highlighted";
    case State::Pressed: return "pressed";
    case State::Selected: return "selected";
    case State::Disabled: return "disabled";
  }
  return "?";
}

// A button that records each state it is asked to show.
class StateButton : public Button {
 public:
  std::vector<std::string> shown;

 protected:
  // The base runs first so that the tint is still applied. One entry is added per call, repeats
  // included, so an exact comparison of the list also proves that no state was shown twice in a
  // row without need.
  void DoStateTransition(SelectionState state, bool instant) override {
    Button::DoStateTransition(state, instant);
    shown.push_back(StateName(state));
  }
};

// Counts update-selected while it is the selection.
class UpdateCounter : public engine::UIBehaviour, public engine::IUpdateSelectedHandler {
 public:
  int updates = 0;
  void OnUpdateSelected(engine::BaseEventData&) override { ++updates; }
};

// Declares that it needs an image (which needs a renderer and a rect).
class NeedsImage : public engine::Behaviour {
 public:
  using RequiredComponents = engine::Requires<Image>;
};

// Gives each test a canvas with a raycaster and an event system. Tests act through the driver,
// which is handed the fixture's Tick to run frames with, so input takes the same path as in a
// running scene.
class UIControlsTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    canvas = SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    UIDriver::EnsureEventSystem();
    Tick();  // the canvas takes the screen's size
  }
  void TearDown() override {
    // Input is shared state: a key or button still held when a test ends early would otherwise
    // reach the next one.
    Input::ReleaseAll();
    EngineFixture::TearDown();
  }
  // Positions count from the centre of the parent, which is the canvas if none is given. The new
  // object has point anchors, so the size delta is its size.
  SceneObject* MakeObject(const char* name, Vector2 pos, Vector2 size, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::CreateUI(name, parent ? parent : canvas);
    o->GetRectTransform()->SetSizeDelta(size);
    o->GetRectTransform()->SetAnchoredPosition(pos);
    return o;
  }
  // Builds a control on an object with an image. The image serves as the target graphic, which
  // shows the tint and gives the pointer something to hit.
  template <class T = Button>
  T* MakeSelectable(const char* name, Vector2 pos = {}, Vector2 size = {100, 40}) {
    SceneObject* o = MakeObject(name, pos, size);
    auto* img = o->AddComponent<Image>();
    auto* s = o->AddComponent<T>();
    s->set_targetGraphic(img);
    return s;
  }
  // Stretches over its parent.
  static SceneObject* Stretch(SceneObject* o) {
    // With the anchors on the parent's corners, a size delta of zero means exactly the parent's
    // size, and the rect follows when the parent changes.
    auto* rt = o->GetRectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return o;
  }
  // A press or move point: the centre of `o` shifted by `d` pixels.
  static Vector2 At(const SceneObject* o, Vector2 d = {}) {
    Vector2 c = UIDriver::CenterOf(o);
    return {c.x + d.x, c.y + d.y};
  }
  SceneObject* selected() const { return EventSystem::current()->currentSelectedGameObject(); }
  void Key(KeyCode k) { ui.Key(k); }
  void Type(const char* text) { ui.Type(text); }

  SceneObject* canvas = nullptr;
  UIDriver ui{[this] { Tick(); }};
  // Only the address of this member matters: it is the key of the delegates the tests add. The
  // value is never read.
  int key = 0;
};

TEST_F(UIControlsTest, StatesFollowPointerSelectionAndInteractable) {
  auto* b = MakeSelectable<StateButton>("B");
  // Sits 200 px above the button, well clear of its 40 px height, and needs an image of its own to
  // take the pointer.
  SceneObject* away = MakeObject("Away", {0, 200}, {100, 40});
  away->AddComponent<Image>();
  auto* renderer = b->targetGraphic()->canvasRenderer();
  const engine::ColorBlock colors = b->colors();
  // Drops the transitions from setting the button up, so the list compared at the end starts with
  // the first step.
  b->shown.clear();

  struct Step {
    const char* what;
    std::function<void()> act;
    State state;
    engine::Color tint;
  };
  // Each step starts from the state the previous one left. After "interactable again" the button
  // is highlighted and not selected, because the pointer still rests on it and the press elsewhere
  // took the selection away.
  const std::vector<Step> steps = {
      {"hover", [&] { ui.MoveTo(At(b->GetSceneObject())); }, State::Highlighted, colors.highlightedColor},
      {"press", [&] { ui.Press(At(b->GetSceneObject())); }, State::Pressed, colors.pressedColor},
      {"release selects", [&] { ui.Release(); }, State::Selected, colors.selectedColor},
      {"leave keeps the selection", [&] { ui.MoveTo(At(away)); }, State::Selected, colors.selectedColor},
      {"a press elsewhere deselects", [&] { ui.Click(At(away)); }, State::Normal, colors.normalColor},
      {"back over it", [&] { ui.MoveTo(At(b->GetSceneObject())); }, State::Highlighted, colors.highlightedColor},
      {"not interactable", [&] { b->set_interactable(false); }, State::Disabled, colors.disabledColor},
      {"a press does nothing", [&] { ui.Click(At(b->GetSceneObject())); }, State::Disabled, colors.disabledColor},
      {"interactable again", [&] { b->set_interactable(true); }, State::Highlighted, colors.highlightedColor},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(b->currentSelectionState(), s.state);
    EXPECT_EQ(renderer->GetColor(), s.tint);
  }
  // Nine steps give seven entries: leaving while selected and clicking while disabled change no
  // state and so add nothing.
  EXPECT_EQ(b->shown, (std::vector<std::string>{"highlighted", "pressed", "selected", "normal", "highlighted",
                                                 "disabled", "highlighted"}));
  EXPECT_EQ(b->targetGraphic()->color(), engine::Color::White());  // the tint is the renderer's, not the graphic's
}

TEST_F(UIControlsTest, CanvasGroupsAboveDecideInteraction) {
  // The panel covers the canvas and only carries the outer group; the button is its child so that
  // the group lies above it.
  SceneObject* panel = Stretch(MakeObject("Panel", {}, {}));
  auto* outer = panel->AddComponent<CanvasGroup>();
  SceneObject* o = MakeObject("B", {}, {100, 40}, panel);
  auto* b = o->AddComponent<StateButton>();
  b->set_targetGraphic(o->AddComponent<Image>());
  Tick();
  b->shown.clear();

  // The button's own flag is not touched here: the group above is enough to disable it, and the
  // state changes at once, without a frame in between.
  outer->set_interactable(false);
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(b->currentSelectionState(), State::Disabled);
  int clicks = 0;
  b->onClick().AddListener(engine::Delegate<void()>::Keyed(&key, [&] { ++clicks; }));
  ui.Click(At(o));
  EXPECT_EQ(clicks, 0);

  // A group of its own that ignores the parents lets it be used again.
  auto* own = o->AddComponent<CanvasGroup>();
  // The new group is interactable by default and cuts off the panel's group, which is still
  // switched off.
  own->set_ignoreParentGroups(true);
  EXPECT_TRUE(b->IsInteractable());
  ui.Click(At(o));
  EXPECT_EQ(clicks, 1);
  // Ignoring the parents does not free the button from the group on its own object.
  own->set_interactable(false);
  EXPECT_EQ(b->currentSelectionState(), State::Disabled);
  // The first entry since the list was cleared comes from switching off the outer group.
  EXPECT_EQ(b->shown.front(), "disabled");
}

TEST_F(UIControlsTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  // The buttons are 100 wide and centred at -100 and 100, so 100 px lie free between them and a
  // point can only hit one.
  auto* a = MakeSelectable("A", {-100, 0});
  auto* b = MakeSelectable("B", {100, 0});
  std::vector<std::string> log;
  a->onClick().AddListener(engine::Delegate<void()>::Keyed(&key, [&] { log.push_back("a"); }));
  b->onClick().AddListener(engine::Delegate<void()>::Keyed(&key, [&] { log.push_back("b"); }));

  ui.Click(At(a->GetSceneObject()));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  ui.Press(At(a->GetSceneObject()));
  ui.MoveTo(At(b->GetSceneObject()));
  ui.Release();
  // Neither button fires: A got the press without the release, B the release without the press.
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(a->currentSelectionState(), State::Selected);  // the press selected it
  EXPECT_EQ(b->currentSelectionState(), State::Highlighted);

  // Submit presses the selection.
  Key(KeyCode::Return);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(a->currentSelectionState(), State::Selected);
}

TEST_F(UIControlsTest, SubmitShowsPressedForTheFadeDuration) {
  auto* b = MakeSelectable<StateButton>("B");
  b->Select();
  b->shown.clear();
  // Pressed directly and not through Key(), so the state can be read between the press and the
  // release.
  Input::PressKey(KeyCode::Return);
  Tick();
  EXPECT_EQ(b->shown, (std::vector<std::string>{"pressed"}));
  Input::ReleaseKey(KeyCode::Return);
  // The margin of 0.05 s carries the clock past the end of the fade whatever the frame steps add
  // up to. The button then returns to selected and not to normal, since submitting does not take
  // the selection away.
  TickSeconds(b->colors().fadeDuration + 0.05f);
  EXPECT_EQ(b->shown, (std::vector<std::string>{"pressed", "selected"}));
}

TEST_F(UIControlsTest, ToggleGroupKeepsOneOn) {
  SceneObject* panel = Stretch(MakeObject("Panel", {}, {}));
  auto* group = panel->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "T" + std::to_string(i);
    auto* t = MakeSelectable<Toggle>(name.c_str(), {-150.0f + 150.0f * static_cast<float>(i), 0});
    // The first toggle is on before it joins the group, and the others are off, so the group
    // starts in a valid state. The listeners come later, so this setup leaves no entries in the
    // log.
    t->SetIsOnWithoutNotify(i == 0);
    t->set_group(group);
    t->onValueChanged().AddListener(
        engine::Delegate<void(bool)>::Keyed(&key, [&log, name](bool on) { log.push_back(name + (on ? "+" : "-")); }));
    toggles.push_back(t);
  }
  // Shows the toggles as digits from left to right, so "010" means that only the middle one is on.
  auto on = [&] {
    std::string s;
    for (Toggle* t : toggles) s += t->isOn() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(on(), "100");

  ui.Click(At(toggles[1]->GetSceneObject()));
  EXPECT_EQ(on(), "010");
  // The toggle that was on reports going off before the new one reports going on, and each reports
  // once.
  EXPECT_EQ(log, (std::vector<std::string>{"T0-", "T1+"}));
  log.clear();
  ui.Click(At(toggles[1]->GetSceneObject()));  // the last one on stays on, silently
  EXPECT_EQ(on(), "010");
  EXPECT_TRUE(log.empty());

  group->set_allowSwitchOff(true);
  ui.Click(At(toggles[1]->GetSceneObject()));
  EXPECT_EQ(on(), "000");
  // With switching off allowed, a click on the last toggle that is on turns it off and raises its
  // event.
  EXPECT_EQ(log, (std::vector<std::string>{"T1-"}));
  toggles[2]->set_isOn(true);
  EXPECT_EQ(group->GetFirstActiveToggle(), toggles[2]);
  group->SetAllTogglesOff(false);
  EXPECT_FALSE(group->AnyTogglesOn());

  // Without the switch-off, a group with none on turns its first on.
  group->set_allowSwitchOff(false);
  // Nothing is on at this point, and the group now has to have one on; it picks T0, the first of
  // the three.
  group->EnsureValidState();
  EXPECT_EQ(on(), "100");
  // Submit flips the selected toggle.
  toggles[2]->Select();
  Key(KeyCode::Return);
  // Submitting goes through the group like a click does: turning on T2 turns T0 off.
  EXPECT_EQ(on(), "001");
}

// A slider or scrollbar with an area stretched over it and a handle in the area.
struct Bar {
  SceneObject* root;
  engine::RectTransform* fill;
  engine::RectTransform* handle;
};

TEST_F(UIControlsTest, SliderPressAndDragSetTheValueAlongItsDirection) {
  struct Case {
    Slider::Direction dir;
    float min, max;
    bool whole;
    float press;     // fraction along the bar, left or bottom first
    // The fraction is turned round for a reversed direction, scaled to the range and then rounded
    // if whole. RightToLeft from -5 to 5 pressed at 0.14: 1 - 0.14 = 0.86, times 10 minus 5 is
    // 3.6, rounded to 4. LeftToRight from 0 to 10 pressed at 0.33 gives 3.3, rounded to 3.
    float expected;  // value
  };
  const Case cases[] = {
      {Slider::Direction::LeftToRight, 0, 1, false, 0.25f, 0.25f},
      {Slider::Direction::RightToLeft, 0, 1, false, 0.25f, 0.75f},
      {Slider::Direction::BottomToTop, 0, 1, false, 0.25f, 0.25f},
      {Slider::Direction::TopToBottom, 0, 1, false, 0.25f, 0.75f},
      {Slider::Direction::LeftToRight, 0, 10, true, 0.33f, 3.0f},
      {Slider::Direction::RightToLeft, -5, 5, true, 0.14f, 4.0f},
      {Slider::Direction::LeftToRight, 10, 20, false, 0.9f, 19.0f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const bool horizontal = c.dir == Slider::Direction::LeftToRight || c.dir == Slider::Direction::RightToLeft;
    // The bar is 200 px long on either axis, so one formula below turns a fraction into pixels.
    const Vector2 size = horizontal ? Vector2{200, 20} : Vector2{20, 200};
    SceneObject* o = MakeObject(("S" + std::to_string(n++)).c_str(), {}, size);
    auto* s = o->AddComponent<Slider>();
    s->set_targetGraphic(o->AddComponent<Image>());  // the slider's own body takes the hits
    SceneObject* fill_area = Stretch(MakeObject("Fill Area", {}, {}, o));
    auto* fill = Stretch(MakeObject("Fill", {}, {}, fill_area))->GetRectTransform();
    SceneObject* handle_area = Stretch(MakeObject("Handle Area", {}, {}, o));
    auto* handle = MakeObject("Handle", {}, {20, 20}, handle_area)->GetRectTransform();
    // Direction, range and rounding are set before the listener is added, so a value moved by the
    // new range, such as to a minimum of 10, is not counted in seen.
    s->set_direction(c.dir);
    s->set_minValue(c.min);
    s->set_maxValue(c.max);
    s->set_wholeNumbers(c.whole);
    s->set_fillRect(fill);
    s->set_handleRect(handle);
    std::vector<float> seen;
    s->onValueChanged().AddListener(engine::Delegate<void(float)>::Keyed(&key, [&](float v) { seen.push_back(v); }));
    // Distance from the centre of the bar: a fraction of 0.25 is (0.25 - 0.5) * 200 = -50 px.
    const float along = (c.press - 0.5f) * 200.0f;
    ui.Click(At(o, horizontal ? Vector2{along, 0} : Vector2{0, along}));
    EXPECT_NEAR(s->value(), c.expected, 1e-4f);
    // One click gives one event: the press sets the value and the release does not report it
    // again.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], c.expected, 1e-4f);
    // The handle sits at the value; the fill reaches it from the start side.
    const float nv = s->normalizedValue();
    // Anchors count from the left or the bottom, so a reversed slider has its handle at 1 - nv: a
    // value of 0.75 puts it at 0.25.
    const float at = (c.dir == Slider::Direction::RightToLeft || c.dir == Slider::Direction::TopToBottom) ? 1 - nv : nv;
    const int axis = horizontal ? 0 : 1;
    EXPECT_NEAR(axis == 0 ? handle->AnchorMin().x : handle->AnchorMin().y, at, 1e-5f);
    EXPECT_NEAR(axis == 0 ? handle->AnchorMax().x : handle->AnchorMax().y, at, 1e-5f);
    // Tells forward from reversed directions by the position alone. That works as long as no
    // reversed case ends at 0.5, where both positions are the same.
    if (at == nv)
      EXPECT_NEAR(axis == 0 ? fill->AnchorMax().x : fill->AnchorMax().y, nv, 1e-5f);
    else
      EXPECT_NEAR(axis == 0 ? fill->AnchorMin().x : fill->AnchorMin().y, 1 - nv, 1e-5f);
    // The next slider is made in the same place, so this one must stop taking hits.
    o->SetActive(false);
  }
}

TEST_F(UIControlsTest, SliderDragKeepsTheGrabOffsetOnTheHandle) {
  SceneObject* o = MakeObject("S", {}, {200, 20});
  auto* s = o->AddComponent<Slider>();
  s->set_targetGraphic(o->AddComponent<Image>());
  SceneObject* handle_area = Stretch(MakeObject("Handle Area", {}, {}, o));
  SceneObject* handle = MakeObject("Handle", {}, {20, 20}, handle_area);
  handle->AddComponent<Image>();
  s->set_handleRect(handle->GetRectTransform());
  // In the middle of the range the handle's centre lies on the bar's centre, which keeps the
  // arithmetic below simple.
  s->set_value(0.5f);
  Tick();
  // Grab 5 px right of the handle's centre and drag 20 px further: the value moves by 20 px.
  ui.Drag(At(handle, {5, 0}), At(handle, {25, 0}), 4);
  // 20 px of 200 are 0.1, so 0.5 becomes 0.6. Had the handle's centre jumped to the pointer, 25 px
  // from the middle, the result would be 0.625.
  EXPECT_NEAR(s->value(), 0.6f, 1e-5f);

  s->set_interactable(false);
  // The drag starts far from the handle, at about 0.05 along the bar, so a slider that still
  // listened would show it clearly.
  ui.Drag(At(o, {-90, 0}), At(o, {-80, 0}), 2);
  EXPECT_NEAR(s->value(), 0.6f, 1e-5f);
}

TEST_F(UIControlsTest, ScrollbarDragAndPaging) {
  SceneObject* o = MakeObject("Bar", {}, {200, 20});
  auto* bar = o->AddComponent<Scrollbar>();
  bar->set_targetGraphic(o->AddComponent<Image>());
  SceneObject* area = Stretch(MakeObject("Sliding Area", {}, {}, o));
  SceneObject* handle = Stretch(MakeObject("Handle", {}, {}, area));
  handle->AddComponent<Image>();
  bar->set_size(0.2f);
  bar->set_handleRect(handle->GetRectTransform());
  // At value 0 the handle lies at the start of the bar, so its far anchor equals its size.
  EXPECT_FLOAT_EQ(handle->GetRectTransform()->AnchorMax().x, 0.2f);
  std::vector<float> seen;
  bar->onValueChanged().AddListener(engine::Delegate<void(float)>::Keyed(&key, [&](float v) { seen.push_back(v); }));
  Tick();

  // The handle's corner moves 80 of the 160 px it can travel.
  ui.Drag(At(handle), At(handle, {80, 0}), 4);
  // A handle of 0.2 takes 40 of the 200 px and can travel the other 160, so 80 px are half of the
  // range.
  EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
  // The near anchor is the value times the free part: 0.5 * (1 - 0.2) = 0.4.
  EXPECT_NEAR(handle->GetRectTransform()->AnchorMin().x, 0.4f, 1e-5f);
  EXPECT_NEAR(seen.back(), 0.5f, 1e-5f);

  // A press beside the handle pages towards the pointer once per frame while held.
  ui.Press(At(o, {-95, 0}));
  EXPECT_NEAR(bar->value(), 0.3f, 1e-5f);
  Tick();
  EXPECT_NEAR(bar->value(), 0.1f, 1e-5f);
  ui.Release();
  // Several frames without the button show that paging has stopped; one more page would have taken
  // the value to 0.
  Tick(3);
  EXPECT_NEAR(bar->value(), 0.1f, 1e-5f);

  // Steps snap, and the direction flips the reading.
  bar->set_numberOfSteps(3);
  // Three steps allow 0, 0.5 and 1, and 0.1 is nearest to 0. Setting the number of steps snaps the
  // value at once.
  EXPECT_FLOAT_EQ(bar->value(), 0.0f);
  // Zero steps switch the snapping off, so the 0.25 set below is kept as it is.
  bar->set_numberOfSteps(0);
  bar->set_direction(Scrollbar::Direction::RightToLeft);
  bar->set_value(0.25f);
  EXPECT_NEAR(handle->GetRectTransform()->AnchorMax().x, 0.8f, 1e-5f);  // 1 - 0.25 * 0.8
}

TEST_F(UIControlsTest, InputFieldTypingLimitAndEndEdit) {
  auto* field = MakeSelectable<InputField>("Field", {}, {200, 40});
  auto* label = MakeObject("Text", {}, {200, 40}, field->GetSceneObject())->AddComponent<engine::Text>();
  // The text covers the whole field; if it took the pointer, the clicks meant for the field would
  // land on it first.
  label->set_raycastTarget(false);
  auto* placeholder = MakeObject("Placeholder", {}, {200, 40}, field->GetSceneObject())->AddComponent<engine::Text>();
  placeholder->set_raycastTarget(false);
  field->set_textComponent(label);
  field->set_placeholder(placeholder);
  field->set_characterLimit(4);
  std::vector<std::string> changes, ends;
  field->onValueChanged().AddListener(
      engine::Delegate<void(std::string)>::Keyed(&key, [&](std::string s) { changes.push_back(s); }));
  field->onEndEdit().AddListener(engine::Delegate<void(std::string)>::Keyed(&key, [&](std::string s) { ends.push_back(s); }));
  // The placeholder shows while the text is empty and is disabled once there is some.
  EXPECT_TRUE(placeholder->IsActiveAndEnabled());

  Type("ab");
  EXPECT_EQ(field->text(), "");  // not focused: typing goes nowhere
  ui.Click(At(field->GetSceneObject()));
  EXPECT_TRUE(field->isFocused());
  Type("ab1xyz");
  EXPECT_EQ(field->text(), "ab1x");
  // One event per accepted character. The y and z beyond the limit of 4 are dropped without an
  // event.
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "ab1", "ab1x"}));
  EXPECT_EQ(label->text(), "ab1x");
  EXPECT_FALSE(placeholder->IsActiveAndEnabled());
  // Backspaces take characters off the end: "ab1x" becomes "ab".
  Type("\b\b");
  EXPECT_EQ(field->text(), "ab");
  // Arrow keys edit nothing and move no selection while focused.
  Key(KeyCode::RightArrow);
  EXPECT_EQ(selected(), field->GetSceneObject());
  // In a single-line field a newline ends the edit and is not added to the text.
  Type("\n");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));
  Type("zz");
  EXPECT_EQ(field->text(), "ab");

  // Escape ends the edit with the text it had when focused.
  field->DeactivateInputField();
  ui.Click(At(canvas, {0, 300}));  // deselect
  // The field is selected anew after the click on the empty canvas; the text it has now, "ab", is
  // what Escape goes back to.
  ui.Click(At(field->GetSceneObject()));
  Type("q");
  EXPECT_EQ(field->text(), "abq");
  Key(KeyCode::Escape);
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(ends, (std::vector<std::string>{"ab", "ab"}));

  // Deselecting ends the edit too.
  ui.Click(At(field->GetSceneObject()));
  Type("c");
  // The click hits no control and clears the selection. Unlike Escape, this keeps what was typed,
  // so the end event carries "abc".
  ui.Click(At(canvas, {0, 300}));
  EXPECT_EQ(ends.back(), "abc");
  EXPECT_FALSE(field->isFocused());
}

TEST_F(UIControlsTest, InputFieldContentTypesFilterWhatIsTyped) {
  // Filters look at each character and at what stands before it. "-12a-3.4" as an integer keeps
  // only the leading minus and the digits; "1.2.3-" as a decimal keeps the first dot; the address
  // loses its doubled dot and second @. In the password, \xc3\xa4 is one character of two bytes,
  // so four asterisks are shown and not five. A newline in the standard case ends the edit.
  struct Case {
    InputField::ContentType type;
    const char* typed;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {InputField::ContentType::Standard, "a b\n", "a b", "a b"},
      {InputField::ContentType::IntegerNumber, "-12a-3.4", "-1234", "-1234"},
      {InputField::ContentType::DecimalNumber, "1.2.3-", "1.23", "1.23"},
      {InputField::ContentType::Alphanumeric, "a_b 9!", "ab9", "ab9"},
      {InputField::ContentType::Name, "jOHN  smith", "John Smith", "John Smith"},
      {InputField::ContentType::EmailAddress, "a..b@c@d", "a.b@cd", "a.b@cd"},
      {InputField::ContentType::Password, "p\xc3\xa4ss", "p\xc3\xa4ss", "****"},
      {InputField::ContentType::Pin, "12x3", "123", "***"},
  };
  auto* field = MakeSelectable<InputField>("Field", {}, {200, 40});
  auto* label = MakeObject("Text", {}, {200, 40}, field->GetSceneObject())->AddComponent<engine::Text>();
  label->set_raycastTarget(false);
  field->set_textComponent(label);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field->set_contentType(c.type);
    // The text of the case before is removed without an event, so each case types into an empty
    // field.
    field->SetTextWithoutNotify("");
    field->ActivateInputField();
    field->Select();
    Type(c.typed);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(label->text(), c.shown);
    // Leaves the edit so that the next content type is set on a field that is not focused.
    field->DeactivateInputField();
  }
}

TEST_F(UIControlsTest, InputFieldSetTextLimitsAndNeverSplitsACharacter) {
  auto* field = MakeSelectable<InputField>("Field", {}, {200, 40});
  std::vector<std::string> changes;
  field->onValueChanged().AddListener(
      engine::Delegate<void(std::string)>::Keyed(&key, [&](std::string s) { changes.push_back(s); }));
  field->set_text("one\ntwo");
  // The limit and the line type hold for text set from code as well as for typed text.
  EXPECT_EQ(field->text(), "onetwo");  // single line
  field->set_characterLimit(3);
  // Lowering the limit cuts the present text at once, and that counts as a change with its own
  // event.
  EXPECT_EQ(field->text(), "one");
  field->set_text("one");  // unchanged: no event
  EXPECT_EQ(changes, (std::vector<std::string>{"onetwo", "one"}));
  // U+1F600 takes two UTF-16 units: it does not fit after two characters.
  field->set_text("ab\xF0\x9F\x98\x80");
  // With a limit of 3 one unit is left after "ab". Half of the pair would be no character, so the
  // whole of it is dropped.
  EXPECT_EQ(field->text(), "ab");
  field->set_characterLimit(4);
  field->set_text("ab\xF0\x9F\x98\x80z");
  // Now 2 + 2 units fill the limit of 4 exactly, and the z is cut.
  EXPECT_EQ(field->text(), "ab\xF0\x9F\x98\x80");
  field->set_lineType(InputField::LineType::MultiLineNewline);
  // A limit of 0 means no limit, so three characters pass where 0 taken as a length would leave
  // none.
  field->set_characterLimit(0);
  field->set_text("a\nb");
  EXPECT_EQ(field->text(), "a\nb");
}

TEST_F(UIControlsTest, NavigationTable) {
  // A 3 x 3 grid, 150 px apart; the middle is m.
  Button* grid[3][3];
  const char* names[3][3] = {{"tl", "t", "tr"}, {"l", "m", "r"}, {"bl", "b", "br"}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      grid[row][col] = MakeSelectable(names[row][col], {150.0f * static_cast<float>(col - 1), 150.0f * static_cast<float>(1 - row)});
  Button* m = grid[1][1];
  // Stands a dash in for no target, so that the expected names can be compared as text.
  auto name = [](Selectable* s) { return s ? s->GetSceneObject()->Name() : std::string("-"); };
  // Changes the mode and the wrap flag on a copy and writes it back, as the setting is handed over
  // as a whole. Without the third argument wrapping is switched off.
  auto set_mode = [](Selectable* s, Navigation::Mode mode, bool wrap = false) {
    Navigation n = s->navigation();
    n.mode = mode;
    n.wrapAround = wrap;
    s->set_navigation(n);
  };
  struct Case {
    const char* what;
    std::function<void()> setup;
    Selectable* from;
    const char* left;
    const char* right;
    const char* up;
    const char* down;
  };
  // The setups run in order and are not undone between cases, so a case that needs the grid as it
  // was has to restore it first. From the corner tl nothing lies to the left or above, while t and
  // l are the nearest on the other sides.
  const Case cases[] = {
      {"automatic", [] {}, m, "l", "r", "t", "b"},
      {"from a corner", [] {}, grid[0][0], "-", "t", "-", "l"},
      {"horizontal only", [&] { set_mode(m, Navigation::Mode::Horizontal); }, m, "l", "r", "-", "-"},
      {"vertical only", [&] { set_mode(m, Navigation::Mode::Vertical); }, m, "-", "-", "t", "b"},
      {"none", [&] { set_mode(m, Navigation::Mode::None); }, m, "-", "-", "-", "-"},
      {"skips a target without navigation", [&] {
         set_mode(m, Navigation::Mode::Automatic);
         // Once r is no target, tr and br are equally far to the right of m, and tr wins as it was
         // enabled first.
         set_mode(grid[1][2], Navigation::Mode::None);
       }, m, "l", "tr", "t", "b"},  // the nearest of equals comes first in enabling order
      {"skips a target not interactable", [&] {
         set_mode(grid[1][2], Navigation::Mode::Automatic);
         // The same tie on the left: without l the choice is between tl and bl, and tl was enabled
         // first.
         grid[1][0]->set_interactable(false);
       }, m, "tl", "r", "t", "b"},
      {"explicit", [&] {
         // Brings l back, which the last case starts from.
         grid[1][0]->set_interactable(true);
         Navigation n;
         n.mode = Navigation::Mode::Explicit;
         // An explicit target is taken as given, wherever it lies: br is to the lower right and
         // still answers for left. Directions without a target find nothing, although there are
         // buttons there.
         n.selectOnLeft = engine::Ref<Selectable>(grid[2][2]);
         n.selectOnUp = engine::Ref<Selectable>(grid[0][0]);
         m->set_navigation(n);
       }, m, "br", "-", "tl", "-"},
      {"wrap around a row", [&] {
         // The step of 2 hides the top and the bottom row, so only l, m and r are left. From l,
         // going left wraps round to r at the far end, and going right still finds m.
         for (int row = 0; row < 3; row += 2)
           for (int col = 0; col < 3; ++col) grid[row][col]->GetSceneObject()->SetActive(false);
         set_mode(grid[1][0], Navigation::Mode::Horizontal, true);
       }, grid[1][0], "r", "m", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    EXPECT_EQ(name(c.from->FindSelectableOnLeft()), c.left);
    EXPECT_EQ(name(c.from->FindSelectableOnRight()), c.right);
    EXPECT_EQ(name(c.from->FindSelectableOnUp()), c.up);
    EXPECT_EQ(name(c.from->FindSelectableOnDown()), c.down);
  }
}

TEST_F(UIControlsTest, KeysMoveTheSelectionWithRepeat) {
  Button* row[4];
  const char* names[4] = {"a", "b", "c", "d"};
  // The buttons stand in a row 150 px apart, from -300 to 150, so that only left and right lead to
  // a neighbour.
  for (int i = 0; i < 4; ++i) row[i] = MakeSelectable(names[i], {-300.0f + 150.0f * static_cast<float>(i), 0});
  EventSystem::current()->SetSelectedGameObject(row[0]->GetSceneObject());
  EXPECT_EQ(row[0]->currentSelectionState(), State::Selected);

  Key(KeyCode::RightArrow);
  EXPECT_EQ(selected(), row[1]->GetSceneObject());
  EXPECT_EQ(row[0]->currentSelectionState(), State::Normal);
  Key(KeyCode::A);  // the other key of the axis
  EXPECT_EQ(selected(), row[0]->GetSceneObject());

  // Held: one step at once, the next after the repeat delay, then ten a second.
  Input::PressKey(KeyCode::RightArrow);
  Tick();
  EXPECT_EQ(selected(), row[1]->GetSceneObject());
  // After 0.45 s the repeat delay has not passed, and at about 0.55 s it has, with one step taken.
  // The next 0.12 s are enough for another repeat at 0.1 s, which ends on the last button.
  TickSeconds(0.45f);
  EXPECT_EQ(selected(), row[1]->GetSceneObject());
  TickSeconds(0.1f);
  EXPECT_EQ(selected(), row[2]->GetSceneObject());
  TickSeconds(0.12f);
  EXPECT_EQ(selected(), row[3]->GetSceneObject());
  Input::ReleaseKey(KeyCode::RightArrow);
  Tick();

  // A horizontal slider takes left and right for its value.
  SceneObject* o = MakeObject("S", {0, -150}, {200, 20});
  auto* s = o->AddComponent<Slider>();
  s->set_maxValue(10);
  s->set_wholeNumbers(true);
  s->Select();
  Key(KeyCode::RightArrow);
  Key(KeyCode::RightArrow);
  // Whole numbers make one key press worth 1, so two presses give 2.
  EXPECT_FLOAT_EQ(s->value(), 2.0f);
  Key(KeyCode::UpArrow);
  // Up is off the slider's axis and moves the selection away; the value is left alone.
  EXPECT_NE(selected(), o);

  // No navigation events while they are off.
  s->Select();
  EventSystem::current()->set_sendNavigationEvents(false);
  Key(KeyCode::RightArrow);
  // The slider is selected again, so the right key would have made it 3 if the event had been
  // sent.
  EXPECT_FLOAT_EQ(s->value(), 2.0f);
}

// Arrow keys step a slider's or scrollbar's value along its own axis, the
// direction deciding which key raises it; the other axis navigates.
TEST_F(UIControlsTest, ArrowKeysStepValuesByDirection) {
  struct Case {
    Slider::Direction dir;
    KeyCode key;
    float slider, bar;  // values after one press from the middle
  };
  // From the middle, the slider goes from 5 by a step of 1 to 6 or 4. The scrollbar's five steps
  // lie 0.25 apart, so it goes from 0.5 to 0.75 or 0.25. In a reversed direction the same key
  // lowers the value.
  const Case cases[] = {
      {Slider::Direction::LeftToRight, KeyCode::RightArrow, 6.0f, 0.75f},
      {Slider::Direction::LeftToRight, KeyCode::LeftArrow, 4.0f, 0.25f},
      {Slider::Direction::RightToLeft, KeyCode::RightArrow, 4.0f, 0.25f},
      {Slider::Direction::BottomToTop, KeyCode::UpArrow, 6.0f, 0.75f},
      {Slider::Direction::BottomToTop, KeyCode::DownArrow, 4.0f, 0.25f},
      {Slider::Direction::TopToBottom, KeyCode::UpArrow, 4.0f, 0.25f},
      {Slider::Direction::LeftToRight, KeyCode::UpArrow, 5.0f, 0.5f},  // off its axis: navigates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    SceneObject* so = MakeObject("S", {0, 0}, {200, 200});
    auto* slider = so->AddComponent<Slider>();
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    slider->set_direction(c.dir);
    slider->set_value(5);
    slider->Select();
    Key(c.key);
    EXPECT_FLOAT_EQ(slider->value(), c.slider);
    SceneObject* bo = MakeObject("B", {0, 0}, {200, 200});
    auto* bar = bo->AddComponent<Scrollbar>();
    bar->set_numberOfSteps(5);
    // The cast relies on both direction enumerations listing their values in the same order.
    bar->set_direction(static_cast<Scrollbar::Direction>(c.dir));
    bar->set_value(0.5f);
    bar->Select();
    Key(c.key);
    EXPECT_FLOAT_EQ(bar->value(), c.bar);
    // Both controls are removed so that the next case's keys find no leftover neighbour to move
    // to.
    engine::DestroyImmediate(so);
    engine::DestroyImmediate(bo);
    Tick();
  }
}

TEST_F(UIControlsTest, TheSelectionHearsUpdateSelectedEachFrame) {
  SceneObject* o = MakeObject("O", {}, {10, 10});
  auto* counter = o->AddComponent<UpdateCounter>();
  // Frames before the selection must not count, which shows that the event goes to the selected
  // object only.
  Tick(2);
  EXPECT_EQ(counter->updates, 0);
  EventSystem::current()->SetSelectedGameObject(o);
  Tick(3);
  // Exactly one event per frame: three frames, three updates.
  EXPECT_EQ(counter->updates, 3);
  EventSystem::current()->SetSelectedGameObject(nullptr);
  Tick();
  EXPECT_EQ(counter->updates, 3);
}

TEST_F(UIControlsTest, RequiredComponentsAreAddedFirst) {
  SceneObject* ui_object = SceneObject::CreateUI("Img", canvas);
  ui_object->AddComponent<Image>();
  // The rect transform is at 0, the renderer that the image asks for at 1 and the image last: a
  // required component is there before the one that needs it.
  ASSERT_EQ(ui_object->ComponentCount(), 3);
  EXPECT_NE(dynamic_cast<engine::CanvasRenderer*>(ui_object->GetComponentAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<Image*>(ui_object->GetComponentAt(2)), nullptr);
  ui_object->AddComponent<engine::RawImage>();  // the renderer is there already
  EXPECT_EQ(ui_object->GetComponents<engine::CanvasRenderer>().size(), 1u);

  // A plain object gets a rect transform in place of its transform.
  SceneObject* parent = SceneObject::Create("Parent");
  // First and Last stand on either side of the plain object, so its slot of 1 tells whether the
  // replacement kept its place among the siblings.
  SceneObject::Create("First", parent);
  SceneObject* plain = SceneObject::Create("Plain", parent);
  SceneObject* child = SceneObject::Create("Child", plain);
  SceneObject::Create("Last", parent);
  plain->GetTransform()->SetLocalPosition({1, 2, 3});
  ASSERT_EQ(plain->GetRectTransform(), nullptr);
  // One call sets off a chain: the component needs an image, the image a renderer and a rect. The
  // old transform is replaced on the way, so the new one is fetched afterwards and no earlier
  // pointer is used.
  plain->AddComponent<NeedsImage>();
  engine::RectTransform* rt = plain->GetRectTransform();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->Parent(), parent->GetTransform());
  EXPECT_EQ(rt->GetSiblingIndex(), 1);
  ASSERT_EQ(rt->ChildCount(), 1);
  EXPECT_EQ(rt->GetChild(0)->GetSceneObject(), child);
  // Links are checked from both ends: the new transform lists the child, and the child points to
  // the new transform.
  EXPECT_EQ(child->GetTransform()->Parent(), rt);
  EXPECT_EQ(rt->LocalPosition(), (engine::Vector3{1, 2, 3}));
  ASSERT_EQ(plain->ComponentCount(), 4);  // rect transform, renderer, image, the component
  EXPECT_NE(plain->GetComponent<Image>(), nullptr);
  EXPECT_NE(dynamic_cast<NeedsImage*>(plain->GetComponentAt(3)), nullptr);

  // Selectables need a rect too.
  SceneObject* bare = SceneObject::Create("Bare");
  bare->AddComponent<Toggle>();
  EXPECT_NE(bare->GetRectTransform(), nullptr);
}

TEST_F(UIControlsTest, ControlsCopyWithTheirRecordsAndReferences) {
  SceneObject* panel = Stretch(MakeObject("Panel", {}, {}));
  auto* a = MakeSelectable("A");
  auto* b = MakeSelectable("B", {150, 0});
  // Only what lies under the panel is copied with it, so both buttons have to be moved there.
  a->GetTransform()->SetParent(panel->GetTransform());
  b->GetTransform()->SetParent(panel->GetTransform());
  engine::ColorBlock colors;
  colors.pressedColor = engine::Color::Red();
  colors.fadeDuration = 0.25f;
  a->set_colors(colors);
  a->set_transition(Selectable::Transition::SpriteSwap);
  Navigation nav;
  nav.mode = Navigation::Mode::Explicit;
  // The target lies inside the copied tree, so the copy must point to its own B. A plain copy of
  // the reference would lead back to the original.
  nav.selectOnRight = engine::Ref<Selectable>(b);
  a->set_navigation(nav);
  auto* group = panel->AddComponent<ToggleGroup>();
  group->set_allowSwitchOff(true);
  SceneObject* t = MakeObject("T", {}, {10, 10}, panel);
  // The group sits on the panel itself, so this reference leads from a child up to the root of
  // what is copied.
  t->AddComponent<Toggle>()->set_group(group);
  SceneObject* f = MakeObject("F", {}, {10, 10}, panel);
  auto* field = f->AddComponent<InputField>();
  field->set_contentType(InputField::ContentType::Pin);
  field->set_characterLimit(6);
  field->set_text("1234");

  SceneObject* copy = engine::Instantiate(*panel);
  auto* ca = copy->GetTransform()->Find("A")->GetSceneObject()->GetComponent<Button>();
  auto* cb = copy->GetTransform()->Find("B")->GetSceneObject()->GetComponent<Button>();
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->colors(), colors);
  EXPECT_EQ(ca->transition(), Selectable::Transition::SpriteSwap);
  EXPECT_EQ(ca->navigation().mode, Navigation::Mode::Explicit);
  EXPECT_EQ(ca->navigation().selectOnRight.Get(), cb);  // the copy's own B
  EXPECT_EQ(ca->FindSelectableOnRight(), cb);
  auto* ct = copy->GetTransform()->Find("T")->GetSceneObject()->GetComponent<Toggle>();
  EXPECT_EQ(ct->group(), copy->GetComponent<ToggleGroup>());
  EXPECT_TRUE(ct->group()->allowSwitchOff());
  auto* cf = copy->GetTransform()->Find("F")->GetSceneObject()->GetComponent<InputField>();
  EXPECT_EQ(cf->text(), "1234");
  EXPECT_EQ(cf->characterLimit(), 6);
  EXPECT_EQ(cf->contentType(), InputField::ContentType::Pin);
  // The validation was never set directly: it follows from the Pin content type, and the copy has
  // to show it too.
  EXPECT_EQ(cf->characterValidation(), InputField::CharacterValidation::Integer);

  // A plus sign in a registered name marks a type nested in another, so these names have to be
  // looked up with it and not with a dot.
  for (const char* name : {"TarnEngine.UI.Selectable", "TarnEngine.UI.ColorBlock", "TarnEngine.UI.Navigation",
                           "TarnEngine.UI.Navigation+Mode", "TarnEngine.UI.Selectable+Transition",
                           "TarnEngine.UI.ToggleGroup", "TarnEngine.UI.InputField", "TarnEngine.UI.InputField+ContentType",
                           "TarnEngine.EventSystems.AxisEventData", "TarnEngine.EventSystems.MoveDirection"})
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

TEST_F(UIControlsTest, DefaultButtonClicks) {
  SceneObject* o = engine::DefaultControls::CreateButton();
  // The control is created without a parent. Passing false keeps its local placement, so its
  // layout is taken relative to the canvas.
  o->GetTransform()->SetParent(canvas->GetTransform(), false);
  EXPECT_EQ(o->Name(), "Button");
  auto* b = o->GetComponent<Button>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->targetGraphic(), o->GetComponent<Image>());
  EXPECT_EQ(o->GetComponent<Image>()->type(), Image::Type::Sliced);
  auto* label = o->GetTransform()->Find("Text")->GetSceneObject()->GetComponent<engine::Text>();
  EXPECT_EQ(label->text(), "Button");
  int clicks = 0;
  b->onClick().AddListener(engine::Delegate<void()>::Keyed(&key, [&] { ++clicks; }));
  // A frame passes before the click, so the new button is laid out on the canvas when its centre
  // is read.
  Tick();
  ui.Click(At(o));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
