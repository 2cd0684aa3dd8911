// Scroll views: normalized positions both ways, a drag, inertia and the
// elastic return on a fixed time step, scroll wheels and bound scrollbars.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/ui_driver.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/scroll_rect.h"

namespace {

using engine::ScrollRect;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::UIDriver;

// Drives a vertical scroll view by script, pointer and wheel, and checks where its content ends
// up. SetUp places content 300 high in a view 100 high, anchored at the top, so the anchored y
// runs from 0 at the top to 200 at the bottom and the normalized position is 1 - y / 200. The
// pointer driver advances frames through the fixture's Tick, so drags and inertia share one clock.
class UIScrollTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject* canvas = SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    view = SceneObject::CreateUI("View", canvas);
    view->GetRectTransform()->SetSizeDelta({100, 100});
    // The image gives the raycaster a graphic to hit, so that pointer events can reach the view.
    view->AddComponent<engine::Image>();
    content = SceneObject::CreateUI("Content", view)->GetRectTransform();
    content->SetAnchorMin({0.5f, 1.0f});
    content->SetAnchorMax({0.5f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({100, 300});
    content->SetAnchoredPosition({0, 0});
    scroll = view->AddComponent<ScrollRect>();
    scroll->set_content(content);
    scroll->set_horizontal(false);
    scroll->onValueChanged().AddListener(
        engine::UIEvent<Vector2>::Listener::Keyed(this, [this](Vector2 v) { changes.push_back(v); }));
    UIDriver::EnsureEventSystem();
    // Runs one frame so that the tests start from a view that has been through an update.
    Tick();
  }
  SceneObject* view = nullptr;
  engine::RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Vector2> changes;
  UIDriver ui{[this] { Tick(); }};
};

TEST_F(UIScrollTest, NormalizedPositionBothWays) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);  // at the top
  scroll->set_verticalNormalizedPosition(0.0f);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 200.0f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
  // 0.25 from the bottom is (1 - 0.25) * 200 = 150.
  scroll->set_normalizedPosition({0.5f, 0.25f});
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 150.0f);
  EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0.0f);  // the content fits across
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.25f);
  // The event is checked after a frame, so the test does not rely on listeners running inside the
  // setter.
  Tick();
  ASSERT_FALSE(changes.empty());
  EXPECT_FLOAT_EQ(changes.back().y, 0.25f);
}

TEST_F(UIScrollTest, DragThenInertiaOnAFixedStep) {
  const Vector2 from = UIDriver::CenterOf(view);
  // Six steps of 10; the first is spent on the threshold, so the content moves 50. The pointer
  // stays down, because the release is the first inertia frame below.
  ui.Drag(from, from + Vector2{0, 60}, 6, false);  // the drag begins at +10 (the threshold)
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 50.0f);
  const float v0 = scroll->velocity().y;
  EXPECT_GT(v0, 0.0f);
  const float dt = kFrame;
  float y = content->AnchoredPosition().y, v = v0;
  for (int i = 0; i < 5; ++i) {
    if (i == 0)
      ui.Release();  // inertia carries on from the release frame
    else
      Tick();
    // Velocity decays before it moves the content. Swapping these two lines would put the expected
    // position ahead of the component's from the first frame.
    v *= std::pow(0.135f, dt);
    y += v * dt;
    EXPECT_FLOAT_EQ(scroll->velocity().y, v);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, y);
  }
  EXPECT_TRUE(TickUntil([&] { return scroll->velocity().y == 0.0f; }, 2000));
  EXPECT_LE(content->AnchoredPosition().y, 200.0f + 1.0f);
}

TEST_F(UIScrollTest, ElasticReturnPastTheTop) {
  // The content must return without overshooting: y never falls between frames and never rises
  // above 0.
  content->SetAnchoredPosition({0, -30});  // pulled down 30 past the top
  float last = -30.0f;
  for (int i = 0; i < 30; ++i) {
    Tick();
    const float y = content->AnchoredPosition().y;
    EXPECT_GE(y, last);
    EXPECT_LE(y, 0.0f);
    last = y;
  }
  EXPECT_NEAR(last, 0.0f, 0.05f);
  Tick(60);
  EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 0.01f);  // the spring's slow tail
  EXPECT_EQ(scroll->velocity().y, 0.0f);
}

TEST_F(UIScrollTest, ScrollWheelAndBoundScrollbar) {
  SceneObject* bar_object = SceneObject::CreateUI("Bar", view);
  auto* bar = bar_object->AddComponent<engine::Scrollbar>();
  scroll->set_verticalScrollbar(bar);
  // Clamped movement stops at the ends: from 20, a wheel move of 50 would reach -30 but is held at
  // 0.
  scroll->set_movementType(ScrollRect::MovementType::Clamped);
  ui.Scroll(UIDriver::CenterOf(view), {0, -20});  // wheel down: content up by 20
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 20.0f);
  ui.Scroll(UIDriver::CenterOf(view), {0, 50});  // clamped at the top
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.0f);
  Tick();
  // The handle shows the visible share of the content, and value 1 is the top. Setting the value
  // moves the content at once, with no frame between.
  EXPECT_FLOAT_EQ(bar->size(), 100.0f / 300.0f);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  bar->set_value(0.0f);  // the bar moves the content
  EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 200.0f);
}

}  // namespace
